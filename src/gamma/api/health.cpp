/*
 * Runs the Gamma ping as a coroutine. It makes one timed, gated GET of "/status" and turns any
 * failure into a GammaError. If an exception is caught, it reports a network send error that names
 * the redacted base URL.
 */
#include "gamma/api/health.hpp"

#include <string>

namespace qv::gamma {

namespace {

// The client is taken by value, so the coroutine frame owns its own copy for as long as it is
// suspended.
boost::asio::awaitable<Result<core::Duration, GammaError>> ping_with(core::HttpClient client) {
  // This is computed before the try, so the fallback error below can still name the host.
  std::string shown = client.base_url().redacted();
  try {
    auto timed = co_await client.timed_get_path_gated("/status");
    if (!timed) co_return Err{GammaError::from_api_error(std::move(timed).error())};
    co_return co_await core::ping_outcome<GammaError>(std::move(timed).value());
  } catch (...) {
    // Only cancellation or exhausted memory get here; nothing may escape.
  }
  // Only the catch path reaches here, and it is reported as a failed send.
  co_return Err{GammaError::from_api_error(core::ApiError::network(core::NetworkKind::Send, shown))};
}

}  // namespace

boost::asio::awaitable<Result<core::Duration, GammaError>> Health::ping() const { return ping_with(client_); }

}  // namespace qv::gamma
