#include "support/loopback_server.hpp"

#include <algorithm>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>

#include "support/test_pki.hpp"

namespace qv::test {
namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;
using boost::system::error_code;

namespace {
// ASCII-only case-insensitive comparison: only A to Z are folded, so "Content-Length" equals
// "content-length" and all other bytes must match exactly.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}
}  // namespace

// Returns the first match in arrival order and ignores later duplicates; count_header reveals
// repeats.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (same_name(n, name)) return v;
  return std::nullopt;
}

std::size_t RecordedRequest::count_header(std::string_view name) const {
  return static_cast<std::size_t>(std::count_if(
      headers.begin(), headers.end(), [&](const auto& h) { return same_name(h.first, name); }));
}

Reply Reply::json(std::string body, unsigned status) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  r.headers.emplace_back("Content-Type", "application/json");
  return r;
}

Reply Reply::with_status(unsigned status, std::string body) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// The lvalue and rvalue overloads let headers be chained onto a named Reply or onto a temporary
// such as Reply::json(...) without copying it.
Reply& Reply::header(std::string name, std::string value) & {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

Reply&& Reply::header(std::string name, std::string value) && {
  headers.emplace_back(std::move(name), std::move(value));
  return std::move(*this);
}

// The fields up to thread are set up by the constructor or used on the io thread. Those from mu
// on, except hold_timers, are shared with test threads and read or written under mu.
struct LoopbackServer::Impl {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::optional<asio::ssl::context> tls;
  std::string ca_pem;
  std::thread thread;

  mutable std::mutex mu;
  mutable std::condition_variable cv;
  std::deque<Reply> script;
  Reply fallback;
  std::vector<RecordedRequest> log;
  std::size_t connections = 0;
  std::size_t held = 0;
  std::vector<std::weak_ptr<asio::steady_timer>> hold_timers;  // io thread only

  // Logs the request before choosing the reply, then notifies, so wait_for_requests wakes as soon
  // as the request is recorded. The script is consumed front first. When it is empty, a copy of
  // fallback answers, so the default can serve any number of requests.
  Reply take(RecordedRequest rec) {
    std::lock_guard lock(mu);
    log.push_back(std::move(rec));
    Reply r = fallback;
    if (!script.empty()) {
      r = std::move(script.front());
      script.pop_front();
    }
    cv.notify_all();
    return r;
  }

  // Adds Content-Length only when the reply has no framing header of its own. It uses
  // declared_length when set, so a reply can claim, say, 10 bytes while sending a 4-byte body.
  static std::string head_of(const Reply& r) {
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " +
                      std::string(http::obsolete_reason(static_cast<http::status>(r.status))) + "\r\n";
    bool framed = false;
    for (const auto& [n, v] : r.headers) {
      out += n + ": " + v + "\r\n";
      framed = framed || same_name(n, "content-length") || same_name(n, "transfer-encoding");
    }
    if (!framed)
      out += "Content-Length: " + std::to_string(r.declared_length.value_or(r.body.size())) + "\r\n";
    out += "\r\n";
    return out;
  }

  // Reads and discards one byte at a time until the peer closes or an error occurs.
  template <class Stream>
  static asio::awaitable<void> wait_for_close(Stream& stream) {
    char byte;
    error_code ec;
    while (!ec)
      co_await stream.async_read_some(asio::buffer(&byte, 1), asio::redirect_error(asio::use_awaitable, ec));
  }

  template <class Stream>
  asio::awaitable<void> serve(Stream stream, std::size_t conn) {
    boost::beast::flat_buffer buffer;
    // Closes an idle kept-alive connection (Reply::drop_idle_after). Cancelled
    // by the next request, or by leaving, before it touches the socket.
    asio::steady_timer idle(io);
    for (;;) {
      http::request_parser<http::string_body> parser;
      // Removes the parser's default body size limit, so large request bodies are still recorded.
      parser.body_limit(boost::none);
      error_code ec;
      co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
      idle.cancel();
      if (ec) co_return;
      const auto& req = parser.get();
      RecordedRequest rec;
      rec.method = std::string(req.method_string());
      rec.target = std::string(req.target());
      // The parser stores the version as major × 10 + minor, so 11 becomes "HTTP/1.1".
      rec.version = "HTTP/" + std::to_string(req.version() / 10) + "." + std::to_string(req.version() % 10);
      for (const auto& f : req) rec.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
      rec.body = req.body();
      rec.connection = conn;
      const bool keep_alive = req.keep_alive();
      Reply reply = take(std::move(rec));

      if (reply.delay.count() > 0) {
        asio::steady_timer t(io, reply.delay);
        // The wait result is ignored; ec is only reused here.
        co_await t.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      }
      // Returning destroys the stream, which closes the connection with no bytes written.
      if (reply.close_without_answer) co_return;
      if (reply.stall) {
        co_await wait_for_close(stream);
        co_return;
      }
      if (reply.hold) {
        // A timer set to the maximum time point ends only when release_held cancels it or io
        // stops. hold_timers keeps only weak pointers, so a finished coroutine's timer is not kept
        // alive.
        auto t = std::make_shared<asio::steady_timer>(io, asio::steady_timer::time_point::max());
        hold_timers.push_back(t);
        {
          std::lock_guard lock(mu);
          ++held;
          cv.notify_all();
        }
        // release_held() takes this reply off the held count itself, all
        // held replies at once, so a waiter never sees a half-released count.
        co_await t->async_wait(asio::redirect_error(asio::use_awaitable, ec));
      }
      // Raw bytes replace the whole head and body, and the connection is closed after them.
      if (reply.raw) {
        co_await asio::async_write(stream, asio::buffer(*reply.raw), asio::redirect_error(asio::use_awaitable, ec));
        co_return;
      }
      std::string bytes = head_of(reply);
      bytes += reply.body;
      co_await asio::async_write(stream, asio::buffer(bytes), asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
      if (reply.drop_idle_after) {
        auto& socket = boost::beast::get_lowest_layer(stream);
        idle.expires_after(*reply.drop_idle_after);
        // With drop_with_reset, a zero linger timeout makes close send a reset instead of a normal
        // FIN.
        idle.async_wait([&socket, reset = reply.drop_with_reset](const error_code& e) {
          if (e) return;
          error_code ignored;
          if (reset) socket.set_option(asio::socket_base::linger(true, 0), ignored);
          socket.close(ignored);
        });
      }
      if (reply.hang_after_body) {
        co_await wait_for_close(stream);
        co_return;
      }
      // When the declared length differs from the body, the stream's framing no longer matches, so
      // the connection ends instead of reading another request.
      if (reply.declared_length && *reply.declared_length != reply.body.size()) co_return;
      if (!keep_alive) co_return;
    }
  }

  // Accept errors are skipped and the loop retries; it ends only on operation_aborted or a closed
  // acceptor. Connection ids count from 0 under mu.
  asio::awaitable<void> accept_loop() {
    for (;;) {
      error_code ec;
      tcp::socket sock(io);
      co_await acceptor.async_accept(sock, asio::redirect_error(asio::use_awaitable, ec));
      if (ec) {
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
        continue;
      }
      std::size_t id;
      {
        std::lock_guard lock(mu);
        id = connections++;
      }
      // A failure to set no_delay is ignored; ec is redeclared on the next pass.
      sock.set_option(tcp::no_delay(true), ec);
      if (tls) {
        asio::co_spawn(io, serve_tls(std::move(sock), id), asio::detached);
      } else {
        asio::co_spawn(io, serve(std::move(sock), id), asio::detached);
      }
    }
  }

  asio::awaitable<void> serve_tls(tcp::socket sock, std::size_t id) {
    asio::ssl::stream<tcp::socket> stream(std::move(sock), *tls);
    error_code ec;
    co_await stream.async_handshake(asio::ssl::stream_base::server,
                                    asio::redirect_error(asio::use_awaitable, ec));
    // A failed handshake drops the connection before any request is logged, though it was already
    // counted.
    if (ec) co_return;  // e.g. the client refused our certificate
    co_await serve(std::move(stream), id);
  }
};

LoopbackServer::LoopbackServer() : LoopbackServer(Options{}) {}

// Binding port 0 lets the OS choose a free port, which is read back from local_endpoint. The
// accept loop is queued before the thread starts running io.
LoopbackServer::LoopbackServer(Options options) : impl_(std::make_unique<Impl>()) {
  if (options.tls) {
    TestPki pki = make_test_pki();
    impl_->ca_pem = pki.ca_cert_pem;
    impl_->tls.emplace(asio::ssl::context::tls_server);
    impl_->tls->use_certificate_chain(asio::buffer(pki.server_cert_pem));
    impl_->tls->use_private_key(asio::buffer(pki.server_key_pem), asio::ssl::context::pem);
  }
  tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(ep.protocol());
  impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
  impl_->acceptor.bind(ep);
  impl_->acceptor.listen();
  port_ = impl_->acceptor.local_endpoint().port();
  asio::co_spawn(impl_->io, impl_->accept_loop(), asio::detached);
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

// Stopping io ends run on the server thread, so suspended coroutines are not resumed before the
// join.
LoopbackServer::~LoopbackServer() {
  impl_->io.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string LoopbackServer::base_url() const {
  return std::string(impl_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

const std::string& LoopbackServer::ca_pem() const noexcept { return impl_->ca_pem; }

void LoopbackServer::push(Reply reply) {
  std::lock_guard lock(impl_->mu);
  impl_->script.push_back(std::move(reply));
}

void LoopbackServer::push_n(std::size_t n, const Reply& reply) {
  std::lock_guard lock(impl_->mu);
  for (std::size_t i = 0; i < n; ++i) impl_->script.push_back(reply);
}

void LoopbackServer::set_default(Reply reply) {
  std::lock_guard lock(impl_->mu);
  impl_->fallback = std::move(reply);
}

// Posted to the io thread because hold_timers is touched only there. Only timers still alive are
// counted, and min keeps held from wrapping below zero.
void LoopbackServer::release_held() {
  asio::post(impl_->io, [impl = impl_.get()] {
    std::size_t released = 0;
    for (auto& w : impl->hold_timers)
      if (auto t = w.lock()) {
        t->cancel();
        ++released;
      }
    impl->hold_timers.clear();
    std::lock_guard lock(impl->mu);
    impl->held -= std::min(released, impl->held);
    impl->cv.notify_all();
  });
}

std::size_t LoopbackServer::request_count() const {
  std::lock_guard lock(impl_->mu);
  return impl_->log.size();
}

// An index past the log gives an empty RecordedRequest instead of throwing.
RecordedRequest LoopbackServer::request(std::size_t i) const {
  std::lock_guard lock(impl_->mu);
  return i < impl_->log.size() ? impl_->log[i] : RecordedRequest{};
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(impl_->mu);
  return impl_->log;
}

std::size_t LoopbackServer::connections() const {
  std::lock_guard lock(impl_->mu);
  return impl_->connections;
}

std::size_t LoopbackServer::held() const {
  std::lock_guard lock(impl_->mu);
  return impl_->held;
}

// Returns false if the timeout passes before at least n requests are logged.
bool LoopbackServer::wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mu);
  return impl_->cv.wait_for(lock, timeout, [&] { return impl_->log.size() >= n; });
}

// Waits for held to equal n exactly, so a wait for 0 confirms that release_held has run.
bool LoopbackServer::wait_for_held(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mu);
  return impl_->cv.wait_for(lock, timeout, [&] { return impl_->held == n; });
}

}  // namespace qv::test
