// Trading limiter of the order-book client: two token buckets (orders and
// cancellations) sized by the account tier, resized when an answer reports a
// different tier in its "qv-ratelimit-tier" header.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <variant>

#include <boost/asio/awaitable.hpp>

#include "core/async/clock.hpp"
#include "util/result.hpp"

namespace qv::core {

enum class Tier : std::uint8_t { Standard, Copper, Bronze, Silver, Gold, Platinum, Diamond, Elite };

// "Standard", "Copper", ...
std::string_view tier_name(Tier t) noexcept;
// Trims Unicode white space, lower-cases ASCII, then needs the exact word
// ("standard" ... "elite"); anything else is absent.
std::optional<Tier> tier_from_header(std::string_view text) noexcept;

enum class TradingBucket : std::uint8_t { Order, Cancel };
std::string_view trading_bucket_name(TradingBucket b) noexcept;  // "Order" / "Cancel"

// What a trading request does, by its numeric kind 0..5. Placements meter
// the order bucket, cancellations the cancel bucket; the batch kinds cost
// max(count, 1) tokens, the others 1. A value above 5 (only a cast makes
// one) is treated as a single cancellation, the most conservative budget.
enum class TradingOperation : std::uint32_t {
  PlaceOrder = 0,
  PlaceOrders = 1,  // a batch
  CancelOrder = 2,
  CancelOrders = 3,  // a batch
  CancelAll = 4,
  CancelMarketOrders = 5,
};

struct TierLimits {
  std::uint32_t order_rate, order_burst, cancel_rate, cancel_burst;
};
const TierLimits& tier_limits(Tier t) noexcept;

struct BurstCapacityExceeded {
  std::uint32_t cost;
  std::uint32_t capacity;
  Tier tier;
  TradingBucket bucket;
};
// "BurstCapacityExceeded { cost: 121, capacity: 120, tier: Standard, bucket: Cancel }"
std::string debug_string(const BurstCapacityExceeded& e);

struct SignerCancelled {};
using SignerAcquireError = std::variant<BurstCapacityExceeded, SignerCancelled>;

// The last values the service reported.
struct RateLimitStatus {
  std::optional<std::uint32_t> remaining;
  std::optional<std::uint64_t> reset;
  bool warning = false;
  std::optional<Tier> tier;
  bool operator==(const RateLimitStatus&) const = default;
};

// Header integers: optional "+", then one or more ASCII digits and nothing
// else, after trimming TAB and space; overflow is absent. The value must be
// TAB or 0x20..0x7E throughout.
std::optional<std::uint32_t> parse_header_u32(std::string_view v) noexcept;
std::optional<std::uint64_t> parse_header_u64(std::string_view v) noexcept;

// Token bucket of rate r and burst b in arrival-time form: passes n tokens
// when now >= T + P(n-1) - P(b-1), then T = max(T, now) + P*n.
class TokenBucket {
 public:
  TokenBucket(std::uint32_t rate, std::uint32_t burst) noexcept;
  TokenBucket(const TokenBucket&) = delete;
  TokenBucket& operator=(const TokenBucket&) = delete;

  std::uint32_t burst() const noexcept { return burst_; }
  Duration period() const noexcept { return Duration(period_ns_); }

  // Takes n (1..burst) tokens if available at `now` (nullopt), else returns
  // the instant to try again.
  std::optional<TimePoint> try_take(std::uint32_t n, TimePoint now) noexcept;

 private:
  static constexpr std::int64_t kUnset = INT64_MIN;
  std::atomic<std::int64_t> tat_{kUnset};
  std::int64_t period_ns_;
  std::uint32_t burst_;
};

struct Buckets {
  std::shared_ptr<TokenBucket> order;
  std::shared_ptr<TokenBucket> cancel;
  Tier tier;
};

class SignerLimiter {
 public:
  explicit SignerLimiter(Tier tier = Tier::Standard, std::shared_ptr<Clock> clock = nullptr);

  // Waits until the chosen bucket holds the cost and takes it. Fails at once
  // with BurstCapacityExceeded when the cost exceeds the bucket's burst, or
  // with SignerCancelled if the awaiting coroutine is cancelled while waiting.
  boost::asio::awaitable<Result<Unit, SignerAcquireError>> acquire(TradingOperation op, std::uint32_t count);

  // Reads the rate-limit headers of one answer. `lookup(name)` returns the
  // first value of the header named `name` (case-insensitive), or nullopt.
  template <class Lookup>
  void observe(Lookup&& lookup) {
    observe_values(lookup(std::string_view("qv-ratelimit-remaining")),
                   lookup(std::string_view("qv-ratelimit-reset")),
                   lookup(std::string_view("qv-ratelimit-tier")),
                   lookup(std::string_view("qv-ratelimit-warning")));
  }
  void observe_values(std::optional<std::string_view> remaining, std::optional<std::string_view> reset,
                      std::optional<std::string_view> tier, std::optional<std::string_view> warning);

  RateLimitStatus status() const;
  Buckets buckets() const;

 private:
  std::shared_ptr<Clock> clock_;
  mutable std::shared_mutex status_mu_;  // never held together with buckets_mu_
  RateLimitStatus status_;
  mutable std::shared_mutex buckets_mu_;
  Buckets buckets_;
};

}  // namespace qv::core
