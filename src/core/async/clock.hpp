// The clock behind every wait of the HTTP foundation: the limiters, the 429
// pause and the retry sleeps read "now" and sleep through it, so tests can swap
// in a ManualClock (core/async/manual_clock.hpp) and step time by hand.
//
// Sleeping is cancellable through the awaiting coroutine's cancellation slot
// (for example co_spawn with bind_cancellation_slot, or awaitable operator||).
// A cancelled sleep returns false instead of throwing.
//
// Caveat for callers: once a coroutine's cancellation state is set, Asio makes
// every later co_await in that coroutine throw operation_aborted unless the
// coroutine has turned that off with this_coro::throw_if_cancelled(false).
// The toolkit's own awaitables never throw; the caller should stop awaiting
// after any of them reports cancellation.
#pragma once

#include <memory>

#include <boost/asio/awaitable.hpp>

#include "core/async/deadline.hpp"

namespace qv::core {

class Clock {
 public:
  virtual ~Clock() = default;

  virtual TimePoint now() const noexcept = 0;

  // Returns true once `deadline` has been reached (at once if it already has),
  // false if the awaiting coroutine was cancelled first. Never throws.
  virtual boost::asio::awaitable<bool> sleep_until(TimePoint deadline) const = 0;

  // The process's monotonic clock (std::chrono::steady_clock), sleeping on a
  // boost::asio::steady_timer bound to the awaiting coroutine's executor.
  // One shared instance; holding it costs no allocation.
  static std::shared_ptr<Clock> steady();
};

// A sleep of `d` from now on `clock`.
inline boost::asio::awaitable<bool> sleep_for(const Clock& clock, Duration d) {
  return clock.sleep_until(saturating_add(clock.now(), d));
}

}  // namespace qv::core
