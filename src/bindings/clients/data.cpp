/*
 * Turns data-client failures into Python exceptions, and declares the first-generation DataApi
 * root with its group shells and record lists. The root is built from DataApi::builder with three
 * optional keyword setters, and each accessor hands back a group shell whose methods map Python
 * arguments onto request fields through arg and kw. The v2 accessor reaches kDataV2Decl from
 * data_v2.hpp. data_additions passes the root declaration and the record sections to
 * service_additions, which makes each class as an async/sync twin pair. The first generation's
 * records go to the module and the second generation's records go to the submodule.
 */
#include "bindings/clients/data.hpp"

#include "bindings/clients/data_v2.hpp"

#include "bindings/types/data.hpp"

namespace qv::py {

// The error's cases are tried in a fixed order: a wrapped foundation error, then a structured v2
// error, then a paging failure. The first accessor that returns non-null decides the exception.
PendingError data_err(const data::DataApiError& e) {
  if (const auto* api = e.api()) return map_api_err(*api);
  // The v2 details are copied field by field into V2Details. The message travels separately to
  // data_err_v2.
  if (const auto* v2 = e.v2_error()) {
    V2Details d;
    d.status = v2->status;
    // The enum code is turned into its text form through error_code_text and stored as an owned
    // string.
    d.code = std::string(data::v2::error_code_text(v2->code));
    d.retryable = v2->retryable;
    d.trace_id = v2->trace_id;
    d.parameter = v2->parameter;
    // retry_after is set only when the service sent one, and it is given in seconds; otherwise the
    // detail stays at its default.
    if (v2->retry_after) d.retry_after = v2->retry_after->as_seconds();
    return data_err_v2(std::move(d), v2->message);
  }
  // Only the paging failure's message reaches the exception; it carries no other details.
  if (const auto* paging = e.pagination_failure()) return data_err_paging(paging->message);
  // An error matching none of the three cases is reported as an internal fault through panic, not
  // as a service error.
  return panic("a data error of no known case");
}

namespace data_clients {
namespace {

namespace d = qv::data;

// Per-wallet methods: their enumerations are refused at the call.
constexpr auto kUserDecl = shell<d::UserApi>(
    "DataApiUser",
    method("list_positions", &d::UserApi::list_positions,
           kw("market", &d::ListPositions::market), kw("event_id", &d::ListPositions::event_id),
           kw("size_threshold", &d::ListPositions::size_threshold),
           kw("redeemable", &d::ListPositions::redeemable),
           kw("mergeable", &d::ListPositions::mergeable), kw("limit", &d::ListPositions::limit),
           kw("offset", &d::ListPositions::offset), kw("sort_by", &d::ListPositions::sort_by),
           kw("sort_direction", &d::ListPositions::sort_direction),
           kw("title", &d::ListPositions::title)),
    method("positions_value", &d::UserApi::positions_value,
           kw("market", &d::GetPositionValue::market)),
    method("closed_positions", &d::UserApi::closed_positions,
           kw("market", &d::ListClosedPositions::market),
           kw("event_id", &d::ListClosedPositions::event_id),
           kw("title", &d::ListClosedPositions::title), kw("limit", &d::ListClosedPositions::limit),
           kw("offset", &d::ListClosedPositions::offset),
           kw("sort_by", &d::ListClosedPositions::sort_by),
           kw("sort_direction", &d::ListClosedPositions::sort_direction)),
    method("trades", &d::UserApi::trades, kw("market", &d::ListUserTrades::market),
           kw("event_id", &d::ListUserTrades::event_id), kw("side", &d::ListUserTrades::side),
           kw("taker_only", &d::ListUserTrades::taker_only),
           kw("filter_type", &d::ListUserTrades::filter_type),
           kw("filter_amount", &d::ListUserTrades::filter_amount),
           kw("limit", &d::ListUserTrades::limit), kw("offset", &d::ListUserTrades::offset)),
    method("activity", &d::UserApi::activity, kw("market", &d::ListActivity::market),
           kw("event_id", &d::ListActivity::event_id),
           kw("activity_type", &d::ListActivity::activity_type).only<d::kActivityTypeFilters>(),
           kw("side", &d::ListActivity::side), kw("start", &d::ListActivity::start),
           kw("end", &d::ListActivity::end), kw("limit", &d::ListActivity::limit),
           kw("offset", &d::ListActivity::offset), kw("sort_by", &d::ListActivity::sort_by),
           kw("sort_direction", &d::ListActivity::sort_direction)),
    method("traded", &d::UserApi::traded));

// Service-wide methods (trades, leaderboard, builders): their enumerations
// are refused only when the request runs.
constexpr auto kTradesDecl = shell<d::Trades>(
    "DataApiTrades", kRefusedAtRun,
    method("list", &d::Trades::list, kw("user", &d::ListTrades::user),
           kw("market", &d::ListTrades::market), kw("event_id", &d::ListTrades::event_id),
           kw("side", &d::ListTrades::side), kw("taker_only", &d::ListTrades::taker_only),
           kw("filter_type", &d::ListTrades::filter_type),
           kw("filter_amount", &d::ListTrades::filter_amount), kw("limit", &d::ListTrades::limit),
           kw("offset", &d::ListTrades::offset)));

// markets is the one required positional argument; limit and min_balance are optional keywords.
// Like the user group, this shell has no kRefusedAtRun.
constexpr auto kHoldersDecl = shell<d::Holders>(
    "DataApiHolders",
    method("list", &d::Holders::list, arg("markets"), kw("limit", &d::ListHolders::limit),
           kw("min_balance", &d::ListHolders::min_balance)));

// Keyword-only with an optional market, so get() with no arguments is a valid call.
constexpr auto kOpenInterestDecl = shell<d::OpenInterestApi>(
    "DataApiOpenInterest",
    method("get", &d::OpenInterestApi::get, kw("market", &d::GetOpenInterest::market)));

// event_id is required and positional, and there are no keyword filters.
constexpr auto kLiveVolumeDecl = shell<d::LiveVolumeApi>(
    "DataApiLiveVolume", method("get", &d::LiveVolumeApi::get, arg("event_id")));

// Every argument is an optional keyword. Because of kRefusedAtRun, a bad category, time_period or
// order_by raises only when the request runs, not when the method is called.
constexpr auto kLeaderboardDecl = shell<d::LeaderboardApi>(
    "DataApiLeaderboard", kRefusedAtRun,
    method("get", &d::LeaderboardApi::get, kw("category", &d::GetLeaderboard::category),
           kw("time_period", &d::GetLeaderboard::time_period),
           kw("order_by", &d::GetLeaderboard::order_by),
           kw("limit", &d::GetLeaderboard::limit), kw("offset", &d::GetLeaderboard::offset),
           kw("user", &d::GetLeaderboard::user), kw("user_name", &d::GetLeaderboard::user_name)));

// Both methods are keyword-only and share the refused-at-run handling; volume takes only
// time_period.
constexpr auto kBuildersDecl = shell<d::BuildersApi>(
    "DataApiBuilders", kRefusedAtRun,
    method("leaderboard", &d::BuildersApi::leaderboard,
           kw("time_period", &d::GetBuilderLeaderboard::time_period),
           kw("limit", &d::GetBuilderLeaderboard::limit),
           kw("offset", &d::GetBuilderLeaderboard::offset)),
    method("volume", &d::BuildersApi::volume,
           kw("time_period", &d::GetBuilderVolume::time_period)));

// The ping times one GET of the base URL; Python gets float seconds.
constexpr auto kHealthDecl = shell<d::Health>("DataApiHealth", method("ping", &d::Health::ping));

// The root: DataApi(*, base_url=None, timeout_ms=None, pool_size=None), and
// one accessor per group; each accessor call makes a new group object
// sharing the root's pool, limiter and cap.
constexpr auto kDataApiDecl = root<d::DataApi>(
    "DataApi",
    ctor(&d::DataApi::builder, kw("base_url", &d::DataApiBuilder::base_url),
         kw("timeout_ms", &d::DataApiBuilder::timeout_ms),
         kw("pool_size", &d::DataApiBuilder::pool_size)),
    accessor("user", &d::DataApi::user, py_shell<kUserDecl>, arg("address")),
    accessor("trades", &d::DataApi::trades, py_shell<kTradesDecl>),
    accessor("holders", &d::DataApi::holders, py_shell<kHoldersDecl>),
    accessor("open_interest", &d::DataApi::open_interest, py_shell<kOpenInterestDecl>),
    accessor("live_volume", &d::DataApi::live_volume, py_shell<kLiveVolumeDecl>),
    accessor("leaderboard", &d::DataApi::leaderboard, py_shell<kLeaderboardDecl>),
    accessor("builders", &d::DataApi::builders, py_shell<kBuildersDecl>),
    accessor("health", &d::DataApi::health, py_shell<kHealthDecl>),
    accessor("v2", &d::DataApi::v2, py_shell<kDataV2Decl>)
        .doc("The Data API v2 routes, sharing this client's connection pool and rate limiter."));

// In the module, every service's records come before any client class;
// each data class is followed by its twin.
constexpr Addition kRecords[] = {
    record_row<d::Position>(),       record_row<d::ClosedPosition>(), record_row<d::Trade>(),
    record_row<d::Activity>(),       record_row<d::UserValue>(),      record_row<d::OpenInterest>(),
    record_row<d::UserTraded>(),     record_row<d::MarketHolders>(),  record_row<d::Holder>(),
    record_row<d::TraderRanking>(),  record_row<d::BuilderRanking>(), record_row<d::BuilderVolume>(),
    record_row<d::LiveVolume>(),     record_row<d::MarketVolume>(),   record_row(kHealthResponse),
};

// The first generation's records go to the module, the second's to the
// submodule.
constexpr Section kRecordLists[] = {{Target::Module, kRecords}, {Target::V2, kDataV2Records}};

}  // namespace

// Twins::Paired makes every class reachable from the root as both an async class and its sync
// twin. kRecordLists places the records: the first generation's in the module, and kDataV2Records
// in the v2 submodule.
ServiceAdditions data_additions() { return service_additions<kDataApiDecl, Twins::Paired>(kRecordLists); }

}  // namespace data_clients
}  // namespace qv::py
