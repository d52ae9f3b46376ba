// The feeds routes: the trade feed, a wallet's activity and a wallet's combo
// activity, all paged.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "data/v2/envelope.hpp"
#include "data/v2/page_stream.hpp"
#include "data/v2/types/common.hpp"
#include "data/v2/types/feeds.hpp"

namespace qv::data::v2 {

// GET /v2/trades
class ListTrades : public Paged<ListTrades, Trade> {
 public:
  // Takes only the client, so every filter, "user" included, is optional. "/v2/trades" is charged
  // to its own rate row of 200 per 10 s. The "/trades" row never meets it, because a request path
  // must begin with the row's path.
  explicit ListTrades(core::HttpClient client) : Paged(std::move(client), "/v2/trades") {}
  QV_SETTER(ListTrades, user, std::string_view, "user")
  QV_CSV_SETTER(ListTrades, conditions, "condition")
  QV_CSV_SETTER(ListTrades, event_ids, "event_id")
  QV_SETTER(ListTrades, side, TradeSide, "side")
  QV_SETTER(ListTrades, taker_only, bool, "taker_only")
  QV_SETTER(ListTrades, filter_type, FilterType, "filter_type")
  QV_SETTER(ListTrades, filter_amount, double, "filter_amount")
  QV_SETTER(ListTrades, start, std::int64_t, "start")
  QV_SETTER(ListTrades, end, std::int64_t, "end")
  QV_SETTER(ListTrades, limit, std::uint32_t, "limit")
};

// GET /v2/activity
class ListActivity : public Paged<ListActivity, Activity> {
 public:
  // The wallet is required and added in the constructor, so "user" is the first query pair, ahead
  // of any setter's.
  ListActivity(core::HttpClient client, std::string_view user) : Paged(std::move(client), "/v2/activity") {
    add("user", user);
  }
  // Several activity types go out under the one key "type", each written by its word from
  // ActivityType's table.
  QV_CSV_ENUM_SETTER(ListActivity, types, ActivityType, "type")
  QV_CSV_SETTER(ListActivity, conditions, "condition")
  QV_CSV_SETTER(ListActivity, event_ids, "event_id")
  // The filter is a trade side, not the activity side the records carry.
  QV_SETTER(ListActivity, side, TradeSide, "side")
  QV_SETTER(ListActivity, start, std::int64_t, "start")
  QV_SETTER(ListActivity, end, std::int64_t, "end")
  QV_SETTER(ListActivity, sort_by, ActivitySortBy, "sort_by")
  QV_SETTER(ListActivity, sort_direction, SortDirection, "sort_direction")
  QV_SETTER(ListActivity, exclude_deposits_withdrawals, bool, "exclude_deposits_withdrawals")
  QV_SETTER(ListActivity, limit, std::uint32_t, "limit")
};

// GET /v2/activity/combos
class ListComboActivity : public Paged<ListComboActivity, ComboActivity> {
 public:
  // "/v2/activity/combos" has no row of its own. It begins with "/v2/activity" followed by "/", so
  // it shares that row's 400 per 10 s with ListActivity.
  ListComboActivity(core::HttpClient client, std::string_view user)
      : Paged(std::move(client), "/v2/activity/combos") {
    add("user", user);
  }
  QV_CSV_SETTER(ListComboActivity, conditions, "condition")
  QV_SETTER(ListComboActivity, limit, std::uint32_t, "limit")
};

}  // namespace qv::data::v2
