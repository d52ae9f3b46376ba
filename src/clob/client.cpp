/*
 * Builds a Clob from settings. The HTTP client comes from the service defaults, with the base URL,
 * clock and extra roots overridden; a failure to build it is returned as an Api error.
 */
#include "clob/client.hpp"

#include "clob/rate_table.hpp"
#include "core/service_client.hpp"

namespace qv::clob {

Result<Clob, ClobError> Clob::with_settings(ClobSettings settings) {
  core::ClientOptions options(kDefaults);
  options.base_url = std::move(settings.base_url);
  options.clock = settings.clock;
  options.extra_root_certificates = std::move(settings.extra_root_certificates);
  auto http = core::build_service_client(kDefaults, &make_rate_limiter, std::move(options));
  if (!http) return Err{ClobError(std::move(http).error())};

  // The signer limiter starts at the Standard tier and uses the same clock as the HTTP client.
  auto signer_limiter = std::make_shared<core::SignerLimiter>(core::Tier::Standard, settings.clock);
  std::shared_ptr<const WallClock> wall_clock =
      settings.wall_clock ? std::move(settings.wall_clock) : system_wall_clock();
  return Clob(std::move(http).value(), std::move(signer_limiter), std::move(wall_clock));
}

}  // namespace qv::clob
