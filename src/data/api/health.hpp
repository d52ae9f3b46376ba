// The data host's ping: one timed GET of the base URL as parsed, with a
// permit and counted by the limiter as the path "/", never retried and never
// pausing the client.
#pragma once

#include "core/http_client.hpp"
#include "core/ping.hpp"
#include "data/error.hpp"

namespace qv::data {

inline constexpr core::PingRoute kPingRoute{.path = {}, .gated = true, .limiter_key = "/"};

class Health {
 public:
  explicit Health(core::HttpClient client) : client_(std::move(client)) {}
  // The time from sending to the arrival of the answer's head.
  core::Ping<DataApiError> ping() const { return core::Ping<DataApiError>(client_, kPingRoute); }

 private:
  core::HttpClient client_;
};

}  // namespace qv::data
