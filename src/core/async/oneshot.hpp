// A one-shot channel: one value sent once from any thread, received once by a
// coroutine. Dropping the sender without sending wakes the receiver with
// OneShotError::Closed; cancelling the receiving coroutine ends its wait with
// OneShotError::Cancelled (a value sent later can still be received).
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/cancellation_type.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "core/async/detail/parked.hpp"
#include "util/result.hpp"

namespace qv::core {

enum class OneShotError { Closed, Cancelled };

namespace detail {
template <class T>
struct OneShotState {
  std::mutex mu;
  std::optional<T> value;
  bool closed = false;  // sender sent or gave up
  std::shared_ptr<Parked<void()>> waiter;

  void wake() {
    std::unique_lock lk(mu);
    closed = true;
    auto w = std::move(waiter);
    lk.unlock();
    if (w) w->post();
  }
};
}  // namespace detail

template <class T>
class OneShotReceiver;
template <class T>
class OneShotSender;
template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> make_oneshot();

template <class T>
class OneShotSender {
 public:
  OneShotSender() = default;
  OneShotSender(OneShotSender&&) noexcept = default;
  OneShotSender& operator=(OneShotSender&& o) noexcept {
    if (this != &o) {
      close();
      state_ = std::move(o.state_);
    }
    return *this;
  }
  ~OneShotSender() { close(); }

  // Sends the value; the sender is spent afterwards. False if already spent.
  bool send(T value) {
    auto s = std::move(state_);
    if (!s) return false;
    {
      std::lock_guard lk(s->mu);
      s->value.emplace(std::move(value));
    }
    s->wake();
    return true;
  }

  explicit operator bool() const noexcept { return state_ != nullptr; }

 private:
  template <class U>
  friend std::pair<OneShotSender<U>, OneShotReceiver<U>> make_oneshot();
  explicit OneShotSender(std::shared_ptr<detail::OneShotState<T>> s) : state_(std::move(s)) {}
  void close() noexcept {
    if (auto s = std::move(state_)) s->wake();
  }
  std::shared_ptr<detail::OneShotState<T>> state_;
};

template <class T>
class OneShotReceiver {
 public:
  OneShotReceiver() = default;

  // The value, Closed if the sender was dropped unsent (or the value was
  // already taken), Cancelled if the awaiting coroutine was cancelled.
  boost::asio::awaitable<Result<T, OneShotError>> receive() {
    namespace asio = boost::asio;
    if (!state_) co_return Err{OneShotError::Closed};
    detail::OneShotState<T>* st = state_.get();
    auto init = [st](auto handler) {
      auto slot = asio::get_associated_cancellation_slot(handler);
      std::unique_lock lk(st->mu);
      if (st->closed) {
        lk.unlock();
        detail::Parked<void()>(std::move(handler)).post();
        return;
      }
      auto w = std::make_shared<detail::Parked<void()>>(std::move(handler));
      st->waiter = w;
      if (slot.is_connected()) {
        slot.assign([st, ww = std::weak_ptr<detail::Parked<void()>>(w)](asio::cancellation_type) {
          std::unique_lock lk(st->mu);
          auto w = ww.lock();
          if (!w || st->waiter != w) return;  // already woken by the sender
          st->waiter.reset();
          lk.unlock();
          w->post();
        });
      }
    };
    try {
      co_await asio::async_initiate<const asio::use_awaitable_t<>&, void()>(init, asio::use_awaitable);
    } catch (...) {
    }
    std::lock_guard lk(st->mu);
    if (st->value) {
      Result<T, OneShotError> r(std::move(*st->value));
      st->value.reset();
      co_return r;
    }
    co_return Err{st->closed ? OneShotError::Closed : OneShotError::Cancelled};
  }

 private:
  template <class U>
  friend std::pair<OneShotSender<U>, OneShotReceiver<U>> make_oneshot();
  explicit OneShotReceiver(std::shared_ptr<detail::OneShotState<T>> s) : state_(std::move(s)) {}
  std::shared_ptr<detail::OneShotState<T>> state_;
};

template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> make_oneshot() {
  auto s = std::make_shared<detail::OneShotState<T>>();
  return {OneShotSender<T>(s), OneShotReceiver<T>(s)};
}

}  // namespace qv::core
