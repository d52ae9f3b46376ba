// The order-book rate table: every row's buckets and intervals exactly, the
// one shared bucket, which row a request meets, and the spacing the table
// gives on a manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "clob/rate_table.hpp"
#include "core/async/manual_clock.hpp"
#include "support/async_runner.hpp"

namespace qv::clob {
namespace {

using namespace std::chrono_literals;
using core::ManualClock;

// Builds a limiter through make_rate_limiter, passing the clock on as given (null when omitted);
// each call builds a separate limiter, which the tests below use to show that two clients do not
// share buckets.
std::shared_ptr<core::RateLimiter> limiter(std::shared_ptr<core::Clock> clock = nullptr) {
  auto l = make_rate_limiter(std::move(clock));
  EXPECT_TRUE(l.ok());
  return std::move(l).value();
}

// Pins the whole table in order; the position of each row matters, because the next test turns
// match() results into row numbers by their position in endpoints().
TEST(ClobRateTable, EveryRowExactly) {
  struct Row {
    const char* path;
    const char* method;  // nullptr: any
    // One period per bucket, in the row's bucket order, in nanoseconds.
    std::vector<std::int64_t> intervals_ns;
  };
  const std::vector<Row> want = {
      {"/balance-allowance/update", nullptr, {227'272'727}},
      {"/balance-allowance", nullptr, {55'865'921}},
      {"/order", "POST", {2'222'716, 5'555'606}},
      {"/order", "DELETE", {2'222'716, 5'555'606}},
      {"/orders", "POST", {5'558'643, 31'747'711}},
      {"/orders", "DELETE", {5'558'643, 44'447'736}},
      {"/cancel-all", "DELETE", {44'642'857, 111'131'691}},
      {"/cancel-market-orders", "DELETE", {7'412'898, 31'747'711}},
      {"/notifications", nullptr, {12'360'939, 90'090'090}},
      {"/trades", "GET", {12'360'939}},
      {"/orders", "GET", {12'360'939}},
      {"/order", "GET", {12'360'939}},
      {"/data/orders", nullptr, {22'271'714}},
      {"/data/trades", nullptr, {22'271'714}},
      {"/data", nullptr, {22'271'714}},
      {"/auth", nullptr, {112'359'550}},
      {"/prices-history", nullptr, {11'123'470}},
      {"/book", nullptr, {7'412'898}},
      {"/books", nullptr, {22'271'714}},
      {"/price", nullptr, {7'412'898}},
      {"/prices", nullptr, {22'271'714}},
      {"/midpoint", nullptr, {7'412'898}},
      {"/midpoints", nullptr, {22'271'714}},
      {"/tick-size", nullptr, {55'865'921}},
      {"/ok", nullptr, {112'359'550}},
      {"/markets", nullptr, {7'412'898}},
      {"/neg-risk", nullptr, {7'412'898}},
  };
  auto l = limiter();
  // The global quota's period is 1,234,720 ns, about 1.23 ms, which is why the clock tests advance
  // 2 ms before measuring a row's own wait; a fresh limiter has no pause set.
  EXPECT_EQ(l->global_period().count(), 1'234'720);
  EXPECT_FALSE(l->paused_until());
  const auto& rows = l->endpoints();
  ASSERT_EQ(rows.size(), want.size());
  std::set<const core::Bucket*> seen;
  // Index 8 is row 9, /notifications; its first bucket, with the 12,360,939 ns period, is the same
  // object that rows 10 to 12 (GET /trades, /orders and /order) hold first.
  const core::Bucket* shared = rows[8].buckets[0].get();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(rows[i].path, want[i].path);
    EXPECT_FALSE(rows[i].exact);
    if (want[i].method) {
      EXPECT_EQ(rows[i].method, std::optional<std::string>(want[i].method));
    } else {
      EXPECT_FALSE(rows[i].method);
    }
    ASSERT_EQ(rows[i].buckets.size(), want[i].intervals_ns.size());
    for (std::size_t b = 0; b < rows[i].buckets.size(); ++b) {
      EXPECT_EQ(rows[i].buckets[b]->period().count(), want[i].intervals_ns[b]);
      const core::Bucket* p = rows[i].buckets[b].get();
      // Only the first bucket of indices 8 to 11 may be the shared one; every other bucket must be
      // a distinct object, so rows with equal periods, such as POST and DELETE /order at 2,222,716
      // ns, still count separately.
      const bool is_shared = i >= 8 && i <= 11 && b == 0;
      if (is_shared) {
        EXPECT_EQ(p, shared);
      } else {
        EXPECT_TRUE(seen.insert(p).second) << "bucket shared by accident";
        EXPECT_NE(p, shared);
      }
    }
  }
  // Two limiters share nothing.
  auto other = limiter();
  EXPECT_NE(other->endpoints()[8].buckets[0].get(), shared);
}

// match() returns a pointer into endpoints() or null. A row's path matches itself and anything
// below it after a slash (/markets/0xabc, /order/abc) but not a longer name (/marketsx,
// /orderbook). A row with a method needs that same method, and a request without a method meets
// none of them. The more specific row wins: /balance-allowance/update goes to row 1, other paths
// under /balance-allowance to row 2.
TEST(ClobRateTable, WhichRowARequestMeets) {
  struct Case {
    const char* path;
    const char* method;
    int row;  // 1-based; 0: global quota only
  };
  const Case cases[] = {
      // This system's endpoints.
      {"/book", "GET", 18}, {"/price", "GET", 20}, {"/midpoint", "GET", 22}, {"/tick-size", "GET", 24},
      {"/neg-risk", "GET", 27}, {"/prices-history", "GET", 17}, {"/markets", "GET", 26},
      {"/markets/0xabc", "GET", 26}, {"/markets/%2E%2E", "GET", 26}, {"/spread", "GET", 0},
      {"/fee-rate", "GET", 0}, {"/last-trade-price", "GET", 0}, {"/simplified-markets", "GET", 0},
      {"/sampling-markets", "GET", 0}, {"/sampling-simplified-markets", "GET", 0}, {"/time", "GET", 0},
      {"/calculate-price", "POST", 0},
      // Prefixes and methods.
      {"/orders", "POST", 5}, {"/orders", "DELETE", 6}, {"/orders", "GET", 11}, {"/orders", "PUT", 0},
      {"/order/abc", "DELETE", 4}, {"/order", "PUT", 0}, {"/orderbook", "GET", 0},
      {"/balance-allowance/update", "GET", 1}, {"/balance-allowance", "GET", 2},
      {"/balance-allowance/other", "GET", 2}, {"/data/orders", "GET", 13}, {"/data/other", "GET", 15},
      {"/books", "GET", 19}, {"/prices", "GET", 21}, {"/marketsx", "GET", 0},
      {"/notifications", "DELETE", 9}, {"/trades", "POST", 0}, {"/order", nullptr, 0},
  };
  auto l = limiter();
  for (const Case& c : cases) {
    const core::EndpointLimit* row = l->match(c.path, c.method);
    // Pointer difference gives the 0-based index: /book sits at index 17, so it reports 18; a null
    // result reports 0.
    const int got = row ? static_cast<int>(row - l->endpoints().data()) + 1 : 0;
    EXPECT_EQ(got, c.row) << (c.method ? c.method : "(none)") << ' ' << c.path;
  }
}

// Polls in real time, every millisecond for up to 5 s, because the spawned acquire registers its
// sleep on the manual clock from another thread.
template <class Pred>
bool eventually(Pred pred) {
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The four shared rows draw on one bucket: after one of them, each other one
// waits the shared interval; a second client is not slowed at all.
TEST(ClobRateTable, SharedBucketSpacesTheFourRowsTogether) {
  // Both limiters run on the same manual clock, so the second one sees the same time but keeps its
  // own buckets.
  auto clock = std::make_shared<ManualClock>();
  auto l = limiter(clock);
  auto other = limiter(clock);
  test::AsyncRunner rt;
  // Index 9 is row 10, GET /trades, whose first bucket is the shared one.
  const core::Duration shared = l->endpoints()[9].buckets[0]->period();
  EXPECT_TRUE(rt.run(l->acquire("/trades", "GET")));
  const std::pair<const char*, const char*> next[] = {
      {"/orders", "GET"}, {"/order", "GET"}, {"/notifications", "POST"}};
  for (auto [path, method] : next) {
    clock->advance(2ms);  // past the global quota's interval
    auto fut = rt.spawn(l->acquire(path, method));
    // One sleeper means the acquire is parked; its remaining wait is the shared period less the 2
    // ms already passed, for example 12,360,939 − 2,000,000 = 10,360,939 ns.
    ASSERT_TRUE(eventually([&] { return clock->sleepers() == 1; })) << path;
    EXPECT_EQ(*clock->next_deadline() - clock->now(), shared - 2ms) << path;
    // Meanwhile another client's same row goes at once.
    EXPECT_TRUE(rt.run(other->acquire(path, method)));
    // Releasing the waiter charges the shared bucket again at the new time, so the next path in
    // the loop meets the same wait.
    clock->advance(shared - 2ms);
    EXPECT_TRUE(fut.get());
  }
}

// /book has one bucket of 7,412,898 ns; the first acquire on a fresh limiter passes without any
// advance, and the second must wait the rest of that period after the 2 ms step: 5,412,898 ns.
TEST(ClobRateTable, FreshClientAdmitsFirstRequestAtOnceThenTheRowInterval) {
  auto clock = std::make_shared<ManualClock>();
  auto l = limiter(clock);
  test::AsyncRunner rt;
  EXPECT_TRUE(rt.run(l->acquire("/book", "GET")));
  clock->advance(2ms);  // past the global quota's interval
  auto fut = rt.spawn(l->acquire("/book", "GET"));
  ASSERT_TRUE(eventually([&] { return clock->sleepers() == 1; }));
  EXPECT_EQ((*clock->next_deadline() - clock->now()).count(), 7'412'898 - 2'000'000);
  clock->advance(std::chrono::nanoseconds(7'412'898 - 2'000'000));
  EXPECT_TRUE(fut.get());
}

}  // namespace
}  // namespace qv::clob
