/*
 * Rate-limits trading calls by account tier. Fixed tables map each tier to a name and to rate and
 * burst figures, and make_buckets turns one tier into an order bucket and a cancel bucket. Each
 * TokenBucket keeps its state in one atomic 64-bit time and admits a take, or names a wake-up
 * time, without locking. SignerLimiter picks a bucket per operation and sleeps on its clock until
 * admitted. observe_values parses the rate-limit headers into a status and swaps in fresh buckets
 * when the reported tier differs; status and buckets sit behind separate shared mutexes.
 */
#include "core/signer_limit.hpp"
#include "util/ascii.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <mutex>

namespace qv::core {

namespace asio = boost::asio;

namespace {

// In both tables the index is the Tier value; the words are what tier_from_header matches,
// ignoring ASCII case.
constexpr std::array<std::string_view, 8> kTierNames = {"Standard", "Copper", "Bronze",   "Silver",
                                                        "Gold",     "Platinum", "Diamond", "Elite"};
constexpr std::array<std::string_view, 8> kTierWords = {"standard", "copper",   "bronze",  "silver",
                                                        "gold",     "platinum", "diamond", "elite"};
// Burst is one and a half times the rate, rounded down.
constexpr std::array<TierLimits, 8> kTierLimits = {{
    {40, 60, 80, 120},
    {60, 90, 120, 180},
    {80, 120, 160, 240},
    {200, 300, 400, 600},
    {400, 600, 800, 1200},
    {450, 675, 900, 1350},
    {525, 787, 1050, 1575},
    {600, 900, 1200, 1800},
}};

// Lets tier_from_header trim non-ASCII spaces such as NBSP and the ideographic space, as well as
// ASCII blanks.
bool is_unicode_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes one well-formed UTF-8 sequence at the start of `s`; 0 length if
// the bytes there are not one.
std::pair<char32_t, std::size_t> decode_front(std::string_view s) noexcept {
  if (s.empty()) return {0, 0};
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return {b0, 1};
  // The lead byte alone sets the length. A stray continuation byte (0x80 to 0xBF) gives 0, which
  // stops trimming.
  std::size_t len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (len == 0 || len > s.size()) return {0, 0};
  // 0x7F >> len keeps the lead byte's payload bits. For NBSP (C2 A0) that is 0x02, and (0x02 << 6)
  // | 0x20 gives 0xA0.
  char32_t c = b0 & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (b & 0x3F);
  }
  return {c, len};
}

std::string_view trim_unicode_space(std::string_view s) noexcept {
  for (;;) {
    auto [c, n] = decode_front(s);
    if (n == 0 || !is_unicode_space(c)) break;
    s.remove_prefix(n);
  }
  while (!s.empty()) {
    // The last character starts at most 3 bytes before the end.
    std::size_t i = s.size() - 1;
    while (i > 0 && s.size() - i < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    auto [c, n] = decode_front(s.substr(i));
    // Trimming stops when the bytes from i do not decode to a sequence ending exactly at the end.
    if (n == 0 || i + n != s.size() || !is_unicode_space(c)) break;
    s.remove_suffix(n);
  }
  return s;
}

// Header values we read must be TAB or visible ASCII (plus space) throughout.
bool visible_ascii(std::string_view v) noexcept {
  return std::all_of(v.begin(), v.end(), [](char ch) {
    const auto b = static_cast<unsigned char>(ch);
    return b == '\t' || (b >= 0x20 && b <= 0x7E);
  });
}

std::string_view trim_blanks(std::string_view v) noexcept {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}

template <class U>
std::optional<U> parse_unsigned(std::string_view v) noexcept {
  // A control byte anywhere refuses the value, even one among the blanks trimmed next.
  if (!visible_ascii(v)) return std::nullopt;
  v = trim_blanks(v);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  // Only one '+' followed by digits is accepted, so "-1", "1.5", "1 2" and a bare "+" give
  // nothing.
  if (v.empty() || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  U out{};
  auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  // from_chars reports out of range for, say, "4294967296" as a u32, so an oversize value gives
  // nothing rather than wrapping.
  if (ec != std::errc() || ptr != v.data() + v.size()) return std::nullopt;  // overflow
  return out;
}


Buckets make_buckets(Tier t) {
  const TierLimits& l = tier_limits(t);
  return Buckets{std::make_shared<TokenBucket>(l.order_rate, l.order_burst),
                 std::make_shared<TokenBucket>(l.cancel_rate, l.cancel_burst), t};
}

}  // namespace

// & 7 keeps any Tier value inside the eight entries.
std::string_view tier_name(Tier t) noexcept { return kTierNames[static_cast<std::size_t>(t) & 7]; }

const TierLimits& tier_limits(Tier t) noexcept { return kTierLimits[static_cast<std::size_t>(t) & 7]; }

std::optional<Tier> tier_from_header(std::string_view text) noexcept {
  text = trim_unicode_space(text);
  if (text.empty()) return std::nullopt;
  for (std::size_t i = 0; i < kTierWords.size(); ++i)
    if (ascii_iequals(text, kTierWords[i])) return static_cast<Tier>(i);
  return std::nullopt;
}

std::string_view trading_bucket_name(TradingBucket b) noexcept {
  return b == TradingBucket::Order ? "Order" : "Cancel";
}

std::string debug_string(const BurstCapacityExceeded& e) {
  std::string s = "BurstCapacityExceeded { cost: ";
  s += std::to_string(e.cost);
  s += ", capacity: ";
  s += std::to_string(e.capacity);
  s += ", tier: ";
  s += tier_name(e.tier);
  s += ", bucket: ";
  s += trading_bucket_name(e.bucket);
  s += " }";
  return s;
}

std::optional<std::uint32_t> parse_header_u32(std::string_view v) noexcept { return parse_unsigned<std::uint32_t>(v); }
std::optional<std::uint64_t> parse_header_u64(std::string_view v) noexcept { return parse_unsigned<std::uint64_t>(v); }

// ---- Token bucket ------------------------------------------------------------

TokenBucket::TokenBucket(std::uint32_t rate, std::uint32_t burst) noexcept
    : period_ns_(1'000'000'000 / std::max<std::int64_t>(rate, 1)), burst_(std::max<std::uint32_t>(burst, 1)) {}

std::optional<TimePoint> TokenBucket::try_take(std::uint32_t n, TimePoint now) noexcept {
  // A count of 0 is charged as 1. A count above burst is cut to burst, but acquire refuses such
  // counts beforehand.
  n = std::clamp<std::uint32_t>(n, 1, burst_);
  const std::int64_t nw = now.time_since_epoch().count();
  // Both products are bounded by 1e9 * 2^32, far inside int64.
  const std::int64_t slack = period_ns_ * static_cast<std::int64_t>(burst_ - n);
  const std::int64_t cost = period_ns_ * static_cast<std::int64_t>(n);
  std::int64_t t = tat_.load(std::memory_order_acquire);
  for (;;) {
    // Example: rate 40 gives a 25 ms period. With burst 60 and n = 1 the slack is 59 periods, 1475
    // ms, so a take is allowed while the stored time is at most 1475 ms ahead of now. Each take
    // pushes that time 25 ms past the later of itself and now.
    const std::int64_t base = t == kUnset ? nw : t;  // unset reads as "now": a full bucket
    std::int64_t allowed = 0;
    if (__builtin_sub_overflow(base, slack, &allowed)) allowed = INT64_MIN;
    // When refused, the returned time is the earliest moment this n would be allowed.
    if (nw < allowed) return TimePoint(Duration(allowed));
    std::int64_t next = 0;
    if (__builtin_add_overflow(std::max(base, nw), cost, &next)) next = INT64_MAX;
    // On failure t is reloaded with the value another taker stored, and the decision is made
    // again.
    if (tat_.compare_exchange_weak(t, next, std::memory_order_acq_rel, std::memory_order_acquire))
      return std::nullopt;
  }
}

// ---- Limiter -----------------------------------------------------------------

SignerLimiter::SignerLimiter(Tier tier, std::shared_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : Clock::steady()), buckets_(make_buckets(tier)) {}

RateLimitStatus SignerLimiter::status() const {
  std::shared_lock lk(status_mu_);
  return status_;
}

Buckets SignerLimiter::buckets() const {
  std::shared_lock lk(buckets_mu_);
  return buckets_;
}

asio::awaitable<Result<Unit, SignerAcquireError>> SignerLimiter::acquire(TradingOperation op, std::uint32_t count) {
  const bool places = op == TradingOperation::PlaceOrder || op == TradingOperation::PlaceOrders;
  const TradingBucket which = places ? TradingBucket::Order : TradingBucket::Cancel;
  std::shared_ptr<TokenBucket> bucket;
  Tier tier;
  {
    std::shared_lock lk(buckets_mu_);
    // Copying the shared_ptr under the lock keeps this bucket alive even if observe_values
    // replaces the pair.
    bucket = which == TradingBucket::Order ? buckets_.order : buckets_.cancel;
    tier = buckets_.tier;
  }
  const bool batch = op == TradingOperation::PlaceOrders || op == TradingOperation::CancelOrders;
  // A batch of 0 is charged as 1.
  const std::uint32_t cost = batch ? std::max<std::uint32_t>(count, 1) : 1;
  // This check comes first because try_take would clamp the cost to burst and admit it.
  if (cost > bucket->burst())
    co_return Err{SignerAcquireError{BurstCapacityExceeded{cost, bucket->burst(), tier, which}}};

  // A tier change meanwhile replaces the buckets, but this wait completes
  // against the bucket chosen above.
  const Clock& clk = *clock_;
  try {
    for (;;) {
      auto wait = bucket->try_take(cost, clk.now());
      if (!wait) co_return Unit{};
      // A sleep that returns false, or any exception, ends as SignerCancelled.
      if (!co_await clk.sleep_until(*wait)) break;
    }
  } catch (...) {
  }
  co_return Err{SignerAcquireError{SignerCancelled{}}};
}

void SignerLimiter::observe_values(std::optional<std::string_view> remaining, std::optional<std::string_view> reset,
                                   std::optional<std::string_view> tier, std::optional<std::string_view> warning) {
  RateLimitStatus next;
  if (remaining) next.remaining = parse_header_u32(*remaining);
  if (reset) next.reset = parse_header_u64(*reset);
  if (tier && visible_ascii(*tier)) next.tier = tier_from_header(*tier);
  // Any visible text other than "true" (in any case, blanks trimmed) reads as false.
  if (warning && visible_ascii(*warning)) next.warning = ascii_iequals(trim_blanks(*warning), "true");
  // Headers with nothing readable leave the previous status in place. Otherwise the status is
  // replaced whole, so a field absent this time is cleared.
  if (!next.remaining && !next.reset && !next.tier && !next.warning) return;

  {
    std::unique_lock lk(status_mu_);
    status_ = next;
  }
  if (next.tier) {
    std::unique_lock lk(buckets_mu_);
    // Buckets are rebuilt only when the tier actually changes, so repeated headers with the same
    // tier keep the buckets' state.
    if (buckets_.tier != *next.tier) buckets_ = make_buckets(*next.tier);
  }
}

}  // namespace qv::core
