#include "core/async/semaphore.hpp"

#include <algorithm>
#include <mutex>

#include <boost/asio/async_result.hpp>
#include <boost/asio/cancellation_type.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "core/async/detail/parked.hpp"

namespace qv::core {

namespace asio = boost::asio;

namespace detail {

// Waiters form an intrusive FIFO list; each is shared between the queue and
// the cancellation handler installed in its coroutine's slot.
struct SemWaiter {
  Parked<void(Permit)> parked;
  std::shared_ptr<SemWaiter> next;
  SemWaiter* prev = nullptr;
  bool queued = false;
};

struct SemaphoreState : std::enable_shared_from_this<SemaphoreState> {
  mutable std::mutex mu;
  std::size_t available;
  std::size_t waiting = 0;
  std::shared_ptr<SemWaiter> head;
  SemWaiter* tail = nullptr;

  explicit SemaphoreState(std::size_t n) : available(n) {}

  Permit make_permit() { return Permit(shared_from_this()); }

  void push_back(std::shared_ptr<SemWaiter> w) {
    w->queued = true;
    w->prev = tail;
    SemWaiter* raw = w.get();
    if (tail) tail->next = std::move(w);
    else head = std::move(w);
    tail = raw;
    ++waiting;
  }

  std::shared_ptr<SemWaiter> unlink(SemWaiter* w) {
    std::shared_ptr<SemWaiter> self = w->prev ? std::move(w->prev->next) : std::move(head);
    if (w->next) w->next->prev = w->prev;
    else tail = w->prev;
    if (w->prev) w->prev->next = std::move(w->next);
    else head = std::move(w->next);
    w->prev = nullptr;
    w->queued = false;
    --waiting;
    return self;
  }

  // A permit comes back: the oldest waiter gets it directly, so nobody can
  // slip in between a release and the wake-up.
  void release_one() noexcept {
    std::unique_lock lk(mu);
    if (!head) {
      ++available;
      return;
    }
    auto w = unlink(head.get());
    lk.unlock();
    // The permit travels inside the posted completion: if that is destroyed
    // unrun, the permit is released again, never lost.
    w->parked.post(make_permit());
  }

  void cancel(SemWaiter* w) {
    std::unique_lock lk(mu);
    if (!w->queued) return;  // already granted; the coroutine gets the permit
    auto keep = unlink(w);
    lk.unlock();
    keep->parked.post(Permit());
  }
};

}  // namespace detail

Permit& Permit::operator=(Permit&& o) noexcept {
  if (this != &o) {
    release();
    state_ = std::move(o.state_);
  }
  return *this;
}

void Permit::release() noexcept {
  if (auto s = std::move(state_)) s->release_one();
}

Semaphore::Semaphore(std::size_t permits)
    : state_(std::make_shared<detail::SemaphoreState>(std::min(permits, max_permits))) {}

Semaphore::~Semaphore() = default;

Permit Semaphore::try_acquire() {
  std::lock_guard lk(state_->mu);
  if (state_->available == 0 || state_->head) return Permit();
  --state_->available;
  return state_->make_permit();
}

std::size_t Semaphore::available() const {
  std::lock_guard lk(state_->mu);
  return state_->available;
}

std::size_t Semaphore::waiting() const {
  std::lock_guard lk(state_->mu);
  return state_->waiting;
}

asio::awaitable<Permit> Semaphore::acquire() {
  if (Permit p = try_acquire()) co_return p;

  // The initiation and the cancellation handler end up stored inside the
  // waiting coroutine's frame, which the queue owns while it waits: holding
  // the state strongly from there would be a cycle that leaks if the
  // semaphore is dropped with waiters parked.
  detail::SemaphoreState* st = state_.get();
  auto init = [st](auto handler) {
    auto slot = asio::get_associated_cancellation_slot(handler);
    std::unique_lock lk(st->mu);
    if (st->available > 0 && !st->head) {  // freed since try_acquire
      --st->available;
      lk.unlock();
      detail::Parked<void(Permit)>(std::move(handler)).post(st->make_permit());
      return;
    }
    auto w = std::make_shared<detail::SemWaiter>();
    w->parked = detail::Parked<void(Permit)>(std::move(handler));
    if (slot.is_connected()) {
      slot.assign([ws = st->weak_from_this(), ww = std::weak_ptr<detail::SemWaiter>(w)](asio::cancellation_type) {
        auto s = ws.lock();
        auto w = ww.lock();
        if (s && w) s->cancel(w.get());
      });
    }
    st->push_back(std::move(w));
  };

  Permit p;
  try {
    p = co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(Permit)>(init, asio::use_awaitable);
    // Granted and cancelled at the same instant: the caller is going away,
    // so hand the permit back rather than to someone who won't use it.
    auto cs = co_await asio::this_coro::cancellation_state;
    if (cs.cancelled() != asio::cancellation_type::none) p.release();
  } catch (...) {
    p.release();
  }
  co_return p;
}

}  // namespace qv::core
