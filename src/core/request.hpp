// Request<T, E>: one request of a service (path plus ordered query pairs, a
// GET unless the service's steps say otherwise) and the send pipeline that
// turns it into a T or the service's error E.
//
// Per call: resolve the path against the base URL once; then per attempt take
// a permit, wait for the rate limiter, run the service's steps if it has any
// (SendSteps), send, record a 429 pause, and retry 429 and 425 answers after
// the back-off (without the permit; the answer is held until the sleep ends).
// Any other unsuccessful answer becomes E while the permit is still held; a
// 2xx body is read after the permit is released, decoded as lossy UTF-8 and
// read as one JSON document of type T.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "core/error.hpp"
#include "core/http_client.hpp"
#include "core/query.hpp"
#include "json/record.hpp"
#include "json/utf8.hpp"
#include "util/result.hpp"

namespace qv::core {

// Optional steps a service plugs into the one send loop (the order-book
// client: its method, a JSON body, per-attempt authentication headers and the
// trading limiter). Without hooks the loop sends a GET, hands no method to the
// rate limiter and adds nothing. A step that ends the call keeps its own
// reason; the loop then releases the permit and reports Stopped.
struct SendHooks {
  // Sent as is, and the rate limiter's method key.
  std::string method = "GET";
  // Sent on every attempt, with a "content-type" header when content_type is
  // not empty.
  std::optional<std::string> body;
  std::string content_type;
  // Per attempt, after the permit and the rate limiter: false ends the call.
  std::function<boost::asio::awaitable<bool>()> before_send;
  // Per attempt, just before sending: appends headers (it reads any clock
  // itself, so each attempt gets fresh ones). False ends the call.
  std::function<boost::asio::awaitable<bool>(std::vector<Header>&)> add_headers;
  // Per answer head, retried ones included, after the 429 pause is noted.
  std::function<void(const Response&)> after_head;
};

// A service's own steps, plugged into every call of a request that carries
// them (the order-book client's). Shared and never changed once attached, so
// a copied request shares them; what one call needs for itself lives in the
// hooks it fills.
template <RequestError E>
class SendSteps {
 public:
  virtual ~SendSteps() = default;
  // Fills `hooks` for one call to `path`. `hooks`, `path`, `stop` and this
  // object outlive the call, so the hooks may point at any of them. A step
  // that ends the call leaves its reason in `stop`.
  virtual void plug(SendHooks& hooks, const std::string& path, std::optional<E>& stop) const = 0;
};

namespace detail {

// What the attempt loop ends with, before anything service-specific.
struct PipelineOutcome {
  // Stopped: a hook step ended the call and holds the reason itself.
  enum class Kind : std::uint8_t { Success, Unsuccessful, Failed, Stopped } kind = Kind::Failed;
  std::optional<Response> response;  // Success: 2xx, body unread, permit already released
  // Unsuccessful: the final non-2xx answer, body read while `permit` is held.
  std::uint16_t status = 0;
  std::vector<Header> headers;
  std::string body;
  bool body_read_failed = false;
  std::optional<Permit> permit;
  // Failed: the pipeline's own error (Url or Network).
  std::optional<ApiError> error;
};

// `hooks` may be null; it must outlive the call.
boost::asio::awaitable<PipelineOutcome> run_pipeline(const HttpClient& client,
                                                     const std::string& path,
                                                     const QueryPairs& query,
                                                     const SendHooks* hooks = nullptr);

// Builds the service error from an unsuccessful answer held in `out`.
template <RequestError E>
E error_from_answer(PipelineOutcome& out) {
  std::vector<HeaderPair> views;
  views.reserve(out.headers.size());
  for (const auto& h : out.headers) views.emplace_back(h.name, h.value);
  FailedResponse failed{out.status, views, out.body, out.body_read_failed};
  E e = E::from_response(failed);
  out.permit.reset();  // only now: the permit covers the reading of the error
  return e;
}

// Reads a 2xx body into T. Network when the body cannot be read to the end,
// Serialization when it is not one JSON value of type T.
template <class T>
boost::asio::awaitable<Result<T, ApiError>> read_success_body(Response& response) {
  auto body = co_await response.body();
  if (!body) co_return Err{network_error(body.error())};
  std::string text = std::move(body).value();
  json::lossy_utf8_in_place(text);
  auto value = json::read_document<T>(text);
  if (!value) co_return Err{ApiError::serialization(value.error())};
  co_return std::move(value).value();
}

// The same, never throwing: a wait cancelled while reading (or exhausted
// memory) gives a network error no caller will see.
template <class T>
boost::asio::awaitable<Result<T, ApiError>> decode_success_body(Response& response) {
  try {
    co_return co_await read_success_body<T>(response);
  } catch (...) {
  }
  co_return Err{ApiError::network(NetworkKind::Decode, response.url())};
}

}  // namespace detail

template <class T, RequestError E = ApiError>
class Request : public QueryBuilder<Request<T, E>> {
 public:
  Request(HttpClient client, std::string path)
      : client_(std::move(client)), path_(std::move(path)) {}

  QueryPairs& query_pairs() noexcept { return query_; }
  const QueryPairs& query_pairs() const noexcept { return query_; }
  const std::string& path() const noexcept { return path_; }

  // The service steps every call of this request runs; null: none, a plain GET.
  Request& with_steps(std::shared_ptr<const SendSteps<E>> steps) & {
    steps_ = std::move(steps);
    return *this;
  }
  Request&& with_steps(std::shared_ptr<const SendSteps<E>> steps) && {
    return std::move(with_steps(std::move(steps)));
  }

  // The whole pipeline: T on a 2xx answer whose body decodes, else E.
  // Consumes the request: the returned awaitable owns it, so it may be
  // awaited or spawned after the request variable is gone.
  boost::asio::awaitable<Result<T, E>> send() && { return send_owned(std::move(*this)); }

  // The pipeline up to a successful answer (status 200-299, body unread).
  boost::asio::awaitable<Result<Response, E>> send_raw() && {
    return send_raw_owned(std::move(*this));
  }

 private:
  static boost::asio::awaitable<Result<T, E>> send_owned(Request self) {
    auto answer = co_await send_raw_owned(std::move(self));
    if (!answer) co_return Err{std::move(answer).error()};
    auto value = co_await detail::decode_success_body<T>(answer.value());
    if (!value) co_return Err{E::from_api_error(std::move(value).error())};
    co_return std::move(value).value();
  }

  static boost::asio::awaitable<Result<Response, E>> send_raw_owned(Request self) {
    // Both live in this frame, as the steps' hooks may point at them; a
    // request without steps makes no hooks at all.
    std::optional<SendHooks> hooks;
    std::optional<E> stop;
    if (self.steps_) self.steps_->plug(hooks.emplace(), self.path_, stop);
    auto out = co_await detail::run_pipeline(self.client_, self.path_, self.query_,
                                             hooks ? &*hooks : nullptr);
    switch (out.kind) {
      case detail::PipelineOutcome::Kind::Failed:
        co_return Err{E::from_api_error(std::move(*out.error))};
      case detail::PipelineOutcome::Kind::Stopped:  // the step that stopped said why, or nobody did
        if (stop) co_return Err{std::move(*stop)};
        co_return Err{E::from_api_error(ApiError::network(NetworkKind::Send))};
      case detail::PipelineOutcome::Kind::Unsuccessful:
        co_return Err{detail::error_from_answer<E>(out)};
      case detail::PipelineOutcome::Kind::Success:
        break;
    }
    co_return std::move(*out.response);
  }

  HttpClient client_;
  std::string path_;
  QueryPairs query_;
  std::shared_ptr<const SendSteps<E>> steps_;
};

}  // namespace qv::core
