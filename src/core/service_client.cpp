#include "core/service_client.hpp"

#include <utility>

namespace qv::core {

Result<HttpClient, ApiError> build_service_client(const ClientDefaults& defaults,
                                                  MakeRateLimiter make_rate_limiter,
                                                  ClientOptions options) {
  // The limiter takes the caller's clock; the client then times and sleeps
  // on the limiter's clock, so every wait of one client reads the same time.
  auto limiter = make_rate_limiter(std::move(options.clock));
  // Only a broken table fails here, never a caller's input.
  if (!limiter) return Err{ApiError::network(NetworkKind::Builder)};

  HttpClientBuilder http(std::move(options.base_url));
  http.timeout_ms(options.timeout_ms)
      .pool_size(options.pool_size)
      .max_concurrent(options.max_concurrent.value_or(defaults.max_concurrent))
      .rate_limiter(std::move(limiter).value())
      .retry_config(options.retry.value_or(defaults.retry));
  if (!options.extra_root_certificates.empty())
    http.extra_root_certificates(std::move(options.extra_root_certificates));
  return http.build();
}

}  // namespace qv::core
