// GET /v1/builders/leaderboard and /v1/builders/volume.
#pragma once

#include <cstdint>
#include <vector>

#include "data/api/request_builder.hpp"
#include "data/records.hpp"
#include "data/types.hpp"

namespace qv::data {

// Paged through limit and offset; those and time_period are all optional setters, and the answer
// decodes as a vector of BuilderRanking.
class GetBuilderLeaderboard : public detail::RequestBuilder<std::vector<BuilderRanking>> {
 public:
  explicit GetBuilderLeaderboard(core::HttpClient client)
      : RequestBuilder(std::move(client), "/v1/builders/leaderboard") {}
  QV_SETTER(GetBuilderLeaderboard, time_period, TimePeriod, "timePeriod")
  QV_SETTER(GetBuilderLeaderboard, limit, std::uint32_t, "limit")
  QV_SETTER(GetBuilderLeaderboard, offset, std::uint32_t, "offset")
};

// Volume takes only a time period, with no paging.
class GetBuilderVolume : public detail::RequestBuilder<std::vector<BuilderVolume>> {
 public:
  explicit GetBuilderVolume(core::HttpClient client)
      : RequestBuilder(std::move(client), "/v1/builders/volume") {}
  QV_SETTER(GetBuilderVolume, time_period, TimePeriod, "timePeriod")
};

// Each call starts a fresh builder over a copy of client_, so the settings of one builder never
// reach another.
class BuildersApi {
 public:
  explicit BuildersApi(core::HttpClient client) : client_(std::move(client)) {}
  GetBuilderLeaderboard leaderboard() const { return GetBuilderLeaderboard(client_); }
  GetBuilderVolume volume() const { return GetBuilderVolume(client_); }

 private:
  core::HttpClient client_;
};

}  // namespace qv::data
