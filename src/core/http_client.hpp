// HttpClient: everything a request of one service needs (base URL, pooled
// connection client, rate limiter, retry settings, cap on requests in flight),
// and the operations shared by the one send loop (core/request.hpp) and the
// health pings (core/ping.hpp). Copies are cheap and share the pool,
// the limiter and the cap, so every request of a service counts against the
// same limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "core/async/clock.hpp"
#include "core/async/semaphore.hpp"
#include "core/error.hpp"
#include "core/rate_limit.hpp"
#include "core/retry.hpp"
#include "core/transport/connection_pool.hpp"
#include "core/url.hpp"
#include "util/result.hpp"

namespace qv::core {

// The transport's failure as the foundation's error: "Network error: <kind>"
// plus " for url (<url>)" when it belongs to a request.
ApiError network_error(const TransportError& e);

class HttpClient;

class HttpClientBuilder {
 public:
  explicit HttpClientBuilder(std::string base_url);

  HttpClientBuilder& timeout_ms(std::uint64_t ms) noexcept;
  HttpClientBuilder& pool_size(std::size_t n) noexcept;
  HttpClientBuilder& max_concurrent(std::size_t n) noexcept;
  HttpClientBuilder& rate_limiter(std::shared_ptr<RateLimiter> limiter) noexcept;
  HttpClientBuilder& retry_config(RetryConfig config) noexcept;

  // C++ only, for tests. Extra PEM roots trusted besides the built-in bundle.
  HttpClientBuilder& extra_root_certificates(std::string pem);
  // The clock of retry sleeps and ping timing; by default the rate limiter's
  // clock, else the steady clock.
  HttpClientBuilder& clock(std::shared_ptr<Clock> clock) noexcept;

  // Consumes the builder's contents. Network ("builder error") when the
  // connection client cannot be built, else Url when the base URL does not
  // parse.
  Result<HttpClient, ApiError> build();

 private:
  std::string base_url_;
  PoolConfig pool_;  // its defaults are the foundation's time-out and pool size
  std::optional<std::size_t> max_concurrent_;
  std::shared_ptr<RateLimiter> limiter_;
  RetryConfig retry_;
  std::shared_ptr<Clock> clock_;
};

class HttpClient {
 public:
  HttpClient clone() const { return *this; }
  // A copy on another base URL sharing pool, limiter and cap. Url error when
  // `base_url` does not parse; this client is unaffected.
  Result<HttpClient, ApiError> with_base_url(std::string_view base_url) const;

  const Url& base_url() const noexcept { return base_url_; }
  const ConnectionPool& pool() const noexcept { return pool_; }
  const std::shared_ptr<RateLimiter>& rate_limiter() const noexcept { return limiter_; }
  const RetryConfig& retry_config() const noexcept { return retry_; }
  // Null when the client has no cap.
  const std::shared_ptr<Semaphore>& concurrency() const noexcept { return concurrency_; }
  const Clock& clock() const noexcept { return *clock_; }

  // One permit of the cap, in request order. An engaged but empty Permit
  // when the client has no cap; nullopt only when the awaiting coroutine was
  // cancelled.
  boost::asio::awaitable<std::optional<Permit>> acquire_concurrency() const;
  // Waits for the limiter (pause, global budget, first matching row). True at
  // once without a limiter; false only when cancelled.
  boost::asio::awaitable<bool> acquire_rate_limit(std::string_view path,
                                                  const char* method = nullptr) const;
  // After a 429 with a limiter: extends the shared pause deadline.
  void note_rate_limited(std::uint16_t status, std::optional<std::string_view> retry_after) const;
  // The retry delay for this answer, or nothing when it is final.
  std::optional<std::uint64_t> should_retry(std::uint16_t status, std::uint32_t attempt,
                                            std::optional<std::string_view> retry_after) const;

 private:
  friend class HttpClientBuilder;
  HttpClient(Url base_url, ConnectionPool pool, std::shared_ptr<RateLimiter> limiter,
             RetryConfig retry, std::shared_ptr<Semaphore> concurrency,
             std::shared_ptr<Clock> clock);

  Url base_url_;
  ConnectionPool pool_;
  std::shared_ptr<RateLimiter> limiter_;
  RetryConfig retry_;
  std::shared_ptr<Semaphore> concurrency_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace qv::core
