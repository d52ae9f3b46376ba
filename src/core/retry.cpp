/*
 * Implements the back-off and Retry-After arithmetic, plus the per-thread random source it draws
 * from. A retry delay and a 429 pause both come from delay_from: a base in milliseconds scaled by
 * a jitter factor, then raised to the Retry-After value when that parses. Everything but the
 * jitter draw is plain arithmetic kept from overflowing, including the deadline built from a
 * delay.
 */
#include "core/retry.hpp"
#include "util/ascii.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <system_error>

namespace qv::core {

namespace {

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// Steps the seed and returns one scrambled word; it is used only to spread a single seed over the
// four generator words.
std::uint64_t splitmix64(std::uint64_t& s) noexcept {
  std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) noexcept { return (x << k) | (x >> (64 - k)); }

// xoshiro256**: small, fast, uniform 64-bit output; not for secrets.
class ThreadJitter final : public Jitter {
 public:
  ThreadJitter() {
    std::uint64_t seed = 0;
    try {
      std::random_device rd;
      // Two 32-bit draws make one 64-bit seed; std::random_device may throw, hence the fallback.
      seed = (std::uint64_t{rd()} << 32) ^ rd();
    } catch (...) {
      // No OS entropy: fall back to the clock and this object's address so
      // threads still differ; jitter quality is not a security property.
      seed = static_cast<std::uint64_t>(
                 std::chrono::steady_clock::now().time_since_epoch().count()) ^
             reinterpret_cast<std::uintptr_t>(this);
    }
    for (auto& w : s_) w = splitmix64(seed);
  }

  // unit_from_bits can round up to exactly 1.0, because x >> 1 = 2^63 - 1 converts to the double
  // 2^63. Such a draw is discarded and another one taken.
  double next_unit() override {
    for (;;) {
      double u = unit_from_bits(next());
      if (u != 1.0) return u;
    }
  }

 private:
  std::uint64_t next() noexcept {
    // The output is taken from s_[1] before the state words are stirred for the next call.
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }

  std::uint64_t s_[4];
};

// Shared by the retry delay and the 429 pause.
std::uint64_t delay_from(std::uint64_t base, const RetryConfig& cfg,
                         std::optional<std::string_view> retry_after, Jitter& jitter) {
  const std::uint64_t ms = jittered_ms(base, jitter.next_unit());
  const auto ra = retry_after_delay_ms(retry_after, cfg.max_backoff_ms);
  // Example: base 500 with u = 0.5 gives 500, and Retry-After "2" gives 2000, so 2000 wins. The
  // jittered part is not capped, so a 10000 base can give up to 12499.
  return ra ? std::max(ms, *ra) : ms;
}

}  // namespace

Jitter& thread_jitter() {
  thread_local ThreadJitter j;
  return j;
}

double unit_from_bits(std::uint64_t x) noexcept {
  return static_cast<double>(x >> 1) * 0x1p-63;
}

bool is_retry_after_name(std::string_view name) noexcept {
  return ascii_iequals(name, "retry-after");
}

bool is_visible_header_value(std::string_view value) noexcept {
  for (unsigned char c : value) {
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

std::optional<double> parse_retry_after_seconds(std::string_view text) noexcept {
  // from_chars refuses a leading '+', and accepts nothing that the rule
  // forbids once one is stripped (hex needs chars_format::hex; blanks are
  // refused), so the only extra checks are the sign and full consumption.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // One '+' is stripped here. "++1" and "+-1" are refused, while "-1" reaches from_chars and is
    // refused below as not positive.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v, std::chars_format::general);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  // !(v > 0) refuses 0, negatives and nan; isfinite refuses inf.
  if (!(v > 0) || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::uint64_t> retry_after_delay_ms(std::optional<std::string_view> retry_after,
                                                  std::uint64_t max_backoff_ms) noexcept {
  if (!retry_after) return std::nullopt;
  const auto secs = parse_retry_after_seconds(*retry_after);
  if (!secs) return std::nullopt;
  // Example: "1.5" gives 1500 ms, while "1e9" gives 1e12 and is cut to max_backoff_ms (10000 by
  // default).
  return std::min(saturating_u64(*secs * 1000.0), max_backoff_ms);
}

std::uint64_t saturating_u64(double x) noexcept {
  if (!(x >= 0)) return 0;                    // negative or NaN
  if (x >= 0x1p64) return kU64Max;            // 18446744073709551616.0 and above
  return static_cast<std::uint64_t>(x);       // exact truncation now in range
}

std::uint64_t backoff_base_ms(const RetryConfig& cfg, std::uint32_t attempt) noexcept {
  // Capping the exponent at 10 keeps the shift small. With the defaults the base runs 500, 1000,
  // 2000, 4000, 8000, then 10000 from attempt 5 on.
  const unsigned k = std::min<std::uint32_t>(attempt, 10);
  std::uint64_t base = 0;
  if (__builtin_mul_overflow(cfg.initial_backoff_ms, std::uint64_t{1} << k, &base)) base = kU64Max;
  return std::min(base, cfg.max_backoff_ms);
}

std::uint64_t jittered_ms(std::uint64_t base_ms, double u) noexcept {
  // factor lies in [0.75, 1.25), so a 1000 ms base becomes 750 to 1249 ms.
  const double factor = u * 0.5 + 0.75;
  const std::uint64_t ms = saturating_u64(static_cast<double>(base_ms) * factor);
  // A zero base still waits 1 ms.
  return ms == 0 ? 1 : ms;
}

std::optional<std::uint64_t> should_retry_delay_ms(const RetryConfig& cfg, std::uint16_t status,
                                                   std::uint32_t attempt,
                                                   std::optional<std::string_view> retry_after,
                                                   Jitter& jitter) {
  // Attempts 0 to max_retries - 1 may retry, giving at most max_retries retries; no jitter is
  // drawn when refused.
  if ((status != 429 && status != 425) || attempt >= cfg.max_retries) return std::nullopt;
  return delay_from(backoff_base_ms(cfg, attempt), cfg, retry_after, jitter);
}

std::optional<std::uint64_t> rate_limited_pause_ms(const RetryConfig& cfg, std::uint16_t status,
                                                   std::optional<std::string_view> retry_after,
                                                   Jitter& jitter) {
  if (status != 429) return std::nullopt;
  // The min covers an initial back-off set above the cap.
  return delay_from(std::min(cfg.initial_backoff_ms, cfg.max_backoff_ms), cfg, retry_after, jitter);
}

std::chrono::steady_clock::time_point saturating_deadline(
    std::chrono::steady_clock::time_point now, std::uint64_t delay_ms) noexcept {
  using clock = std::chrono::steady_clock;
  using rep = clock::duration::rep;
  constexpr auto kMax = clock::time_point::max();
  // Milliseconds to clock ticks without overflow: compare against the room
  // left before the maximum.
  const rep since = now.time_since_epoch().count();
  // room is the tick count that can still be added to now; when now is negative, the maximum's own
  // count serves as the room.
  const rep room = since >= 0 ? kMax.time_since_epoch().count() - since
                              : kMax.time_since_epoch().count();
  constexpr rep kTicksPerMs =
      std::chrono::duration_cast<clock::duration>(std::chrono::milliseconds(1)).count();
  if (room <= 0) return kMax;
  // Converting room to milliseconds before comparing avoids multiplying a huge delay_ms by
  // kTicksPerMs.
  if (delay_ms > static_cast<std::uint64_t>(room / kTicksPerMs)) return kMax;
  return now + clock::duration(static_cast<rep>(delay_ms) * kTicksPerMs);
}

}  // namespace qv::core
