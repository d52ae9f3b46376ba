/*
 * Checks the time helpers in three parts. Deadline and duration arithmetic must clamp at the
 * TimePoint and Duration limits instead of wrapping. ManualClock sleepers, driven by the Harness,
 * must wake in deadline order and leave the sleeper list when cancelled. The steady clock must
 * sleep on a real io_context and still cancel a sleep aimed at TimePoint::max(). Each sleep yields
 * true when its deadline was reached and false when it was cancelled.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "core/async/clock.hpp"
#include "harness.hpp"

namespace {

using namespace std::chrono_literals;
using namespace qv::core;
using qv::test::Harness;
namespace asio = boost::asio;

// Appends the name only after the sleep returns, so the order of the log is the order in which
// sleepers woke.
asio::awaitable<bool> sleep_and_log(const Clock& c, TimePoint until, std::vector<std::string>& log, std::string name) {
  bool ok = co_await c.sleep_until(until);
  log.push_back(name);
  co_return ok;
}

// Adding 2 ns to max() - 1 ns would pass the top of the range, and the result must clamp to max()
// instead. In the millisecond cases, 9'223'372'036'855 ms times 10^6 is just above INT64_MAX
// nanoseconds, so that value must also clamp.
TEST(Deadline, SaturatesInsteadOfWrapping) {
  const TimePoint near_max = TimePoint::max() - 1ns;
  EXPECT_EQ(saturating_add(near_max, 2ns), TimePoint::max());
  EXPECT_EQ(saturating_add(TimePoint::min() + 1ns, -2ns), TimePoint::min());
  EXPECT_EQ(saturating_add(TimePoint(5s), 3ms), TimePoint(5003ms));
  EXPECT_EQ(saturating_millis(1500), 1500ms);
  EXPECT_EQ(saturating_millis(UINT64_MAX), Duration::max());
  EXPECT_EQ(saturating_millis(9'223'372'036'855), Duration::max());  // just past int64 ns
  EXPECT_EQ(deadline_after_ms(TimePoint(1h), UINT64_MAX), TimePoint::max());
  EXPECT_EQ(saturating_mul(7ns, 0), 0ns);
  // INT64_MAX / 2 + 1 is 2^62, and doubling it gives 2^63, one past INT64_MAX, so the product must
  // clamp to Duration::max().
  EXPECT_EQ(saturating_mul(Duration(INT64_MAX / 2 + 1), 2), Duration::max());
}

// Sleepers are spawned out of deadline order, and the two 1 s sleepers are spawned a1 before a2. A
// wake list of a1, a2, b shows that sleepers sort by deadline first and by arrival second.
TEST(ManualClock, WakesSleepersInDeadlineOrderThenArrivalOrder) {
  Harness h;
  std::vector<std::string> woke;
  auto sleeper = [&](Duration d, std::string name) { return sleep_and_log(*h.clock, h.t0 + d, woke, name); };
  auto c = h.spawn(sleeper(3s, "c"));
  auto a1 = h.spawn(sleeper(1s, "a1"));
  auto b = h.spawn(sleeper(2s, "b"));
  auto a2 = h.spawn(sleeper(1s, "a2"));
  auto now = h.spawn(sleeper(0s, "now"));  // due already: no wait at all
  // This first poll runs every coroutine up to its first suspension. Only the 0 s sleeper finishes
  // without registering, which leaves four sleepers.
  h.poll();
  EXPECT_EQ(woke, (std::vector<std::string>{"now"}));
  EXPECT_EQ(h.clock->sleepers(), 4u);

  h.clock->advance(2s);  // wakes the two 1 s sleepers and the 2 s one, not the 3 s one
  h.poll();
  EXPECT_EQ(woke, (std::vector<std::string>{"now", "a1", "a2", "b"}));
  EXPECT_FALSE(c->done());
  // After the 1 s and 2 s sleepers are gone, next_deadline reports the earliest deadline still
  // waiting.
  EXPECT_EQ(h.clock->next_deadline(), h.t0 + 3s);
  h.clock->advance(1s);
  h.poll();
  ASSERT_TRUE(c->value);
  EXPECT_TRUE(*c->value);
  EXPECT_EQ(h.clock->sleepers(), 0u);
}

// The cancelled sleep finishes at t0 because the clock never moved. Its entry must also leave the
// sleeper list, so the count drops from 1 to 0.
TEST(ManualClock, CancelledSleepReturnsFalseAndLeavesNoSleeper) {
  Harness h;
  asio::cancellation_signal sig;
  auto out = h.spawn(h.clock->sleep_until(h.t0 + 10s), sig.slot());
  h.poll();
  ASSERT_EQ(h.clock->sleepers(), 1u);
  sig.emit(asio::cancellation_type::terminal);
  h.poll();
  ASSERT_TRUE(out->value);
  EXPECT_FALSE(*out->value);
  EXPECT_EQ(out->at, h.t0);
  EXPECT_EQ(h.clock->sleepers(), 0u);
}

TEST(SteadyClock, SleepsToTheDeadlineAndCanBeCancelled) {
  asio::io_context io;
  auto clock = Clock::steady();
  const TimePoint start = clock->now();
  bool slept = false;
  // This sleep runs on a real io_context, so the elapsed time can only be bounded from below, not
  // matched exactly.
  asio::co_spawn(io, sleep_for(*clock, 2ms), [&](std::exception_ptr, bool ok) { slept = ok; });
  io.run();
  EXPECT_TRUE(slept);
  EXPECT_GE(clock->now() - start, 2ms);

  // A far deadline (even the largest one) must be cancellable, not overflow.
  io.restart();
  asio::cancellation_signal sig;
  std::optional<bool> result;
  asio::co_spawn(io, clock->sleep_until(TimePoint::max()),
                 asio::bind_cancellation_slot(sig.slot(), [&](std::exception_ptr, bool ok) { result = ok; }));
  // The 1 ms timer emits the cancellation from inside the same io_context that runs the sleep.
  asio::steady_timer kick(io, 1ms);
  kick.async_wait([&](auto) { sig.emit(asio::cancellation_type::terminal); });
  // run_for bounds the test at 10 s in case the sleep on TimePoint::max() never ends.
  io.run_for(10s);
  ASSERT_TRUE(result);
  EXPECT_FALSE(*result);
}

}  // namespace
