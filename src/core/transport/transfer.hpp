// Internals of the connection pool: one transfer's state and the pool core
// that drives libcurl's multi handle. Shared by the pool's files
// (connection_pool.cpp, pool_events.cpp, thread_pools.cpp) and response.cpp.
// Not for use outside src/core/transport.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "core/transport/connection_pool.hpp"
#include "core/transport/curl_share.hpp"
#include "core/transport/header.hpp"
#include "core/transport/trust_store.hpp"

namespace qv::core::detail {

class PoolCore;

// Events of one transfer, sent from the strand to the awaiting coroutine:
// first "head ready" (or "finished" when no head arrived), then "finished".
using TransferChannel =
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code)>;

struct Transfer {
  std::shared_ptr<PoolCore> pool;  // the pool running it, while a Response holds it
  // The easy handle and the header list it was last sent with travel
  // together: a request with the same header lines (most of them) sends the
  // list as it is instead of building it again. `header_text` is that list's
  // lines, each ended by a NUL; `header_scratch` is where the next request's
  // lines are put together to compare.
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  std::string header_text;
  std::string header_scratch;
  std::string url;
  std::string display_url;
  std::optional<std::string> request_body;
  std::optional<TransferChannel> events;

  // Written on the strand before the matching event is sent; read by the
  // consumer only after receiving it (the channel orders the two).
  bool head_ready = false;
  std::uint16_t status = 0;
  std::vector<Header> headers;
  std::string body;
  CURLcode result = CURLE_OK;
  bool reached_send = false;  // the request had begun to go out when it ended

  bool finished = false;      // strand only
  bool body_taken = false;    // consumer only
  bool head_failed = false;   // consumer only: the first event was "finished"

  ~Transfer();
  // Back to the state of a new transfer, keeping what can be used again: the
  // strings' and the header vector's room, and the event channel.
  void clear_for_reuse() noexcept;
};

// Gives a transfer of a pool back to it to be used again, or deletes it.
struct TransferRelease {
  void operator()(Transfer* t) const noexcept;
};

// One socket libcurl asked us to watch. We watch a dup of its descriptor, so
// the registration with the reactor never aliases curl's own fd. The watch
// lives as long as the socket: when a transfer ends on a kept-alive
// connection libcurl stops asking, and the waits are cancelled but the
// registration stays for the next transfer; it goes when libcurl closes the
// socket (or opens another one under the same number).
struct SocketWatch {
  SocketWatch(const boost::asio::strand<boost::asio::any_io_executor>& ex, curl_socket_t s)
      : fd(s), desc(ex) {}
  curl_socket_t fd;
  boost::asio::posix::stream_descriptor desc;
  int want = 0;  // CURL_POLL_IN / OUT / INOUT; 0 while the connection is idle
  bool reading = false;
  bool writing = false;
  bool removed = false;     // closed: no wait may start again
  std::uint64_t epoch = 0;  // bumped when the waits are cancelled; stale completions are ignored
};

class PoolCore : public std::enable_shared_from_this<PoolCore> {
 public:
  // `share`: the share of the pool this one is made from; none makes a new one.
  explicit PoolCore(PoolConfig config, std::shared_ptr<CurlShare> share = nullptr);
  ~PoolCore();
  PoolCore(const PoolCore&) = delete;
  PoolCore& operator=(const PoolCore&) = delete;

  bool ok() const noexcept { return multi_ != nullptr; }
  const PoolConfig& config() const noexcept { return config_; }
  const std::shared_ptr<CurlShare>& share() const noexcept { return share_; }
  void bind(const boost::asio::any_io_executor& ex);
  const boost::asio::strand<boost::asio::any_io_executor>& strand() const { return *strand_; }

  // Any thread. A transfer for a request on `ex`: a spare one when there is
  // one, with its channel if that was made for `ex`. Null when out of memory.
  std::shared_ptr<Transfer> make_transfer(const boost::asio::any_io_executor& ex);
  // Gives `t` an easy handle (with the header list it last carried); false
  // when libcurl cannot make one.
  bool take_easy(Transfer& t);
  // Takes the easy handle and its header list back from `t`.
  void recycle_easy(Transfer& t) noexcept;
  // Keeps a finished transfer for a later request; false to have it deleted.
  bool keep_transfer(Transfer* t) noexcept;
  std::size_t active() const noexcept { return active_count_.load(std::memory_order_relaxed); }

  // Strand only.
  void add(const std::shared_ptr<Transfer>& t);
  void abort(const std::shared_ptr<Transfer>& t);

  static void signal(Transfer& t) noexcept;

 private:
  static int on_socket(CURL* easy, curl_socket_t s, int what, void* userp, void* socketp);
  static int on_timer(CURLM* multi, long timeout_ms, void* userp);
  static curl_socket_t on_open_socket(void* userp, curlsocktype purpose, curl_sockaddr* address);
  static int on_close_socket(void* userp, curl_socket_t s);
  void forget_socket(curl_socket_t s);
  void check_ready(const std::shared_ptr<SocketWatch>& w, int wanted);
  void arm(const std::shared_ptr<SocketWatch>& w);
  void on_ready(const std::shared_ptr<SocketWatch>& w, int flag);
  void on_timeout();
  void arm_timer(std::chrono::steady_clock::time_point at);
  void drain_done();
  void finish(const std::shared_ptr<Transfer>& t, CURLcode code);
  CURL* new_easy() const;
  void configure_easy(CURL* e) const;

  PoolConfig config_;
  std::shared_ptr<CurlShare> share_;  // destroyed after the handles below
  const TrustStore* trust_ = nullptr;     // the roots libcurl's TLS contexts verify against
  std::unique_ptr<TrustStore> own_trust_;  // when extra roots are configured
  std::string roots_;  // PEM fallback for a TLS backend without store support
  CURLM* multi_ = nullptr;

  std::once_flag bind_once_;
  std::optional<boost::asio::strand<boost::asio::any_io_executor>> strand_;
  std::optional<boost::asio::steady_timer> timer_;
  // Timer state, strand only: what libcurl asked for and what the timer waits for.
  std::optional<std::chrono::steady_clock::time_point> curl_deadline_;
  std::chrono::steady_clock::time_point armed_for_{};
  bool timer_armed_ = false;
  bool kick_posted_ = false;
  std::uint64_t timer_generation_ = 0;
  std::unordered_map<curl_socket_t, std::shared_ptr<SocketWatch>> sockets_;
  std::unordered_map<CURL*, std::shared_ptr<Transfer>> transfers_;
  std::atomic<std::size_t> active_count_{0};

  struct SpareEasy {
    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    std::string header_text;
  };
  std::mutex free_mu_;
  std::vector<SpareEasy> free_easy_;
  std::vector<Transfer*> free_transfers_;
  // The context the pool's strand runs on: a kept channel must belong to it,
  // so that it never outlives its context (the pool does not either).
  boost::asio::execution_context* context_ = nullptr;
};

}  // namespace qv::core::detail
