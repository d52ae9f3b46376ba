// Time types of the async toolkit and saturating arithmetic on them.
//
// Deadlines are built from values a server controls (Retry-After, back-off
// settings), so "now + delay" must never overflow: every helper here clamps to
// the representable range instead of wrapping.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>

namespace qv::core {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::steady_clock::time_point;
static_assert(std::is_same_v<TimePoint::duration, Duration>,
              "steady_clock is expected to tick in nanoseconds");

// t + d, clamped to [TimePoint::min(), TimePoint::max()].
constexpr TimePoint saturating_add(TimePoint t, Duration d) noexcept {
  std::int64_t out = 0;
  if (__builtin_add_overflow(t.time_since_epoch().count(), d.count(), &out))
    return d.count() > 0 ? TimePoint::max() : TimePoint::min();
  return TimePoint(Duration(out));
}

// d * k for a non-negative d, clamped to Duration::max().
constexpr Duration saturating_mul(Duration d, std::uint64_t k) noexcept {
  if (d.count() <= 0 || k == 0) return d.count() < 0 ? d : Duration::zero();
  std::int64_t out = 0;
  if (k > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ||
      __builtin_mul_overflow(d.count(), static_cast<std::int64_t>(k), &out))
    return Duration::max();
  return Duration(out);
}

// Whole milliseconds as a Duration, clamped to Duration::max() (about 292 years).
constexpr Duration saturating_millis(std::uint64_t ms) noexcept {
  return saturating_mul(Duration(1'000'000), ms);
}

// now + ms milliseconds, never past TimePoint::max().
constexpr TimePoint deadline_after_ms(TimePoint now, std::uint64_t ms) noexcept {
  return saturating_add(now, saturating_millis(ms));
}

}  // namespace qv::core
