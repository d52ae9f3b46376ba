/*
 * Defines the attribute lists of the first-generation data record classes and the RecordClass
 * objects that pair each list with its Python class name. The lists stay inside an unnamed
 * namespace; only the RecordClass objects can be reached from other files. An Attr with one name
 * reads keys by the camelCase-then-name rule, and a second string gives the key to read instead.
 */
#include "bindings/types/data.hpp"

namespace qv::py::data_types {
namespace {

// Attributes read the camelCase form of their name first, then the name
// itself, so the snake_case keys of Holder, BuilderRanking and BuilderVolume
// need no fixed key. Keys without an attribute show only in to_dict(),
// str() and repr().
const Attr kPositionAttrs[] = {
    {"proxy_wallet"},   {"asset"},           {"condition_id"},  {"size"},
    {"avg_price"},      {"initial_value"},   {"gross_initial_value"},
    {"entry_fees_usdc"}, {"current_value"},  {"cash_pnl"},      {"percent_pnl"},
    {"total_bought"},   {"realized_pnl"},    {"percent_realized_pnl"},
    {"cur_price"},      {"redeemable"},      {"mergeable"},     {"title"},
    {"slug"},           {"icon"},            {"event_slug"},    {"outcome"},
    {"outcome_index"},  {"opposite_outcome"}, {"opposite_asset"}, {"end_date"},
    {"negative_risk"},
};
// ClosedPosition keeps timestamp but lacks Position's size, current, cash and percent fields, so
// those keys are not attributes.
const Attr kClosedPositionAttrs[] = {
    {"proxy_wallet"}, {"asset"},     {"condition_id"}, {"avg_price"},     {"total_bought"},
    {"realized_pnl"}, {"cur_price"}, {"timestamp"},    {"title"},         {"slug"},
    {"icon"},         {"event_slug"}, {"outcome"},     {"outcome_index"}, {"opposite_outcome"},
    {"opposite_asset"}, {"end_date"},
};
// "bio", "profileImage" and "profileImageOptimized" have no attribute.
const Attr kTradeAttrs[] = {
    {"proxy_wallet"}, {"side"},  {"asset"},      {"condition_id"}, {"size"},
    {"price"},        {"timestamp"}, {"title"},  {"slug"},         {"icon"},
    {"event_slug"},   {"outcome"}, {"outcome_index"}, {"name"},    {"pseudonym"},
    {"transaction_hash"},
};
// The kind is stored under "type"; the profile keys have no attribute.
const Attr kActivityAttrs[] = {
    {"proxy_wallet"}, {"timestamp"}, {"condition_id"}, {"activity_type", "type"},
    {"size"},         {"usdc_size"}, {"transaction_hash"}, {"price"},
    {"asset"},        {"side"},      {"outcome_index"}, {"title"},
    {"slug"},         {"icon"},      {"outcome"},
};
// These small classes share their shapes in pairs but stay distinct classes, each with its own
// Python name.
const Attr kUserValueAttrs[] = {{"user"}, {"value"}};
const Attr kOpenInterestAttrs[] = {{"market"}, {"value"}};
const Attr kUserTradedAttrs[] = {{"user"}, {"traded"}};
const Attr kMarketHoldersAttrs[] = {{"token"}, {"holders"}};
// "profile_image_optimized" has no attribute.
const Attr kHolderAttrs[] = {
    {"proxy_wallet"}, {"bio"},  {"asset"},         {"pseudonym"},     {"amount"},
    {"display_username_public"}, {"outcome_index"}, {"name"}, {"profile_image"}, {"verified"},
};
// Under the camelCase rule, x_username reads "xUsername" first and verified_badge reads
// "verifiedBadge".
const Attr kTraderRankingAttrs[] = {
    {"rank"}, {"proxy_wallet"}, {"user_name"},  {"vol"},
    {"pnl"},  {"profile_image"}, {"x_username"}, {"verified_badge"},
};
// active_users tries "activeUsers" first, then falls back to the snake_case key "active_users"
// itself.
const Attr kBuilderRankingAttrs[] = {
    {"rank"}, {"builder"}, {"volume"}, {"active_users"}, {"verified"}, {"builder_logo"},
};
const Attr kBuilderVolumeAttrs[] = {
    {"dt"}, {"builder"}, {"builder_logo"}, {"verified"}, {"volume"}, {"active_users"}, {"rank"},
};
const Attr kLiveVolumeAttrs[] = {{"total"}, {"markets"}};
const Attr kMarketVolumeAttrs[] = {{"market"}, {"value"}};
// A single-word name is the same in both forms, so data is read from "data".
const Attr kHealthResponseAttrs[] = {{"data"}};

}  // namespace

// Each object's first argument is the Python class name; its attributes are the list above, in
// that order.
RecordClass kPosition{"Position", kPositionAttrs};
RecordClass kClosedPosition{"ClosedPosition", kClosedPositionAttrs};
RecordClass kTrade{"Trade", kTradeAttrs};
RecordClass kActivity{"Activity", kActivityAttrs};
RecordClass kUserValue{"UserValue", kUserValueAttrs};
RecordClass kOpenInterest{"OpenInterest", kOpenInterestAttrs};
RecordClass kUserTraded{"UserTraded", kUserTradedAttrs};
RecordClass kMarketHolders{"MarketHolders", kMarketHoldersAttrs};
RecordClass kHolder{"Holder", kHolderAttrs};
RecordClass kTraderRanking{"TraderRanking", kTraderRankingAttrs};
RecordClass kBuilderRanking{"BuilderRanking", kBuilderRankingAttrs};
RecordClass kBuilderVolume{"BuilderVolume", kBuilderVolumeAttrs};
RecordClass kLiveVolume{"LiveVolume", kLiveVolumeAttrs};
RecordClass kMarketVolume{"MarketVolume", kMarketVolumeAttrs};
RecordClass kHealthResponse{"HealthResponse", kHealthResponseAttrs};

}  // namespace qv::py::data_types
