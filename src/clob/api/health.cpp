/*
 * Runs the order-book service's timed ping and turns every failure into a ClobError.
 */
#include "clob/api/health.hpp"

#include <string>

namespace qv::clob {

namespace {

boost::asio::awaitable<Result<core::Duration, ClobError>> ping_with(core::HttpClient client) {
  // Taken before the try so the fallback error can still name the redacted base URL.
  const std::string shown = client.base_url().redacted();
  try {
    auto timed = co_await client.timed_get();
    if (!timed) co_return Err{ClobError(std::move(timed).error())};
    co_return co_await core::ping_outcome<ClobError>(std::move(timed).value());
  } catch (...) {
    // Only cancellation or exhausted memory get here; nothing may escape.
  }
  co_return Err{ClobError(core::ApiError::network(core::NetworkKind::Send, shown))};
}

}  // namespace

// http_ is passed by value, so the coroutine works on its own copy of the client.
boost::asio::awaitable<Result<core::Duration, ClobError>> Health::ping() const { return ping_with(http_); }

}  // namespace qv::clob
