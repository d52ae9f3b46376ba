// The Gamma ping: one timed GET of "/status" at the root of the base URL's
// host, with a permit and the "/status" bucket; never retried, never pausing
// the client.
#pragma once

#include "core/http_client.hpp"
#include "core/ping.hpp"
#include "gamma/error.hpp"

namespace qv::gamma {

inline constexpr core::PingRoute kPingRoute{.path = "/status", .gated = true, .limiter_key = "/status"};

class Health {
 public:
  explicit Health(core::HttpClient client) : client_(std::move(client)) {}
  // The time from sending to the arrival of the answer's head.
  core::Ping<GammaError> ping() const { return core::Ping<GammaError>(client_, kPingRoute); }

 private:
  core::HttpClient client_;
};

}  // namespace qv::gamma
