// Request::send end to end against the loopback server: the exact wire form,
// decoding, error classification, the retry policy with its delays (on a
// manual clock), the shared 429 pause, the cap on requests in flight and
// cancellation.
#include <gtest/gtest.h>

#include <boost/asio/cancellation_signal.hpp>

#include "core/async/manual_clock.hpp"
#include "core/http_client.hpp"
#include "core/ping.hpp"
#include "core/request.hpp"
#include "json/writer.hpp"
#include "support/async_runner.hpp"
#include "support/loopback_server.hpp"

namespace {
namespace asio = boost::asio;
using namespace std::chrono_literals;
using qv::core::ApiError;
using qv::core::HttpClient;
using qv::core::HttpClientBuilder;
using qv::core::ManualClock;
using qv::core::PingRoute;
namespace detail = qv::core::detail;
using qv::core::RateLimiter;
using qv::core::Request;
using qv::core::RetryConfig;
using qv::json::Value;
using qv::test::AsyncRunner;
using qv::test::LoopbackServer;
using qv::test::Reply;
using Outcome = qv::Result<Value, ApiError>;

HttpClient build(HttpClientBuilder b) {
  auto c = b.build();
  EXPECT_TRUE(c.ok()) << (c.ok() ? "" : c.error().to_string());
  return std::move(c).value();
}

// The text of an outcome: the compact JSON or the error's display text.
std::string text_of(const Outcome& r) {
  return r.ok() ? qv::json::to_compact(r.value()) : r.error().to_string();
}

template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 5s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Milliseconds until the clock's earliest sleeper wakes.
std::int64_t pending_sleep_ms(const ManualClock& clock) {
  auto next = clock.next_deadline();
  if (!next) return -1;
  return std::chrono::duration_cast<std::chrono::milliseconds>(*next - clock.now()).count();
}

TEST(Pipeline, SendsTheExactTarget) {
  LoopbackServer server;
  AsyncRunner rt;
  auto client = build(HttpClientBuilder(server.base_url()));
  auto on_path = build(HttpClientBuilder(server.url("/api/v1/?k=1#frag")));
  struct Case {
    HttpClient* client;
    Request<Value> request;
    std::string target;
  };
  std::vector<Case> cases;
  cases.push_back({&client, Request<Value>(client, "/markets"), "/markets"});
  cases.push_back({&client,
                   Request<Value>(client, "/markets")
                       .query("id", "a")
                       .query("limit", 10)
                       .query("id", "b")
                       .query_many("tag", std::vector<std::string>{"x", "y"})
                       .query_opt("skip", std::optional<int>{})
                       .query_opt("empty", std::optional<std::string>{""})
                       .query("f", 5.0)
                       .query("b", true),
                   "/markets?id=a&limit=10&id=b&tag=x&tag=y&empty=&f=5&b=true"});
  cases.push_back({&client, Request<Value>(client, "/q").query("q", "a b,c").query("e", "\xC3\xA9").query("s", "x*y-z.w_v/~"),
                   "/q?q=a+b%2Cc&e=%C3%A9&s=x*y-z.w_v%2F%7E"});
  // A base URL's own path, query and fragment give way to the request path.
  cases.push_back({&on_path, Request<Value>(on_path, "/positions").query("user", "0xab"), "/positions?user=0xab"});
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto r = rt.run(std::move(cases[i].request).send());
    ASSERT_TRUE(r.ok()) << text_of(r);
    EXPECT_EQ(server.request(i).target, cases[i].target);
  }
}

TEST(Pipeline, DecodesSuccessAndClassifiesFailures) {
  struct Case {
    Reply reply;
    std::string expected;  // compact JSON, or the error text (prefix when ending in '*')
  };
  Reply moved = Reply::with_status(301);
  moved.header("Location", "/elsewhere");
  const std::vector<Case> cases = {
      {Reply::json(" {\"b\":[1,2],\"a\":null}\r\n"), R"({"a":null,"b":[1,2]})"},
      {Reply::json("\"caf\xE9\""), "\"caf\xEF\xBF\xBD\""},  // invalid UTF-8 replaced
      {Reply::json(""), "Serialization error: EOF while parsing a value*"},
      {Reply::json("{} x"), "Serialization error: trailing characters*"},
      {Reply::with_status(204), "Serialization error: *"},
      {Reply::json(R"({"error":"nope"})", 404), "API error: 404 - nope"},
      {Reply::json(R"({"message":"bad input"})", 400), "Validation error: bad input"},
      {Reply::with_status(401, "who?"), "Authentication failed: who?"},
      {Reply::with_status(408, "slow"), "Request timeout"},
      {Reply::with_status(503, "down"), "API error: 503 - down"},
      {moved, "API error: 301 - "},
  };
  LoopbackServer server;
  for (const auto& c : cases) server.push(c.reply);
  AsyncRunner rt;
  auto client = build(HttpClientBuilder(server.base_url()));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto got = text_of(rt.run(Request<Value>(client, "/c").send()));
    const auto& want = cases[i].expected;
    if (!want.empty() && want.back() == '*') {
      EXPECT_EQ(got.substr(0, want.size() - 1), want.substr(0, want.size() - 1)) << "case " << i;
    } else {
      EXPECT_EQ(got, want) << "case " << i;
    }
  }
  // Nothing was retried or followed.
  EXPECT_EQ(server.request_count(), cases.size());
}

TEST(Pipeline, TransportFailuresAreNetworkErrorsWithTheFullUrl) {
  AsyncRunner rt;
  std::string base;
  {
    LoopbackServer gone;
    base = gone.base_url();
  }
  auto refused = rt.run(Request<Value>(build(HttpClientBuilder(base)), "/x").query("q", 1).send());
  EXPECT_EQ(text_of(refused), "Network error: error sending request for url (" + base + "/x?q=1)");

  // The password of the base URL never reaches an error text.
  const std::string with_user = "http://user:secret@" + base.substr(7);
  auto hidden = rt.run(Request<Value>(build(HttpClientBuilder(with_user)), "/x").send());
  EXPECT_EQ(text_of(hidden), "Network error: error sending request for url (http://user:***@" +
                                 base.substr(7) + "/x)");

  LoopbackServer server;
  Reply truncated = Reply::json("[1,2");
  truncated.declared_length = 50;
  server.push(truncated);
  Reply stall;
  stall.stall = true;
  server.push(stall);
  auto client = build(HttpClientBuilder(server.base_url()).timeout_ms(300).max_concurrent(2));
  EXPECT_EQ(text_of(rt.run(Request<Value>(client, "/t").send())),
            "Network error: error decoding response body for url (" + server.url("/t") + ")");
  EXPECT_EQ(text_of(rt.run(Request<Value>(client, "/s").send())),
            "Network error: error sending request for url (" + server.url("/s") + ")");
  EXPECT_EQ(server.request_count(), 2u);  // neither was retried
  EXPECT_EQ(client.concurrency()->available(), 2u);
}

TEST(Pipeline, UrlErrors) {
  auto no_scheme = HttpClientBuilder("host.example").build();
  ASSERT_FALSE(no_scheme.ok());
  EXPECT_EQ(no_scheme.error().to_string(), "URL error: relative URL without a base");

  LoopbackServer server;
  AsyncRunner rt;
  auto opaque = build(HttpClientBuilder("data:text/plain,x"));
  EXPECT_EQ(text_of(rt.run(Request<Value>(opaque, "/oi").send())),
            "URL error: relative URL with a cannot-be-a-base base");

  auto client = build(HttpClientBuilder(server.base_url()));
  EXPECT_FALSE(client.with_base_url("nope").ok());
  auto ftp = client.with_base_url("ftp://127.0.0.1:" + std::to_string(server.port()));
  ASSERT_TRUE(ftp.ok());
  EXPECT_EQ(text_of(rt.run(Request<Value>(*ftp, "/f").send())),
            "Network error: builder error for url (ftp://127.0.0.1:" + std::to_string(server.port()) + "/f)");
  EXPECT_EQ(server.request_count(), 0u);
}

// Retry delays on a manual clock: the sleep the pipeline goes into after each
// retryable answer, read off the clock's pending deadline.
TEST(Pipeline, RetriesWithBackOffAndGivesUpAfterFourAttempts) {
  LoopbackServer server;
  server.push_n(4, Reply::json(R"({"error":"slow down"})", 429));
  auto clock = std::make_shared<ManualClock>();
  AsyncRunner rt;
  auto client = build(HttpClientBuilder(server.base_url()).clock(clock));
  auto fut = rt.spawn(Request<Value>(client, "/r").send());
  const std::pair<std::int64_t, std::int64_t> windows[] = {{375, 624}, {750, 1249}, {1500, 2499}};
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(eventually([&] { return clock->sleepers() == 1; })) << "retry " << i;
    const auto ms = pending_sleep_ms(*clock);
    EXPECT_GE(ms, windows[i].first);
    EXPECT_LE(ms, windows[i].second);
    EXPECT_EQ(server.request_count(), i + 1);
    clock->advance(std::chrono::milliseconds(ms) - 1ms);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(server.request_count(), i + 1) << "woke early";
    clock->advance(1ms);
  }
  EXPECT_EQ(text_of(fut.get()), "Rate limit exceeded: slow down");
  EXPECT_EQ(server.request_count(), 4u);
}

TEST(Pipeline, RetryAfterLengthensTheFirstDelay) {
  struct Case {
    std::optional<std::string> retry_after;
    std::int64_t lo, hi;
    unsigned status;
  };
  const std::vector<Case> cases = {
      {std::nullopt, 375, 624, 429}, {"2", 2000, 2000, 429},    {"1.5", 1500, 1500, 425},
      {"+3", 3000, 3000, 429},       {"120", 10000, 10000, 429}, {"1e3", 10000, 10000, 429},
      {"0.0004", 375, 624, 429},     {"soon", 375, 624, 429},    {"-1", 375, 624, 429},
      {"inf", 375, 624, 429},        {"2s", 375, 624, 429},
  };
  LoopbackServer server;
  auto clock = std::make_shared<ManualClock>();
  AsyncRunner rt;
  auto client = build(HttpClientBuilder(server.base_url()).clock(clock));
  for (const auto& c : cases) {
    Reply first = Reply::with_status(c.status);
    if (c.retry_after) first.header("Retry-After", *c.retry_after);
    server.push(first);
    server.push(Reply::json("[]"));
    auto fut = rt.spawn(Request<Value>(client, "/ra").send());
    ASSERT_TRUE(eventually([&] { return clock->sleepers() == 1; }));
    const auto ms = pending_sleep_ms(*clock);
    EXPECT_GE(ms, c.lo) << c.retry_after.value_or("(none)");
    EXPECT_LE(ms, c.hi) << c.retry_after.value_or("(none)");
    clock->advance(std::chrono::milliseconds(ms));
    EXPECT_EQ(text_of(fut.get()), "[]");
  }
}

TEST(Pipeline, A429PausesEveryCopyButA425DoesNot) {
  LoopbackServer server;
  auto clock = std::make_shared<ManualClock>();
  AsyncRunner rt;
  auto limiter = RateLimiter::create({1000, 10s}, {}, clock);
  ASSERT_TRUE(limiter.ok());
  RetryConfig no_retry{0, 500, 10000};
  auto client = build(HttpClientBuilder(server.base_url()).rate_limiter(*limiter).retry_config(no_retry));

  server.push(Reply::with_status(425));
  EXPECT_EQ(text_of(rt.run(Request<Value>(client, "/a").send())), "API error: 425 - ");
  EXPECT_FALSE((*limiter)->paused_until());
  clock->advance(1s);  // past the global budget's spacing

  server.push(Reply::with_status(429).header("Retry-After", "3"));
  EXPECT_EQ(text_of(rt.run(Request<Value>(client, "/a").send())), "Rate limit exceeded: ");
  ASSERT_TRUE((*limiter)->paused_until());
  EXPECT_EQ(*(*limiter)->paused_until() - clock->now(), std::chrono::nanoseconds(3s));

  // A copy on another base URL waits out the pause before sending.
  auto other = client.with_base_url(server.url("/other/"));
  ASSERT_TRUE(other.ok());
  auto fut = rt.spawn(Request<Value>(*other, "/b").send());
  ASSERT_TRUE(eventually([&] { return clock->sleepers() == 1; }));
  EXPECT_EQ(pending_sleep_ms(*clock), 3000);
  EXPECT_EQ(server.request_count(), 2u);
  clock->advance(3s);
  EXPECT_EQ(text_of(fut.get()), "{}");
  EXPECT_EQ(server.request(2).target, "/b");
}

TEST(Pipeline, CapHoldsTheFifthRequestInOrder) {
  LoopbackServer server;
  Reply held = Reply::json("1");
  held.hold = true;
  server.push_n(4, held);
  AsyncRunner rt;
  auto client = build(HttpClientBuilder(server.base_url()).max_concurrent(4));
  auto copy = client.clone();  // copies share the cap
  std::vector<std::future<Outcome>> futs;
  for (int i = 0; i < 4; ++i) futs.push_back(rt.spawn(Request<Value>(client, "/h").send()));
  ASSERT_TRUE(server.wait_for_held(4));
  futs.push_back(rt.spawn(Request<Value>(copy, "/fifth").send()));
  ASSERT_TRUE(eventually([&] { return client.concurrency()->waiting() == 1; }));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(server.request_count(), 4u);
  server.release_held();
  for (auto& f : futs) EXPECT_TRUE(f.get().ok());
  EXPECT_EQ(server.request(4).target, "/fifth");
  EXPECT_EQ(client.concurrency()->available(), 4u);
}

TEST(Pipeline, PermitIsFreeDuringRetrySleep) {
  LoopbackServer server;
  server.push(Reply::with_status(429));
  auto clock = std::make_shared<ManualClock>();
  AsyncRunner rt;
  auto client = build(HttpClientBuilder(server.base_url()).max_concurrent(1).clock(clock));
  auto sleeping = rt.spawn(Request<Value>(client, "/first").send());
  ASSERT_TRUE(eventually([&] { return clock->sleepers() == 1; }));
  EXPECT_EQ(client.concurrency()->available(), 1u);
  EXPECT_TRUE(rt.run(Request<Value>(client, "/second").send()).ok());
  clock->advance(1s);
  EXPECT_TRUE(sleeping.get().ok());
  EXPECT_EQ(server.request_count(), 3u);
}

TEST(Pipeline, CancellationLeaksNothing) {
  LoopbackServer server;
  Reply held = Reply::json("1");
  held.hold = true;
  server.push_n(4, held);
  auto clock = std::make_shared<ManualClock>();
  AsyncRunner rt;
  auto client = build(HttpClientBuilder(server.base_url()).max_concurrent(4).clock(clock));
  // Four in flight, one waiting for a permit.
  std::vector<asio::cancellation_signal> signals(6);
  std::vector<std::future<Outcome>> futs;
  for (int i = 0; i < 5; ++i) futs.push_back(rt.spawn(Request<Value>(client, "/c").send(), signals[i]));
  ASSERT_TRUE(server.wait_for_held(4));
  ASSERT_TRUE(eventually([&] { return client.concurrency()->waiting() == 1; }));
  for (int i = 4; i >= 0; --i) rt.cancel(signals[i]);
  for (auto& f : futs) EXPECT_FALSE(f.get().ok());
  EXPECT_EQ(client.concurrency()->available(), 4u);
  EXPECT_EQ(client.concurrency()->waiting(), 0u);
  // Aborts run on the pool's strand, shortly after the callers are gone.
  EXPECT_TRUE(eventually([&] { return client.pool().active_transfers() == 0; }));

  // And one cancelled in its retry sleep.
  server.push(Reply::with_status(429));
  auto sleeping = rt.spawn(Request<Value>(client, "/s").send(), signals[5]);
  ASSERT_TRUE(eventually([&] { return clock->sleepers() == 1; }));
  rt.cancel(signals[5]);
  EXPECT_FALSE(sleeping.get().ok());
  EXPECT_EQ(client.concurrency()->available(), 4u);
  EXPECT_EQ(clock->sleepers(), 0u);
}

TEST(Pipeline, TimedGetOfTheBaseUrl) {
  LoopbackServer server;
  server.push(Reply::with_status(204));
  server.push(Reply::with_status(429).header("Retry-After", "5"));
  AsyncRunner rt;
  auto limiter = RateLimiter::create({1000, 10s}, {});
  ASSERT_TRUE(limiter.ok());
  auto client = build(HttpClientBuilder(server.url("/status")).max_concurrent(1).rate_limiter(*limiter));
  auto first = rt.run(detail::timed_get(client, PingRoute{.path = {}, .gated = true, .limiter_key = "/"}));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->response.status(), 204u);
  EXPECT_GE(first->elapsed.count(), 0);
  EXPECT_TRUE(first->permit && *first->permit);
  EXPECT_EQ(client.concurrency()->available(), 0u);  // held by the answer
  first->permit.reset();
  EXPECT_EQ(client.concurrency()->available(), 1u);

  auto second = rt.run(detail::timed_get(client, PingRoute{}));
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second->response.status(), 429u);  // no retry, no pause
  EXPECT_FALSE((*limiter)->paused_until());
  EXPECT_EQ(server.request(0).target, "/status");
}

}  // namespace
