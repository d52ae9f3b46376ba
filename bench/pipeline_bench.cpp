// Per-request cost of the send pipeline (Request::send with no limiter and no
// cap: resolve, send through the libcurl-on-Asio pool, read and decode the
// body) against a plain libcurl easy-handle loop, both on one keep-alive
// connection to the same loopback server.
//
//   pipeline_bench [requests]
#include <curl/curl.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include "core/http_client.hpp"
#include "core/request.hpp"

namespace asio = boost::asio;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::string_view kAnswer =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 15\r\n\r\n{\"price\":0.515}";

// Answers every GET on a connection with the same small JSON body.
asio::awaitable<void> serve(tcp::socket sock) {
  std::string buf;
  char chunk[4096];
  boost::system::error_code ec;
  for (;;) {
    const std::size_t n = co_await sock.async_read_some(asio::buffer(chunk), asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    buf.append(chunk, n);
    std::size_t end;
    while ((end = buf.find("\r\n\r\n")) != std::string::npos) {
      buf.erase(0, end + 4);
      co_await asio::async_write(sock, asio::buffer(kAnswer), asio::redirect_error(asio::use_awaitable, ec));
      if (ec) co_return;
    }
  }
}

asio::awaitable<void> accept_loop(tcp::acceptor& acceptor) {
  for (;;) {
    boost::system::error_code ec;
    tcp::socket sock = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    sock.set_option(tcp::no_delay(true));
    asio::co_spawn(acceptor.get_executor(), serve(std::move(sock)), asio::detached);
  }
}

// Process CPU time (user + system, all threads: the server's share is the
// same for both loops).
double cpu_us() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  auto us = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
  return us(ru.ru_utime) + us(ru.ru_stime);
}

struct Cost {
  double wall_us;
  double cpu_us;
};

size_t discard(char*, size_t size, size_t n, void*) { return size * n; }

Cost easy_loop(const std::string& url, int requests) {
  CURL* e = curl_easy_init();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &discard);
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  for (int i = 0; i < 200; ++i) curl_easy_perform(e);
  const auto start = Clock::now();
  const double cpu0 = cpu_us();
  for (int i = 0; i < requests; ++i) {
    if (curl_easy_perform(e) != CURLE_OK) {
      std::fprintf(stderr, "easy request failed\n");
      std::exit(1);
    }
  }
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  const double cpu = cpu_us() - cpu0;
  curl_easy_cleanup(e);
  return {us / requests, cpu / requests};
}

Cost pipeline_loop(const std::string& base, int requests) {
  auto built = qv::core::HttpClientBuilder(base).build();
  if (!built) {
    std::fprintf(stderr, "%s\n", built.error().to_string().c_str());
    std::exit(1);
  }
  const qv::core::HttpClient client = std::move(built).value();
  asio::io_context io;
  Cost cost{};
  auto run = [&]() -> asio::awaitable<void> {
    for (int i = 0; i < 200; ++i) (void)co_await qv::core::Request<qv::json::Value>(client, "/book").send();
    const auto start = Clock::now();
    const double cpu0 = cpu_us();
    for (int i = 0; i < requests; ++i) {
      auto r = co_await qv::core::Request<qv::json::Value>(client, "/book").query("token_id", 42).send();
      if (!r) {
        std::fprintf(stderr, "%s\n", r.error().to_string().c_str());
        std::exit(1);
      }
    }
    cost.wall_us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / requests;
    cost.cpu_us = (cpu_us() - cpu0) / requests;
  };
  asio::co_spawn(io, run(), asio::detached);
  io.run();
  return cost;
}

}  // namespace

int main(int argc, char** argv) {
  const int requests = argc > 1 ? std::atoi(argv[1]) : 20000;
  asio::io_context server_io;
  tcp::acceptor acceptor(server_io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const auto port = acceptor.local_endpoint().port();
  asio::co_spawn(server_io, accept_loop(acceptor), asio::detached);
  std::thread server([&] { server_io.run(); });

  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const Cost easy = easy_loop(base + "/book?token_id=42", requests);
  const Cost pipe = pipeline_loop(base, requests);
  std::printf("requests per loop: %d (sequential, one keep-alive connection)\n", requests);
  std::printf("                          wall us/req   cpu us/req (process)\n");
  std::printf("plain libcurl easy loop:  %10.2f   %10.2f\n", easy.wall_us, easy.cpu_us);
  std::printf("Request::send pipeline:   %10.2f   %10.2f\n", pipe.wall_us, pipe.cpu_us);
  std::printf("ratio pipeline/easy:      %10.2f   %10.2f\n", pipe.wall_us / easy.wall_us,
              pipe.cpu_us / easy.cpu_us);
  asio::post(server_io, [&] { acceptor.close(); server_io.stop(); });
  server.join();
  return 0;
}
