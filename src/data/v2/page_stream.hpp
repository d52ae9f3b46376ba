// The page stream: walks a paged route by cursor, one request per pull.
//
// Each pull yields a page, an error or the end. A step copies the walk's
// request, appends ("cursor", c) when a cursor is due, and sends it exactly
// as Paged::send does. A page without a next cursor is the last; a next
// cursor equal to the one the request carried fails the step with a
// pagination error (the page is dropped). After the last page or any error
// every pull yields the end without sending. Nothing is fetched ahead.
//
// A step runs as a task of its own, so a pull whose awaiting coroutine is
// cancelled leaves it running inside the stream: the next pull waits for the
// same step and sends no second request. Destroying the stream while a step
// runs cancels that task; its exchange, rate-limit wait or retry sleep is
// abandoned and its concurrency permit goes back at once.
//
// One consumer, one pull at a time; the stream holds no lock. It may be
// destroyed once no pull is waiting on it (a cancelled pull has returned).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>

#include "core/async/oneshot.hpp"
#include "core/async/spawn.hpp"
#include "core/request.hpp"
#include "data/error.hpp"
#include "data/v2/envelope.hpp"
#include "util/result.hpp"

namespace qv::data::v2 {

template <class T>
class PageStream {
 public:
  using Request = core::Request<Page<T>, DataApiError>;
  using Outcome = Result<Page<T>, DataApiError>;
  // A page or an error; nothing at the end of the walk.
  using Item = std::optional<Outcome>;

  PageStream(Request request, std::optional<std::string> cursor)
      : request_(std::move(request)), cursor_(std::move(cursor)) {}
  PageStream(PageStream&&) noexcept = default;
  PageStream& operator=(PageStream&& o) noexcept {
    if (this != &o) {
      abandon();
      request_ = std::move(o.request_);
      cursor_ = std::move(o.cursor_);
      running_ = std::move(o.running_);
    }
    return *this;
  }
  PageStream(const PageStream&) = delete;
  PageStream& operator=(const PageStream&) = delete;
  ~PageStream() { abandon(); }

  // True once the walk is over (every further pull yields the end).
  bool finished() const noexcept { return !request_ && !running_; }

  // The next item. A cancelled pull throws operation_aborted and leaves its
  // step with the stream.
  boost::asio::awaitable<Item> next() {
    namespace asio = boost::asio;
    if (!running_) {
      if (!request_) co_return std::nullopt;
      start(co_await asio::this_coro::executor);
    }
    auto got = co_await running_->result.receive();
    if (!got) {
      if (got.error() == core::OneShotError::Cancelled)
        throw boost::system::system_error(asio::error::operation_aborted);
      // The step ended without a word (it cannot, short of running out of
      // memory): the walk is over.
      running_.reset();
      request_.reset();
      co_return Outcome(Err{DataApiError::from_api_error(
          core::ApiError::network(core::NetworkKind::Send))});
    }
    running_.reset();
    co_return settle(std::move(got).value());
  }

 private:
  struct Step {
    core::SpawnedTask task;
    core::OneShotReceiver<Outcome> result;
  };

  static boost::asio::awaitable<void> run_step(Request req, core::OneShotSender<Outcome> out) {
    out.send(co_await std::move(req).send());
  }

  void start(boost::asio::any_io_executor ex) {
    namespace asio = boost::asio;
    Request req = *request_;  // the walk's request stays intact for later pages
    if (cursor_) req.query("cursor", *cursor_);
    auto [tx, rx] = core::make_oneshot<Outcome>();
    // A strand of its own: the step's awaits are not thread-safe, and its
    // cancellation must run where the step runs.
    auto task = core::spawn_cancellable(asio::make_strand(ex), run_step(std::move(req), std::move(tx)),
                                        [](std::exception_ptr) {});
    running_.emplace(Step{std::move(task), std::move(rx)});
  }

  Item settle(Outcome got) {
    if (!got) {
      request_.reset();
      return Item(std::move(got));
    }
    const std::optional<std::string>& next = got.value().pagination.next_cursor;
    if (!next) {
      request_.reset();
      return Item(std::move(got));
    }
    if (cursor_ && *cursor_ == *next) {
      request_.reset();
      return Item(Outcome(Err{DataApiError::pagination("server returned the cursor it was sent: " + *next)}));
    }
    cursor_ = *next;
    return Item(std::move(got));
  }

  // Cancels a running step on its own strand.
  void abandon() noexcept {
    if (!running_) return;
    running_->task.cancel();
    running_.reset();
  }

  std::optional<Request> request_;  // none once no request is due
  std::optional<std::string> cursor_;
  std::optional<Step> running_;
};

template <class Self, class T>
PageStream<T> Paged<Self, T>::pages() && {
  return PageStream<T>(std::move(this->req_), std::move(cursor_));
}

}  // namespace qv::data::v2
