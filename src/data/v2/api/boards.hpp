// The board routes: the trader board and one wallet's standing on it (one
// path, told apart by "user"), the builders board, builder volume and the
// biggest winners. "category" is free text, sent as given.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "data/v2/envelope.hpp"
#include "data/v2/page_stream.hpp"
#include "data/v2/types/boards.hpp"
#include "data/v2/types/common.hpp"

namespace qv::data::v2 {

// GET /v2/leaderboard, never with "user".
class ListLeaderboard : public Paged<ListLeaderboard, LeaderboardEntry> {
 public:
  explicit ListLeaderboard(core::HttpClient client) : Paged(std::move(client), "/v2/leaderboard") {}
  QV_SETTER(ListLeaderboard, time_period, TimePeriod, "time_period")
  QV_SETTER(ListLeaderboard, category, std::string_view, "category")
  // The board goes out as "sort_by"; there is no "board" key.
  QV_SETTER(ListLeaderboard, board, LeaderboardBoard, "sort_by")
  QV_SETTER(ListLeaderboard, limit, std::uint32_t, "limit")
};

// GET /v2/leaderboard with "user" first: none for a wallet the service does
// not know.
class GetLeaderboardUser : public EnvelopeRequest<GetLeaderboardUser, std::optional<LeaderboardUserEntry>> {
 public:
  GetLeaderboardUser(core::HttpClient client, std::string_view user)
      : EnvelopeRequest(std::move(client), "/v2/leaderboard") {
    add("user", user);
  }
  QV_SETTER(GetLeaderboardUser, time_period, TimePeriod, "time_period")
  QV_SETTER(GetLeaderboardUser, category, std::string_view, "category")
};

// GET /v2/builders/leaderboard
class ListBuildersLeaderboard : public Paged<ListBuildersLeaderboard, BuilderStanding> {
 public:
  explicit ListBuildersLeaderboard(core::HttpClient client)
      : Paged(std::move(client), "/v2/builders/leaderboard") {}
  QV_SETTER(ListBuildersLeaderboard, time_period, TimePeriod, "time_period")
  QV_SETTER(ListBuildersLeaderboard, limit, std::uint32_t, "limit")
};

// GET /v2/builders/volume: the bucket is a period sent as "interval".
class GetBuilderVolume : public EnvelopeRequest<GetBuilderVolume, std::vector<BuilderVolumePoint>> {
 public:
  explicit GetBuilderVolume(core::HttpClient client)
      : EnvelopeRequest(std::move(client), "/v2/builders/volume") {}
  QV_SETTER(GetBuilderVolume, interval, TimePeriod, "interval")
  QV_SETTER(GetBuilderVolume, limit, std::uint32_t, "limit")
};

// GET /v2/biggest-winners
class ListBiggestWinners : public Paged<ListBiggestWinners, BiggestWinner> {
 public:
  explicit ListBiggestWinners(core::HttpClient client) : Paged(std::move(client), "/v2/biggest-winners") {}
  QV_SETTER(ListBiggestWinners, time_period, TimePeriod, "time_period")
  QV_SETTER(ListBiggestWinners, category, std::string_view, "category")
  QV_SETTER(ListBiggestWinners, limit, std::uint32_t, "limit")
};

}  // namespace qv::data::v2
