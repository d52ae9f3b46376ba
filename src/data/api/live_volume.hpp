// GET /live-volume: the live volume of one event, sent at once.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "core/http_client.hpp"
#include "data/error.hpp"
#include "data/records.hpp"
#include "util/result.hpp"

namespace qv::data {

class LiveVolumeApi {
 public:
  explicit LiveVolumeApi(core::HttpClient client) : client_(std::move(client)) {}
  boost::asio::awaitable<Result<std::vector<LiveVolume>, DataApiError>> get(
      std::uint64_t event_id) const;

 private:
  core::HttpClient client_;
};

}  // namespace qv::data
