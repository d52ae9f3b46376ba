/*
 * Checks the async waiting primitives. Semaphore grants permits in first-in, first-out order, and
 * a cancelled waiter or a grant that is never delivered leaves no permit lost. Under a thread pool
 * with strands, the number of holders stays within the cap. AsyncMutex follows the same rules as a
 * single-permit semaphore. The one-shot channel delivers its value, reports Closed when the sender
 * is dropped, and reports Cancelled when the receive is cancelled. Single-threaded cases run on
 * the Harness and step the io_context with poll().
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "core/async/mutex.hpp"
#include "core/async/oneshot.hpp"
#include "core/async/semaphore.hpp"
#include "harness.hpp"

namespace {

using namespace std::chrono_literals;
using namespace qv::core;
using qv::test::Harness;
namespace asio = boost::asio;

// Coroutines are free functions taking what they use as parameters: a
// capturing lambda coroutine would outlive its closure.
asio::awaitable<bool> take(Semaphore& sem) { co_return static_cast<bool>(co_await sem.acquire()); }
// The guard is a temporary, so it is released at the end of this full expression. The coroutine
// only reports whether a lock was obtained.
asio::awaitable<bool> lock(AsyncMutex& mu) { co_return static_cast<bool>(co_await mu.lock()); }

// The permit is held until the coroutine returns, so each waiter records its turn before the next
// waiter can be granted.
asio::awaitable<bool> take_in_turn(Semaphore& sem, std::vector<int>& order, int i) {
  Permit p = co_await sem.acquire();
  order.push_back(i);
  co_return static_cast<bool>(p);
}

asio::awaitable<bool> lock_and_flag(AsyncMutex& mu, bool& ran) {
  auto g = co_await mu.lock();
  ran = true;
  co_return static_cast<bool>(g);
}

// Records how many permits were granted and the highest number of permits held at the same time.
// The posted continuation yields while the permit is held, so other holders can overlap with this
// one.
asio::awaitable<void> hold_briefly(Semaphore& sem, std::atomic<int>& granted, std::atomic<int>& in_flight,
                                   std::atomic<int>& peak) {
  Permit p = co_await sem.acquire();
  if (!p) co_return;
  ++granted;
  int now = ++in_flight;
  int prev = peak.load();
  // On failure, compare_exchange_weak reloads prev. The loop ends once the stored peak is at least
  // now or the store succeeds.
  while (now > prev && !peak.compare_exchange_weak(prev, now)) {
  }
  // Anything thrown by the yield is swallowed, so in_flight is always decremented again.
  try {
    co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
  } catch (...) {
  }
  --in_flight;
}

// Waits for a permit and drops it at once. The test that uses it destroys the executor before the
// grant can run.
asio::awaitable<void> park(Semaphore& sem) { Permit p = co_await sem.acquire(); }

// The release hands the permit straight to the oldest waiter, so available stays 0 until that
// waiter runs. Each waiter then releases on return, so all five finish in request order within a
// single poll.
TEST(Semaphore, GrantsInRequestOrderAndNobodyOvertakes) {
  Harness h;
  Semaphore sem(1);
  Permit held = sem.try_acquire();
  ASSERT_TRUE(held);
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) {
    h.spawn(take_in_turn(sem, order, i));
  }
  h.poll();
  EXPECT_EQ(sem.waiting(), 5u);
  held.release();
  // Handed straight to the oldest waiter: a newcomer cannot slip in.
  EXPECT_FALSE(sem.try_acquire());
  EXPECT_EQ(sem.available(), 0u);
  h.poll();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(sem.available(), 1u);
  EXPECT_EQ(sem.waiting(), 0u);
}

// Waiter 1 is cancelled and leaves the queue, so the two released permits go to waiters 0 and 2.
// The take coroutine drops its permit at once, so both permits come back.
TEST(Semaphore, CancelledWaiterLeavesTheQueueWithoutAPermit) {
  Harness h;
  Semaphore sem(2);
  Permit a = sem.try_acquire(), b = sem.try_acquire();
  asio::cancellation_signal sig[3];
  std::shared_ptr<qv::test::Outcome<bool>> out[3];
  for (int i = 0; i < 3; ++i) {
    out[i] = h.spawn(take(sem),
                     sig[i].slot());
  }
  h.poll();
  sig[1].emit(asio::cancellation_type::terminal);
  h.poll();
  ASSERT_TRUE(out[1]->value);
  EXPECT_FALSE(*out[1]->value);
  EXPECT_EQ(sem.waiting(), 2u);
  a.release();
  b.release();
  h.poll();
  EXPECT_TRUE(*out[0]->value);
  EXPECT_TRUE(*out[2]->value);
  EXPECT_EQ(sem.available(), 2u);
}

// Both the release and the cancellation run in one posted handler. The grant is therefore already
// queued when the waiter learns it was cancelled. The waiter must return false and give the permit
// back, so available is 1 again.
TEST(Semaphore, PermitGrantedAsTheWaiterIsCancelledGoesBack) {
  Harness h;
  Semaphore sem(1);
  Permit held = sem.try_acquire();
  asio::cancellation_signal sig;
  auto out = h.spawn(take(sem),
                     sig.slot());
  h.poll();
  // Grant posted, then cancelled before it runs. co_spawn forwards a
  // cancellation through the coroutine's executor, so emit from there.
  asio::post(h.io, [&] {
    held.release();
    sig.emit(asio::cancellation_type::terminal);
  });
  h.poll();
  ASSERT_TRUE(out->value);
  EXPECT_FALSE(*out->value);
  EXPECT_EQ(sem.available(), 1u);
}

// The permit is granted to a waiter whose io_context is destroyed without running the grant.
// Destroying that grant must still put the permit back.
TEST(Semaphore, GrantToAnExecutorThatNeverRunsItIsReturned) {
  Semaphore sem(1);
  Permit held = sem.try_acquire();
  {
    asio::io_context other;
    asio::co_spawn(other, park(sem), asio::detached);
    other.poll();
    ASSERT_EQ(sem.waiting(), 1u);
    held.release();  // posted to `other`, which is destroyed unrun
  }
  EXPECT_EQ(sem.available(), 1u);
}

// 2000 tasks run on four threads, each on its own strand. Every third task is cancelled, which is
// 667 tasks, either before or after its grant. That leaves at least 1333 tasks that must be
// granted, and there is never more than 3 holders at once. All permits are returned at the end.
TEST(Semaphore, PermitsAcrossThreadsStayWithinTheCap) {
  constexpr std::size_t kCap = 3;
  constexpr int kTasks = 2000;
  Semaphore sem(kCap);
  asio::thread_pool pool(4);
  std::atomic<int> in_flight{0}, peak{0}, finished{0}, granted{0};
  for (int i = 0; i < kTasks; ++i) {
    auto strand = asio::make_strand(pool);
    auto sig = std::make_shared<asio::cancellation_signal>();
    asio::co_spawn(
        strand,
        hold_briefly(sem, granted, in_flight, peak),
        asio::bind_cancellation_slot(sig->slot(), [&, sig](std::exception_ptr) { ++finished; }));
    // Every third task is cancelled from its own strand, racing its grant.
    if (i % 3 == 0) asio::post(strand, [sig] { sig->emit(asio::cancellation_type::terminal); });
  }
  pool.join();
  EXPECT_EQ(finished.load(), kTasks);
  EXPECT_LE(peak.load(), static_cast<int>(kCap));
  EXPECT_GE(granted.load(), kTasks * 2 / 3);
  EXPECT_EQ(sem.available(), kCap);
  EXPECT_EQ(sem.waiting(), 0u);
}

TEST(AsyncMutex, SerialisesAndCancelsLikeAOnePermitSemaphore) {
  Harness h;
  AsyncMutex mu;
  auto g = mu.try_lock();
  ASSERT_TRUE(g);
  EXPECT_TRUE(mu.locked());
  EXPECT_FALSE(mu.try_lock());
  asio::cancellation_signal sig;
  auto cancelled = h.spawn(lock(mu),
                           sig.slot());
  bool second_ran = false;
  h.spawn(lock_and_flag(mu, second_ran));
  h.poll();
  sig.emit(asio::cancellation_type::terminal);
  h.poll();
  // The cancelled lock reports false. The second waiter is still blocked because g still holds the
  // lock.
  EXPECT_FALSE(*cancelled->value);
  EXPECT_FALSE(second_ran);
  g.release();
  h.poll();
  EXPECT_TRUE(second_ran);
  EXPECT_FALSE(mu.locked());
}

// Three cases are covered. A value is sent from another thread. The sender is dropped without
// sending, which gives Closed. A receive is cancelled, which gives Cancelled while the value stays
// deliverable to a later receive.
TEST(OneShot, DeliversAcrossThreadsOrReportsWhyNot) {
  {  // value sent from another thread
    Harness h;
    auto [tx, rx] = make_oneshot<std::unique_ptr<int>>();
    auto out = h.spawn(rx.receive());
    h.poll();
    std::thread t([tx = std::move(tx)]() mutable { EXPECT_TRUE(tx.send(std::make_unique<int>(7))); });
    t.join();
    auto work = asio::make_work_guard(h.io);  // keep run() alive until the posted wake arrives
    while (!out->done()) h.poll();
    ASSERT_TRUE(out->value && out->value->ok());
    EXPECT_EQ(*out->value->value(), 7);
  }
  {  // sender dropped unsent
    Harness h;
    auto [tx, rx] = make_oneshot<int>();
    auto out = h.spawn(rx.receive());
    h.poll();
    { auto gone = std::move(tx); }
    h.poll();
    ASSERT_TRUE(out->value);
    ASSERT_FALSE(out->value->ok());
    EXPECT_EQ(out->value->error(), OneShotError::Closed);
  }
  {  // receiver cancelled, then the value still arrives for a later receive
    Harness h;
    auto [tx, rx] = make_oneshot<int>();
    asio::cancellation_signal sig;
    auto out = h.spawn(rx.receive(), sig.slot());
    h.poll();
    sig.emit(asio::cancellation_type::terminal);
    h.poll();
    ASSERT_TRUE(out->value);
    EXPECT_EQ(out->value->error(), OneShotError::Cancelled);
    // The earlier cancelled receive did not close the channel, so the first send still succeeds.
    EXPECT_TRUE(tx.send(3));
    EXPECT_FALSE(tx.send(4));  // spent
    // A fresh receive after the cancelled one gets the value that was sent in the meantime.
    auto again = h.spawn(rx.receive());
    h.poll();
    ASSERT_TRUE(again->value && again->value->ok());
    EXPECT_EQ(again->value->value(), 3);
  }
}

}  // namespace
