/*
 * Tests the signer rate limiter: parsing of tier names and integer header values, the refill
 * period and burst of each tier, how observed response headers replace the status and rebuild the
 * buckets, and how acquire charges the order and cancel buckets. Acquisitions are spawned on a
 * Harness. Each test polls for work that is ready now, or runs until idle to let waits elapse. It
 * then compares the time each acquire completed with h.t0.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "core/signer_limit.hpp"
#include "harness.hpp"

namespace {

using namespace std::chrono_literals;
using namespace qv::core;
using qv::test::Harness;

// Surrounding whitespace is trimmed, including the escaped bytes around silver, and case is
// ignored. Any other change to the word gives nullopt: extra letters, an inner space, escaped
// bytes alone or inside the word, or a trailing 0xFF.
TEST(Tier, FromHeaderTrimsLowersAndNeedsTheExactWord) {
  struct Case {
    const char* text;
    std::optional<Tier> tier;
  };
  const Case cases[] = {
      {"gold", Tier::Gold},          {"  gold\t", Tier::Gold},     {"GOLD", Tier::Gold},
      {"Elite", Tier::Elite},        {"standard", Tier::Standard}, {"\xC2\xA0silver\xE3\x80\x80", Tier::Silver},
      {"golden", std::nullopt},      {"go ld", std::nullopt},      {"", std::nullopt},
      {"   ", std::nullopt},         {"\xC2\xA0", std::nullopt},   {"g\xC3\xB6ld", std::nullopt},
      {"gold\xFF", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tier_from_header(c.text), c.tier);
  }
}

// Periods are compared as raw counts, and the waits in the tests below match them in nanoseconds.
// Each burst times its period comes to about 1.5 s: for example 60 × 25,000,000 = 1,500,000,000.
// Truncated periods fall just short, as with Elite's 900 × 1,666,666.
TEST(Tier, TableGivesTheRefillPeriods) {
  struct Case {
    Tier tier;
    std::int64_t order_p, cancel_p;
    std::uint32_t order_burst, cancel_burst;
  };
  const Case cases[] = {
      {Tier::Standard, 25'000'000, 12'500'000, 60, 120}, {Tier::Copper, 16'666'666, 8'333'333, 90, 180},
      {Tier::Bronze, 12'500'000, 6'250'000, 120, 240},   {Tier::Silver, 5'000'000, 2'500'000, 300, 600},
      {Tier::Gold, 2'500'000, 1'250'000, 600, 1200},     {Tier::Platinum, 2'222'222, 1'111'111, 675, 1350},
      {Tier::Diamond, 1'904'761, 952'380, 787, 1575},    {Tier::Elite, 1'666'666, 833'333, 900, 1800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(tier_name(c.tier)));
    SignerLimiter lim(c.tier);
    auto b = lim.buckets();
    EXPECT_EQ(b.tier, c.tier);
    EXPECT_EQ(b.order->period().count(), c.order_p);
    EXPECT_EQ(b.cancel->period().count(), c.cancel_p);
    EXPECT_EQ(b.order->burst(), c.order_burst);
    EXPECT_EQ(b.cancel->burst(), c.cancel_burst);
  }
}

// A single leading plus, surrounding spaces or tabs, and leading zeros are accepted. A minus sign,
// a doubled plus, inner spaces, letters, a hex prefix, control bytes and values past UINT32_MAX
// give nullopt.
TEST(HeaderIntegers, PlusDigitsAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> value;
  };
  const Case cases[] = {
      {"42", 42u},         {"+42", 42u},          {" \t7 ", 7u},           {"4294967295", 4294967295u},
      {"4294967296", {}},  {"-1", {}},            {"12a", {}},             {"", {}},
      {"+", {}},           {"++1", {}},           {"1 2", {}},             {"\x01" "5", {}},
      {"0x10", {}},        {"007", 7u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_header_u32(c.text), c.value);
  }
  // The 64-bit parser has the same rule, with its bound at UINT64_MAX.
  EXPECT_EQ(parse_header_u64("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(parse_header_u64("18446744073709551616"), std::nullopt);
}

using Headers = std::map<std::string, std::string>;
// Adapts a map to the lookup callback that observe takes. Names match exactly as map keys, and the
// returned views point into h, so they are valid only while h lives.
void observe(SignerLimiter& lim, const Headers& h) {
  lim.observe([&](std::string_view name) -> std::optional<std::string_view> {
    auto it = h.find(std::string(name));
    if (it == h.end()) return std::nullopt;
    return std::string_view(it->second);
  });
}

// Buckets are compared by pointer to tell a rebuild from a kept bucket. An observe that finds any
// header replaces the whole status, so fields absent from that response become nullopt or false.
// An observe that finds no header at all changes nothing.
TEST(SignerLimiter, ObserveReplacesTheStatusAndRebuildsOnlyOnATierChange) {
  SignerLimiter lim;
  const auto start = lim.buckets();

  observe(lim, {});  // nothing at all: untouched
  EXPECT_EQ(lim.status(), RateLimitStatus{});

  observe(lim, {{"qv-ratelimit-warning", "TRUE"}});
  EXPECT_EQ(lim.status(), (RateLimitStatus{std::nullopt, std::nullopt, true, std::nullopt}));
  EXPECT_EQ(lim.buckets().order, start.order);

  observe(lim, {{"qv-ratelimit-tier", " silver "},
                {"qv-ratelimit-remaining", "+17"},
                {"qv-ratelimit-reset", "99"}});
  EXPECT_EQ(lim.status(), (RateLimitStatus{17u, 99u, false, Tier::Silver}));  // warning not carried: false
  const auto silver = lim.buckets();
  EXPECT_EQ(silver.tier, Tier::Silver);
  // A different pointer shows that the Silver tier built new buckets.
  EXPECT_NE(silver.order, start.order);
  EXPECT_EQ(silver.order->burst(), 300u);
  EXPECT_EQ(silver.cancel->burst(), 600u);

  observe(lim, {{"qv-ratelimit-tier", "silver"}});  // same tier: buckets kept, status replaced
  EXPECT_EQ(lim.buckets().order, silver.order);
  EXPECT_EQ(lim.status(), (RateLimitStatus{std::nullopt, std::nullopt, false, Tier::Silver}));

  // Values with bytes outside TAB / 0x20..0x7E count as absent.
  observe(lim, {{"qv-ratelimit-tier", "gold\x7F"}, {"qv-ratelimit-remaining", "5"}});
  // The bad byte makes the tier absent, so the status tier becomes nullopt, yet the Silver buckets
  // stay in place.
  EXPECT_EQ(lim.status(), (RateLimitStatus{5u, std::nullopt, false, std::nullopt}));
  EXPECT_EQ(lim.buckets().tier, Tier::Silver);
}

// A cost of 121 exceeds the Standard cancel burst of 120. The request could never be met, so
// acquire fails at once instead of waiting.
TEST(SignerLimiter, BurstCapacityExceededFailsAtOnceWithItsDebugForm) {
  Harness h;
  SignerLimiter lim(Tier::Standard, h.clock);
  auto out = h.spawn(lim.acquire(TradingOperation::CancelOrders, 121));
  h.poll();
  ASSERT_TRUE(out->value);
  ASSERT_FALSE(out->value->ok());
  const auto* e = std::get_if<BurstCapacityExceeded>(&out->value->error());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(debug_string(*e), "BurstCapacityExceeded { cost: 121, capacity: 120, tier: Standard, bucket: Cancel }");
  // Nothing was taken: a full burst still passes at once.
  auto full = h.spawn(lim.acquire(TradingOperation::CancelOrders, 120));
  h.poll();
  ASSERT_TRUE(full->value && full->value->ok());
  EXPECT_EQ(full->at, h.t0);
}

// On Standard, emptying a bucket makes the next one-token acquire wait exactly one period of that
// bucket. When tokens remain, as in the last two cases, it passes at t0.
TEST(SignerLimiter, WaitsAfterAFullBurst) {
  struct Case {
    TradingOperation burst_op;
    std::uint32_t burst_count;
    TradingOperation next_op;
    Duration wait;
  };
  const Case cases[] = {
      // 120 cancels, then one more
      {TradingOperation::CancelOrders, 120, TradingOperation::CancelOrder, 12'500'000ns},
      // 60 orders, then one more
      {TradingOperation::PlaceOrders, 60, TradingOperation::PlaceOrder, 25'000'000ns},
      // single cancels: plenty left
      {TradingOperation::CancelMarketOrders, 1, TradingOperation::CancelAll, 0ns},
      // a single placement costs 1 whatever the count
      {TradingOperation::PlaceOrder, 500, TradingOperation::PlaceOrders, 0ns},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c.burst_op));
    Harness h;
    SignerLimiter lim(Tier::Standard, h.clock);
    auto first = h.spawn(lim.acquire(c.burst_op, c.burst_count));
    h.poll();
    ASSERT_TRUE(first->value && first->value->ok());
    EXPECT_EQ(first->at, h.t0);
    auto next = h.spawn(lim.acquire(c.next_op, 0));  // kind 1/3 with count 0 costs 1
    h.run_until_idle();
    ASSERT_TRUE(next->value && next->value->ok());
    // For the first case, 120 cancels empty the bucket at t0. The next cancel therefore completes
    // at t0 + 12,500,000 ns, one Standard cancel period.
    EXPECT_EQ(next->at, h.t0 + c.wait);
  }
}

// The static_asserts pin the numeric value of each kind. Kind 9 matches none of them and is
// charged as a single cancel costing one token, whatever its count.
TEST(SignerLimiter, KindsKeepTheirNumbersAndAnUnknownOneIsASingleCancel) {
  static_assert(static_cast<std::uint32_t>(TradingOperation::PlaceOrder) == 0);
  static_assert(static_cast<std::uint32_t>(TradingOperation::PlaceOrders) == 1);
  static_assert(static_cast<std::uint32_t>(TradingOperation::CancelOrder) == 2);
  static_assert(static_cast<std::uint32_t>(TradingOperation::CancelOrders) == 3);
  static_assert(static_cast<std::uint32_t>(TradingOperation::CancelAll) == 4);
  static_assert(static_cast<std::uint32_t>(TradingOperation::CancelMarketOrders) == 5);
  Harness h;
  SignerLimiter lim(Tier::Standard, h.clock);
  // Kind 9 with a count above the cancel burst: one token, at once.
  auto unknown = h.spawn(lim.acquire(static_cast<TradingOperation>(9), 500));
  h.poll();
  ASSERT_TRUE(unknown->value && unknown->value->ok());
  EXPECT_EQ(unknown->at, h.t0);
  // The order bucket is untouched; the cancel bucket is one token short.
  auto orders = h.spawn(lim.acquire(TradingOperation::PlaceOrders, 60));
  auto cancels = h.spawn(lim.acquire(TradingOperation::CancelOrders, 120));
  h.run_until_idle();
  ASSERT_TRUE(orders->value && orders->value->ok());
  EXPECT_EQ(orders->at, h.t0);
  ASSERT_TRUE(cancels->value && cancels->value->ok());
  // The cancel bucket holds 119 after the unknown kind, so 120 cancels wait one period, 12.5 ms.
  // The order bucket still holds 60, so those orders pass at t0.
  EXPECT_EQ(cancels->at, h.t0 + 12'500'000ns);
}

// After the switch to Gold, new acquires draw on a fresh, full Gold bucket, so 1200 cancels pass
// at t0. The waiter queued earlier stays on the old Standard bucket and completes one Standard
// cancel period later.
TEST(SignerLimiter, TierChangeRefillsWhileAWaiterKeepsItsBucket) {
  Harness h;
  SignerLimiter lim(Tier::Standard, h.clock);
  auto burst = h.spawn(lim.acquire(TradingOperation::CancelOrders, 120));
  h.poll();
  ASSERT_TRUE(burst->value && burst->value->ok());
  auto waiting = h.spawn(lim.acquire(TradingOperation::CancelOrder, 1));  // needs 12.5 ms on the Standard bucket
  h.poll();
  observe(lim, {{"qv-ratelimit-tier", "Gold"}});
  auto fresh = h.spawn(lim.acquire(TradingOperation::CancelOrders, 1200));  // the new Gold bucket is full
  h.poll();
  ASSERT_TRUE(fresh->value && fresh->value->ok());
  EXPECT_EQ(fresh->at, h.t0);
  EXPECT_FALSE(waiting->done());
  h.run_until_idle();
  ASSERT_TRUE(waiting->value && waiting->value->ok());
  EXPECT_EQ(waiting->at, h.t0 + 12'500'000ns);
}

}  // namespace
