// The Gamma service's client-side rate table: one global budget, then the
// first row (in this order) whose path begins the request path, followed by
// its end, "/" or "?". Every row: one bucket per 10 s, any method. Paths no
// row matches ("/series", "/sports", "/teams", "/public-profile") wait for
// the global budget alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/async/clock.hpp"
#include "core/rate_limit.hpp"
#include "util/result.hpp"

namespace qv::gamma {

using RateRow = core::PrefixLimit;  // limit per kRateWindow

inline constexpr auto kRateWindow = std::chrono::seconds(10);
inline constexpr std::uint32_t kGlobalRateLimit = 4000;

inline constexpr RateRow kRateRows[] = {
    {.path = "/comments", .limit = 200},
    {.path = "/tags", .limit = 200},
    {.path = "/markets", .limit = 300},
    {.path = "/public-search", .limit = 350},
    {.path = "/events", .limit = 500},
    {.path = "/status", .limit = 100},  // the health ping
};

// A fresh limiter with this table and no pause; `clock` null means the
// steady clock.
Result<std::shared_ptr<core::RateLimiter>, core::LimitError> make_rate_limiter(
    std::shared_ptr<core::Clock> clock = nullptr);

}  // namespace qv::gamma
