// Runs coroutines on an io_context driven by one background thread, so a test
// can block on results, step a ManualClock or poke a server meanwhile.
#pragma once

#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_future.hpp>

namespace qv::test {

class AsyncRunner {
 public:
  AsyncRunner() : work_(io_.get_executor()), thread_([this] { io_.run(); }) {}
  ~AsyncRunner() {
    work_.reset();
    io_.stop();
    thread_.join();
  }
  AsyncRunner(const AsyncRunner&) = delete;
  AsyncRunner& operator=(const AsyncRunner&) = delete;

  boost::asio::io_context& io() noexcept { return io_; }

  // co_spawn wants a default-constructible result (Result<T, E> is not), so
  // the value travels through a promise instead.
  template <class T>
  std::future<T> spawn(boost::asio::awaitable<T> task) {
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    boost::asio::co_spawn(io_, deliver(std::move(task), promise), completion(promise));
    return future;
  }

  // Spawns with a cancellation signal; cancel() emits it on the io thread.
  template <class T>
  std::future<T> spawn(boost::asio::awaitable<T> task, boost::asio::cancellation_signal& signal) {
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    boost::asio::co_spawn(io_, deliver(std::move(task), promise),
                          boost::asio::bind_cancellation_slot(signal.slot(), completion(promise)));
    return future;
  }
  void cancel(boost::asio::cancellation_signal& signal) {
    std::promise<void> done;
    boost::asio::post(io_, [&] {
      signal.emit(boost::asio::cancellation_type::terminal);
      done.set_value();
    });
    done.get_future().wait();
  }

  template <class T>
  T run(boost::asio::awaitable<T> task) {
    return spawn(std::move(task)).get();
  }

  // Waits until everything queued on the io thread so far has run.
  void sync() {
    std::promise<void> done;
    boost::asio::post(io_, [&] { done.set_value(); });
    done.get_future().wait();
  }

 private:
  template <class T>
  static boost::asio::awaitable<void> deliver(boost::asio::awaitable<T> task,
                                              std::shared_ptr<std::promise<T>> promise) {
    promise->set_value(co_await std::move(task));
  }
  template <class T>
  static auto completion(std::shared_ptr<std::promise<T>> promise) {
    return [promise](std::exception_ptr e) {
      if (e) promise->set_exception(e);
    };
  }

  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  std::thread thread_;
};

}  // namespace qv::test
