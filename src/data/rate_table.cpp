/*
 * Builds the data host's rate limiter from the global limit and window plus the per-prefix rows,
 * on the given clock.
 */
#include "data/rate_table.hpp"

namespace qv::data {

Result<std::shared_ptr<core::RateLimiter>, core::LimitError> make_rate_limiter(
    std::shared_ptr<core::Clock> clock) {
  return core::prefix_rate_limiter(core::LimitSpec{kGlobalRateLimit, kRateWindow}, kRateRows,
                                   std::move(clock));
}

}  // namespace qv::data
