// The data service's client-side rate table: one global budget, then the
// first row (in this order) whose path begins the request path, followed by
// its end, "/" or "?". Every row: one bucket per 10 s, any method.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/async/clock.hpp"
#include "core/rate_limit.hpp"
#include "util/result.hpp"

namespace qv::data {

using RateRow = core::PrefixLimit;  // limit per kRateWindow

inline constexpr auto kRateWindow = std::chrono::seconds(10);
inline constexpr std::uint32_t kGlobalRateLimit = 1000;

// Order matters: "/v2/positions/combos" must come before "/v2/positions".
// "/" holds the health ping only (its limiter key); no request path meets it.
inline constexpr RateRow kRateRows[] = {
    {.path = "/closed-positions", .limit = 150},
    {.path = "/positions", .limit = 150},
    {.path = "/trades", .limit = 200},
    {.path = "/user-pnl", .limit = 200},
    {.path = "/v2/positions/combos", .limit = 400},
    {.path = "/v2/positions", .limit = 200},
    {.path = "/v2/trades", .limit = 200},
    {.path = "/v2/activity", .limit = 400},
    {.path = "/v2/user-pnl", .limit = 400},
    {.path = "/v2/holders", .limit = 400},
    {.path = "/", .limit = 100},
};

// A fresh limiter with this table; `clock` null means the steady clock.
Result<std::shared_ptr<core::RateLimiter>, core::LimitError> make_rate_limiter(
    std::shared_ptr<core::Clock> clock = nullptr);

}  // namespace qv::data
