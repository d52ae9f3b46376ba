// The pooled HTTP/1.1 connection client of one service client: a libcurl
// multi handle driven by Boost.Asio. Copies are cheap handles that share the
// one pool (connections, easy handles, event loop binding).
//
// Where it runs: libcurl's multi handle is not thread-safe, so every call into
// it happens on one strand. The pool binds that strand lazily to the executor
// of the first coroutine that sends through it, and keeps it for its whole
// life. A service client is used from one runtime (the asyncio runtime or the
// blocking runtime, each with its own io_context), so this is the context its
// requests run on anyway. That execution context must outlive the pool; callers
// on other executors still work (the strand hands results back through their
// own executors) but pay a thread hop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "core/transport/header.hpp"
#include "core/transport/response.hpp"
#include "core/transport/transport_error.hpp"
#include "util/result.hpp"

namespace qv::core {

namespace detail {
class PoolCore;
}

// Its defaults are the foundation's own, for a client built without a
// service's settings (HttpClientBuilder starts from them).
struct PoolConfig {
  std::uint64_t timeout_ms = 30000;  // whole request, body included; 0 acts as 1 ms
  std::size_t pool_size = 10;        // idle connections kept; 0 disables reuse
  // Extra PEM roots trusted besides the built-in bundle. C++ only (tests with
  // a throwaway CA); never reachable from Python.
  std::string extra_roots_pem;
};

struct RequestSpec {
  std::string_view method = "GET";  // upper case token: GET, POST, DELETE, ...
  std::string url;                  // absolute http(s) URL, sent as is
  std::string display_url;          // for error texts (password masked); empty: url
  std::vector<Header> headers;      // beyond "accept: */*"; a same-named one replaces it
  std::optional<std::string> body;  // sent with its length; no content type is implied
};

// The connection pools of one thread that drives its own requests on an
// execution context of its own (a blocking call run on the calling thread).
// While a Scope is open on that thread, a request sent from a coroutine on
// that context goes through a pool of the thread's own, made on first use
// for each shared pool with the same settings: its connections, event
// registrations and timers belong to the thread, so nothing crosses to
// another thread and threads sharing one client never share a multi handle.
// Made, used and destroyed on its thread, before the context it was given.
class ThreadPools {
 public:
  explicit ThreadPools(boost::asio::any_io_executor ex);
  ~ThreadPools();
  ThreadPools(const ThreadPools&) = delete;
  ThreadPools& operator=(const ThreadPools&) = delete;

  class Scope {
   public:
    explicit Scope(ThreadPools& pools) noexcept;
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ThreadPools* previous_;
  };

 private:
  friend class ConnectionPool;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class ConnectionPool {
 public:
  // Fails (Builder) only when libcurl cannot be initialised.
  static Result<ConnectionPool, TransportError> create(PoolConfig config);

  // Sends one request and completes when the head of the final answer has
  // arrived (1xx answers are skipped). Fails with Builder when the request
  // cannot be built: the URL's scheme is not http or https, a header is
  // malformed, or libcurl refuses the URL (nothing is sent); with Send when
  // connecting, sending or reading the head fails (an answer that is not HTTP
  // included). Cancelling the awaiting coroutine aborts
  // the transfer.
  boost::asio::awaitable<Result<Response, TransportError>> send(RequestSpec spec) const;

  // Requests currently handed to libcurl (for leak checks in tests).
  std::size_t active_transfers() const noexcept;

 private:
  explicit ConnectionPool(std::shared_ptr<detail::PoolCore> core) noexcept;
  std::shared_ptr<detail::PoolCore> core_;
};

}  // namespace qv::core
