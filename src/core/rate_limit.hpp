// Client-side rate limiter, shared by every copy of a service's HttpClient.
//
// acquire() runs three stages in order: the 429 pause deadline (re-checked
// after each sleep, so a later deadline stored meanwhile is honoured), the
// global bucket, then every bucket of the first endpoint row matching the
// path. Each bucket admits one request per period P with a burst of 1 (a
// lock-free GCRA cell); waits are exact sleeps on the limiter's Clock, with no
// jitter and no queue. A cell taken is never given back, also when the caller
// is cancelled while waiting on a later stage.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "core/async/clock.hpp"
#include "util/result.hpp"

namespace qv::core {

// A bucket whose rule gives a zero period (zero window, or a window shorter
// than its cell count in nanoseconds). Only a broken table can cause it.
enum class LimitError { ZeroQuotaInterval };
// "quota interval must be non-zero"
const char* describe(LimitError e) noexcept;

// N per window W -> one cell every W / max(N - ceil(N/10) - 1, 1), in whole
// nanoseconds rounded down. Zero means the bucket cannot be built.
Duration bucket_interval(std::uint32_t limit, Duration window) noexcept;

// Generic cell rate algorithm with burst 1: one theoretical arrival time,
// updated by compare-and-swap.
class GcraCell {
 public:
  explicit GcraCell(Duration period) noexcept : period_ns_(period.count()) {}
  GcraCell(const GcraCell&) = delete;
  GcraCell& operator=(const GcraCell&) = delete;

  // Takes the cell if it is free at `now` (returns nullopt); otherwise returns
  // the instant to sleep until before trying again.
  std::optional<TimePoint> try_take(TimePoint now) noexcept;

  // Waits until a cell is taken. False if cancelled first (nothing taken).
  boost::asio::awaitable<bool> take(const Clock& clock);

  Duration period() const noexcept { return Duration(period_ns_); }

 private:
  static constexpr std::int64_t kUnset = INT64_MIN;  // "unset" reads as "long ago"
  std::atomic<std::int64_t> tat_{kUnset};
  std::int64_t period_ns_;
};

class Bucket {
 public:
  static Result<std::shared_ptr<Bucket>, LimitError> create(std::uint32_t limit, Duration window);

  std::uint32_t limit() const noexcept { return limit_; }
  Duration window() const noexcept { return window_; }
  Duration period() const noexcept { return cell_.period(); }
  GcraCell& cell() noexcept { return cell_; }

  Bucket(std::uint32_t limit, Duration window, Duration period) noexcept
      : limit_(limit), window_(window), cell_(period) {}

 private:
  std::uint32_t limit_;
  Duration window_;
  GcraCell cell_;
};
using BucketPtr = std::shared_ptr<Bucket>;

// One row of a service's table. Several rows may hold the same bucket; they
// then share one budget.
struct EndpointLimit {
  std::vector<BucketPtr> buckets;     // waited on in this order
  std::optional<std::string> method;  // set: only calls giving this method match
  std::string path;                   // begins with "/"
  bool exact = false;                 // false: prefix followed by end, "/" or "?"

  // `method` may be null (the call gives none); a row with a method never
  // matches such a call. Methods compare by their exact text.
  bool matches(std::string_view request_path, const char* method) const noexcept;

  // A row with one bucket of `limit` per `window`.
  static Result<EndpointLimit, LimitError> single(std::string path, std::optional<std::string> method,
                                                  bool exact, std::uint32_t limit, Duration window);
};

struct LimitSpec {
  std::uint32_t limit;
  Duration window;
};

// A prefix row with two buckets: [burst, sustained], waited on in that order.
Result<EndpointLimit, LimitError> dual_limit(std::string path, std::optional<std::string> method,
                                             LimitSpec burst, LimitSpec sustained);

// One row of a table whose rows all match path prefixes, for any method,
// each with one bucket per the table's window.
struct PrefixLimit {
  std::string_view path;
  std::uint32_t limit;  // per the table's window
};

class RateLimiter;

// A limiter with the global budget `global` and one row per entry of `rows`,
// in their order, each a bucket of its limit per `global.window`.
Result<std::shared_ptr<RateLimiter>, LimitError> prefix_rate_limiter(
    LimitSpec global, std::span<const PrefixLimit> rows, std::shared_ptr<Clock> clock);

class RateLimiter {
 public:
  // `clock` null means the process's steady clock.
  static Result<std::shared_ptr<RateLimiter>, LimitError> create(
      LimitSpec global, std::vector<EndpointLimit> endpoints, std::shared_ptr<Clock> clock = nullptr);

  // Returns true when the request may be sent; false only if the awaiting
  // coroutine was cancelled (cells already taken stay taken). `path` is the
  // request's path without query; `method` null means "no method given".
  boost::asio::awaitable<bool> acquire(std::string_view path, const char* method = nullptr);

  // Extends the 429 pause: stored only if later than the current deadline.
  // Never cleared; a past deadline delays nobody.
  void pause_until(TimePoint deadline) noexcept;
  std::optional<TimePoint> paused_until() const noexcept;

  // The first row matching, or null when only the global budget applies.
  const EndpointLimit* match(std::string_view path, const char* method) const noexcept;

  Clock& clock() const noexcept { return *clock_; }
  const std::shared_ptr<Clock>& clock_ptr() const noexcept { return clock_; }
  Duration global_period() const noexcept { return global_.period(); }
  const std::vector<EndpointLimit>& endpoints() const noexcept { return endpoints_; }

  RateLimiter(Duration global_period, std::vector<EndpointLimit> endpoints, std::shared_ptr<Clock> clock);
  RateLimiter(const RateLimiter&) = delete;
  RateLimiter& operator=(const RateLimiter&) = delete;

 private:
  static constexpr std::int64_t kNoPause = INT64_MIN;

  GcraCell global_;
  std::vector<EndpointLimit> endpoints_;
  std::shared_ptr<Clock> clock_;
  // The deadline only ever moves later, so a CAS-max on one atomic gives the
  // same results as a mutex around an optional, without a lock per request.
  std::atomic<std::int64_t> pause_ns_{kNoPause};
};

}  // namespace qv::core
