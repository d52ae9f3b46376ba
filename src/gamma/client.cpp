#include "gamma/client.hpp"

#include "gamma/rate_table.hpp"

namespace qv::gamma {

Result<Gamma, GammaError> GammaBuilder::build() const {
  auto limiter = make_rate_limiter(clock_);
  // Only a broken table fails here, never a caller's input.
  if (!limiter) return Err{GammaError::from_api_error(core::ApiError::network(core::NetworkKind::Builder))};

  core::HttpClientBuilder http(base_url_);
  http.timeout_ms(timeout_ms_)
      .pool_size(pool_size_)
      .max_concurrent(max_concurrent_.value_or(kDefaultMaxConcurrent))
      .rate_limiter(std::move(limiter).value())
      .retry_config(
          retry_.value_or(core::RetryConfig{kDefaultMaxRetries, kDefaultInitialBackoffMs, kDefaultMaxBackoffMs}));
  auto client = http.build();
  if (!client) return Err{GammaError::from_api_error(std::move(client).error())};
  return Gamma(std::move(client).value());
}

}  // namespace qv::gamma
