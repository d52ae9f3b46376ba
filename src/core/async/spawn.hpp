// Spawning a task that another thread may cancel.
//
// Every task the module spawns with a cancellation slot goes through
// spawn_cancellable, which owns one rule: a cancellation is emitted on the
// task's own executor, and only while the task has not finished.
//
// Why the rule exists: in Boost 1.81 (the release Debian 12 ships), co_spawn's
// cancellation handler forwards an emit by dispatching a lambda that holds a
// raw pointer to the handler's own signal onto the task's executor. When the
// emit comes from outside that executor (another thread, or a strand the
// emitting handler is not running in), the lambda is queued, and it may run
// after the task has finished and the signal holding the handler has been
// freed: a use after free that crashed cancelled page steps now and then.
// (Later Asio releases keep that signal in a shared_ptr.) Emitting on the
// task's executor makes that dispatch run inline, and the completion handler
// runs on the same executor, so the "finished" check and the emit cannot
// interleave with the task's end.
#pragma once

#include <exception>
#include <memory>
#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>

namespace qv::core {

// A handle to a spawned task; copies refer to the same task. An empty
// handle cancels nothing.
class SpawnedTask {
 public:
  SpawnedTask() = default;

  // Asks the task to stop (terminal cancellation). Any thread; never throws;
  // does nothing once the task has finished.
  void cancel() const noexcept {
    if (!state_) return;
    try {
      boost::asio::post(state_->executor, [state = state_] {
        if (!state->finished) state->signal.emit(boost::asio::cancellation_type::terminal);
      });
    } catch (...) {
      // Posting allocates; without memory the task simply runs to its end.
    }
  }

 private:
  struct State {
    explicit State(boost::asio::any_io_executor ex) : executor(std::move(ex)) {}
    boost::asio::any_io_executor executor;
    boost::asio::cancellation_signal signal;  // on `executor` only
    bool finished = false;                    // on `executor` only
  };

  template <class Executor, class T, class Done>
  friend SpawnedTask spawn_cancellable(const Executor&, boost::asio::awaitable<T>, Done);

  std::shared_ptr<State> state_;
};

// Spawns `task` on `ex` and calls `done` there with co_spawn's completion
// arguments: (std::exception_ptr) for a task of void, (std::exception_ptr, T)
// otherwise. `ex` must run one handler at a time: a strand, or the executor of
// a context run by a single thread.
template <class Executor, class T, class Done>
SpawnedTask spawn_cancellable(const Executor& ex, boost::asio::awaitable<T> task, Done done) {
  namespace asio = boost::asio;
  SpawnedTask handle;
  handle.state_ = std::make_shared<SpawnedTask::State>(asio::any_io_executor(ex));
  auto& state = *handle.state_;
  asio::co_spawn(state.executor, std::move(task),
                 asio::bind_cancellation_slot(
                     state.signal.slot(),
                     [s = handle.state_, done = std::move(done)](std::exception_ptr e,
                                                                  auto&&... result) mutable {
                       s->finished = true;
                       done(e, std::forward<decltype(result)>(result)...);
                     }));
  return handle;
}

}  // namespace qv::core
