// The send loop's optional steps against the loopback server: the method and
// body a service chooses, headers made anew on every attempt, a step that ends
// the call before anything goes out, and the step that sees every answer head.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/async/manual_clock.hpp"
#include "core/http_client.hpp"
#include "core/request.hpp"
#include "support/async_runner.hpp"
#include "support/loopback_server.hpp"

namespace {
namespace asio = boost::asio;
using namespace std::chrono_literals;
using qv::core::ApiError;
using qv::core::EndpointLimit;
using qv::core::Header;
using qv::core::HttpClient;
using qv::core::HttpClientBuilder;
using qv::core::ManualClock;
using qv::core::QueryPairs;
using qv::core::RateLimiter;
using qv::core::Request;
using qv::core::Response;
using qv::core::RetryConfig;
using qv::core::SendHooks;
using qv::core::SendSteps;
using qv::core::detail::PipelineOutcome;
using qv::core::detail::run_pipeline;
using qv::test::AsyncRunner;
using qv::test::LoopbackServer;
using qv::test::Reply;
using qv::json::Value;
using Kind = PipelineOutcome::Kind;

HttpClient build(HttpClientBuilder b) {
  auto c = b.build();
  EXPECT_TRUE(c.ok()) << (c.ok() ? "" : c.error().to_string());
  return std::move(c).value();
}

// Runs the loop once; the hooks live in the coroutine frame for the whole call.
asio::awaitable<PipelineOutcome> run(HttpClient client, std::string path, SendHooks hooks) {
  co_return co_await run_pipeline(client, path, QueryPairs{}, &hooks);
}
asio::awaitable<PipelineOutcome> run_plain(HttpClient client, std::string path) {
  co_return co_await run_pipeline(client, path, QueryPairs{});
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

TEST(SendHooks, MethodBodyAndContentTypeAreSentAsGiven) {
  struct Case {
    std::string method;
    std::optional<std::string> body;
    std::string content_type;
    std::string sent_body;
    std::size_t content_types;
  };
  const std::vector<Case> cases = {
      {"POST", R"({"a":1})", "application/json", R"({"a":1})", 1},
      {"DELETE", "x=1", "", "x=1", 0},  // no content type asked: none added
      {"PUT", std::nullopt, "application/json", "", 0},  // no body: no header either
      {"GET", std::nullopt, "", "", 0},
  };
  LoopbackServer server;
  AsyncRunner rt;
  auto client = build(HttpClientBuilder(server.base_url()));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SendHooks hooks;
    hooks.method = c.method;
    hooks.body = c.body;
    hooks.content_type = c.content_type;
    auto out = rt.run(run(client, "/m", hooks));
    EXPECT_EQ(out.kind, Kind::Success) << c.method;
    const auto req = server.request(i);
    EXPECT_EQ(req.method, c.method);
    EXPECT_EQ(req.target, "/m");
    EXPECT_EQ(req.body, c.sent_body) << c.method;
    EXPECT_EQ(req.count_header("content-type"), c.content_types) << c.method;
    if (c.content_types) {
      EXPECT_EQ(req.header("content-type"), c.content_type);
    }
  }
}

// The method is the limiter's key: a row for POST holds a second POST back,
// while a call without hooks (no method) and a GET pass that row.
TEST(SendHooks, MethodIsTheRateLimiterKey) {
  LoopbackServer server;
  auto clock = std::make_shared<ManualClock>();
  AsyncRunner rt;
  std::vector<EndpointLimit> rows;
  auto row = EndpointLimit::single("/o", std::string("POST"), false, 20, 10s);
  ASSERT_TRUE(row.ok());
  rows.push_back(std::move(row).value());
  auto limiter = RateLimiter::create({1000000, 1s}, std::move(rows), clock);
  ASSERT_TRUE(limiter.ok());
  auto client = build(HttpClientBuilder(server.base_url()).rate_limiter(*limiter));
  const auto period = (*limiter)->endpoints()[0].buckets[0]->period();

  SendHooks post;
  post.method = "POST";
  EXPECT_EQ(rt.run(run(client, "/o", post)).kind, Kind::Success);
  clock->advance(1ms);  // past the global spacing only
  EXPECT_EQ(rt.run(run_plain(client, "/o")).kind, Kind::Success);
  clock->advance(1ms);
  SendHooks get;
  EXPECT_EQ(rt.run(run(client, "/o", get)).kind, Kind::Success);
  clock->advance(1ms);
  auto second = rt.spawn(run(client, "/o", post));
  ASSERT_TRUE(eventually([&] { return clock->sleepers() == 1; }));
  EXPECT_EQ(server.request_count(), 3u);
  clock->advance(period);
  EXPECT_EQ(second.get().kind, Kind::Success);
  EXPECT_EQ(server.request(3).method, "POST");
}

// Every attempt asks for its headers again and sees every answer head; the
// body goes out again on each attempt.
TEST(SendHooks, EachAttemptGetsFreshHeadersAndEveryHeadIsSeen) {
  LoopbackServer server;
  server.push(Reply::with_status(429).header("x-seen", "1"));
  server.push(Reply::with_status(425).header("x-seen", "2"));
  server.push(Reply::json("{}").header("x-seen", "3"));
  AsyncRunner rt;
  auto client = build(HttpClientBuilder(server.base_url()).retry_config(RetryConfig{3, 1, 1}));
  int attempts = 0;
  std::vector<std::string> seen;
  SendHooks hooks;
  hooks.method = "POST";
  hooks.body = "b";
  hooks.content_type = "text/plain";
  hooks.add_headers = [&](std::vector<Header>& headers) -> asio::awaitable<bool> {
    ++attempts;
    headers.push_back(Header{"x-attempt", std::to_string(attempts)});
    co_return true;
  };
  hooks.after_head = [&](const Response& answer) {
    seen.push_back(std::to_string(answer.status()) + ":" +
                   std::string(answer.header("x-seen").value_or("")));
  };
  auto out = rt.run(run(client, "/r", hooks));
  EXPECT_EQ(out.kind, Kind::Success);
  ASSERT_EQ(server.request_count(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto req = server.request(i);
    EXPECT_EQ(req.count_header("x-attempt"), 1u);
    EXPECT_EQ(req.header("x-attempt"), std::to_string(i + 1));
    EXPECT_EQ(req.body, "b");
    EXPECT_EQ(req.count_header("content-type"), 1u);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"429:1", "425:2", "200:3"}));
}

TEST(SendHooks, AfterHeadSeesTheFinalFailureToo) {
  LoopbackServer server;
  server.push(Reply::json(R"({"error":"down"})", 503).header("x-tier", "gold"));
  AsyncRunner rt;
  auto client = build(HttpClientBuilder(server.base_url()));
  std::string tier;
  SendHooks hooks;
  hooks.after_head = [&](const Response& a) { tier = std::string(a.header("x-tier").value_or("")); };
  auto out = rt.run(run(client, "/e", hooks));
  EXPECT_EQ(out.kind, Kind::Unsuccessful);
  EXPECT_EQ(out.status, 503);
  EXPECT_EQ(tier, "gold");
}

// A step that ends the call: nothing more goes out, the permit comes back,
// and the loop reports Stopped (the step keeps its own reason).
TEST(SendHooks, AStepThatFailsEndsTheCallAndReturnsThePermit) {
  LoopbackServer server;
  AsyncRunner rt;
  auto client = build(HttpClientBuilder(server.base_url())
                          .max_concurrent(1)
                          .retry_config(RetryConfig{3, 1, 1}));
  struct Case {
    const char* name;
    int fail_before_send_on;  // attempt number, 0: never
    int fail_headers_on;
    std::size_t sent;
  };
  const Case cases[] = {
      {"before send, first attempt", 1, 0, 0},
      {"before send, second attempt", 2, 0, 1},
      {"headers, first attempt", 0, 1, 0},
  };
  std::size_t total = 0;
  for (const Case& c : cases) {
    if (c.sent) server.push(Reply::with_status(429));
    int before = 0, headers = 0;
    SendHooks hooks;
    hooks.before_send = [&]() -> asio::awaitable<bool> { co_return ++before != c.fail_before_send_on; };
    hooks.add_headers = [&](std::vector<Header>&) -> asio::awaitable<bool> {
      co_return ++headers != c.fail_headers_on;
    };
    auto out = rt.run(run(client, "/s", hooks));
    EXPECT_EQ(out.kind, Kind::Stopped) << c.name;
    EXPECT_FALSE(out.permit) << c.name;
    total += c.sent;
    EXPECT_EQ(server.request_count(), total) << c.name;
    EXPECT_EQ(client.concurrency()->available(), 1u) << c.name;
  }
  EXPECT_EQ(rt.run(run_plain(client, "/after")).kind, Kind::Success);
}

// Steps that send a PUT whose body is the path they were plugged for, and
// end the call numbered `stop_on_call` (counted over every call they serve)
// before it sends, with a reason of their own.
class CountingSteps final : public SendSteps<ApiError> {
 public:
  explicit CountingSteps(int stop_on_call) : stop_on_call_(stop_on_call) {}

  void plug(SendHooks& hooks, const std::string& path, std::optional<ApiError>& stop) const override {
    const int call = ++calls;
    hooks.method = "PUT";
    hooks.body = path;
    hooks.before_send = [this, call, &stop]() -> asio::awaitable<bool> {
      if (call != stop_on_call_) co_return true;
      stop.emplace(ApiError::validation("stopped at call " + std::to_string(call)));
      co_return false;
    };
  }

  mutable std::atomic<int> calls{0};

 private:
  int stop_on_call_;
};

// A request's steps are plugged once per call, retries included, and shared
// by its copies; a call they end returns their reason, sends nothing and
// gives the permit back. A request without steps stays a plain GET.
TEST(SendSteps, PluggedOncePerCallAndAStopReturnsItsOwnReason) {
  LoopbackServer server;
  AsyncRunner rt;
  auto client = build(HttpClientBuilder(server.base_url()).max_concurrent(1).retry_config(RetryConfig{3, 1, 1}));
  auto steps = std::make_shared<const CountingSteps>(2);
  Request<Value> first = Request<Value>(client, "/p").with_steps(steps);
  Request<Value> second = first;

  server.push(Reply::with_status(429));
  EXPECT_TRUE(rt.run(std::move(first).send()).ok());
  EXPECT_EQ(steps->calls, 1);
  ASSERT_EQ(server.request_count(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(server.request(i).method, "PUT");
    EXPECT_EQ(server.request(i).body, "/p");
  }

  auto stopped = rt.run(std::move(second).send());
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error().to_string(), "Validation error: stopped at call 2");
  EXPECT_EQ(steps->calls, 2);
  EXPECT_EQ(server.request_count(), 2u);
  EXPECT_EQ(client.concurrency()->available(), 1u);

  EXPECT_TRUE(rt.run(Request<Value>(client, "/plain").send()).ok());
  ASSERT_EQ(server.request_count(), 3u);
  EXPECT_EQ(server.request(2).method, "GET");
  EXPECT_EQ(server.request(2).body, "");
}

}  // namespace
