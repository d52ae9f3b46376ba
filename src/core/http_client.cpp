/*
 * Turns transport failures into ApiError, builds an HttpClient from builder settings, and provides
 * the client helpers for its concurrency cap, rate limiter and retry decisions. The builder
 * setters only record values; timeout, idle connections and extra roots collect in pool_ for
 * ConnectionPool::create. build creates the pool, parses the base URL and picks a clock, then
 * hands everything to the constructor. The helpers treat a missing semaphore or limiter as no
 * limit.
 */
#include "core/http_client.hpp"

namespace qv::core {
namespace asio = boost::asio;

// Body failures map to Decode. A transport error with an empty URL uses the form without "for url
// (...)".
ApiError network_error(const TransportError& e) {
  NetworkKind kind = NetworkKind::Send;
  switch (e.kind()) {
    case TransportErrorKind::Builder: kind = NetworkKind::Builder; break;
    case TransportErrorKind::Send: kind = NetworkKind::Send; break;
    case TransportErrorKind::Body: kind = NetworkKind::Decode; break;
  }
  if (e.url().empty()) return ApiError::network(kind);
  return ApiError::network(kind, e.url());
}

// ---------------------------------------------------------------- builder

HttpClientBuilder::HttpClientBuilder(std::string base_url) : base_url_(std::move(base_url)) {}

HttpClientBuilder& HttpClientBuilder::timeout_ms(std::uint64_t ms) noexcept {
  pool_.timeout_ms = ms;
  return *this;
}
HttpClientBuilder& HttpClientBuilder::pool_size(std::size_t n) noexcept {
  pool_.pool_size = n;
  return *this;
}
HttpClientBuilder& HttpClientBuilder::max_concurrent(std::size_t n) noexcept {
  max_concurrent_ = n;
  return *this;
}
HttpClientBuilder& HttpClientBuilder::rate_limiter(std::shared_ptr<RateLimiter> limiter) noexcept {
  limiter_ = std::move(limiter);
  return *this;
}
HttpClientBuilder& HttpClientBuilder::retry_config(RetryConfig config) noexcept {
  retry_ = config;
  return *this;
}
HttpClientBuilder& HttpClientBuilder::extra_root_certificates(std::string pem) {
  pool_.extra_roots_pem = std::move(pem);
  return *this;
}
HttpClientBuilder& HttpClientBuilder::clock(std::shared_ptr<Clock> clock) noexcept {
  clock_ = std::move(clock);
  return *this;
}

// limiter_ and clock_ are moved out here, and a moved-from shared_ptr is null, so a second build
// gets neither.
Result<HttpClient, ApiError> HttpClientBuilder::build() {
  // The connection client first: its failure wins over a bad URL.
  auto pool = ConnectionPool::create(std::move(pool_));
  if (!pool) return Err{network_error(pool.error())};
  auto url = Url::parse(base_url_);
  if (!url) return Err{ApiError::url(url.error())};
  std::shared_ptr<Semaphore> cap;
  // A concurrency cap exists only when max_concurrent was set; otherwise requests are not limited
  // here.
  if (max_concurrent_) cap = std::make_shared<Semaphore>(*max_concurrent_);
  // Precedence is an explicit clock, then the limiter's clock (so its pause deadlines and the
  // client share one time base), then the steady clock.
  std::shared_ptr<Clock> clock = clock_ ? std::move(clock_)
                                 : limiter_ ? limiter_->clock_ptr()
                                            : Clock::steady();
  return HttpClient(std::move(url).value(), std::move(pool).value(), std::move(limiter_), retry_,
                    std::move(cap), std::move(clock));
}

// ---------------------------------------------------------------- client

HttpClient::HttpClient(Url base_url, ConnectionPool pool, std::shared_ptr<RateLimiter> limiter,
                       RetryConfig retry, std::shared_ptr<Semaphore> concurrency,
                       std::shared_ptr<Clock> clock)
    : base_url_(std::move(base_url)),
      pool_(std::move(pool)),
      limiter_(std::move(limiter)),
      retry_(retry),
      concurrency_(std::move(concurrency)),
      clock_(std::move(clock)) {}

Result<HttpClient, ApiError> HttpClient::with_base_url(std::string_view base_url) const {
  auto url = Url::parse(base_url);
  if (!url) return Err{ApiError::url(url.error())};
  // The copy shares the limiter, semaphore and clock through their shared_ptrs, so both clients
  // count against the same cap and rate limits.
  HttpClient copy = *this;
  copy.base_url_ = std::move(url).value();
  return copy;
}

// An engaged empty Permit means there is no cap, an engaged held Permit means a slot was taken,
// and nullopt means the wait was cancelled. Callers must test for nullopt, not for an empty
// permit.
asio::awaitable<std::optional<Permit>> HttpClient::acquire_concurrency() const {
  if (!concurrency_) co_return Permit();
  Permit p = co_await concurrency_->acquire();
  if (!p) co_return std::nullopt;
  co_return std::optional<Permit>(std::move(p));
}

asio::awaitable<bool> HttpClient::acquire_rate_limit(std::string_view path,
                                                     const char* method) const {
  // With no limiter, every request may go.
  if (!limiter_) co_return true;
  co_return co_await limiter_->acquire(path, method);
}

void HttpClient::note_rate_limited(std::uint16_t status,
                                   std::optional<std::string_view> retry_after) const {
  if (!limiter_) return;
  // A pause is set only when rate_limited_pause_ms yields a delay. The deadline is measured on the
  // limiter's own clock.
  if (auto ms = rate_limited_pause_ms(retry_, status, retry_after))
    limiter_->pause_until(deadline_after_ms(limiter_->clock().now(), *ms));
}

std::optional<std::uint64_t> HttpClient::should_retry(
    std::uint16_t status, std::uint32_t attempt, std::optional<std::string_view> retry_after) const {
  return should_retry_delay_ms(retry_, status, attempt, retry_after);
}

}  // namespace qv::core
