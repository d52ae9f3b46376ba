#include "core/retry.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/error.hpp"

namespace qv::core {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
// The largest u the mapping can produce below 1.0. Its factor u*0.5+0.75
// rounds to exactly 1.25 in double arithmetic, so the top of each window is
// reachable (625, 1250, 2500 with the defaults), if only just.
constexpr double kTopU = 1.0 - 0x1p-53;
// A u whose factor stays below 1.25.
constexpr double kHighU = 1.0 - 0x1p-51;

class FixedJitter final : public Jitter {
 public:
  explicit FixedJitter(double u) : u_(u) {}
  double next_unit() override {
    ++draws;
    return u_;
  }
  int draws = 0;

 private:
  double u_;
};

TEST(RetryDelay, WindowsWithDefaults) {
  const RetryConfig cfg;
  struct Case {
    std::uint32_t attempt;
    std::uint64_t low, high;
  };
  for (auto [attempt, low, high] : {Case{0, 375, 624}, Case{1, 750, 1249}, Case{2, 1500, 2499}}) {
    for (std::uint16_t status : {429, 425}) {
      FixedJitter lo(0.0), high_u(kHighU), top(kTopU), mid(0.5);
      EXPECT_EQ(should_retry_delay_ms(cfg, status, attempt, std::nullopt, lo), low);
      EXPECT_EQ(should_retry_delay_ms(cfg, status, attempt, std::nullopt, high_u), high);
      EXPECT_EQ(should_retry_delay_ms(cfg, status, attempt, std::nullopt, top), high + 1);
      EXPECT_EQ(should_retry_delay_ms(cfg, status, attempt, std::nullopt, mid), (low + high + 1) / 2);
    }
  }
  // The real generator stays inside the windows.
  for (int i = 0; i < 2000; ++i) {
    const auto d = should_retry_delay_ms(cfg, 429, 2, std::nullopt);
    ASSERT_TRUE(d);
    ASSERT_GE(*d, 1500u);
    ASSERT_LE(*d, 2500u);
  }
}

TEST(RetryDelay, OnlyRetryableStatusesWhileRetriesRemain) {
  const RetryConfig cfg;
  struct Case {
    std::uint16_t status;
    std::uint32_t attempt;
    bool retried;
  };
  const Case cases[] = {
      {429, 0, true}, {425, 2, true},  {429, 3, false}, {425, 7, false}, {500, 0, false},
      {502, 0, false}, {503, 0, false}, {408, 0, false}, {200, 0, false}, {301, 0, false},
  };
  for (const auto& c : cases) {
    FixedJitter j(0.0);
    const auto d = should_retry_delay_ms(cfg, c.status, c.attempt, "5", j);
    EXPECT_EQ(d.has_value(), c.retried) << c.status << "/" << c.attempt;
    EXPECT_EQ(j.draws, c.retried ? 1 : 0);  // one draw per passing call, none otherwise
  }
  FixedJitter j(0.0);
  EXPECT_FALSE(should_retry_delay_ms(RetryConfig{0, 500, 10000}, 429, 0, std::nullopt, j));
  EXPECT_EQ(j.draws, 0);
}

TEST(RetryDelay, RetryAfterContribution) {
  const RetryConfig cfg;
  // With u = 0 the back-off of attempt 0 is 375 ms.
  const std::pair<std::string_view, std::uint64_t> cases[] = {
      {"2", 2000},       {"1.5", 1500},      {"+3", 3000},  {"120", 10000},    {"1e3", 10000},
      {"0.0004", 375},   {".5", 500},        {"5.", 5000},  {"2E0", 2000},     {"+0.6e+1", 6000},
      {"0", 375},        {"-1", 375},        {"-0", 375},   {"soon", 375},     {"inf", 375},
      {"Infinity", 375}, {"nan", 375},       {"NaN", 375},  {"1e400", 375},    {"1e-400", 375},
      {" 2", 375},       {"2 ", 375},        {"\t2", 375},  {"1e", 375},       {"++3", 375},
      {"+-3", 375},      {"+", 375},         {"", 375},     {"0x10", 375},     {"1,5", 375},
      {"2s", 375},       {"1.2.3", 375},     {"Wed, 21 Oct 2015 07:28:00 GMT", 375},
  };
  for (const auto& [ra, want] : cases) {
    FixedJitter j(0.0);
    EXPECT_EQ(should_retry_delay_ms(cfg, 429, 0, ra, j), want) << '"' << ra << '"';
  }
  // Retry-After alone never goes above the maximum; the jittered base may.
  FixedJitter hi(kHighU);
  EXPECT_EQ(should_retry_delay_ms(RetryConfig{3, 8000, 10000}, 429, 2, "60", hi), 12499u);
}

TEST(RetryDelay, EdgeConfigurationsAndSaturation) {
  FixedJitter j(0.0), hi(kTopU);
  // A zero initial back-off still waits 1 ms.
  EXPECT_EQ(should_retry_delay_ms(RetryConfig{3, 0, 10000}, 429, 2, std::nullopt, j), 1u);
  // Doubling stops at 2^10 and the product saturates instead of wrapping.
  EXPECT_EQ(backoff_base_ms(RetryConfig{100, 1, kMax}, 50), 1024u);
  EXPECT_EQ(backoff_base_ms(RetryConfig{100, kMax / 2, kMax}, 1), kMax - 1);
  EXPECT_EQ(backoff_base_ms(RetryConfig{100, kMax / 2, kMax}, 2), kMax);
  EXPECT_EQ(backoff_base_ms(RetryConfig{3, 500, 10000}, 9), 10000u);
  const RetryConfig huge{100, kMax, kMax};
  EXPECT_EQ(should_retry_delay_ms(huge, 429, 40, std::nullopt, hi), kMax);
  EXPECT_EQ(should_retry_delay_ms(huge, 429, 40, "1e300", j), kMax);
  EXPECT_EQ(retry_after_delay_ms("1e300", kMax), kMax);
  EXPECT_EQ(retry_after_delay_ms("1e15", kMax), 1000000000000000000u);
  EXPECT_EQ(retry_after_delay_ms(std::nullopt, kMax), std::nullopt);

  const std::pair<double, std::uint64_t> sat[] = {
      {-1.0, 0},
      {std::nan(""), 0},
      {-std::numeric_limits<double>::infinity(), 0},
      {1.9, 1},
      {18446744073709549568.0, 18446744073709549568u},
      {0x1p64, kMax},
      {std::numeric_limits<double>::infinity(), kMax},
  };
  for (const auto& [x, want] : sat) EXPECT_EQ(saturating_u64(x), want) << x;
}

TEST(RetryDelay, RateLimitedPause) {
  const RetryConfig cfg;
  FixedJitter lo(0.0), hi(kHighU);
  EXPECT_EQ(rate_limited_pause_ms(cfg, 429, std::nullopt, lo), 375u);  // no doubling
  EXPECT_EQ(rate_limited_pause_ms(cfg, 429, std::nullopt, hi), 624u);
  EXPECT_EQ(rate_limited_pause_ms(cfg, 429, "2", lo), 2000u);
  EXPECT_EQ(rate_limited_pause_ms(cfg, 429, "999", lo), 10000u);
  EXPECT_EQ(lo.draws, 3);
  // Base is min(initial, max).
  EXPECT_EQ(rate_limited_pause_ms(RetryConfig{3, 50000, 1000}, 429, std::nullopt, lo), 750u);
  FixedJitter none(0.0);
  EXPECT_EQ(rate_limited_pause_ms(cfg, 425, "2", none), std::nullopt);
  EXPECT_EQ(rate_limited_pause_ms(cfg, 503, std::nullopt, none), std::nullopt);
  EXPECT_EQ(none.draws, 0);
}

TEST(RetryAfterHeader, FirstMatchingHeaderOnly) {
  using H = std::vector<std::pair<std::string, std::string>>;
  const std::pair<H, std::optional<std::string_view>> cases[] = {
      {{}, std::nullopt},
      {{{"Content-Type", "text/plain"}}, std::nullopt},
      {{{"Content-Type", "x"}, {"rEtRy-AfTeR", " 2 "}, {"Retry-After", "5"}}, " 2 "},
      {{{"Retry-After", "\t1\t"}}, "\t1\t"},
      {{{"Retry-After", ""}}, ""},
      {{{"Retry-After", "caf\xC3\xA9"}, {"Retry-After", "5"}}, std::nullopt},
      {{{"Retry-After", "1\x7F"}}, std::nullopt},
      {{{"Retry-After", "1\r"}}, std::nullopt},
      {{{"Retry-Afte", "1"}, {"XRetry-After", "2"}}, std::nullopt},
  };
  for (const auto& [headers, want] : cases) EXPECT_EQ(retry_after_header(headers), want);

  // Works over the pipeline's header views too.
  const HeaderPair views[] = {{"retry-after", "3"}};
  EXPECT_EQ(retry_after_header(std::span<const HeaderPair>(views)), "3");
}

TEST(Jitter, UnitMappingAndGenerator) {
  EXPECT_EQ(unit_from_bits(0), 0.0);
  EXPECT_EQ(unit_from_bits(2), 0x1p-63);
  EXPECT_EQ(unit_from_bits(kMax), 1.0);  // this is why a draw of 1.0 is redrawn
  EXPECT_LT(unit_from_bits(kMax - (std::uint64_t{1} << 11)), 1.0);

  double lo = 1, hi = 0;
  for (int i = 0; i < 100000; ++i) {
    const double u = thread_jitter().next_unit();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    lo = std::min(lo, u);
    hi = std::max(hi, u);
  }
  EXPECT_LT(lo, 0.01);  // covers the range, not stuck
  EXPECT_GT(hi, 0.99);
}

TEST(Deadline, SaturatingAdd) {
  using clock = std::chrono::steady_clock;
  const auto now = clock::now();
  EXPECT_EQ(saturating_deadline(now, 1500) - now, std::chrono::milliseconds(1500));
  EXPECT_EQ(saturating_deadline(now, kMax), clock::time_point::max());
  EXPECT_EQ(saturating_deadline(clock::time_point::max(), 1), clock::time_point::max());
  EXPECT_EQ(saturating_deadline(clock::time_point::min(), 1),
            clock::time_point::min() + std::chrono::milliseconds(1));
}

}  // namespace
}  // namespace qv::core
