/*
 * Builds the data host's client from the options, then derives the profit-and-loss and leaderboard
 * clients from it by swapping the base URL, returning the first failure as a DataApiError.
 */
#include "data/client.hpp"

#include "data/rate_table.hpp"

namespace qv::data {

Result<DataApi, DataApiError> DataApiBuilder::build() const {
  auto data = core::build_service_client(kDefaults, &make_rate_limiter, options_);
  if (!data) return Err{DataApiError::from_api_error(std::move(data).error())};
  auto pnl = data->with_base_url(pnl_url_);
  if (!pnl) return Err{DataApiError::from_api_error(std::move(pnl).error())};
  auto leaderboard = data->with_base_url(leaderboard_url_);
  if (!leaderboard) return Err{DataApiError::from_api_error(std::move(leaderboard).error())};
  return DataApi(std::move(data).value(), std::move(pnl).value(), std::move(leaderboard).value());
}

}  // namespace qv::data
