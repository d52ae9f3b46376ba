#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>

#include "core/async/spawn.hpp"

namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;
using qv::core::spawn_cancellable;
using qv::core::SpawnedTask;

// A context run by several threads, so a task on a strand and the thread that
// cancels it really run at once.
class Workers {
 public:
  explicit Workers(int n) : work_(io_.get_executor()) {
    for (int i = 0; i < n; ++i) threads_.emplace_back([this] { io_.run(); });
  }
  ~Workers() {
    work_.reset();
    for (auto& t : threads_) t.join();
  }
  asio::io_context& io() { return io_; }

 private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> threads_;
};

// A few hops through the executor, each a point where a cancellation can land.
asio::awaitable<int> hop(int hops) {
  auto ex = co_await asio::this_coro::executor;
  for (int i = 0; i < hops; ++i) co_await asio::post(ex, asio::use_awaitable);
  asio::steady_timer t(ex, 50us);
  co_await t.async_wait(asio::use_awaitable);
  co_return hops;
}

asio::awaitable<int> wait_long() {
  asio::steady_timer t(co_await asio::this_coro::executor, 30s);
  co_await t.async_wait(asio::use_awaitable);
  co_return 1;
}

// Cancellations sent from another thread at every moment of a task's life,
// the moment it finishes included: each task completes exactly once, and
// nothing touches a finished task (the address sanitizer checks the latter).
TEST(SpawnCancellable, CancellationRacingCompletionOnAStrandIsSafe) {
  constexpr int kTasks = 20000;
  std::atomic<int> completed{0}, aborted{0};
  {
    Workers workers(4);
    std::mt19937 rng(7);
    std::vector<SpawnedTask> tasks;
    tasks.reserve(kTasks);
    for (int i = 0; i < kTasks; ++i) {
      tasks.push_back(spawn_cancellable(asio::make_strand(workers.io()), hop(static_cast<int>(rng() % 4)),
                                        [&](std::exception_ptr e, int) {
                                          if (e) ++aborted;
                                          ++completed;
                                        }));
      // Cancel this one now, an earlier one (maybe finished, maybe not), or
      // one twice.
      switch (rng() % 4) {
        case 0: tasks.back().cancel(); break;
        case 1: tasks[rng() % tasks.size()].cancel(); break;
        case 2: break;
        default:
          if (rng() % 2) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 60));
          tasks.back().cancel();
          tasks.back().cancel();
      }
    }
    for (auto& t : tasks) t.cancel();  // every one, finished or not
  }
  EXPECT_EQ(completed.load(), kTasks);
  EXPECT_GT(aborted.load(), 0);
}

TEST(SpawnCancellable, CancelEndsAWaitingTaskAtOnceAndIsANoOpAfterTheEnd) {
  Workers workers(2);
  std::promise<bool> aborted;
  auto task = spawn_cancellable(asio::make_strand(workers.io()), wait_long(),
                                [&](std::exception_ptr e, int) { aborted.set_value(e != nullptr); });
  auto started = std::chrono::steady_clock::now();
  task.cancel();
  auto got = aborted.get_future();
  ASSERT_EQ(got.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(got.get());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  task.cancel();  // finished: nothing happens
  SpawnedTask().cancel();  // an empty handle cancels nothing
}

TEST(SpawnCancellable, ATaskOfVoidCompletesWithItsExceptionOnly) {
  Workers workers(1);
  std::promise<bool> failed;
  auto task = spawn_cancellable(workers.io().get_executor(),
                                []() -> asio::awaitable<void> {
                                  throw std::runtime_error("boom");
                                  co_return;
                                }(),
                                [&](std::exception_ptr e) { failed.set_value(e != nullptr); });
  EXPECT_TRUE(failed.get_future().get());
  task.cancel();
}

}  // namespace
