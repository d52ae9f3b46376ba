#include "core/async/clock.hpp"

#include <tuple>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace qv::core {
namespace {

namespace asio = boost::asio;

class SteadyClock final : public Clock {
 public:
  TimePoint now() const noexcept override { return std::chrono::steady_clock::now(); }

  asio::awaitable<bool> sleep_until(TimePoint deadline) const override {
    if (deadline <= now()) co_return true;
    try {
      asio::steady_timer timer(co_await asio::this_coro::executor, deadline);
      auto [ec] = co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
      co_return !ec;
    } catch (...) {
      // Asio throws at co_await when the coroutine was cancelled before it
      // got here; report it as a cancelled sleep like any other.
      co_return false;
    }
  }
};

}  // namespace

std::shared_ptr<Clock> Clock::steady() {
  // Never destroyed: runtime threads may still sleep on it while exit() runs
  // the destructors of statics. Aliasing constructor: no control block, no
  // ownership.
  static const auto* const ptr =
      new std::shared_ptr<Clock>(std::shared_ptr<Clock>(), new SteadyClock());
  return *ptr;
}

}  // namespace qv::core
