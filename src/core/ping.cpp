/*
 * Sends a health ping's single GET. timed_get first resolves the route's URL. An ungated route
 * goes straight to timed_send; a gated one first takes a concurrency permit and then waits for the
 * rate limiter. timed_send reads the client's clock around the pool's send, and the permit rides
 * in the returned TimedAnswer so it is still held while a caller reads an unsuccessful body.
 */
#include "core/ping.hpp"

namespace qv::core::detail {
namespace asio = boost::asio;

namespace {

// The GET itself, timed; no permit, no limiter.
asio::awaitable<Result<TimedAnswer, ApiError>> timed_send(const HttpClient& client, const Url& url) {
  RequestSpec spec;
  spec.url = url.text();
  spec.display_url = url.redacted();
  try {
    const TimePoint start = client.clock().now();
    auto answer = co_await client.pool().send(std::move(spec));
    if (!answer) co_return Err{network_error(answer.error())};
    const TimePoint end = client.clock().now();
    // The elapsed time is clamped to zero when the clock did not advance or stepped backwards,
    // which keeps TimedAnswer::elapsed from ever being negative.
    co_return TimedAnswer{std::move(answer).value(), end > start ? end - start : Duration::zero(),
                          std::nullopt};
  } catch (...) {
    co_return Err{ApiError::network(NetworkKind::Send, url.redacted())};
  }
}

}  // namespace

asio::awaitable<Result<TimedAnswer, ApiError>> timed_get(const HttpClient& client, PingRoute route) {
  std::optional<Url> joined;
  if (!route.path.empty()) {
    auto url = client.base_url().join_path(route.path);
    if (!url) co_return Err{ApiError::url(url.error())};
    joined.emplace(std::move(url).value());
  }
  // `joined` stays empty only for an empty path, so `url` then refers to the client's own base
  // URL.
  const Url& url = joined ? *joined : client.base_url();
  if (!route.gated) co_return co_await timed_send(client, url);

  try {
    auto permit = co_await client.acquire_concurrency();
    // The permit is taken before the limiter wait, and either wait reporting cancellation ends the
    // ping with a network error.
    if (!permit || !co_await client.acquire_rate_limit(route.limiter_key))
      co_return Err{ApiError::network(NetworkKind::Send, url.redacted())};
    auto answer = co_await timed_send(client, url);
    if (answer) answer->permit = std::move(permit);
    co_return answer;
  } catch (...) {
    // Cancellation surfaces as an exception at the next wait; the caller is
    // gone by then, so any error value will do.
    co_return Err{ApiError::network(NetworkKind::Send, url.redacted())};
  }
}

}  // namespace qv::core::detail
