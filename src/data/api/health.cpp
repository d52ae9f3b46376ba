/*
 * Runs the data host's ping as a coroutine and turns every outcome, thrown exceptions included,
 * into a duration or a DataApiError.
 */
#include "data/api/health.hpp"

#include <string>

namespace qv::data {

namespace {

// The client is taken by value, so the coroutine frame owns it across suspensions.
boost::asio::awaitable<Result<core::Duration, DataApiError>> ping_with(core::HttpClient client) {
  // Redacted before the try, so the fallback error can name the URL without its password.
  std::string shown = client.base_url().redacted();
  try {
    auto timed = co_await client.timed_get_gated("/");
    if (!timed) co_return Err{DataApiError::from_api_error(std::move(timed).error())};
    co_return co_await core::ping_outcome<DataApiError>(std::move(timed).value());
  } catch (...) {
    // Only cancellation or exhausted memory get here; nothing may escape.
  }
  co_return Err{DataApiError::from_api_error(
      core::ApiError::network(core::NetworkKind::Send, shown))};
}

}  // namespace

boost::asio::awaitable<Result<core::Duration, DataApiError>> Health::ping() const {
  return ping_with(client_);
}

}  // namespace qv::data
