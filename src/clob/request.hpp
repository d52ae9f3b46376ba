// Request<T>: one order-book request (its method, path, ordered query pairs,
// authentication, optional trading cost, optional JSON body and chain id) and
// how it is sent: through the foundation's one send loop, with this service's
// steps plugged into it. Per attempt, after the permit and the rate limiter
// (keyed by path and method): the trading tokens, the method check, the
// authentication headers made anew; after every answer head: the
// trading-limit headers. None of these steps is retried when it fails.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "clob/auth.hpp"
#include "clob/error.hpp"
#include "clob/types.hpp"
#include "core/http_client.hpp"
#include "core/query.hpp"
#include "core/request.hpp"
#include "core/signer_limit.hpp"
#include "json/value.hpp"
#include "util/result.hpp"

namespace qv::clob {

// Any method token. GET, POST, PUT and DELETE are sent; any other token can
// be stored but fails at send ("Unsupported HTTP method").
class HttpMethod {
 public:
  HttpMethod(std::string_view token) : token_(token) {}  // NOLINT: a token is a method
  static HttpMethod get() { return HttpMethod("GET"); }
  static HttpMethod post() { return HttpMethod("POST"); }
  static HttpMethod put() { return HttpMethod("PUT"); }
  static HttpMethod del() { return HttpMethod("DELETE"); }

  const std::string& text() const noexcept { return token_; }
  bool is_sendable() const noexcept { return token_ == "GET" || carries_body(); }
  // POST, PUT and DELETE send a body when one is set; GET never does.
  bool carries_body() const noexcept { return token_ == "POST" || token_ == "PUT" || token_ == "DELETE"; }
  bool operator==(const HttpMethod&) const = default;

 private:
  std::string token_;
};

// What one request costs the trading limiter, charged on every attempt.
struct SignerCost {
  std::shared_ptr<core::SignerLimiter> limiter;
  core::TradingOperation operation = core::TradingOperation::PlaceOrder;
  std::uint32_t count = 0;
};

namespace detail {

struct RequestParts {
  core::HttpClient client;
  std::string path;
  core::QueryPairs query;
  AuthMode auth;
  std::optional<SignerCost> signer_cost;
  std::optional<json::Value> body;
  HttpMethod method = HttpMethod::get();
  std::uint64_t chain_id = 0;
  std::shared_ptr<const WallClock> wall_clock;
};

// The pipeline up to a successful answer (status 200-299, body unread).
boost::asio::awaitable<Result<core::Response, ClobError>> send_raw(const RequestParts& r);

}  // namespace detail

template <class T>
class Request : public core::QueryBuilder<Request<T>> {
 public:
  // As for the foundation's request builders: what send() yields.
  using Output = T;
  using Error = ClobError;

  // `path` begins with "/" and has no query. A null wall clock means the
  // system clock.
  Request(core::HttpClient client, std::string path, std::uint64_t chain_id,
          std::shared_ptr<const WallClock> wall_clock = nullptr, HttpMethod method = HttpMethod::get())
      : p_{std::move(client),
           std::move(path),
           {},
           {},
           std::nullopt,
           std::nullopt,
           std::move(method),
           chain_id,
           wall_clock ? std::move(wall_clock) : system_wall_clock()} {}

  core::QueryPairs& query_pairs() noexcept { return p_.query; }
  const core::QueryPairs& query_pairs() const noexcept { return p_.query; }
  const std::string& path() const noexcept { return p_.path; }
  const HttpMethod& method() const noexcept { return p_.method; }
  const AuthMode& auth() const noexcept { return p_.auth; }
  const std::optional<SignerCost>& signer_cost() const noexcept { return p_.signer_cost; }
  const std::optional<json::Value>& body() const noexcept { return p_.body; }
  std::uint64_t chain_id() const noexcept { return p_.chain_id; }
  const core::HttpClient& client() const noexcept { return p_.client; }

  Request& with_auth(AuthMode auth) & {
    p_.auth = std::move(auth);
    return *this;
  }
  Request&& with_auth(AuthMode auth) && { return std::move(with_auth(std::move(auth))); }
  Request& with_signer_cost(SignerCost cost) & {
    p_.signer_cost = std::move(cost);
    return *this;
  }
  Request&& with_signer_cost(SignerCost cost) && { return std::move(with_signer_cost(std::move(cost))); }
  Request& with_body(json::Value body) & {
    p_.body = std::move(body);
    return *this;
  }
  Request&& with_body(json::Value body) && { return std::move(with_body(std::move(body))); }
  Request& with_method(HttpMethod method) & {
    p_.method = std::move(method);
    return *this;
  }
  Request&& with_method(HttpMethod method) && { return std::move(with_method(std::move(method))); }

  // T on a 2xx answer whose body is one JSON value of T, else ClobError.
  // Consumes the request: the returned awaitable owns it.
  boost::asio::awaitable<Result<T, ClobError>> send() && { return send_owned(std::move(p_)); }
  boost::asio::awaitable<Result<core::Response, ClobError>> send_raw() && {
    return send_raw_owned(std::move(p_));
  }

 private:
  static boost::asio::awaitable<Result<core::Response, ClobError>> send_raw_owned(detail::RequestParts p) {
    co_return co_await detail::send_raw(p);
  }
  static boost::asio::awaitable<Result<T, ClobError>> send_owned(detail::RequestParts p) {
    auto answer = co_await detail::send_raw(p);
    if (!answer) co_return Err{std::move(answer).error()};
    auto value = co_await core::detail::decode_success_body<T>(answer.value());
    if (!value) co_return Err{ClobError(std::move(value).error())};
    co_return std::move(value).value();
  }

  detail::RequestParts p_;
};

// The market-list request.
class ListClobMarkets {
 public:
  using Output = ListMarketsResponse;
  using Error = ClobError;

  explicit ListClobMarkets(Request<ListMarketsResponse> request) : request_(std::move(request)) {}
  const Request<ListMarketsResponse>& request() const noexcept { return request_; }
  boost::asio::awaitable<Result<ListMarketsResponse, ClobError>> send() && {
    return std::move(request_).send();
  }

 private:
  Request<ListMarketsResponse> request_;
};

}  // namespace qv::clob
