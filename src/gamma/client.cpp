/*
 * Builds a Gamma client from the stored options, the service defaults and the Gamma rate-limiter
 * factory. A failed build becomes a GammaError.
 */
#include "gamma/client.hpp"

#include "gamma/rate_table.hpp"

namespace qv::gamma {

Result<Gamma, GammaError> GammaBuilder::build() const {
  auto client = core::build_service_client(kDefaults, &make_rate_limiter, options_);
  if (!client) return Err{GammaError::from_api_error(std::move(client).error())};
  return Gamma(std::move(client).value());
}

}  // namespace qv::gamma
