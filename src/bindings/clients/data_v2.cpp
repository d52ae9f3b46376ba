#include "bindings/clients/data_v2.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "bindings/clients/data.hpp"
#include "bindings/types/data_v2.hpp"

namespace qv::py::data_clients {
namespace {

namespace v = qv::data::v2;
using core::TextList;

PendingError value_error(std::string text) { return host_error(ExcClass::HostValueError, std::move(text)); }

// What a positions request is anchored to: a wallet, one market, or a wallet
// in some markets (any number of them, none included).
qv::Result<v::PositionAnchor, PendingError> position_anchor(std::optional<std::string_view> user,
                                                            std::optional<TextList> conditions) {
  if (user && conditions) {
    return v::PositionAnchor(
        v::PositionAnchor::UserInMarkets{std::string(*user), {conditions->begin(), conditions->end()}});
  }
  if (user) return v::PositionAnchor(v::PositionAnchor::User{std::string(*user)});
  if (!conditions) return qv::Err{value_error("positions needs user, conditions, or both")};
  if (conditions->size() != 1) {
    return qv::Err{value_error("positions without user takes exactly one condition, got " +
                               std::to_string(conditions->size()))};
  }
  return v::PositionAnchor(v::PositionAnchor::Market{(*conditions)[0]});
}

// The one selector of a resolutions request; an empty text or list counts
// as given.
qv::Result<v::ResolutionKey, PendingError> resolution_key(std::optional<std::string_view> question_id,
                                                          std::optional<TextList> conditions,
                                                          std::optional<TextList> event_ids) {
  int given = (question_id ? 1 : 0) + (conditions ? 1 : 0) + (event_ids ? 1 : 0);
  if (given != 1) return qv::Err{value_error("resolutions takes exactly one of question_id, conditions or event_ids")};
  if (question_id) return v::ResolutionKey(v::ResolutionKey::QuestionId{std::string(*question_id)});
  if (conditions) return v::ResolutionKey(v::ResolutionKey::Conditions{{conditions->begin(), conditions->end()}});
  return v::ResolutionKey(v::ResolutionKey::EventIds{{event_ids->begin(), event_ids->end()}});
}

// One row per route, in the classes' method order; a paged row also makes
// its iter_ twin. Enumerated arguments match exactly and are refused at the
// call, each when its setter is applied.
constexpr auto kDataV2Decl =
    shell<v::DataV2>(
        "DataV2", kExactWhenSet,
        method("approvals", &v::DataV2::approvals, arg("user"))
            .doc("`GET /v2/approvals`: a wallet's on-chain token and operator approvals."),
        method("user_pnl", &v::DataV2::user_pnl, arg("user"),
               kw("interval", &v::GetUserPnl::interval),
               kw("fidelity", &v::GetUserPnl::fidelity))
            .doc("`GET /v2/user-pnl`: a wallet's cumulative PnL series. Not the same series as "
                 "`data.pnl()`."),
        method("user_volume", &v::DataV2::user_volume, arg("user"), kw("start", &v::GetUserVolume::start),
               kw("end", &v::GetUserVolume::end))
            .doc("`GET /v2/user-volume`: a wallet's traded volume over a whole-day window."),
        method("value", &v::DataV2::value, arg("user"), kw("conditions", &v::GetValue::conditions))
            .doc("`GET /v2/value`: a wallet's portfolio value in USDC."),
        method("live_volume", &v::DataV2::live_volume, arg("event_ids"))
            .doc("`GET /v2/live-volume`: taker volume per market under these Gamma events."),
        method("status", &v::DataV2::status)
            .doc("`GET /v2/status`: how fresh the served data is. This is not a liveness check."),
        method("user_stats", &v::DataV2::user_stats, arg("user"))
            .doc("`GET /v2/user-stats`: a wallet's profile card, or None for a wallet the API does not know."),
        method("leaderboard_user", &v::DataV2::leaderboard_user, arg("user"),
               kw("time_period", &v::GetLeaderboardUser::time_period),
               kw("category", &v::GetLeaderboardUser::category))
            .doc("`GET /v2/leaderboard`: one wallet's standing on both boards, or None for a wallet the API "
                 "does not know."),
        method("open_interest", &v::DataV2::open_interest, kw("conditions", &v::GetOpenInterest::conditions))
            .doc("`GET /v2/oi`: open interest per market; one GLOBAL row without `conditions`."),
        method("resolutions", checked(&v::DataV2::resolutions, &resolution_key), opt("question_id"),
               opt("conditions"), opt("event_ids"))
            .doc("`GET /v2/resolutions`: resolution state, by exactly one of `question_id`, `conditions` or "
                 "`event_ids`."),
        method("builder_volume", &v::DataV2::builder_volume,
               kw("interval", &v::GetBuilderVolume::interval), kw("limit", &v::GetBuilderVolume::limit))
            .doc("`GET /v2/builders/volume`: builder volume per time bucket."),
        paged("positions", checked(&v::DataV2::positions, &position_anchor), opt("user"), opt("conditions"),
              kw("status", &v::ListPositions::status), kw("event_ids", &v::ListPositions::event_ids),
              kw("title", &v::ListPositions::title), kw("filter_type", &v::ListPositions::filter_type),
              kw("filter_amount", &v::ListPositions::filter_amount),
              kw("include_archived", &v::ListPositions::include_archived),
              kw("sort_by", &v::ListPositions::sort_by),
              kw("sort_direction", &v::ListPositions::sort_direction),
              kw("start", &v::ListPositions::start), kw("end", &v::ListPositions::end),
              kw("limit", &v::ListPositions::limit), kw("cursor", &v::ListPositions::cursor))
            .doc("`GET /v2/positions`: positions for a wallet (`user`), one market (`conditions` of one id), "
                 "or a wallet in some markets (both)."),
        paged("combo_positions", &v::DataV2::combo_positions, arg("user"),
              kw("conditions", &v::ListComboPositions::conditions),
              kw("statuses", &v::ListComboPositions::statuses),
              kw("sort_by", &v::ListComboPositions::sort_by),
              kw("sort_direction", &v::ListComboPositions::sort_direction),
              kw("updated_after", &v::ListComboPositions::updated_after),
              kw("updated_before", &v::ListComboPositions::updated_before),
              kw("limit", &v::ListComboPositions::limit), kw("cursor", &v::ListComboPositions::cursor))
            .doc("`GET /v2/positions/combos`: a wallet's combo positions."),
        paged("activity", &v::DataV2::activity, arg("user"), kw("types", &v::ListActivity::types),
              kw("conditions", &v::ListActivity::conditions), kw("event_ids", &v::ListActivity::event_ids),
              kw("side", &v::ListActivity::side), kw("start", &v::ListActivity::start),
              kw("end", &v::ListActivity::end), kw("sort_by", &v::ListActivity::sort_by),
              kw("sort_direction", &v::ListActivity::sort_direction),
              kw("exclude_deposits_withdrawals", &v::ListActivity::exclude_deposits_withdrawals),
              kw("limit", &v::ListActivity::limit), kw("cursor", &v::ListActivity::cursor))
            .doc("`GET /v2/activity`: a wallet's activity feed."),
        paged("combo_activity", &v::DataV2::combo_activity, arg("user"),
              kw("conditions", &v::ListComboActivity::conditions), kw("limit", &v::ListComboActivity::limit),
              kw("cursor", &v::ListComboActivity::cursor))
            .doc("`GET /v2/activity/combos`: a wallet's combo lifecycle events."),
        paged("trades", &v::DataV2::trades, kw("user", &v::ListTrades::user),
              kw("conditions", &v::ListTrades::conditions), kw("event_ids", &v::ListTrades::event_ids),
              kw("side", &v::ListTrades::side), kw("taker_only", &v::ListTrades::taker_only),
              kw("filter_type", &v::ListTrades::filter_type),
              kw("filter_amount", &v::ListTrades::filter_amount), kw("start", &v::ListTrades::start),
              kw("end", &v::ListTrades::end), kw("limit", &v::ListTrades::limit),
              kw("cursor", &v::ListTrades::cursor))
            .doc("`GET /v2/trades`: the trade feed, newest first."),
        paged("holders", &v::DataV2::holders, arg("conditions"), kw("min_balance", &v::ListHolders::min_balance),
              kw("include_pnl", &v::ListHolders::include_pnl), kw("limit", &v::ListHolders::limit),
              kw("cursor", &v::ListHolders::cursor))
            .doc("`GET /v2/holders`: top holders per outcome token, for these markets (at most 20)."),
        paged("prices_history", &v::DataV2::prices_history, arg("token_id"),
              kw("start", &v::ListPricesHistory::start), kw("end", &v::ListPricesHistory::end),
              kw("interval", &v::ListPricesHistory::interval),
              kw("bucket_seconds", &v::ListPricesHistory::bucket_seconds),
              kw("as_of", &v::ListPricesHistory::as_of), kw("limit", &v::ListPricesHistory::limit),
              kw("cursor", &v::ListPricesHistory::cursor))
            .doc("`GET /v2/prices-history`: an outcome token's price series."),
        paged("biggest_winners", &v::DataV2::biggest_winners,
              kw("time_period", &v::ListBiggestWinners::time_period),
              kw("category", &v::ListBiggestWinners::category), kw("limit", &v::ListBiggestWinners::limit),
              kw("cursor", &v::ListBiggestWinners::cursor))
            .doc("`GET /v2/biggest-winners`: the largest single winning positions in a window."),
        paged("builders_leaderboard", &v::DataV2::builders_leaderboard,
              kw("time_period", &v::ListBuildersLeaderboard::time_period),
              kw("limit", &v::ListBuildersLeaderboard::limit), kw("cursor", &v::ListBuildersLeaderboard::cursor))
            .doc("`GET /v2/builders/leaderboard`: builders ranked by volume for a window."),
        paged("leaderboard", &v::DataV2::leaderboard, kw("time_period", &v::ListLeaderboard::time_period),
              kw("category", &v::ListLeaderboard::category), kw("board", &v::ListLeaderboard::board),
              kw("limit", &v::ListLeaderboard::limit), kw("cursor", &v::ListLeaderboard::cursor))
            .doc("`GET /v2/leaderboard`: the trader board. `board` picks PNL or VOLUME; volume is in shares, "
                 "not USDC."))
        .doc("Async Data API v2 routes. Obtain with `DataApi().v2()`.",
             "Sync Data API v2 routes. Obtain with `DataApiSync().v2()`.");

constexpr Addition kRecords[] = {
    record_row<v::Approvals>(),          record_row<v::Position>(),
    record_row<v::ComboPosition>(),      record_row<v::UserPnlSeries>(),
    record_row<v::UserStats>(),          record_row<v::UserVolume>(),
    record_row<v::PortfolioValue>(),     record_row<v::Activity>(),
    record_row<v::ComboActivity>(),      record_row<v::Trade>(),
    record_row<v::MetaHolder>(),         record_row<v::LiveVolume>(),
    record_row<v::OpenInterest>(),       record_row<v::PricePoint>(),
    record_row<v::Resolution>(),         record_row<v::BiggestWinner>(),
    record_row<v::BuilderStanding>(),    record_row<v::BuilderVolumePoint>(),
    record_row<v::LeaderboardEntry>(),   record_row<v::LeaderboardUserEntry>(),
    record_row<v::ServiceStatus>(),      record_row<v::Pagination>(),
};

}  // namespace

constinit TypedShell<v::DataV2> kDataV2 = define<kDataV2Decl>();

namespace {

constexpr Addition kClients[] = {
    twin_row(kDataV2.cls, Twin::Async),
    twin_row(kDataV2.cls, Twin::Sync),
    {&page_type_row, nullptr},
    {&page_iterator_row, nullptr},
    {&page_iterator_sync_row, nullptr},
};

}  // namespace

ServiceAdditions data_v2_additions() { return {home_of<v::DataV2>, kRecords, kClients}; }

}  // namespace qv::py::data_clients
