// Ping<E>: a service's health ping as an endpoint object. One GET, timed from
// just before sending to the arrival of the answer's head; never retried and
// never recording a 429 pause. A 2xx answer gives the elapsed time (its body
// is never read); any other answer gives the service error built from it by
// the send loop's own step, its body read while the permit (when one was
// taken) is still held.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "core/async/clock.hpp"
#include "core/error.hpp"
#include "core/http_client.hpp"
#include "core/request.hpp"
#include "util/result.hpp"

namespace qv::core {

// Where a ping's GET goes and what it waits for first. The texts are views of
// literals: a route outlives every ping made with it.
struct PingRoute {
  // Empty: the base URL exactly as parsed. Else this path resolved against
  // the base URL as a relative reference (a base path is replaced); a path
  // that does not resolve is the Url error, returned before any permit.
  std::string_view path;
  // Takes a permit of the cap, then waits for the rate limiter under
  // `limiter_key`. Ungated, the ping bypasses both.
  bool gated = false;
  std::string_view limiter_key;
};

// One GET answered, timed from just before sending to the arrival of the head.
struct TimedAnswer {
  Response response;             // body unread
  Duration elapsed{};            // never negative
  std::optional<Permit> permit;  // the concurrency permit, when one was taken
};

namespace detail {

// The ping's GET along `route`, the permit travelling in the answer so it
// covers the reading of an unsuccessful body. Never throws: a cancelled wait
// is a network error no caller will see.
boost::asio::awaitable<Result<TimedAnswer, ApiError>> timed_get(const HttpClient& client,
                                                                PingRoute route);

// What the ping makes of its answer. A body that cannot be read, or whose
// reading is cancelled, counts as unreadable.
template <RequestError E>
boost::asio::awaitable<Result<Duration, E>> ping_outcome(TimedAnswer answer) {
  const std::uint16_t status = answer.response.status();
  if (status >= 200 && status <= 299) co_return answer.elapsed;
  PipelineOutcome out;
  out.kind = PipelineOutcome::Kind::Unsuccessful;
  out.status = status;
  try {
    auto read = co_await answer.response.body();
    if (read)
      out.body = std::move(read).value();
    else
      out.body_read_failed = true;
  } catch (...) {
    out.body_read_failed = true;
  }
  out.headers = answer.response.headers();
  out.permit = std::move(answer.permit);
  co_return Err{error_from_answer<E>(out)};
}

}  // namespace detail

template <RequestError E>
class Ping {
 public:
  Ping(HttpClient client, PingRoute route) : client_(std::move(client)), route_(route) {}

  // Consumes the ping: the returned awaitable owns it.
  boost::asio::awaitable<Result<Duration, E>> send() && { return send_owned(std::move(*this)); }

 private:
  static boost::asio::awaitable<Result<Duration, E>> send_owned(Ping self) {
    try {
      auto timed = co_await detail::timed_get(self.client_, self.route_);
      if (!timed) co_return Err{E::from_api_error(std::move(timed).error())};
      co_return co_await detail::ping_outcome<E>(std::move(timed).value());
    } catch (...) {
      // Only cancellation or exhausted memory get here; nothing may escape.
    }
    co_return Err{E::from_api_error(ApiError::network(NetworkKind::Send, self.client_.base_url().redacted()))};
  }

  HttpClient client_;
  PingRoute route_;
};

}  // namespace qv::core
