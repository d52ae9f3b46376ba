// A scriptable HTTP/1.1 server on 127.0.0.1 for tests of anything that talks
// HTTP. It runs on its own thread, records every request it reads (request
// line, headers as sent, body) and answers each from a script:
//
//   qv::test::LoopbackServer server;
//   server.push(Reply::json(R"({"ok":true})"));
//   server.push(Reply::status(429).header("Retry-After", "2"));
//   ... send requests to server.url("/path") ...
//   ASSERT_TRUE(server.wait_for_requests(2));
//   EXPECT_EQ(server.request(0).target, "/path?x=1");
//
// Requests beyond the script get the default reply (200, body "{}"). With TLS
// on, it serves a certificate for 127.0.0.1 issued by a throwaway CA made for
// this server (ca_pem()).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace qv::test {

struct RecordedRequest {
  std::string method;
  std::string target;  // exactly as sent: path and query
  std::string version;  // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent, in order
  std::string body;
  std::size_t connection = 0;  // which accepted connection carried it (0-based)

  // First header with this name, ignoring case.
  std::optional<std::string> header(std::string_view name) const;
  std::size_t count_header(std::string_view name) const;
};

struct Reply {
  unsigned status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body = "{}";
  // Wait this long before sending anything.
  std::chrono::milliseconds delay{0};
  // Never answer; the connection stays open until the client gives up or the
  // server stops.
  bool stall = false;
  // Wait for release_held() before answering.
  bool hold = false;
  // Announce this Content-Length, send the body, then close: a truncated body
  // when it exceeds body.size().
  std::optional<std::size_t> declared_length;
  // Close the connection without answering.
  bool close_without_answer = false;
  // After the (possibly truncated) body, keep the connection open and silent
  // until the client closes it.
  bool hang_after_body = false;
  // Send these bytes instead of an answer made from the fields above, then
  // close the connection.
  std::optional<std::string> raw;
  // Close the kept-alive connection when no next request has arrived this
  // long after the answer: with a FIN, or with a RST when drop_with_reset.
  std::optional<std::chrono::milliseconds> drop_idle_after;
  bool drop_with_reset = false;

  static Reply json(std::string body, unsigned status = 200);
  static Reply with_status(unsigned status, std::string body = {});
  Reply& header(std::string name, std::string value) &;
  Reply&& header(std::string name, std::string value) &&;
};

class LoopbackServer {
 public:
  struct Options {
    bool tls = false;
  };
  LoopbackServer();
  explicit LoopbackServer(Options options);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const noexcept { return port_; }
  // "http://127.0.0.1:<port>" (https with TLS on), no trailing slash.
  std::string base_url() const;
  std::string url(std::string_view path_and_query) const { return base_url() + std::string(path_and_query); }
  // PEM of the CA that issued the TLS certificate (empty without TLS).
  const std::string& ca_pem() const noexcept;

  // Appends replies to the script; each request takes the next one.
  void push(Reply reply);
  void push_n(std::size_t n, const Reply& reply);
  void set_default(Reply reply);
  // Lets every reply that is waiting on Reply::hold go out now.
  void release_held();

  std::size_t request_count() const;
  RecordedRequest request(std::size_t i) const;
  std::vector<RecordedRequest> requests() const;
  std::size_t connections() const;
  // Number of requests waiting on release_held().
  std::size_t held() const;

  // Blocks until at least n requests have arrived; false on time-out.
  bool wait_for_requests(std::size_t n,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // Blocks until exactly `n` replies are held; false on time-out.
  bool wait_for_held(std::size_t n,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::uint16_t port_ = 0;
};

}  // namespace qv::test
