// The second-generation data client: DataV2 / DataV2Sync, made from a
// DataApi / DataApiSync with v2(). Declared here for the first generation's
// root, whose v2() accessor reaches it.
#pragma once

#include <optional>
#include <string_view>

#include "bindings/declare.hpp"
#include "bindings/types/data_v2.hpp"
#include "core/request_builder.hpp"
#include "data/v2/client.hpp"
#include "util/result.hpp"

namespace qv::py::data_clients {

// What a positions request is anchored to: a wallet, one market, or a wallet
// in some markets (any number of them, none included).
qv::Result<data::v2::PositionAnchor, PendingError> position_anchor(std::optional<std::string_view> user,
                                                                   std::optional<core::TextList> conditions);

// The one selector of a resolutions request; an empty text or list counts
// as given.
qv::Result<data::v2::ResolutionKey, PendingError> resolution_key(std::optional<std::string_view> question_id,
                                                                 std::optional<core::TextList> conditions,
                                                                 std::optional<core::TextList> event_ids);

// DataV2 / DataV2Sync: one row per route, in the classes' method order; a
// paged row also makes its iter_ twin. Enumerated arguments match exactly
// and are refused at the call, each when its setter is applied. Reached
// through DataApi.v2(), and registered in the submodule v2 with the
// second generation's records and the page classes.
inline constexpr auto kDataV2Decl =
    shell<data::v2::DataV2>(
        "DataV2", kExactWhenSet,
        method("approvals", &data::v2::DataV2::approvals, arg("user"))
            .doc("`GET /v2/approvals`: a wallet's on-chain token and operator approvals."),
        method("user_pnl", &data::v2::DataV2::user_pnl, arg("user"),
               kw("interval", &data::v2::GetUserPnl::interval),
               kw("fidelity", &data::v2::GetUserPnl::fidelity))
            .doc("`GET /v2/user-pnl`: a wallet's cumulative PnL series. Not the same series as "
                 "`data.pnl()`."),
        method("user_volume", &data::v2::DataV2::user_volume, arg("user"), kw("start", &data::v2::GetUserVolume::start),
               kw("end", &data::v2::GetUserVolume::end))
            .doc("`GET /v2/user-volume`: a wallet's traded volume over a whole-day window."),
        method("value", &data::v2::DataV2::value, arg("user"), kw("conditions", &data::v2::GetValue::conditions))
            .doc("`GET /v2/value`: a wallet's portfolio value in USDC."),
        method("live_volume", &data::v2::DataV2::live_volume, arg("event_ids"))
            .doc("`GET /v2/live-volume`: taker volume per market under these Gamma events."),
        method("status", &data::v2::DataV2::status)
            .doc("`GET /v2/status`: how fresh the served data is. This is not a liveness check."),
        method("user_stats", &data::v2::DataV2::user_stats, arg("user"))
            .doc("`GET /v2/user-stats`: a wallet's profile card, or None for a wallet the API does not know."),
        method("leaderboard_user", &data::v2::DataV2::leaderboard_user, arg("user"),
               kw("time_period", &data::v2::GetLeaderboardUser::time_period),
               kw("category", &data::v2::GetLeaderboardUser::category))
            .doc("`GET /v2/leaderboard`: one wallet's standing on both boards, or None for a wallet the API "
                 "does not know."),
        method("open_interest", &data::v2::DataV2::open_interest, kw("conditions", &data::v2::GetOpenInterest::conditions))
            .doc("`GET /v2/oi`: open interest per market; one GLOBAL row without `conditions`."),
        method("resolutions", checked(&data::v2::DataV2::resolutions, &resolution_key), opt("question_id"),
               opt("conditions"), opt("event_ids"))
            .doc("`GET /v2/resolutions`: resolution state, by exactly one of `question_id`, `conditions` or "
                 "`event_ids`."),
        method("builder_volume", &data::v2::DataV2::builder_volume,
               kw("interval", &data::v2::GetBuilderVolume::interval), kw("limit", &data::v2::GetBuilderVolume::limit))
            .doc("`GET /v2/builders/volume`: builder volume per time bucket."),
        paged("positions", checked(&data::v2::DataV2::positions, &position_anchor), opt("user"), opt("conditions"),
              kw("status", &data::v2::ListPositions::status), kw("event_ids", &data::v2::ListPositions::event_ids),
              kw("title", &data::v2::ListPositions::title), kw("filter_type", &data::v2::ListPositions::filter_type),
              kw("filter_amount", &data::v2::ListPositions::filter_amount),
              kw("include_archived", &data::v2::ListPositions::include_archived),
              kw("sort_by", &data::v2::ListPositions::sort_by),
              kw("sort_direction", &data::v2::ListPositions::sort_direction),
              kw("start", &data::v2::ListPositions::start), kw("end", &data::v2::ListPositions::end),
              kw("limit", &data::v2::ListPositions::limit), kw("cursor", &data::v2::ListPositions::cursor))
            .doc("`GET /v2/positions`: positions for a wallet (`user`), one market (`conditions` of one id), "
                 "or a wallet in some markets (both)."),
        paged("combo_positions", &data::v2::DataV2::combo_positions, arg("user"),
              kw("conditions", &data::v2::ListComboPositions::conditions),
              kw("statuses", &data::v2::ListComboPositions::statuses),
              kw("sort_by", &data::v2::ListComboPositions::sort_by),
              kw("sort_direction", &data::v2::ListComboPositions::sort_direction),
              kw("updated_after", &data::v2::ListComboPositions::updated_after),
              kw("updated_before", &data::v2::ListComboPositions::updated_before),
              kw("limit", &data::v2::ListComboPositions::limit), kw("cursor", &data::v2::ListComboPositions::cursor))
            .doc("`GET /v2/positions/combos`: a wallet's combo positions."),
        paged("activity", &data::v2::DataV2::activity, arg("user"), kw("types", &data::v2::ListActivity::types),
              kw("conditions", &data::v2::ListActivity::conditions), kw("event_ids", &data::v2::ListActivity::event_ids),
              kw("side", &data::v2::ListActivity::side), kw("start", &data::v2::ListActivity::start),
              kw("end", &data::v2::ListActivity::end), kw("sort_by", &data::v2::ListActivity::sort_by),
              kw("sort_direction", &data::v2::ListActivity::sort_direction),
              kw("exclude_deposits_withdrawals", &data::v2::ListActivity::exclude_deposits_withdrawals),
              kw("limit", &data::v2::ListActivity::limit), kw("cursor", &data::v2::ListActivity::cursor))
            .doc("`GET /v2/activity`: a wallet's activity feed."),
        paged("combo_activity", &data::v2::DataV2::combo_activity, arg("user"),
              kw("conditions", &data::v2::ListComboActivity::conditions), kw("limit", &data::v2::ListComboActivity::limit),
              kw("cursor", &data::v2::ListComboActivity::cursor))
            .doc("`GET /v2/activity/combos`: a wallet's combo lifecycle events."),
        paged("trades", &data::v2::DataV2::trades, kw("user", &data::v2::ListTrades::user),
              kw("conditions", &data::v2::ListTrades::conditions), kw("event_ids", &data::v2::ListTrades::event_ids),
              kw("side", &data::v2::ListTrades::side), kw("taker_only", &data::v2::ListTrades::taker_only),
              kw("filter_type", &data::v2::ListTrades::filter_type),
              kw("filter_amount", &data::v2::ListTrades::filter_amount), kw("start", &data::v2::ListTrades::start),
              kw("end", &data::v2::ListTrades::end), kw("limit", &data::v2::ListTrades::limit),
              kw("cursor", &data::v2::ListTrades::cursor))
            .doc("`GET /v2/trades`: the trade feed, newest first."),
        paged("holders", &data::v2::DataV2::holders, arg("conditions"), kw("min_balance", &data::v2::ListHolders::min_balance),
              kw("include_pnl", &data::v2::ListHolders::include_pnl), kw("limit", &data::v2::ListHolders::limit),
              kw("cursor", &data::v2::ListHolders::cursor))
            .doc("`GET /v2/holders`: top holders per outcome token, for these markets (at most 20)."),
        paged("prices_history", &data::v2::DataV2::prices_history, arg("token_id"),
              kw("start", &data::v2::ListPricesHistory::start), kw("end", &data::v2::ListPricesHistory::end),
              kw("interval", &data::v2::ListPricesHistory::interval),
              kw("bucket_seconds", &data::v2::ListPricesHistory::bucket_seconds),
              kw("as_of", &data::v2::ListPricesHistory::as_of), kw("limit", &data::v2::ListPricesHistory::limit),
              kw("cursor", &data::v2::ListPricesHistory::cursor))
            .doc("`GET /v2/prices-history`: an outcome token's price series."),
        paged("biggest_winners", &data::v2::DataV2::biggest_winners,
              kw("time_period", &data::v2::ListBiggestWinners::time_period),
              kw("category", &data::v2::ListBiggestWinners::category), kw("limit", &data::v2::ListBiggestWinners::limit),
              kw("cursor", &data::v2::ListBiggestWinners::cursor))
            .doc("`GET /v2/biggest-winners`: the largest single winning positions in a window."),
        paged("builders_leaderboard", &data::v2::DataV2::builders_leaderboard,
              kw("time_period", &data::v2::ListBuildersLeaderboard::time_period),
              kw("limit", &data::v2::ListBuildersLeaderboard::limit), kw("cursor", &data::v2::ListBuildersLeaderboard::cursor))
            .doc("`GET /v2/builders/leaderboard`: builders ranked by volume for a window."),
        paged("leaderboard", &data::v2::DataV2::leaderboard, kw("time_period", &data::v2::ListLeaderboard::time_period),
              kw("category", &data::v2::ListLeaderboard::category), kw("board", &data::v2::ListLeaderboard::board),
              kw("limit", &data::v2::ListLeaderboard::limit), kw("cursor", &data::v2::ListLeaderboard::cursor))
            .doc("`GET /v2/leaderboard`: the trader board. `board` picks PNL or VOLUME; volume is in shares, "
                 "not USDC."))
        .doc("Async Data API v2 routes. Obtain with `DataApi().v2()`.",
             "Sync Data API v2 routes. Obtain with `DataApiSync().v2()`.")
        .registered_in(Target::V2);

// The submodule's record classes, in registration order.
inline constexpr Addition kDataV2Records[] = {
    record_row<data::v2::Approvals>(),          record_row<data::v2::Position>(),
    record_row<data::v2::ComboPosition>(),      record_row<data::v2::UserPnlSeries>(),
    record_row<data::v2::UserStats>(),          record_row<data::v2::UserVolume>(),
    record_row<data::v2::PortfolioValue>(),     record_row<data::v2::Activity>(),
    record_row<data::v2::ComboActivity>(),      record_row<data::v2::Trade>(),
    record_row<data::v2::MetaHolder>(),         record_row<data::v2::LiveVolume>(),
    record_row<data::v2::OpenInterest>(),       record_row<data::v2::PricePoint>(),
    record_row<data::v2::Resolution>(),         record_row<data::v2::BiggestWinner>(),
    record_row<data::v2::BuilderStanding>(),    record_row<data::v2::BuilderVolumePoint>(),
    record_row<data::v2::LeaderboardEntry>(),   record_row<data::v2::LeaderboardUserEntry>(),
    record_row<data::v2::ServiceStatus>(),      record_row<data::v2::Pagination>(),
};

}  // namespace qv::py::data_clients
