// Clob: the order-book service's client, built once with the service's fixed
// settings and never changed afterwards. Its views (market data, health) are
// made per call; every view of one Clob shares its pool, rate limiter and cap
// on requests in flight. Two Clob objects share nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "clob/account.hpp"
#include "clob/api/health.hpp"
#include "clob/api/markets.hpp"
#include "clob/auth.hpp"
#include "clob/defaults.hpp"
#include "clob/error.hpp"
#include "core/async/clock.hpp"
#include "core/http_client.hpp"
#include "core/signer_limit.hpp"
#include "util/result.hpp"

namespace qv::clob {

// C++ only (tests, benchmarks, the test-only extension): what may differ from
// the public configuration.
struct ClobSettings {
  std::string base_url = kDefaults.base_url;
  // Rate limiter, trading limiter and retry sleeps; null: the steady clock.
  std::shared_ptr<core::Clock> clock;
  // Authentication timestamps; null: the system clock.
  std::shared_ptr<const WallClock> wall_clock;
  // Extra PEM roots trusted besides the built-in bundle.
  std::string extra_root_certificates;
};

class Clob {
 public:
  // The public configuration. Sends nothing and opens no connection; fails
  // (Api) only when the HTTP client cannot be built.
  static Result<Clob, ClobError> public_client() { return with_settings(ClobSettings{}); }
  // The same client on other settings; a base URL that does not parse gives
  // the Url error.
  static Result<Clob, ClobError> with_settings(ClobSettings settings);

  Markets markets() const { return Markets(http_.clone(), chain_id_, wall_clock_); }
  Health health() const { return Health(http_.clone(), chain_id_, wall_clock_); }

  const core::HttpClient& http() const noexcept { return http_; }
  const std::optional<Account>& account() const noexcept { return account_; }
  const std::shared_ptr<core::SignerLimiter>& signer_limiter() const noexcept { return signer_limiter_; }
  std::uint64_t chain_id() const noexcept { return chain_id_; }

 private:
  Clob(core::HttpClient http, std::shared_ptr<core::SignerLimiter> signer_limiter,
       std::shared_ptr<const WallClock> wall_clock)
      : http_(std::move(http)),
        signer_limiter_(std::move(signer_limiter)),
        wall_clock_(std::move(wall_clock)) {}

  core::HttpClient http_;
  std::optional<Account> account_;  // always absent; kept for authenticated use
  std::shared_ptr<core::SignerLimiter> signer_limiter_;
  std::uint64_t chain_id_ = kDefaultChainId;
  std::shared_ptr<const WallClock> wall_clock_;
};

}  // namespace qv::clob
