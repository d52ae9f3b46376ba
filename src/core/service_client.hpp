// The one way a service client turns its defaults, its rate table and its
// caller's options into the HttpClient every request of that service goes
// through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/async/clock.hpp"
#include "core/client_defaults.hpp"
#include "core/error.hpp"
#include "core/http_client.hpp"
#include "core/rate_limit.hpp"
#include "core/retry.hpp"
#include "util/result.hpp"

namespace qv::core {

// What a caller may choose; an unset optional takes the service's default.
struct ClientOptions {
  explicit ClientOptions(const ClientDefaults& defaults)
      : base_url(defaults.base_url), timeout_ms(defaults.timeout_ms), pool_size(defaults.pool_size) {}

  std::string base_url;  // checked only when the client is built
  std::uint64_t timeout_ms;
  std::size_t pool_size;
  std::optional<RetryConfig> retry;
  std::optional<std::size_t> max_concurrent;
  // C++ only, for tests: the clock of the rate limiter, the retry sleeps and
  // the ping's timing; null means the steady clock.
  std::shared_ptr<Clock> clock;
  // C++ only, for tests: PEM roots trusted besides the built-in bundle.
  std::string extra_root_certificates;
};

// A fresh limiter of a service's table on the given clock (null: steady).
using MakeRateLimiter = Result<std::shared_ptr<RateLimiter>, LimitError> (*)(std::shared_ptr<Clock>);

// The first failure decides: a broken rate table, then the connection
// client (both "Network error: builder error"), then a base URL that does
// not parse ("URL error: ..."). Sends nothing.
Result<HttpClient, ApiError> build_service_client(const ClientDefaults& defaults,
                                                  MakeRateLimiter make_rate_limiter,
                                                  ClientOptions options);

}  // namespace qv::core
