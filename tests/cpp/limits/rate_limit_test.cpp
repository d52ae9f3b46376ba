/*
 * Checks the rate-limit pieces against fixed numbers. bucket_interval and Bucket::create turn a
 * limit and a window into a period, and a zero period is returned as an error. EndpointLimit rows
 * match a request path, and optionally its method, and RateLimiter::match returns the first
 * matching row in table order. acquire reserves a slot on the global bucket and on the matched
 * row's buckets, then sleeps until the latest of those slots and any pause. Timing tests run on
 * the Harness's ManualClock, so admission times can be compared exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <boost/asio/cancellation_signal.hpp>

#include "core/rate_limit.hpp"
#include "harness.hpp"

namespace {

using namespace std::chrono_literals;
using namespace qv::core;
using qv::test::Harness;
namespace asio = boost::asio;

// Every expected period in the table equals the window divided by a cell count, floored to whole
// nanoseconds. The cell count is max(1, limit - ceil(limit / 10) - 1). For example, 100 per 10 s
// gives 100 - 10 - 1 = 89 cells, so 10^10 / 89 = 112'359'550 ns. Likewise 125 gives 125 - 13 - 1 =
// 111 cells.
TEST(BucketRule, IntervalsOfTheWorkedNumbers) {
  struct Case {
    std::uint32_t limit;
    Duration window;
    std::int64_t period_ns;
  };
  // With this formula, limits 0 to 3 all come to a single cell covering the whole window. For
  // UINT32_MAX, the divisor is written out using ceil(UINT32_MAX / 10) = 429'496'730.
  const Case cases[] = {
      {0, 10s, 10'000'000'000}, {1, 10s, 10'000'000'000}, {2, 10s, 10'000'000'000},
      {3, 10s, 10'000'000'000}, {4, 10s, 5'000'000'000},  {10, 10s, 1'250'000'000},
      {50, 10s, 227'272'727},   {100, 10s, 112'359'550},  {125, 10s, 90'090'090},
      {150, 10s, 74'626'865},   {200, 10s, 55'865'921},   {300, 10s, 37'174'721},
      {400, 10s, 27'855'153},   {500, 10s, 22'271'714},   {900, 10s, 12'360'939},
      {1000, 10s, 11'123'470},  {1500, 10s, 7'412'898},   {4000, 10s, 2'778'549},
      {9000, 10s, 1'234'720},   {120000, 600s, 5'555'606},
      // 2^32 - 1 must not overflow the cell-count arithmetic
      {UINT32_MAX, 10s, 10'000'000'000 / (UINT32_MAX - 429'496'730 - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(bucket_interval(c.limit, c.window).count(), c.period_ns);
    auto b = Bucket::create(c.limit, c.window);
    ASSERT_TRUE(b.ok());
    // The period of a created Bucket must agree with the free function bucket_interval, so a check
    // on either one covers both.
    EXPECT_EQ((*b)->period().count(), c.period_ns);
    EXPECT_EQ((*b)->limit(), c.limit);
  }
}

// A negative window is rejected in the same way. With 8 cells, a window of 8 ns is the smallest
// one that gives a 1 ns period. A zero window is also reported as a failed result by
// RateLimiter::create, EndpointLimit::single and dual_limit.
TEST(BucketRule, ZeroIntervalIsAnErrorValueNotAnAbort) {
  // 10 per window has 8 cells: a window under 8 ns rounds to a zero period.
  for (Duration w : {Duration(0), Duration(7), Duration(-5)}) {
    auto b = Bucket::create(10, w);
    ASSERT_FALSE(b.ok());
    EXPECT_STREQ(describe(b.error()), "quota interval must be non-zero");
  }
  EXPECT_TRUE(Bucket::create(10, Duration(8)).ok());
  auto lim = RateLimiter::create({1000, 0s}, {});
  ASSERT_FALSE(lim.ok());
  EXPECT_FALSE(EndpointLimit::single("/x", std::nullopt, false, 5, 0s).ok());
  EXPECT_FALSE(dual_limit("/x", std::nullopt, {5, 1s}, {5, 0s}).ok());
}

// The data service's table, in its order.
std::vector<EndpointLimit> data_rows() {
  // The rows have no method, use prefix matching and share a 10 s window. Because the first
  // matching row wins, "/v2/positions/combos" must come before "/v2/positions".
  const std::pair<const char*, std::uint32_t> rows[] = {
      {"/closed-positions", 150}, {"/positions", 150},       {"/trades", 200},        {"/user-pnl", 200},
      {"/v2/positions/combos", 400}, {"/v2/positions", 200}, {"/v2/trades", 200},     {"/v2/activity", 400},
      {"/v2/user-pnl", 400},      {"/v2/holders", 400},      {"/", 100},
  };
  std::vector<EndpointLimit> out;
  // Dereferencing the result without a check relies on every row here having a nonzero limit and
  // window.
  for (auto [p, n] : rows) out.push_back(*EndpointLimit::single(p, std::nullopt, false, n, 10s));
  return out;
}

// A prefix row matches only when the path ends right after the prefix or continues with '/' or
// '?'. That is why "/positionsx" and "/positions-x" match nothing. The "/" row follows the same
// rule: "//x" and "/?q=1" match it, but "/value" and "/oi" do not. A path with no matching row,
// including the empty path, is limited by the global budget alone.
TEST(EndpointMatch, FirstMatchingRowOfTheDataTable) {
  auto lim = RateLimiter::create({1000, 10s}, data_rows());
  ASSERT_TRUE(lim.ok());
  auto& l = **lim;
  // The global limit of 1000 per 10 s gives 899 cells, and 10^10 / 899 floors to 11'123'470 ns.
  EXPECT_EQ(l.global_period().count(), 11'123'470);
  struct Case {
    const char* path;
    const char* row;  // null: global budget only
  };
  const Case cases[] = {
      {"/positions", "/positions"},
      {"/positions/abc", "/positions"},
      {"/positions?user=1", "/positions"},
      {"/positions-x", nullptr},
      {"/positionsx", nullptr},
      {"/closed-positions", "/closed-positions"},
      {"/trades", "/trades"},
      {"/traded", nullptr},
      {"/v2/positions", "/v2/positions"},
      {"/v2/positions/combos", "/v2/positions/combos"},
      {"/v2/positions/other", "/v2/positions"},
      {"/v2/activity/combos", "/v2/activity"},
      {"/v2/leaderboard", nullptr},
      {"/value", nullptr},
      {"/", "/"},
      {"//x", "/"},
      {"/?q=1", "/"},
      {"", nullptr},
      {"/oi", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const EndpointLimit* row = l.match(c.path, nullptr);
    if (c.row == nullptr) {
      EXPECT_EQ(row, nullptr);
    } else {
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->path, c.row);
    }
  }
  // For example, the "/positions" row allows 150 per 10 s, which gives 150 - 15 - 1 = 134 cells,
  // so the period is 74'626'865 ns.
  EXPECT_EQ(l.match("/positions", nullptr)->buckets[0]->period().count(), 74'626'865);
  EXPECT_EQ(l.match("/trades", nullptr)->buckets[0]->period().count(), 55'865'921);
  EXPECT_EQ(l.match("/v2/holders", nullptr)->buckets[0]->period().count(), 27'855'153);
  EXPECT_EQ(l.match("/", nullptr)->buckets[0]->period().count(), 112'359'550);
}

// A row with a method needs an exact, case-sensitive match, so "get" does not match "GET", and a
// request with no method never matches it. A row marked exact needs the whole path to be equal,
// with no suffix and no query.
TEST(EndpointMatch, MethodAndExactRows) {
  EndpointLimit get_trades = *EndpointLimit::single("/trades", std::string("GET"), false, 10, 1s);
  EndpointLimit exact = *EndpointLimit::single("/book", std::nullopt, true, 10, 1s);
  struct Case {
    const EndpointLimit* row;
    const char* path;
    const char* method;
    bool match;
  };
  const Case cases[] = {
      {&get_trades, "/trades", nullptr, false},  // a method row never matches "no method"
      {&get_trades, "/trades", "GET", true},
      {&get_trades, "/trades/1", "GET", true},
      {&get_trades, "/trades", "POST", false},
      {&get_trades, "/trades", "get", false},
      {&exact, "/book", nullptr, true},
      {&exact, "/book", "DELETE", true},  // no method on the row: any method
      {&exact, "/book/1", nullptr, false},
      {&exact, "/book?x", nullptr, false},
      {&exact, "/boo", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + (c.method ? c.method : "-"));
    EXPECT_EQ(c.row->matches(c.path, c.method), c.match);
  }
}

// The two limiters hold the same rows in opposite order. Only the one that lists the longer prefix
// first sends a "/v2/positions/combos" request to its own row.
TEST(EndpointMatch, OrderDecidesBetweenOverlappingRows) {
  auto combos = *EndpointLimit::single("/v2/positions/combos", std::nullopt, false, 400, 10s);
  auto positions = *EndpointLimit::single("/v2/positions", std::nullopt, false, 200, 10s);
  auto right = *RateLimiter::create({1000, 10s}, {combos, positions});
  auto wrong = *RateLimiter::create({1000, 10s}, {positions, combos});
  EXPECT_EQ(right->match("/v2/positions/combos", nullptr)->path, "/v2/positions/combos");
  EXPECT_EQ(wrong->match("/v2/positions/combos", nullptr)->path, "/v2/positions");
}

// Sorting the finish times makes the check independent of which spawned request received which
// slot.
std::vector<TimePoint> finish_times(const std::vector<std::shared_ptr<qv::test::Outcome<bool>>>& outs) {
  std::vector<TimePoint> t;
  for (auto& o : outs) {
    EXPECT_TRUE(o->value && *o->value);
    t.push_back(o->at);
  }
  std::sort(t.begin(), t.end());
  return t;
}

// Four requests arrive at once, and the first is admitted at t0. "/value" has no row, so each
// later request is spaced by the global period. "/positions" is held by both its row bucket and
// the global bucket, and the row's longer period sets the spacing.
TEST(RateLimiter, SpacesSimultaneousRequestsByThePeriod) {
  struct Case {
    const char* path;
    Duration spacing;
  };
  // Global 1000/10 s; "/positions" 150/10 s; "/value" has no row.
  const Case cases[] = {{"/value", 11'123'470ns}, {"/positions", 74'626'865ns}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Harness h;
    auto lim = *RateLimiter::create({1000, 10s}, data_rows(), h.clock);
    std::vector<std::shared_ptr<qv::test::Outcome<bool>>> outs;
    for (int i = 0; i < 4; ++i) outs.push_back(h.spawn(lim->acquire(c.path)));
    h.run_until_idle();
    auto t = finish_times(outs);
    // For "/positions", request i is admitted i × 74'626'865 ns after t0, so the last one is
    // 223'880'595 ns after t0.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t[i], h.t0 + i * c.spacing) << i;
  }
}

// Rows "/a" and "/b" hold the same Bucket, which allows 4 per 10 s, that is 2 cells of 5 s. Once
// "/a" takes the shared slot at t0, "/b" must wait until t0 + 5 s. "/b" still reserves the second
// global slot straight away, so "/c" is given the third global slot at 2 × 11'123'470 ns.
TEST(RateLimiter, IdleBucketAdmitsAtOnceAndRowsSharingABucketShareTheBudget) {
  Harness h;
  auto shared = *Bucket::create(4, 10s);  // one per 5 s
  EndpointLimit a{{shared}, std::nullopt, "/a", false};
  EndpointLimit b{{shared}, std::nullopt, "/b", false};
  auto lim = *RateLimiter::create({1000, 10s}, {a, b}, h.clock);
  auto first = h.spawn(lim->acquire("/a"));
  h.poll();
  ASSERT_TRUE(first->value);  // no wait on a new limiter
  EXPECT_EQ(first->at, h.t0);
  auto second = h.spawn(lim->acquire("/b"));
  auto other = h.spawn(lim->acquire("/c"));  // global only: the cell after "/b"'s
  h.run_until_idle();
  EXPECT_EQ(second->at, h.t0 + 5s);
  EXPECT_EQ(other->at, h.t0 + 2 * 11'123'470ns);
}

// The burst bucket allows 4 per 1 s, which is 2 cells of 500 ms. The sustained bucket allows 10
// per 10 s, which is 8 cells of 1250 ms. A request waits for both buckets, so the longer 1250 ms
// period sets the spacing between admissions.
TEST(RateLimiter, DualLimitWaitsForBurstThenSustained) {
  Harness h;
  auto row = dual_limit("/orders", std::nullopt, {4, 1s}, {10, 10s});  // 500 ms, then 1.25 s
  ASSERT_TRUE(row.ok());
  ASSERT_EQ(row->buckets.size(), 2u);
  EXPECT_FALSE(row->exact);
  EXPECT_EQ(row->buckets[0]->period(), 500ms);
  EXPECT_EQ(row->buckets[1]->period(), 1250ms);
  auto lim = *RateLimiter::create({1000, 10s}, {*row}, h.clock);
  std::vector<std::shared_ptr<qv::test::Outcome<bool>>> outs;
  for (int i = 0; i < 3; ++i) outs.push_back(h.spawn(lim->acquire("/orders/1")));
  h.run_until_idle();
  auto t = finish_times(outs);
  EXPECT_EQ(t[0], h.t0);
  EXPECT_EQ(t[1], h.t0 + 1250ms);
  EXPECT_EQ(t[2], h.t0 + 2500ms);
}

// pause_until keeps the later of the stored deadline and the new one. A request that was already
// sleeping checks the pause again after it wakes. It was first due at 1 s, the pause was extended
// to 2 s at 300 ms, so it is admitted at 2 s.
TEST(RateLimiter, PauseKeepsTheLaterDeadlineAndIsRecheckedAfterWaking) {
  Harness h;
  auto lim = *RateLimiter::create({1000, 10s}, {}, h.clock);
  EXPECT_FALSE(lim->paused_until());
  lim->pause_until(h.t0 + 1s);
  lim->pause_until(h.t0 + 500ms);  // earlier: ignored
  EXPECT_EQ(lim->paused_until(), h.t0 + 1s);

  auto r = h.spawn(lim->acquire("/x"));
  // 300 ms is earlier than the 1 s pause, so this poll wakes nobody.
  h.clock->advance(300ms);
  h.poll();
  lim->pause_until(h.t0 + 2s);  // extended while the request sleeps
  h.run_until_idle();
  ASSERT_TRUE(r->value && *r->value);
  EXPECT_EQ(r->at, h.t0 + 2s);

  // A passed deadline stays stored and delays nobody.
  h.clock->advance(1s);
  auto late = h.spawn(lim->acquire("/x"));
  h.poll();
  ASSERT_TRUE(late->value);
  EXPECT_EQ(late->at, h.t0 + 3s);
  EXPECT_EQ(lim->paused_until(), h.t0 + 2s);
}

// The bucket's period is 5 s. The second request is admitted at 8 s, not at 5 s, which shows that
// slots are counted from the end of the pause rather than reserved during it.
TEST(RateLimiter, PauseComesBeforeTheBuckets) {
  Harness h;
  auto lim = *RateLimiter::create({4, 10s}, {}, h.clock);  // one per 5 s
  lim->pause_until(h.t0 + 3s);
  auto a = h.spawn(lim->acquire("/x"));
  auto b = h.spawn(lim->acquire("/x"));
  h.run_until_idle();
  // Nobody took a cell during the pause: the first is admitted at its end.
  EXPECT_EQ(std::min(a->at, b->at), h.t0 + 3s);
  EXPECT_EQ(std::max(a->at, b->at), h.t0 + 8s);
}

// The first request is admitted at t0 without sleeping, so the only sleeper is the second request,
// which waits for the 5 s slot.
TEST(RateLimiter, CancelledWaitReturnsFalseAtOnce) {
  Harness h;
  auto lim = *RateLimiter::create({4, 10s}, {}, h.clock);
  auto a = h.spawn(lim->acquire("/x"));
  asio::cancellation_signal sig;
  auto b = h.spawn(lim->acquire("/x"), sig.slot());
  h.poll();
  // The first acquire found an idle bucket and did not sleep.
  ASSERT_EQ(h.clock->sleepers(), 1u);
  sig.emit(asio::cancellation_type::terminal);
  h.poll();
  ASSERT_TRUE(b->value);
  EXPECT_FALSE(*b->value);
  EXPECT_EQ(b->at, h.t0);
  EXPECT_EQ(h.clock->sleepers(), 0u);
  // The cancelled waiter took nothing: the next request gets the next cell.
  auto c = h.spawn(lim->acquire("/x"));
  h.run_until_idle();
  EXPECT_EQ(c->at, h.t0 + 5s);
}

}  // namespace
