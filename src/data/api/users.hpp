// The wallet group: every request it makes starts with the pair ("user",
// address), the address sent exactly as given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/api/request_builder.hpp"
#include "data/api/trades.hpp"
#include "data/records.hpp"
#include "data/types.hpp"

namespace qv::data {

// GET /positions
class ListPositions : public detail::RequestBuilder<std::vector<Position>> {
 public:
  // The constructor adds the "user" pair before any setter can run, so it is always the first
  // query pair.
  ListPositions(core::HttpClient client, std::string_view user)
      : RequestBuilder(std::move(client), "/positions") {
    add("user", user);
  }
  // The setter pairs follow the "user" pair, because they can only be added after construction.
  QV_JOINED_SETTER(ListPositions, market, "market")
  QV_JOINED_SETTER(ListPositions, event_id, "eventId")
  QV_SETTER(ListPositions, size_threshold, double, "sizeThreshold")
  QV_SETTER(ListPositions, redeemable, bool, "redeemable")
  QV_SETTER(ListPositions, mergeable, bool, "mergeable")
  QV_SETTER(ListPositions, limit, std::uint32_t, "limit")
  QV_SETTER(ListPositions, offset, std::uint32_t, "offset")
  QV_SETTER(ListPositions, sort_by, PositionSortBy, "sortBy")
  QV_SETTER(ListPositions, sort_direction, SortDirection, "sortDirection")
  QV_SETTER(ListPositions, title, std::string_view, "title")
};

// GET /value
class GetPositionValue : public detail::RequestBuilder<std::vector<UserValue>> {
 public:
  // Same user-first shape as ListPositions, but /value is filtered by market only.
  GetPositionValue(core::HttpClient client, std::string_view user)
      : RequestBuilder(std::move(client), "/value") {
    add("user", user);
  }
  QV_JOINED_SETTER(GetPositionValue, market, "market")
};

// GET /closed-positions
class ListClosedPositions : public detail::RequestBuilder<std::vector<ClosedPosition>> {
 public:
  // Closed positions take the same user-first form, with their own sort keys in
  // ClosedPositionSortBy.
  ListClosedPositions(core::HttpClient client, std::string_view user)
      : RequestBuilder(std::move(client), "/closed-positions") {
    add("user", user);
  }
  QV_JOINED_SETTER(ListClosedPositions, market, "market")
  QV_JOINED_SETTER(ListClosedPositions, event_id, "eventId")
  QV_SETTER(ListClosedPositions, title, std::string_view, "title")
  QV_SETTER(ListClosedPositions, limit, std::uint32_t, "limit")
  QV_SETTER(ListClosedPositions, offset, std::uint32_t, "offset")
  QV_SETTER(ListClosedPositions, sort_by, ClosedPositionSortBy, "sortBy")
  QV_SETTER(ListClosedPositions, sort_direction, SortDirection, "sortDirection")
};

// The kinds /activity accepts as a filter: DEPOSIT, WITHDRAWAL and YIELD are
// read from answers but never offered as filters.
inline constexpr ActivityType kActivityTypeFilters[] = {
    ActivityType::Trade,       ActivityType::Split,          ActivityType::Merge,
    ActivityType::Redeem,      ActivityType::Reward,         ActivityType::Conversion,
    ActivityType::MakerRebate, ActivityType::ReferralReward, ActivityType::TakerRebate};

// GET /activity
class ListActivity : public detail::RequestBuilder<std::vector<Activity>> {
 public:
  // The "user" pair comes first here too; the type, side, time-range and sort pairs are added
  // after it.
  ListActivity(core::HttpClient client, std::string_view user)
      : RequestBuilder(std::move(client), "/activity") {
    add("user", user);
  }
  QV_JOINED_SETTER(ListActivity, market, "market")
  QV_JOINED_SETTER(ListActivity, event_id, "eventId")
  // The kinds joined with ","; catch-all kinds are dropped first, and no
  // pair is added when none remains.
  ListActivity& activity_type(std::span<const ActivityType> kinds) & {
    // The lvalue overload returns a reference, so a named builder can go on chaining.
    add_kinds(kinds);
    return *this;
  }
  // Called on a temporary, this overload moves the builder out, so chains like
  // activity().activity_type(kinds).limit(5) work without copies.
  ListActivity activity_type(std::span<const ActivityType> kinds) && {
    add_kinds(kinds);
    return std::move(*this);
  }
  QV_SETTER(ListActivity, side, TradeSide, "side")
  QV_SETTER(ListActivity, start, std::int64_t, "start")
  QV_SETTER(ListActivity, end, std::int64_t, "end")
  QV_SETTER(ListActivity, limit, std::uint32_t, "limit")
  QV_SETTER(ListActivity, offset, std::uint32_t, "offset")
  QV_SETTER(ListActivity, sort_by, ActivitySortBy, "sortBy")
  QV_SETTER(ListActivity, sort_direction, SortDirection, "sortDirection")

 private:
  // Writes at most one "type" pair straight into req_'s query pairs; activity_type documents the
  // rules.
  void add_kinds(std::span<const ActivityType> kinds);
};

// GET /traded
class GetTraded : public detail::RequestBuilder<UserTraded> {
 public:
  // /traded takes only the user, and its answer is one UserTraded record, not a list.
  GetTraded(core::HttpClient client, std::string_view user) : RequestBuilder(std::move(client), "/traded") {
    add("user", user);
  }
};

// Binds one address to the data host's client; each method starts a fresh builder, so builders
// made by one UserApi share only the client and the address.
class UserApi {
 public:
  // The address is kept exactly as given, with no check and no normalising.
  UserApi(core::HttpClient client, std::string user)
      : client_(std::move(client)), user_(std::move(user)) {}

  // Each call passes a copy of client_ and a view of user_.
  ListPositions list_positions() const { return ListPositions(client_, user_); }
  GetPositionValue positions_value() const { return GetPositionValue(client_, user_); }
  ListClosedPositions closed_positions() const { return ListClosedPositions(client_, user_); }
  // trades() gives the user-first ListUserTrades; the service-wide list comes from Trades.
  ListUserTrades trades() const { return ListUserTrades(client_, user_); }
  ListActivity activity() const { return ListActivity(client_, user_); }
  GetTraded traded() const { return GetTraded(client_, user_); }

 private:
  core::HttpClient client_;
  // Owns the address text that every builder's "user" pair is made from, so it has to outlive the
  // views handed out.
  std::string user_;
};

}  // namespace qv::data
