// Gamma: the market-metadata service's client. Built once from GammaBuilder,
// then shared; it hands out endpoint groups, each holding a copy of its one
// HttpClient. Copies share one pool, one rate limiter and one cap on
// requests in flight, so every group of one Gamma counts against the same
// limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/async/clock.hpp"
#include "core/http_client.hpp"
#include "core/retry.hpp"
#include "core/service_client.hpp"
#include "gamma/api/comments.hpp"
#include "gamma/api/events.hpp"
#include "gamma/api/health.hpp"
#include "gamma/api/markets.hpp"
#include "gamma/api/search.hpp"
#include "gamma/api/series.hpp"
#include "gamma/api/sports.hpp"
#include "gamma/api/tags.hpp"
#include "gamma/api/user.hpp"
#include "gamma/defaults.hpp"
#include "gamma/error.hpp"
#include "util/result.hpp"

namespace qv::gamma {

class Gamma;

class GammaBuilder {
 public:
  // Nothing is checked here; a bad URL shows at build().
  GammaBuilder& base_url(std::string url) & {
    options_.base_url = std::move(url);
    return *this;
  }
  GammaBuilder base_url(std::string url) && { return std::move(base_url(std::move(url))); }
  GammaBuilder& timeout_ms(std::uint64_t ms) & {
    options_.timeout_ms = ms;
    return *this;
  }
  GammaBuilder timeout_ms(std::uint64_t ms) && { return std::move(timeout_ms(ms)); }
  GammaBuilder& pool_size(std::size_t n) & {
    options_.pool_size = n;
    return *this;
  }
  GammaBuilder pool_size(std::size_t n) && { return std::move(pool_size(n)); }
  // C++ callers only; unset means the service defaults.
  GammaBuilder& retry(core::RetryConfig config) & {
    options_.retry = config;
    return *this;
  }
  GammaBuilder retry(core::RetryConfig config) && { return std::move(retry(config)); }
  GammaBuilder& max_concurrent(std::size_t n) & {
    options_.max_concurrent = n;
    return *this;
  }
  GammaBuilder max_concurrent(std::size_t n) && { return std::move(max_concurrent(n)); }
  // C++ only, for tests: the clock of the rate limiter, the retry sleeps and
  // the ping's timing (the steady clock when unset).
  GammaBuilder& clock(std::shared_ptr<core::Clock> clock) & {
    options_.clock = std::move(clock);
    return *this;
  }
  GammaBuilder clock(std::shared_ptr<core::Clock> clock) && { return std::move(this->clock(std::move(clock))); }

  // The connection client's failure ("Network error: builder error") wins
  // over a base URL that does not parse ("URL error: ..."). Sends nothing.
  Result<Gamma, GammaError> build() const;

  const std::string& base_url() const noexcept { return options_.base_url; }
  std::uint64_t timeout_ms() const noexcept { return options_.timeout_ms; }
  std::size_t pool_size() const noexcept { return options_.pool_size; }
  const std::optional<core::RetryConfig>& retry() const noexcept { return options_.retry; }
  const std::optional<std::size_t>& max_concurrent() const noexcept { return options_.max_concurrent; }

 private:
  friend class Gamma;
  GammaBuilder() = default;

  core::ClientOptions options_{kDefaults};
};

class Gamma {
 public:
  static GammaBuilder builder() { return GammaBuilder(); }

  // The groups; infallible and cheap (a copy of the client).
  Events events() const { return Events(client_); }
  Markets markets() const { return Markets(client_); }
  Series series() const { return Series(client_); }
  Tags tags() const { return Tags(client_); }
  Sports sports() const { return Sports(client_); }
  Comments comments() const { return Comments(client_); }
  Search search() const { return Search(client_); }
  User user() const { return User(client_); }
  Health health() const { return Health(client_); }

  const core::HttpClient& client() const noexcept { return client_; }

 private:
  friend class GammaBuilder;
  explicit Gamma(core::HttpClient client) : client_(std::move(client)) {}

  core::HttpClient client_;
};

}  // namespace qv::gamma
