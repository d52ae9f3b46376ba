// A counting, first-come-first-served, cancellable semaphore for coroutines.
//
// - FIFO: a waiter is never overtaken, neither by a later waiter nor by a
//   try_acquire (which fails while anyone waits).
// - Thread-safe: coroutines on any threads/executors may acquire; a released
//   permit is handed straight to the oldest waiter and its wake-up is posted
//   to that waiter's own executor.
// - Cancellable: a waiter cancelled through its coroutine's cancellation slot
//   leaves the queue without consuming a permit. A permit granted in the same
//   instant as the cancellation goes back to the semaphore, never lost.
// - Never closed; acquire cannot fail except by cancellation.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include <boost/asio/awaitable.hpp>

namespace qv::core {

namespace detail {
struct SemaphoreState;
}

// One permit of a Semaphore, released on destruction or release().
// A default-constructed or moved-from Permit holds nothing; acquire() returns
// an empty Permit when the wait was cancelled.
class Permit {
 public:
  Permit() noexcept = default;
  Permit(Permit&& o) noexcept = default;
  Permit& operator=(Permit&& o) noexcept;
  Permit(const Permit&) = delete;
  Permit& operator=(const Permit&) = delete;
  ~Permit() { release(); }

  explicit operator bool() const noexcept { return state_ != nullptr; }
  void release() noexcept;

 private:
  friend struct detail::SemaphoreState;
  explicit Permit(std::shared_ptr<detail::SemaphoreState> s) noexcept : state_(std::move(s)) {}
  std::shared_ptr<detail::SemaphoreState> state_;
};

class Semaphore {
 public:
  // Larger counts are clamped to this bound.
  static constexpr std::size_t max_permits = (std::size_t{1} << 61) - 1;

  explicit Semaphore(std::size_t permits);
  ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Waits, in request order, for one permit. Empty Permit if cancelled.
  boost::asio::awaitable<Permit> acquire();

  // A permit now if one is free and nobody is waiting; empty otherwise.
  Permit try_acquire();

  std::size_t available() const;
  std::size_t waiting() const;

 private:
  std::shared_ptr<detail::SemaphoreState> state_;
};

}  // namespace qv::core
