// Per-request cost of the send pipeline (Request::send with no limiter and no
// cap: resolve, send through the libcurl-on-Asio pool, read and decode the
// body) against a plain libcurl easy-handle loop, both on one keep-alive
// connection to the same loopback server. A second, paced pass (a pause
// before each request, as a caller polling a service does) records each
// request's latency so stalls in the tail show up, not only the mean.
//
//   pipeline_bench [requests] [paced_rounds] [pace_ms] [rounds]
//
// The unpaced pass runs the two loops in `rounds` blocks of requests/rounds
// each, in a shuffled order, and gives ratios as the median of the per-round
// ratios.
#include <curl/curl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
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

// Latency of each request of a paced loop, in microseconds.
struct Tail {
  double median_us = 0;
  double p99_us = 0;
  double max_us = 0;
  int over_1ms = 0;
};

Tail tail_of(std::vector<double> us) {
  Tail t;
  if (us.empty()) return t;
  std::sort(us.begin(), us.end());
  t.median_us = us[us.size() / 2];
  t.p99_us = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  t.max_us = us.back();
  t.over_1ms = static_cast<int>(std::count_if(us.begin(), us.end(), [](double v) { return v > 1000.0; }));
  return t;
}

double since_us(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// A fixed amount of arithmetic about as long as one loopback request: its
// latency tail is the machine's own (preemption, virtualisation), which any
// request measured in the same window shares.
double fixed_work() {
  double x = 1.0;
  for (int i = 0; i < 100'000; ++i) x = x * 1.0000001 + 1e-9;
  return x;
}

struct PacedTails {
  Tail baseline, easy, pipeline;
};

// One paced loop that takes turns: fixed work, an easy-handle request, a
// Request::send, each after the same pause. Interleaving puts all three under
// the same conditions, so a stall the machine causes is not mistaken for one
// of the transport's.
PacedTails paced_loop(const std::string& base, int rounds, std::chrono::milliseconds pace) {
  auto built = qv::core::HttpClientBuilder(base).build();
  if (!built) {
    std::fprintf(stderr, "%s\n", built.error().to_string().c_str());
    std::exit(1);
  }
  const qv::core::HttpClient client = std::move(built).value();
  const std::string url = base + "/book?token_id=42";
  CURL* e = curl_easy_init();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &discard);
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);

  std::vector<double> baseline_us, easy_us, pipe_us;
  const auto n = static_cast<std::size_t>(rounds);
  baseline_us.reserve(n);
  easy_us.reserve(n);
  pipe_us.reserve(n);
  volatile double sink = 0;
  asio::io_context io;
  auto run = [&]() -> asio::awaitable<void> {
    (void)co_await qv::core::Request<qv::json::Value>(client, "/book").send();
    curl_easy_perform(e);
    asio::steady_timer pause(io);
    auto wait = [&]() {
      pause.expires_after(pace);
      return pause.async_wait(asio::use_awaitable);
    };
    for (int i = 0; i < rounds; ++i) {
      co_await wait();
      auto start = Clock::now();
      sink = sink + fixed_work();
      baseline_us.push_back(since_us(start));

      co_await wait();
      start = Clock::now();
      if (curl_easy_perform(e) != CURLE_OK) {
        std::fprintf(stderr, "easy request failed\n");
        std::exit(1);
      }
      easy_us.push_back(since_us(start));

      co_await wait();
      start = Clock::now();
      auto r = co_await qv::core::Request<qv::json::Value>(client, "/book").query("token_id", 42).send();
      if (!r) {
        std::fprintf(stderr, "%s\n", r.error().to_string().c_str());
        std::exit(1);
      }
      pipe_us.push_back(since_us(start));
    }
  };
  asio::co_spawn(io, run(), asio::detached);
  io.run();
  curl_easy_cleanup(e);
  return {tail_of(std::move(baseline_us)), tail_of(std::move(easy_us)), tail_of(std::move(pipe_us))};
}

}  // namespace

int main(int argc, char** argv) {
  const int requests = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int paced = argc > 2 ? std::atoi(argv[2]) : 500;
  const std::chrono::milliseconds pace(argc > 3 ? std::atoi(argv[3]) : 5);
  const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 9;
  asio::io_context server_io;
  tcp::acceptor acceptor(server_io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const auto port = acceptor.local_endpoint().port();
  asio::co_spawn(server_io, accept_loop(acceptor), asio::detached);
  std::thread server([&] { server_io.run(); });

  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // The two loops run in blocks, in a shuffled order each round; a ratio is
  // the median of the per-round ratios, so a busy machine slows both alike.
  const int block = std::max(requests / rounds, 100);
  std::vector<Cost> easy, pipe;
  std::mt19937 rng(5);
  for (int r = 0; r < rounds; ++r) {
    if (rng() & 1) {
      easy.push_back(easy_loop(base + "/book?token_id=42", block));
      pipe.push_back(pipeline_loop(base, block));
    } else {
      pipe.push_back(pipeline_loop(base, block));
      easy.push_back(easy_loop(base + "/book?token_id=42", block));
    }
  }
  auto median_of = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  auto column = [&](const std::vector<Cost>& cs, double Cost::*m) {
    std::vector<double> v;
    for (const Cost& c : cs) v.push_back(c.*m);
    return v;
  };
  auto ratios = [&](double Cost::*m) {
    std::vector<double> v;
    for (int r = 0; r < rounds; ++r) v.push_back(pipe[r].*m / easy[r].*m);
    return v;
  };
  std::printf("%d rounds of %d requests per loop, shuffled (sequential, one keep-alive connection)\n",
              rounds, block);
  std::printf("                          wall us/req   cpu us/req (process; medians of rounds)\n");
  std::printf("plain libcurl easy loop:  %10.2f   %10.2f\n", median_of(column(easy, &Cost::wall_us)),
              median_of(column(easy, &Cost::cpu_us)));
  std::printf("Request::send pipeline:   %10.2f   %10.2f\n", median_of(column(pipe, &Cost::wall_us)),
              median_of(column(pipe, &Cost::cpu_us)));
  std::printf("ratio pipeline/easy:      %10.2f   %10.2f   (medians of per-round ratios; goal for wall: at most 1.2;\n"
              "                                                  1.35-1.43 before the pipeline was reworked)\n",
              median_of(ratios(&Cost::wall_us)), median_of(ratios(&Cost::cpu_us)));
  std::fflush(stdout);

  const PacedTails tails = paced_loop(base, paced, pace);
  std::printf("\npaced: %d rounds, %lld ms pause before each request; latency per request\n", paced,
              static_cast<long long>(pace.count()));
  std::printf("                          median us     p99 us     max us   over 1 ms\n");
  auto row = [](const char* name, const Tail& t) {
    std::printf("%s %10.1f %10.1f %10.1f %11d\n", name, t.median_us, t.p99_us, t.max_us, t.over_1ms);
  };
  row("fixed work (machine):    ", tails.baseline);
  row("plain libcurl easy loop: ", tails.easy);
  row("Request::send pipeline:  ", tails.pipeline);
  asio::post(server_io, [&] { acceptor.close(); server_io.stop(); });
  server.join();
  return 0;
}
