/*
 * Builds a fresh limiter from kRateRows: one shared bucket first, then one endpoint limit per row,
 * kept in table order because order decides which row matches, then the global quota of 9000 per
 * 10 s. Any bucket that fails to build ends the call with its error.
 */
#include "clob/rate_table.hpp"

#include <optional>
#include <string>
#include <vector>

namespace qv::clob {

Result<std::shared_ptr<core::RateLimiter>, core::LimitError> make_rate_limiter(
    std::shared_ptr<core::Clock> clock) {
  const core::Duration window = kRateWindow;
  const core::Duration long_window = kLongRateWindow;
  auto shared = core::Bucket::create(kSharedRateLimit, window);
  if (!shared) return Err{shared.error()};

  std::vector<core::EndpointLimit> rows;
  rows.reserve(std::size(kRateRows));
  for (const RateRow& row : kRateRows) {
    std::optional<std::string> method;
    // An empty method stays unset, so the row matches any method.
    if (!row.method.empty()) method.emplace(row.method);
    // A non-shared row with a long quota becomes a dual limit; POST /order gets 5000 per 10 s and
    // 120000 per 600 s.
    if (!row.shared && row.per_long_window != 0) {
      auto limit = core::dual_limit(std::string(row.path), std::move(method), {row.per_window, window},
                                    {row.per_long_window, long_window});
      if (!limit) return Err{limit.error()};
      rows.push_back(std::move(limit).value());
      continue;
    }
    core::EndpointLimit limit;
    limit.path = std::string(row.path);
    limit.method = std::move(method);
    // The shared bucket goes first: /notifications then adds its own 125 per 10 s, while GET
    // /trades has only the shared one.
    if (row.shared) limit.buckets.push_back(*shared);
    for (auto [n, w] : {std::pair{row.per_window, window}, std::pair{row.per_long_window, long_window}}) {
      if (n == 0) continue;
      auto bucket = core::Bucket::create(n, w);
      if (!bucket) return Err{bucket.error()};
      limit.buckets.push_back(std::move(bucket).value());
    }
    rows.push_back(std::move(limit));
  }
  return core::RateLimiter::create(core::LimitSpec{kGlobalRateLimit, window}, std::move(rows),
                                   std::move(clock));
}

}  // namespace qv::clob
