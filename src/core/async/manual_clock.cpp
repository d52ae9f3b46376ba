/*
 * Implements a clock whose time moves only when advance or advance_to is called. sleep_until parks
 * the awaiting coroutine's completion in sleepers_, keyed by (deadline, arrival number).
 * advance_to removes every entry whose deadline is at or before the new time and completes it with
 * true. A deadline already reached completes at once with true. A cancellation removes the entry
 * and completes it with false. Every read or change of now_, seq_ and sleepers_ happens under mu_,
 * and each completion is posted only after the lock is released.
 */
#include "core/async/manual_clock.hpp"

#include <vector>

#include <boost/asio/async_result.hpp>
#include <boost/asio/cancellation_type.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "core/async/detail/parked.hpp"

namespace qv::core {

namespace asio = boost::asio;

struct ManualClock::Sleeper {
  detail::Parked<void(bool)> parked;
};

ManualClock::ManualClock(TimePoint start) : now_(start) {}

ManualClock::~ManualClock() {
  // Sleepers still parked are dropped: their coroutines are destroyed with
  // their executors, never resumed.
}

TimePoint ManualClock::now() const noexcept {
  std::lock_guard lk(mu_);
  return now_;
}

asio::awaitable<bool> ManualClock::sleep_until(TimePoint deadline) const {
  // The completion and cancellation lambdas capture this raw pointer, not a shared owner of the
  // clock.
  auto* self = const_cast<ManualClock*>(this);
  auto init = [self, deadline](auto handler) {
    std::unique_lock lk(self->mu_);
    if (deadline <= self->now_) {
      lk.unlock();
      detail::Parked<void(bool)>(std::move(handler)).post(true);
      return;
    }
    auto slot = asio::get_associated_cancellation_slot(handler);
    // seq_ makes each key unique, so sleepers with the same deadline never collide and wake in
    // arrival order: two sleeps until T get (T,0) and (T,1).
    auto key = std::make_pair(deadline, self->seq_++);
    auto sleeper = std::make_shared<Sleeper>();
    sleeper->parked = detail::Parked<void(bool)>(std::move(handler));
    self->sleepers_.emplace(key, sleeper);
    if (slot.is_connected()) {
      // Finding the key under mu_ settles a race with advance_to: whichever removes the entry
      // first is the only one that posts, so the sleeper is completed exactly once.
      slot.assign([self, key](asio::cancellation_type) {
        std::unique_lock lk(self->mu_);
        auto it = self->sleepers_.find(key);
        if (it == self->sleepers_.end()) return;  // already woken
        auto s = std::move(it->second);
        self->sleepers_.erase(it);
        lk.unlock();
        s->parked.post(false);
      });
    }
  };
  try {
    // Any exception thrown out of the wait is reported as false, the same result as a cancelled
    // sleep.
    co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(bool)>(init, asio::use_awaitable);
  } catch (...) {
    co_return false;
  }
}

void ManualClock::advance(Duration d) { advance_to(saturating_add(now(), d)); }

void ManualClock::advance_to(TimePoint t) {
  std::vector<std::shared_ptr<Sleeper>> due;
  {
    std::lock_guard lk(mu_);
    // An earlier t leaves now_ unchanged, but the sweep below still runs.
    if (t > now_) now_ = t;
    // Pairing now_ with UINT64_MAX finds the first key whose deadline is after now_, so every
    // sleeper due at exactly now_ is included. With now_ = T and keys (T,3) and (T+1,0), end
    // points at (T+1,0).
    auto end = sleepers_.upper_bound(std::make_pair(now_, UINT64_MAX));
    for (auto it = sleepers_.begin(); it != end; ++it) due.push_back(std::move(it->second));
    sleepers_.erase(sleepers_.begin(), end);
  }
  // Posting outside the lock lets a woken handler call back into the clock. Wake-ups go out in key
  // order.
  for (auto& s : due) s->parked.post(true);
}

std::optional<TimePoint> ManualClock::next_deadline() const {
  std::lock_guard lk(mu_);
  if (sleepers_.empty()) return std::nullopt;
  // The map is ordered by (deadline, arrival), so begin() holds the earliest deadline.
  return sleepers_.begin()->first.first;
}

std::size_t ManualClock::sleepers() const {
  std::lock_guard lk(mu_);
  return sleepers_.size();
}

}  // namespace qv::core
