// Health of the order-book service: the server's clock, and a timed ping of
// the base URL that bypasses the cap, the rate limiter and retries.
#pragma once

#include <cstdint>
#include <memory>

#include <boost/asio/awaitable.hpp>

#include "clob/auth.hpp"
#include "clob/error.hpp"
#include "clob/request.hpp"
#include "clob/types.hpp"
#include "core/async/clock.hpp"
#include "core/http_client.hpp"
#include "core/ping.hpp"
#include "util/result.hpp"

namespace qv::clob {

inline constexpr core::PingRoute kPingRoute{.path = {}, .gated = false, .limiter_key = {}};

// GET /time; the answer is a bare integer.
class GetServerTime : public RequestBuilder<GetServerTime, ServerTimeResponse> {
 public:
  explicit GetServerTime(ClientParts parts) : RequestBuilder(std::move(parts), "/time") {}
};

class Health {
 public:
  Health(core::HttpClient http, std::uint64_t chain_id, std::shared_ptr<const WallClock> wall_clock = nullptr)
      : http_(std::move(http)), chain_id_(chain_id), wall_clock_(std::move(wall_clock)) {}

  GetServerTime server_time() const { return GetServerTime(ClientParts{http_.clone(), chain_id_, wall_clock_}); }

  // One GET of the base URL exactly as configured: no permit, no limiter, no
  // retry, no pause recorded. The time from sending to the answer's head on
  // 2xx (body unread); else the error of the answer, its body read.
  core::Ping<ClobError> ping() const { return core::Ping<ClobError>(http_, kPingRoute); }

  const core::HttpClient& http() const noexcept { return http_; }

 private:
  core::HttpClient http_;
  std::uint64_t chain_id_;
  std::shared_ptr<const WallClock> wall_clock_;
};

}  // namespace qv::clob
