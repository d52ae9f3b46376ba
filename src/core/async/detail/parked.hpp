// A completion handler parked until another party (a releasing thread, a
// clock tick, a sender) resumes it. The wake-up is always posted to the
// handler's own executor, never run inline under someone else's lock, and the
// executor is kept busy (outstanding work) while the handler is parked, as for
// any Asio operation in progress.
#pragma once

#include <utility>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/system_executor.hpp>

namespace qv::core::detail {

template <class Sig>
class Parked;

template <class... Args>
class Parked<void(Args...)> {
 public:
  Parked() = default;

  template <class Handler>
  explicit Parked(Handler&& h)
      : executor_(boost::asio::prefer(boost::asio::get_associated_executor(h, boost::asio::system_executor()),
                                      boost::asio::execution::outstanding_work.tracked)),
        handler_(std::forward<Handler>(h)) {}

  Parked(Parked&&) noexcept = default;
  // Asio 1.81's any_completion_handler move assignment copies from an lvalue
  // and recurses without end; swap instead.
  Parked& operator=(Parked&& o) noexcept {
    executor_ = std::move(o.executor_);
    handler_ = nullptr;
    handler_.swap(o.handler_);
    return *this;
  }

  explicit operator bool() const noexcept { return static_cast<bool>(handler_); }

  // Posts the completion with `args`; the Parked is empty afterwards. If the
  // executor is gone before the handler runs, the handler and the arguments
  // are destroyed unrun, which releases any RAII value among them.
  template <class... A>
  void post(A&&... args) {
    auto ex = std::move(executor_);
    auto h = std::move(handler_);
    // A plain lambda: Asio 1.81's any_completion_handler re-wraps itself when
    // handed to append() as an lvalue, recursing without end.
    boost::asio::post(ex, [h = std::move(h), ... a = std::forward<A>(args)]() mutable { std::move(h)(std::move(a)...); });
  }

 private:
  boost::asio::any_io_executor executor_;
  boost::asio::any_completion_handler<void(Args...)> handler_;
};

}  // namespace qv::core::detail
