/*
 * Builds the shared limiter from the rate table: each row becomes a single endpoint limit over the
 * same 10 s window, kept in table order, and the global budget covers them all.
 */
#include "gamma/rate_table.hpp"

#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace qv::gamma {

Result<std::shared_ptr<core::RateLimiter>, core::LimitError> make_rate_limiter(
    std::shared_ptr<core::Clock> clock) {
  const core::Duration window = kRateWindow;
  std::vector<core::EndpointLimit> rows;
  rows.reserve(std::size(kRateRows));
  for (const RateRow& row : kRateRows) {
    auto limit = core::EndpointLimit::single(std::string(row.path), std::nullopt, false, row.limit,
                                             window);
    // The first row that fails stops the build and its error is returned.
    if (!limit) return Err{limit.error()};
    rows.push_back(std::move(limit).value());
  }
  return core::RateLimiter::create(core::LimitSpec{kGlobalRateLimit, window}, std::move(rows),
                                   std::move(clock));
}

}  // namespace qv::gamma
