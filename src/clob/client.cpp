#include "clob/client.hpp"

#include "clob/rate_table.hpp"
#include "core/retry.hpp"

namespace qv::clob {

Result<Clob, ClobError> Clob::with_settings(ClobSettings settings) {
  auto limiter = make_rate_limiter(settings.clock);
  // Only a broken table fails here, never a caller's input.
  if (!limiter) return Err{ClobError(core::ApiError::network(core::NetworkKind::Builder))};

  core::HttpClientBuilder builder(std::move(settings.base_url));
  builder.timeout_ms(kDefaultTimeoutMs)
      .pool_size(kDefaultPoolSize)
      .max_concurrent(kDefaultMaxConcurrent)
      .rate_limiter(std::move(limiter).value())
      .retry_config(core::RetryConfig{kDefaultMaxRetries, kDefaultInitialBackoffMs, kDefaultMaxBackoffMs});
  if (settings.clock) builder.clock(settings.clock);
  if (!settings.extra_root_certificates.empty())
    builder.extra_root_certificates(std::move(settings.extra_root_certificates));
  auto http = builder.build();
  if (!http) return Err{ClobError(std::move(http).error())};

  auto signer_limiter = std::make_shared<core::SignerLimiter>(core::Tier::Standard, settings.clock);
  std::shared_ptr<const WallClock> wall_clock =
      settings.wall_clock ? std::move(settings.wall_clock) : system_wall_clock();
  return Clob(std::move(http).value(), std::move(signer_limiter), std::move(wall_clock));
}

}  // namespace qv::clob
