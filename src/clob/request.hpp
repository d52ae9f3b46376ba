// The order-book requests: every endpoint builder of this service derives
// from RequestBuilder<Self, T>, which adds to the foundation's builder base
// what only this service has: a method, a JSON body, authentication and a
// trading cost; its send() is the only way such a request goes out. They go to the foundation's one send loop as its steps (detail::Steps):
// per attempt, after the permit and the rate limiter (keyed by path and
// method), the trading tokens, the method check and the authentication
// headers made anew; after every answer head, the trading-limit headers.
// None of these steps is retried when it fails.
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
#include "core/http_client.hpp"
#include "core/query.hpp"
#include "core/request.hpp"
#include "core/request_builder.hpp"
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

// What every request of one client starts from: a copy of its HttpClient
// (sharing pool, limiter and cap), its chain id and the clock of its
// authentication timestamps (null: the system clock).
struct ClientParts {
  core::HttpClient http;
  std::uint64_t chain_id = 0;
  std::shared_ptr<const WallClock> wall_clock;
};

namespace detail {

// The service's part of one request, attached to it when it is sent.
struct Steps final : core::SendSteps<ClobError> {
  HttpMethod method = HttpMethod::get();
  std::optional<json::Value> body;
  AuthMode auth;
  std::optional<SignerCost> signer_cost;
  std::uint64_t chain_id = 0;
  std::shared_ptr<const WallClock> wall_clock;

  void plug(core::SendHooks& hooks, const std::string& path, std::optional<ClobError>& stop) const override;
};

}  // namespace detail

template <class Self, class T>
class RequestBuilder : public core::BuilderBase<T, ClobError> {
  using Base = core::BuilderBase<T, ClobError>;

 public:
  const HttpMethod& method() const noexcept { return steps_.method; }
  const AuthMode& auth() const noexcept { return steps_.auth; }
  const std::optional<SignerCost>& signer_cost() const noexcept { return steps_.signer_cost; }
  const std::optional<json::Value>& body() const noexcept { return steps_.body; }
  std::uint64_t chain_id() const noexcept { return steps_.chain_id; }

  Self& with_auth(AuthMode auth) & {
    steps_.auth = std::move(auth);
    return self();
  }
  Self with_auth(AuthMode auth) && { return std::move(with_auth(std::move(auth))); }
  Self& with_signer_cost(SignerCost cost) & {
    steps_.signer_cost = std::move(cost);
    return self();
  }
  Self with_signer_cost(SignerCost cost) && { return std::move(with_signer_cost(std::move(cost))); }

  // T on a 2xx answer whose body is one JSON value of T, else ClobError.
  // Consumes the builder: the returned awaitable owns the request.
  boost::asio::awaitable<Result<T, ClobError>> send() && {
    this->req_.with_steps(std::make_shared<const detail::Steps>(std::move(steps_)));
    return std::move(this->req_).send();
  }

 protected:
  // `path` begins with "/" and has no query.
  RequestBuilder(ClientParts parts, std::string path, HttpMethod method = HttpMethod::get())
      : Base(std::move(parts.http), std::move(path)) {
    steps_.method = std::move(method);
    steps_.chain_id = parts.chain_id;
    steps_.wall_clock = parts.wall_clock ? std::move(parts.wall_clock) : system_wall_clock();
  }

  Self& self() noexcept { return static_cast<Self&>(*this); }

  detail::Steps steps_;
};

// A request of the caller's choosing (path, method, pairs and body), for
// what has no endpoint builder of its own.
template <class T>
class Request : public RequestBuilder<Request<T>, T>, public core::QueryBuilder<Request<T>> {
  using Builder = RequestBuilder<Request<T>, T>;

 public:
  Request(core::HttpClient client, std::string path, std::uint64_t chain_id,
          std::shared_ptr<const WallClock> wall_clock = nullptr, HttpMethod method = HttpMethod::get())
      : Builder(ClientParts{std::move(client), chain_id, std::move(wall_clock)}, std::move(path),
                std::move(method)) {}

  using Builder::query_pairs;
  core::QueryPairs& query_pairs() noexcept { return this->req_.query_pairs(); }

  Request& with_body(json::Value body) & {
    this->steps_.body = std::move(body);
    return *this;
  }
  Request with_body(json::Value body) && { return std::move(with_body(std::move(body))); }
};

}  // namespace qv::clob
