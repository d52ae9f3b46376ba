/*
 * Implements the client-side limiter. bucket_interval turns N per window into a cell period.
 * GcraCell admits one request per period through a compare-and-swap on its theoretical arrival
 * time. Bucket::create and RateLimiter::create reject a zero period before any limiter exists.
 * RateLimiter::acquire picks the matching row up front, then waits out the 429 pause, the global
 * cell and each bucket of the row in order, sleeping on the limiter's clock and returning false on
 * any cancellation.
 */
#include "core/rate_limit.hpp"

#include <algorithm>

namespace qv::core {

namespace asio = boost::asio;

namespace {

// Time points are kept as raw tick counts so that they fit a 64-bit atomic; at() turns a count
// back into a TimePoint.
constexpr std::int64_t ticks(TimePoint t) noexcept { return t.time_since_epoch().count(); }
constexpr TimePoint at(std::int64_t ns) noexcept { return TimePoint(Duration(ns)); }

// Most waits never happen; when one does, sleeping costs a coroutine frame.
// The sleep's own result only says whether we were cancelled.
asio::awaitable<bool> sleep_or_cancelled(const Clock& clock, TimePoint until) {
  return clock.sleep_until(until);
}

}  // namespace

const char* describe(LimitError e) noexcept {
  switch (e) {
    case LimitError::ZeroQuotaInterval:
      return "quota interval must be non-zero";
  }
  // Reached only for a value outside the enumerators, and it returns the one known text.
  return "quota interval must be non-zero";
}

Duration bucket_interval(std::uint32_t limit, Duration window) noexcept {
  // Example: limit 100 gives c = 10, e = 90 and n = 89, so a 1 s window yields 1000000000 / 89 =
  // 11235955 ns. Limits of 3 or less (0 included) give n = 1, so the period is the whole window.
  const std::uint32_t c = limit / 10 + (limit % 10 != 0);  // ceil(limit / 10)
  const std::uint32_t e = limit - c;
  const std::uint32_t n = e >= 3 ? e - 1 : 1;
  // A non-positive window, or one shorter than n nanoseconds after the division, yields zero,
  // which the create functions turn into ZeroQuotaInterval.
  if (window.count() <= 0) return Duration::zero();
  return Duration(window.count() / static_cast<std::int64_t>(n));
}

// ---- GCRA cell ---------------------------------------------------------------

std::optional<TimePoint> GcraCell::try_take(TimePoint now) noexcept {
  const std::int64_t n = ticks(now);
  std::int64_t t = tat_.load(std::memory_order_acquire);
  for (;;) {
    // The cell is busy until its stored arrival time, and that instant is returned for the caller
    // to sleep until.
    if (n < t) return at(t);
    std::int64_t next = 0;
    // The next arrival counts from max(t, now), so idle time banks no extra burst; with t at
    // kUnset the max is simply now. An overflowing sum saturates at INT64_MAX.
    if (__builtin_add_overflow(std::max(t, n), period_ns_, &next)) next = INT64_MAX;
    // A failed CAS reloads t with the competing value and the test repeats; a spurious weak
    // failure only costs another loop.
    if (tat_.compare_exchange_weak(t, next, std::memory_order_acq_rel, std::memory_order_acquire))
      return std::nullopt;
  }
}

asio::awaitable<bool> GcraCell::take(const Clock& clock) {
  try {
    for (;;) {
      auto wait = try_take(clock.now());
      if (!wait) co_return true;
      // No queue: every sleeper re-tests on waking and the first to win the
      // CAS gets the cell; the others sleep again.
      if (!co_await sleep_or_cancelled(clock, *wait)) co_return false;
    }
  } catch (...) {
    co_return false;  // cancelled before the sleep could start
  }
}

// ---- Buckets and rows --------------------------------------------------------

Result<std::shared_ptr<Bucket>, LimitError> Bucket::create(std::uint32_t limit, Duration window) {
  const Duration p = bucket_interval(limit, window);
  if (p.count() <= 0) return Err{LimitError::ZeroQuotaInterval};
  return std::make_shared<Bucket>(limit, window, p);
}

bool EndpointLimit::matches(std::string_view request_path, const char* m) const noexcept {
  if (method) {
    // A row with a method needs the call's method text to be identical, with no case folding.
    if (m == nullptr || std::string_view(m) != *method) return false;
  }
  if (exact) return request_path == path;
  // Example: prefix "/orders" matches "/orders", "/orders/7" and "/orders?x=1" but not "/ordersx".
  if (!request_path.starts_with(path)) return false;
  if (request_path.size() == path.size()) return true;
  const char next = request_path[path.size()];
  return next == '/' || next == '?';
}

Result<EndpointLimit, LimitError> EndpointLimit::single(std::string path, std::optional<std::string> method,
                                                        bool exact, std::uint32_t limit, Duration window) {
  auto b = Bucket::create(limit, window);
  if (!b) return Err{b.error()};
  EndpointLimit row;
  row.buckets.push_back(std::move(*b));
  row.method = std::move(method);
  row.path = std::move(path);
  row.exact = exact;
  return row;
}

Result<EndpointLimit, LimitError> dual_limit(std::string path, std::optional<std::string> method,
                                             LimitSpec burst, LimitSpec sustained) {
  auto b1 = Bucket::create(burst.limit, burst.window);
  if (!b1) return Err{b1.error()};
  auto b2 = Bucket::create(sustained.limit, sustained.window);
  if (!b2) return Err{b2.error()};
  EndpointLimit row;
  row.buckets = {std::move(*b1), std::move(*b2)};
  row.method = std::move(method);
  row.path = std::move(path);
  row.exact = false;
  return row;
}

Result<std::shared_ptr<RateLimiter>, LimitError> prefix_rate_limiter(
    LimitSpec global, std::span<const PrefixLimit> rows, std::shared_ptr<Clock> clock) {
  std::vector<EndpointLimit> limits;
  limits.reserve(rows.size());
  for (const PrefixLimit& row : rows) {
    // Every prefix row gets no method, prefix matching, and the global window as its window.
    auto limit = EndpointLimit::single(std::string(row.path), std::nullopt, false, row.limit, global.window);
    if (!limit) return Err{limit.error()};
    limits.push_back(std::move(limit).value());
  }
  return RateLimiter::create(global, std::move(limits), std::move(clock));
}

// ---- Limiter -----------------------------------------------------------------

RateLimiter::RateLimiter(Duration global_period, std::vector<EndpointLimit> endpoints,
                         std::shared_ptr<Clock> clock)
    : global_(global_period), endpoints_(std::move(endpoints)), clock_(clock ? std::move(clock) : Clock::steady()) {}

Result<std::shared_ptr<RateLimiter>, LimitError> RateLimiter::create(LimitSpec global,
                                                                      std::vector<EndpointLimit> endpoints,
                                                                      std::shared_ptr<Clock> clock) {
  const Duration p = bucket_interval(global.limit, global.window);
  if (p.count() <= 0) return Err{LimitError::ZeroQuotaInterval};
  // A row handed in without a usable bucket would stall or spin forever.
  for (const auto& row : endpoints)
    for (const auto& b : row.buckets)
      if (!b || b->period().count() <= 0) return Err{LimitError::ZeroQuotaInterval};
  return std::make_shared<RateLimiter>(p, std::move(endpoints), std::move(clock));
}

void RateLimiter::pause_until(TimePoint deadline) noexcept {
  const std::int64_t d = ticks(deadline);
  std::int64_t cur = pause_ns_.load(std::memory_order_acquire);
  // CAS-max: the loop runs only while d is later than cur, and a failed CAS refreshes cur, so a
  // later deadline stored by another thread ends it.
  while (d > cur && !pause_ns_.compare_exchange_weak(cur, d, std::memory_order_acq_rel, std::memory_order_acquire)) {
  }
}

std::optional<TimePoint> RateLimiter::paused_until() const noexcept {
  const std::int64_t d = pause_ns_.load(std::memory_order_acquire);
  if (d == kNoPause) return std::nullopt;
  return at(d);
}

const EndpointLimit* RateLimiter::match(std::string_view path, const char* method) const noexcept {
  // The first match wins, so table order matters: a broad prefix listed before a narrower one
  // hides the narrower row.
  for (const auto& row : endpoints_)
    if (row.matches(path, method)) return &row;
  return nullptr;
}

asio::awaitable<bool> RateLimiter::acquire(std::string_view path, const char* method) {
  // The caller's path may not outlive a suspension (string_view into a
  // temporary); pick the row before the first wait.
  const EndpointLimit* row = match(path, method);
  const Clock& clk = *clock_;

  try {
    // Pause: re-read after every sleep so a later deadline set meanwhile holds.
    for (;;) {
      const std::int64_t d = pause_ns_.load(std::memory_order_acquire);
      // Leaves the loop when no pause was ever set or the deadline has passed; otherwise it
      // sleeps, then reloads in case the deadline moved later.
      if (d == kNoPause || ticks(clk.now()) >= d) break;
      if (!co_await sleep_or_cancelled(clk, at(d))) co_return false;
    }

    // try_take returns an instant only when the cell is busy, so the take() coroutine, which
    // retries from scratch, runs only then; a free cell is claimed without ever suspending.
    if (global_.try_take(clk.now()) && !co_await global_.take(clk)) co_return false;
    if (row) {
      for (const auto& b : row->buckets) {
        GcraCell& cell = b->cell();
        // Each bucket is tested against a fresh now, since earlier waits may have advanced the
        // clock.
        if (cell.try_take(clk.now()) && !co_await cell.take(clk)) co_return false;
      }
    }
  } catch (...) {
    // Asio throws at a co_await of an already-cancelled coroutine.
    co_return false;
  }
  co_return true;
}

}  // namespace qv::core
