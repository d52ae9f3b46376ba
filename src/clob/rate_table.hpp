// The order-book service's client-side rate table: one global quota, then the
// first row (in this order) whose path begins the request path, followed by
// its end, "/" or "?", and whose method (when it names one) is the request's.
// A row that extends another row's path stands before it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/async/clock.hpp"
#include "core/rate_limit.hpp"
#include "util/result.hpp"

namespace qv::clob {

struct RateRow {
  std::string_view path;
  std::string_view method;       // empty: any method
  bool shared;                   // first waits on the one shared bucket
  std::uint32_t per_window;      // own bucket per kRateWindow; 0: none
  std::uint32_t per_long_window; // own second bucket per kLongRateWindow; 0: none
};

inline constexpr auto kRateWindow = std::chrono::seconds(10);
inline constexpr auto kLongRateWindow = std::chrono::seconds(600);
inline constexpr std::uint32_t kGlobalRateLimit = 9000;   // per kRateWindow
inline constexpr std::uint32_t kSharedRateLimit = 900;    // per kRateWindow, one bucket for all shared rows

inline constexpr RateRow kRateRows[] = {
    {.path = "/balance-allowance/update", .method = "", .shared = false, .per_window = 50, .per_long_window = 0},
    {.path = "/balance-allowance", .method = "", .shared = false, .per_window = 200, .per_long_window = 0},
    {.path = "/order", .method = "POST", .shared = false, .per_window = 5000, .per_long_window = 120000},
    {.path = "/order", .method = "DELETE", .shared = false, .per_window = 5000, .per_long_window = 120000},
    {.path = "/orders", .method = "POST", .shared = false, .per_window = 2000, .per_long_window = 21000},
    {.path = "/orders", .method = "DELETE", .shared = false, .per_window = 2000, .per_long_window = 15000},
    {.path = "/cancel-all", .method = "DELETE", .shared = false, .per_window = 250, .per_long_window = 6000},
    {.path = "/cancel-market-orders", .method = "DELETE", .shared = false, .per_window = 1500, .per_long_window = 21000},
    {.path = "/notifications", .method = "", .shared = true, .per_window = 125, .per_long_window = 0},
    {.path = "/trades", .method = "GET", .shared = true, .per_window = 0, .per_long_window = 0},
    {.path = "/orders", .method = "GET", .shared = true, .per_window = 0, .per_long_window = 0},
    {.path = "/order", .method = "GET", .shared = true, .per_window = 0, .per_long_window = 0},
    {.path = "/data/orders", .method = "", .shared = false, .per_window = 500, .per_long_window = 0},
    {.path = "/data/trades", .method = "", .shared = false, .per_window = 500, .per_long_window = 0},
    {.path = "/data", .method = "", .shared = false, .per_window = 500, .per_long_window = 0},
    {.path = "/auth", .method = "", .shared = false, .per_window = 100, .per_long_window = 0},
    {.path = "/prices-history", .method = "", .shared = false, .per_window = 1000, .per_long_window = 0},
    {.path = "/book", .method = "", .shared = false, .per_window = 1500, .per_long_window = 0},
    {.path = "/books", .method = "", .shared = false, .per_window = 500, .per_long_window = 0},
    {.path = "/price", .method = "", .shared = false, .per_window = 1500, .per_long_window = 0},
    {.path = "/prices", .method = "", .shared = false, .per_window = 500, .per_long_window = 0},
    {.path = "/midpoint", .method = "", .shared = false, .per_window = 1500, .per_long_window = 0},
    {.path = "/midpoints", .method = "", .shared = false, .per_window = 500, .per_long_window = 0},
    {.path = "/tick-size", .method = "", .shared = false, .per_window = 200, .per_long_window = 0},
    {.path = "/ok", .method = "", .shared = false, .per_window = 100, .per_long_window = 0},
    {.path = "/markets", .method = "", .shared = false, .per_window = 1500, .per_long_window = 0},
    {.path = "/neg-risk", .method = "", .shared = false, .per_window = 1500, .per_long_window = 0},
};

// A fresh limiter with this table (its own shared bucket); `clock` null means
// the steady clock. Only a broken table fails.
Result<std::shared_ptr<core::RateLimiter>, core::LimitError> make_rate_limiter(
    std::shared_ptr<core::Clock> clock = nullptr);

}  // namespace qv::clob
