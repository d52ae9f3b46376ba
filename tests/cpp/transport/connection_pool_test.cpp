// The libcurl-on-Asio transport against the loopback server: what goes on the
// wire, how failures are classified, reuse, cancellation and TLS trust.
#include <gtest/gtest.h>

#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <thread>
#include <vector>

#include "core/transport/connection_pool.hpp"
#include "support/async_runner.hpp"
#include "support/loopback_server.hpp"

namespace {
namespace asio = boost::asio;
using namespace std::chrono_literals;
using qv::core::ConnectionPool;
using qv::core::PoolConfig;
using qv::core::RequestSpec;
using qv::core::Response;
using qv::core::TransportError;
using qv::core::TransportErrorKind;
using qv::test::AsyncRunner;
using qv::test::LoopbackServer;
using qv::test::Reply;

ConnectionPool make_pool(PoolConfig cfg = {}) {
  auto pool = ConnectionPool::create(std::move(cfg));
  EXPECT_TRUE(pool.ok());
  return std::move(pool).value();
}

template <class Pred>
bool eventually(Pred pred) {
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

RequestSpec get(std::string url) {
  RequestSpec spec;
  spec.url = std::move(url);
  return spec;
}

struct Fetched {
  std::optional<TransportError> head_error;
  unsigned status = 0;
  std::vector<qv::core::Header> headers;
  std::optional<std::string> body;
  std::optional<TransportError> body_error;
};

asio::awaitable<Fetched> fetch(ConnectionPool pool, RequestSpec spec) {
  Fetched out;
  auto r = co_await pool.send(std::move(spec));
  if (!r) {
    out.head_error = r.error();
    co_return out;
  }
  out.status = r->status();
  out.headers = r->headers();
  auto body = co_await r->body();
  if (body) out.body = std::move(body).value();
  else out.body_error = body.error();
  co_return out;
}

TEST(ConnectionPool, SendsPlainGetWithOnlyTheDefaultHeaders) {
  LoopbackServer server;
  server.push(Reply::json(R"({"a":1})").header("X-Trace", "  t1  "));
  AsyncRunner rt;
  auto got = rt.run(fetch(make_pool(), get(server.url("/p/a?x=1&x=2"))));
  ASSERT_FALSE(got.head_error);
  EXPECT_EQ(got.status, 200u);
  EXPECT_EQ(got.body, R"({"a":1})");
  auto rec = server.request(0);
  EXPECT_EQ(rec.method, "GET");
  EXPECT_EQ(rec.target, "/p/a?x=1&x=2");
  EXPECT_EQ(rec.version, "HTTP/1.1");
  // Exactly host and accept: no user-agent, no accept-encoding, no cookie.
  ASSERT_EQ(rec.headers.size(), 2u) << rec.headers[0].first;
  EXPECT_EQ(rec.headers[0].first, "Host");
  EXPECT_EQ(rec.headers[1].first, "accept");
  EXPECT_EQ(rec.headers[1].second, "*/*");
  // Response header values come without surrounding blanks.
  bool seen = false;
  for (const auto& h : got.headers) seen |= h.name == "X-Trace" && h.value == "t1";
  EXPECT_TRUE(seen);
}

TEST(ConnectionPool, PostCarriesBodyWithoutImpliedHeaders) {
  LoopbackServer server;
  AsyncRunner rt;
  RequestSpec spec = get(server.url("/order"));
  spec.method = "POST";
  spec.body = R"({"x":1})";
  spec.headers.push_back({"content-type", "application/json"});
  spec.headers.push_back({"QV_NONCE", ""});
  auto got = rt.run(fetch(make_pool(), std::move(spec)));
  ASSERT_FALSE(got.head_error);
  auto rec = server.request(0);
  EXPECT_EQ(rec.method, "POST");
  EXPECT_EQ(rec.body, R"({"x":1})");
  EXPECT_EQ(rec.header("content-type"), "application/json");
  EXPECT_EQ(rec.count_header("content-type"), 1u);
  EXPECT_EQ(rec.header("QV_NONCE"), "");
  EXPECT_EQ(rec.count_header("expect"), 0u);
}

TEST(ConnectionPool, RefusesBadSchemesAndHeadersBeforeSending) {
  LoopbackServer server;
  AsyncRunner rt;
  struct Case {
    std::string url;
    std::vector<qv::core::Header> headers;
  };
  const std::vector<Case> cases = {
      {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/x", {}},
      {"file:///etc/passwd", {}},
      {server.url("/x"), {{"x-a", "line\r\nInjected: 1"}}},
      {server.url("/x"), {{"x-a", std::string("del\x7f")}}},
      {server.url("/x"), {{"bad name", "v"}}},
  };
  for (const auto& c : cases) {
    RequestSpec spec = get(c.url);
    spec.headers = c.headers;
    auto got = rt.run(fetch(make_pool(), std::move(spec)));
    ASSERT_TRUE(got.head_error) << c.url;
    EXPECT_EQ(got.head_error->kind(), TransportErrorKind::Builder);
    EXPECT_EQ(got.head_error->to_string(), "builder error for url (" + c.url + ")");
  }
  // A TAB is a legal header byte.
  RequestSpec ok = get(server.url("/tab"));
  ok.headers.push_back({"x-a", "a\tb"});
  EXPECT_FALSE(rt.run(fetch(make_pool(), std::move(ok))).head_error);
  EXPECT_EQ(server.request_count(), 1u);
}

TEST(ConnectionPool, ClassifiesTransportFailures) {
  AsyncRunner rt;
  // A port nobody listens on: bind one, note it, close it.
  std::string refused_url;
  {
    LoopbackServer gone;
    refused_url = gone.url("/x?q=1");
  }
  auto refused = rt.run(fetch(make_pool(), get(refused_url)));
  ASSERT_TRUE(refused.head_error);
  EXPECT_EQ(refused.head_error->to_string(), "error sending request for url (" + refused_url + ")");

  LoopbackServer server;
  Reply stall;
  stall.stall = true;
  server.push(stall);
  Reply truncated = Reply::json(R"({"a":)");
  truncated.declared_length = 100;
  server.push(truncated);
  Reply cut;
  cut.close_without_answer = true;
  server.push(cut);

  auto pool = make_pool(PoolConfig{200, 10, {}});
  auto timed_out = rt.run(fetch(pool, get(server.url("/slow"))));
  ASSERT_TRUE(timed_out.head_error);
  EXPECT_EQ(timed_out.head_error->kind(), TransportErrorKind::Send);

  auto partial = rt.run(fetch(pool, get(server.url("/partial"))));
  ASSERT_FALSE(partial.head_error);
  EXPECT_EQ(partial.status, 200u);
  ASSERT_TRUE(partial.body_error);
  EXPECT_EQ(partial.body_error->to_string(),
            "error decoding response body for url (" + server.url("/partial") + ")");

  auto closed = rt.run(fetch(pool, get(server.url("/cut"))));
  ASSERT_TRUE(closed.head_error);
  EXPECT_EQ(closed.head_error->kind(), TransportErrorKind::Send);
  EXPECT_EQ(pool.active_transfers(), 0u);
}

TEST(ConnectionPool, ShowsDisplayUrlInErrors) {
  AsyncRunner rt;
  std::string url;
  {
    LoopbackServer gone;
    url = gone.url("/x");
  }
  RequestSpec spec = get(url);
  spec.display_url = "http://user:***@127.0.0.1/x";
  auto got = rt.run(fetch(make_pool(), std::move(spec)));
  ASSERT_TRUE(got.head_error);
  EXPECT_EQ(got.head_error->to_string(), "error sending request for url (http://user:***@127.0.0.1/x)");
}

TEST(ConnectionPool, ReusesConnectionsUnlessPoolSizeIsZero) {
  for (std::size_t pool_size : {std::size_t{10}, std::size_t{0}}) {
    LoopbackServer server;
    AsyncRunner rt;
    auto pool = make_pool(PoolConfig{30000, pool_size, {}});
    for (int i = 0; i < 3; ++i) {
      auto got = rt.run(fetch(pool, get(server.url("/r"))));
      ASSERT_FALSE(got.head_error);
    }
    EXPECT_EQ(server.connections(), pool_size == 0 ? 3u : 1u) << "pool_size " << pool_size;
  }
}

// Transfers, easy handles and header lists are used again from one request
// to the next; nothing of an earlier request or answer may show in a later
// one, whichever headers, method and body each has.
TEST(ConnectionPool, ReusedTransfersCarryOnlyTheirOwnRequestAndAnswer) {
  LoopbackServer server;
  AsyncRunner rt;
  auto pool = make_pool();
  using Lines = std::vector<std::pair<std::string, std::string>>;
  struct Step {
    const char* method;
    std::optional<std::string> body;
    Lines headers;      // given by the caller
    Lines wire;         // expected on the wire after Host, in order
    const char* reply_header;  // the answer's one extra header
  };
  const std::vector<Step> steps = {
      {"GET", {}, {{"X-A", "1"}}, {{"accept", "*/*"}, {"X-A", "1"}}, "X-First"},
      {"GET", {}, {{"X-A", "1"}}, {{"accept", "*/*"}, {"X-A", "1"}}, "X-Second"},
      {"POST", R"({"x":1})", {{"content-type", "application/json"}},
       {{"accept", "*/*"}, {"content-type", "application/json"}, {"Content-Length", "7"}}, "X-Third"},
      {"GET", {}, {}, {{"accept", "*/*"}}, "X-Fourth"},
      {"DELETE", {}, {{"X-A", "2"}, {"X-B", ""}}, {{"accept", "*/*"}, {"X-A", "2"}, {"X-B", ""}}, "X-Fifth"},
      {"GET", {}, {{"Accept", "application/json"}}, {{"Accept", "application/json"}}, "X-Sixth"},
      {"GET", {}, {{"X-A", "1"}}, {{"accept", "*/*"}, {"X-A", "1"}}, "X-Seventh"},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    server.push(Reply::json("{\"n\":" + std::to_string(i) + "}").header(step.reply_header, "yes"));
    RequestSpec spec = get(server.url("/step/" + std::to_string(i)));
    spec.method = step.method;
    spec.body = step.body;
    for (const auto& [name, value] : step.headers) spec.headers.push_back({name, value});
    auto got = rt.run(fetch(pool, std::move(spec)));
    ASSERT_FALSE(got.head_error) << "step " << i;
    EXPECT_EQ(got.body, "{\"n\":" + std::to_string(i) + "}") << "step " << i;
    // Only this answer's own headers, none left from the one before.
    std::vector<std::string> extra;
    for (const auto& h : got.headers)
      if (h.name.rfind("X-", 0) == 0) extra.push_back(h.name);
    EXPECT_EQ(extra, std::vector<std::string>{step.reply_header}) << "step " << i;

    auto rec = server.request(i);
    EXPECT_EQ(rec.method, step.method) << "step " << i;
    EXPECT_EQ(rec.target, "/step/" + std::to_string(i));
    EXPECT_EQ(rec.body, step.body.value_or("")) << "step " << i;
    ASSERT_FALSE(rec.headers.empty());
    EXPECT_EQ(rec.headers[0].first, "Host");
    EXPECT_EQ(Lines(rec.headers.begin() + 1, rec.headers.end()), step.wire) << "step " << i;
  }
  EXPECT_EQ(server.connections(), 1u);
}

TEST(ConnectionPool, CancellationAbortsTheTransfer) {
  LoopbackServer server;
  Reply stall;
  stall.stall = true;
  server.push(stall);
  AsyncRunner rt;
  auto pool = make_pool();
  asio::cancellation_signal signal;
  auto fut = rt.spawn(fetch(pool, get(server.url("/never"))), signal);
  ASSERT_TRUE(server.wait_for_requests(1));
  EXPECT_EQ(pool.active_transfers(), 1u);
  rt.cancel(signal);
  auto got = fut.get();
  EXPECT_TRUE(got.head_error);
  EXPECT_TRUE(eventually([&] { return pool.active_transfers() == 0; }));  // aborted on the strand
  // The pool still works afterwards.
  EXPECT_FALSE(rt.run(fetch(pool, get(server.url("/after")))).head_error);
}

TEST(ConnectionPool, DroppingAnUnreadResponseAbortsTheTransfer) {
  LoopbackServer server;
  Reply partial = Reply::json("[1,");
  partial.declared_length = 1000;
  partial.hang_after_body = true;
  server.push(partial);
  AsyncRunner rt;
  auto pool = make_pool();
  std::optional<qv::Result<Response, TransportError>> answer = rt.run(pool.send(get(server.url("/drop"))));
  ASSERT_TRUE(answer->ok());
  EXPECT_EQ((*answer)->status(), 200u);
  EXPECT_EQ(pool.active_transfers(), 1u);  // the body is still coming
  answer.reset();
  EXPECT_TRUE(eventually([&] { return pool.active_transfers() == 0; }));
}

TEST(ConnectionPool, VerifiesServerCertificates) {
  LoopbackServer server(LoopbackServer::Options{true});
  AsyncRunner rt;
  auto untrusted = rt.run(fetch(make_pool(), get(server.url("/tls"))));
  ASSERT_TRUE(untrusted.head_error);
  EXPECT_EQ(untrusted.head_error->kind(), TransportErrorKind::Send);
  EXPECT_EQ(server.request_count(), 0u);

  auto trusted = rt.run(fetch(make_pool(PoolConfig{30000, 10, server.ca_pem()}), get(server.url("/tls"))));
  ASSERT_FALSE(trusted.head_error);
  EXPECT_EQ(trusted.body, "{}");
  EXPECT_EQ(server.request(0).target, "/tls");
}


namespace idle_drop {

// The server closes each kept-alive connection shortly after answering, as
// load balancers do on an idle time-out, and the calls come after that.
Reply dropped_after_answer(bool reset) {
  Reply r = Reply::json(R"({"ok":true})");
  r.drop_idle_after = 2ms;
  r.drop_with_reset = reset;
  return r;
}

TEST(ConnectionPool, ResendsRequestsWhosePooledConnectionDiedWhileIdle) {
  for (bool reset : {false, true}) {
    LoopbackServer server;
    server.set_default(dropped_after_answer(reset));
    AsyncRunner rt;
    auto pool = make_pool();
    constexpr int kCalls = 40;  // well past any per-handle allowance
    int failed = 0;
    for (int i = 0; i < kCalls; ++i) {
      auto got = rt.run(fetch(pool, get(server.url("/i/" + std::to_string(i)))));
      if (got.head_error || got.body_error) ++failed;
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(failed, 0) << (reset ? "RST" : "FIN");
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), std::size_t{kCalls}) << (reset ? "RST" : "FIN");
    for (int i = 0; i < kCalls; ++i) EXPECT_EQ(seen[i].target, "/i/" + std::to_string(i));
  }
}

TEST(ConnectionPool, ResendsPastAPoolFullOfDeadConnections) {
  LoopbackServer server;
  server.set_default(dropped_after_answer(false));
  AsyncRunner rt;
  auto pool = make_pool();
  // Ten calls at once leave ten kept-alive connections, all of which die.
  std::vector<std::future<Fetched>> burst;
  Reply slow = dropped_after_answer(false);
  slow.delay = 50ms;
  server.push_n(10, slow);
  for (int i = 0; i < 10; ++i) burst.push_back(rt.spawn(fetch(pool, get(server.url("/burst")))));
  for (auto& f : burst) ASSERT_FALSE(f.get().head_error);
  std::this_thread::sleep_for(30ms);
  for (int i = 0; i < 10; ++i) {
    auto got = rt.run(fetch(pool, get(server.url("/after"))));
    EXPECT_FALSE(got.head_error) << i;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(server.request_count(), 20u);
}

TEST(ConnectionPool, NeverResendsARequestWhoseAnswerHadStarted) {
  LoopbackServer server;
  AsyncRunner rt;
  auto pool = make_pool();
  ASSERT_FALSE(rt.run(fetch(pool, get(server.url("/warm")))).head_error);  // a kept-alive connection

  Reply half_head;
  half_head.raw = "HTTP/1.1 200 OK\r\nContent-Le";
  server.push(half_head);
  auto cut_head = rt.run(fetch(pool, get(server.url("/half-head"))));
  ASSERT_TRUE(cut_head.head_error);
  EXPECT_EQ(cut_head.head_error->kind(), TransportErrorKind::Send);
  EXPECT_EQ(server.request_count(), 2u);

  ASSERT_FALSE(rt.run(fetch(pool, get(server.url("/warm-again")))).head_error);
  Reply truncated = Reply::json(R"({"a":)");
  truncated.declared_length = 100;
  server.push(truncated);
  auto cut_body = rt.run(fetch(pool, get(server.url("/half-body"))));
  ASSERT_FALSE(cut_body.head_error);
  ASSERT_TRUE(cut_body.body_error);
  EXPECT_EQ(cut_body.body_error->kind(), TransportErrorKind::Body);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(server.request_count(), 4u);
}

}  // namespace idle_drop

TEST(ConnectionPool, KindFollowsWhereTheTransferStopped) {
  LoopbackServer server;
  AsyncRunner rt;
  auto pool = make_pool();
  Reply not_http;
  not_http.raw = "SSH-2.0-banner\r\n";
  server.push(not_http);
  auto got = rt.run(fetch(pool, get(server.url("/not-http"))));
  ASSERT_TRUE(got.head_error);
  EXPECT_EQ(got.head_error->to_string(), "error sending request for url (" + server.url("/not-http") + ")");
  EXPECT_EQ(server.request_count(), 1u);

  // Longer than libcurl accepts: refused before anything goes out.
  const std::string huge = server.url("/" + std::string(9'000'000, 'a'));
  auto refused = rt.run(fetch(pool, get(huge)));
  ASSERT_TRUE(refused.head_error);
  EXPECT_EQ(refused.head_error->kind(), TransportErrorKind::Builder);
  // The pool is unharmed and the next request goes where it says.
  ASSERT_FALSE(rt.run(fetch(pool, get(server.url("/next")))).head_error);
  ASSERT_EQ(server.request_count(), 2u);
  EXPECT_EQ(server.request(1).target, "/next");
}

// The body is reserved from the declared length: a large one arrives whole
// and intact, and an absurd declaration is not taken at its word (the
// transfer fails as a short body, it does not try to hold a terabyte).
TEST(ConnectionPool, BodiesOfDeclaredLengthLargeOrAbsurd) {
  LoopbackServer server;
  std::string big;
  for (std::size_t i = 0; big.size() < (3u << 20); ++i) big += std::to_string(i) + ",";
  server.push(Reply::json(big));
  Reply liar = Reply::json("{}");
  liar.declared_length = std::size_t(1) << 40;
  server.push(liar);
  AsyncRunner rt;
  auto pool = make_pool();
  auto whole = rt.run(fetch(pool, get(server.url("/big"))));
  ASSERT_FALSE(whole.head_error);
  ASSERT_TRUE(whole.body);
  EXPECT_TRUE(*whole.body == big);
  auto short_body = rt.run(fetch(pool, get(server.url("/liar"))));
  ASSERT_FALSE(short_body.head_error);
  ASSERT_TRUE(short_body.body_error);
  EXPECT_EQ(short_body.body_error->kind(), TransportErrorKind::Body);
  EXPECT_EQ(pool.active_transfers(), 0u);
}

}  // namespace

// Threads that drive their own requests share one pool: each gets a pool of
// its own on its own context, keeps its connection alive across requests, and
// the shared pool stays free for everyone else.
TEST(ConnectionPool, ThreadsDrivingTheirOwnRequestsEachKeepAConnection) {
  LoopbackServer server;
  AsyncRunner rt;  // made before the pool, which binds to it last and must go first
  auto pool = make_pool();
  constexpr int kThreads = 4, kRequests = 25;
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      asio::io_context io;
      {
        qv::core::ThreadPools own(io.get_executor());
        qv::core::ThreadPools::Scope scope(own);
        for (int n = 0; n < kRequests; ++n) {
          std::optional<Fetched> got;
          asio::co_spawn(io, fetch(pool, get(server.url("/t" + std::to_string(i)))),
                         [&](std::exception_ptr, Fetched f) { got = std::move(f); });
          io.restart();
          while (!got && io.run_one() > 0) {
          }
          if (got && !got->head_error && got->status == 200 && got->body == "{}") ++ok;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), kThreads * kRequests);
  EXPECT_EQ(server.connections(), static_cast<std::size_t>(kThreads));
  EXPECT_EQ(pool.active_transfers(), 0u);
  // The shared pool was never bound to a thread's context: it still works
  // from a runtime of its own after those contexts are gone.
  auto got = rt.run(fetch(pool, get(server.url("/after"))));
  ASSERT_FALSE(got.head_error);
  EXPECT_EQ(got.status, 200u);
}
