#include "core/transport/response.hpp"
#include "util/ascii.hpp"

#include <tuple>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "core/transport/transfer.hpp"

namespace qv::core {
namespace asio = boost::asio;

namespace {
const std::string kNoUrl;
const std::vector<Header> kNoHeaders;
}  // namespace

Response::Response(std::shared_ptr<detail::Transfer> transfer) noexcept : t_(std::move(transfer)) {}

Response& Response::operator=(Response&& other) noexcept {
  if (this != &other) {
    abort();
    t_ = std::move(other.t_);
  }
  return *this;
}

Response::~Response() { abort(); }

void Response::abort() noexcept {
  if (!t_) return;
  auto t = std::move(t_);
  // Nothing to stop when the consumer already saw the transfer end.
  if (t->head_failed || t->body_taken) return;
  try {
    asio::post(t->pool->strand(), [t] { t->pool->abort(t); });
  } catch (...) {
    // Posting only fails when memory is exhausted; the transfer then runs to
    // its time-out and is reclaimed with the pool.
  }
}

std::uint16_t Response::status() const noexcept { return t_ ? t_->status : 0; }

const std::vector<Header>& Response::headers() const noexcept {
  return t_ ? t_->headers : kNoHeaders;
}

std::optional<std::string_view> Response::header(std::string_view name) const noexcept {
  for (const auto& h : headers())
    if (ascii_iequals(h.name, name)) return std::string_view(h.value);
  return std::nullopt;
}

const std::string& Response::url() const noexcept { return t_ ? t_->display_url : kNoUrl; }

asio::awaitable<Result<std::string, TransportError>> Response::body() {
  if (!t_ || t_->body_taken)
    co_return Err{TransportError(TransportErrorKind::Body, t_ ? t_->display_url : std::string())};
  auto t = t_;  // keep the transfer while suspended, even if *this is moved from
  boost::system::error_code ec;
  try {
    std::tie(ec) = co_await t->events->async_receive(asio::as_tuple(asio::use_awaitable));
  } catch (...) {
    ec = asio::error::operation_aborted;  // the caller was cancelled
  }
  if (ec) co_return Err{TransportError(TransportErrorKind::Body, t->display_url)};
  t->body_taken = true;
  if (t->result != CURLE_OK) co_return Err{TransportError(TransportErrorKind::Body, t->display_url)};
  co_return std::move(t->body);
}

}  // namespace qv::core
