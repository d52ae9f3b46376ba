#include "data/client.hpp"

#include "data/rate_table.hpp"

namespace qv::data {

Result<DataApi, DataApiError> DataApiBuilder::build() const {
  auto limiter = make_rate_limiter();
  // Only a broken table fails here, never a caller's input.
  if (!limiter)
    return Err{DataApiError::from_api_error(core::ApiError::network(core::NetworkKind::Builder))};

  core::HttpClientBuilder http(base_url_);
  http.timeout_ms(timeout_ms_)
      .pool_size(pool_size_)
      .max_concurrent(max_concurrent_.value_or(kDefaultMaxConcurrent))
      .rate_limiter(std::move(limiter).value())
      .retry_config(retry_config_.value_or(core::RetryConfig{
          kDefaultMaxRetries, kDefaultInitialBackoffMs, kDefaultMaxBackoffMs}));
  auto data = http.build();
  if (!data) return Err{DataApiError::from_api_error(std::move(data).error())};
  auto pnl = data->with_base_url(pnl_url_);
  if (!pnl) return Err{DataApiError::from_api_error(std::move(pnl).error())};
  auto leaderboard = data->with_base_url(leaderboard_url_);
  if (!leaderboard) return Err{DataApiError::from_api_error(std::move(leaderboard).error())};
  return DataApi(std::move(data).value(), std::move(pnl).value(), std::move(leaderboard).value());
}

}  // namespace qv::data
