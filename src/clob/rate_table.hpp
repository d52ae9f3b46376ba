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
    {"/balance-allowance/update", "", false, 50, 0},
    {"/balance-allowance", "", false, 200, 0},
    {"/order", "POST", false, 5000, 120000},
    {"/order", "DELETE", false, 5000, 120000},
    {"/orders", "POST", false, 2000, 21000},
    {"/orders", "DELETE", false, 2000, 15000},
    {"/cancel-all", "DELETE", false, 250, 6000},
    {"/cancel-market-orders", "DELETE", false, 1500, 21000},
    {"/notifications", "", true, 125, 0},
    {"/trades", "GET", true, 0, 0},
    {"/orders", "GET", true, 0, 0},
    {"/order", "GET", true, 0, 0},
    {"/data/orders", "", false, 500, 0},
    {"/data/trades", "", false, 500, 0},
    {"/data", "", false, 500, 0},
    {"/auth", "", false, 100, 0},
    {"/prices-history", "", false, 1000, 0},
    {"/book", "", false, 1500, 0},
    {"/books", "", false, 500, 0},
    {"/price", "", false, 1500, 0},
    {"/prices", "", false, 500, 0},
    {"/midpoint", "", false, 1500, 0},
    {"/midpoints", "", false, 500, 0},
    {"/tick-size", "", false, 200, 0},
    {"/ok", "", false, 100, 0},
    {"/markets", "", false, 1500, 0},
    {"/neg-risk", "", false, 1500, 0},
};

// A fresh limiter with this table (its own shared bucket); `clock` null means
// the steady clock. Only a broken table fails.
Result<std::shared_ptr<core::RateLimiter>, core::LimitError> make_rate_limiter(
    std::shared_ptr<core::Clock> clock = nullptr);

}  // namespace qv::clob
