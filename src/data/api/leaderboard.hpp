// GET /v1/leaderboard: the trader leaderboard.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "data/api/request_builder.hpp"
#include "data/records.hpp"
#include "data/types.hpp"

namespace qv::data {

// Trader rankings; every filter is an optional setter, and user and user_name take text views sent
// under "user" and "userName".
class GetLeaderboard : public detail::RequestBuilder<std::vector<TraderRanking>> {
 public:
  explicit GetLeaderboard(core::HttpClient client)
      : RequestBuilder(std::move(client), "/v1/leaderboard") {}
  QV_SETTER(GetLeaderboard, category, LeaderboardCategory, "category")
  QV_SETTER(GetLeaderboard, time_period, TimePeriod, "timePeriod")
  QV_SETTER(GetLeaderboard, order_by, LeaderboardOrderBy, "orderBy")
  QV_SETTER(GetLeaderboard, limit, std::uint32_t, "limit")
  QV_SETTER(GetLeaderboard, offset, std::uint32_t, "offset")
  QV_SETTER(GetLeaderboard, user, std::string_view, "user")
  QV_SETTER(GetLeaderboard, user_name, std::string_view, "userName")
};

// Each get() starts a new GetLeaderboard over a copy of client_, so separate queries never share
// pairs.
class LeaderboardApi {
 public:
  explicit LeaderboardApi(core::HttpClient client) : client_(std::move(client)) {}
  GetLeaderboard get() const { return GetLeaderboard(client_); }

 private:
  core::HttpClient client_;
};

}  // namespace qv::data
