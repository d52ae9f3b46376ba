// Building the Gamma client, its rate table, the retry defaults through an
// injected clock, the shared cap, and the health ping.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/async/manual_clock.hpp"
#include "gamma/client.hpp"
#include "gamma/rate_table.hpp"
#include "support/async_runner.hpp"
#include "support/loopback_server.hpp"

namespace qv::gamma {
namespace {

using namespace std::chrono_literals;
using test::Reply;

template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 5s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

Gamma build(GammaBuilder b) {
  auto built = b.build();
  EXPECT_TRUE(built) << built.error().to_string();
  return std::move(built).value();
}

TEST(GammaBuild, DefaultsOfTheBuilderAndOfTheBuiltClient) {
  auto b = Gamma::builder();
  EXPECT_EQ(b.base_url(), "https://gamma-api.quorvane.example");
  EXPECT_EQ(b.timeout_ms(), 30000u);
  EXPECT_EQ(b.pool_size(), 10u);
  EXPECT_FALSE(b.retry());
  EXPECT_FALSE(b.max_concurrent());

  const Gamma g = build(b);  // offline: nothing is sent
  const core::HttpClient& c = g.client();
  EXPECT_EQ(c.base_url().text(), "https://gamma-api.quorvane.example/");
  ASSERT_TRUE(c.concurrency());
  EXPECT_EQ(c.concurrency()->available(), 4u);
  EXPECT_EQ(c.retry_config().max_retries, 3u);
  EXPECT_EQ(c.retry_config().initial_backoff_ms, 500u);
  EXPECT_EQ(c.retry_config().max_backoff_ms, 10000u);
  ASSERT_TRUE(c.rate_limiter());
  EXPECT_FALSE(c.rate_limiter()->paused_until());

  // Every setter replaces its field, on lvalues and rvalues alike.
  auto custom = Gamma::builder();
  custom.timeout_ms(5).pool_size(0).retry(core::RetryConfig{1, 10, 20}).max_concurrent(2);
  EXPECT_EQ(custom.timeout_ms(), 5u);
  EXPECT_EQ(custom.pool_size(), 0u);
  const Gamma g2 = build(std::move(custom).base_url("http://127.0.0.1:9/x"));
  EXPECT_EQ(g2.client().base_url().text(), "http://127.0.0.1:9/x");
  EXPECT_EQ(g2.client().concurrency()->available(), 2u);
  EXPECT_EQ(g2.client().retry_config().max_retries, 1u);
  EXPECT_EQ(g2.client().retry_config().initial_backoff_ms, 10u);
  EXPECT_EQ(g2.client().retry_config().max_backoff_ms, 20u);
  // Two clients share nothing.
  EXPECT_NE(g.client().rate_limiter(), g2.client().rate_limiter());
}

TEST(GammaBuild, ABaseUrlThatDoesNotParseIsAnErrorValue) {
  test::LoopbackServer server;
  const char* bad[] = {"", "gamma-api.quorvane.example", "https://:1/", "https://h:99999/"};
  const char* texts[] = {"URL error: relative URL without a base", "URL error: relative URL without a base",
                         "URL error: empty host", "URL error: invalid port number"};
  for (std::size_t i = 0; i < std::size(bad); ++i) {
    auto built = Gamma::builder().base_url(bad[i]).build();
    ASSERT_FALSE(built) << bad[i];
    EXPECT_EQ(built.error().kind(), core::ApiErrorKind::Url);
    EXPECT_EQ(built.error().to_string(), texts[i]);
  }
  EXPECT_EQ(server.request_count(), 0u);
}

TEST(GammaRateTable, RowsInOrderWithTheirIntervals) {
  const Gamma g = build(Gamma::builder());
  const core::RateLimiter& limiter = *g.client().rate_limiter();
  EXPECT_EQ(limiter.global_period().count(), 2778549);
  ASSERT_EQ(limiter.endpoints().size(), 6u);
  struct Row {
    const char* path;
    std::uint32_t limit;
    long long interval_ns;
  };
  const Row rows[] = {{"/comments", 200, 55865921}, {"/tags", 200, 55865921},
                      {"/markets", 300, 37174721},  {"/public-search", 350, 31847133},
                      {"/events", 500, 22271714},   {"/status", 100, 112359550}};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const core::EndpointLimit& e = limiter.endpoints()[i];
    EXPECT_EQ(e.path, rows[i].path);
    EXPECT_FALSE(e.method);
    EXPECT_FALSE(e.exact);
    ASSERT_EQ(e.buckets.size(), 1u);
    EXPECT_EQ(e.buckets[0]->limit(), rows[i].limit);
    EXPECT_EQ(e.buckets[0]->window(), std::chrono::seconds(10));
    EXPECT_EQ(e.buckets[0]->period().count(), rows[i].interval_ns) << rows[i].path;
  }

  struct Match {
    const char* path;
    const char* row;  // nullptr: the global budget alone
  };
  const Match matches[] = {
      {"/events", "/events"},          {"/events/1/tags", "/events"},   {"/events/slug/x", "/events"},
      {"/events/1/comments/count", "/events"},                          {"/markets/1/tags", "/markets"},
      {"/markets?x=1", "/markets"},    {"/tags", "/tags"},              {"/tags/slug/a/related-tags", "/tags"},
      {"/tagsX", nullptr},             {"/comments/user_address/0x1", "/comments"},
      {"/public-search", "/public-search"},                             {"/status", "/status"},
      {"/series", nullptr},            {"/series/1", nullptr},          {"/sports", nullptr},
      {"/sports/market-types", nullptr}, {"/teams", nullptr},           {"/public-profile", nullptr},
  };
  for (const Match& m : matches) {
    const core::EndpointLimit* row = limiter.match(m.path, nullptr);
    if (!m.row) {
      EXPECT_EQ(row, nullptr) << m.path << " held by " << row->path;
      continue;
    }
    ASSERT_NE(row, nullptr) << m.path;
    EXPECT_EQ(row->path, m.row) << m.path;
  }
}

// Two requests of one path back to back: the second waits for the global
// spacing and then for its row's, read off the injected clock.
class RateWaits : public ::testing::Test {
 protected:
  Gamma fresh() { return build(Gamma::builder().base_url(server_.base_url()).clock(clock_)); }

  // The pending sleep, in nanoseconds from `start`.
  long long pending_from(core::TimePoint start) {
    EXPECT_TRUE(eventually([&] { return clock_->sleepers() == 1; }));
    auto next = clock_->next_deadline();
    return next ? (*next - start).count() : -1;
  }

  test::LoopbackServer server_;
  std::shared_ptr<core::ManualClock> clock_ = std::make_shared<core::ManualClock>();
  test::AsyncRunner runner_;
};

TEST_F(RateWaits, ARowedPathWaitsForItsBucketAfterTheGlobalOne) {
  struct Case {
    const char* name;
    std::function<boost::asio::awaitable<bool>(const Gamma&)> call;
    long long row_interval_ns;  // 0: the global budget alone
  };
  auto ok = [](auto call) -> boost::asio::awaitable<bool> { co_return static_cast<bool>(co_await std::move(call)); };
  const Case cases[] = {
      {"event tags", [&](const Gamma& g) { return ok(g.events().tags("1").send()); }, 22271714},
      {"market tags", [&](const Gamma& g) { return ok(g.markets().tags("1").send()); }, 37174721},
      {"related tags", [&](const Gamma& g) { return ok(g.tags().get_related("1").send()); }, 55865921},
      {"series", [&](const Gamma& g) { return ok(g.series().list().send()); }, 0},
      {"teams", [&](const Gamma& g) { return ok(g.sports().list_teams().send()); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Gamma g = fresh();
    server_.set_default(Reply::json("[]"));
    const std::size_t before = server_.request_count();
    const core::TimePoint start = clock_->now();
    EXPECT_TRUE(runner_.run(c.call(g)));
    auto second = runner_.spawn(c.call(g));
    EXPECT_EQ(pending_from(start), 2778549);
    clock_->advance(2778549ns);
    if (c.row_interval_ns) {
      EXPECT_EQ(pending_from(start), c.row_interval_ns);
      clock_->advance(clock_->next_deadline().value() - clock_->now() - 1ns);
      std::this_thread::sleep_for(20ms);
      EXPECT_EQ(server_.request_count(), before + 1) << "sent early";
      clock_->advance(1ns);
    }
    EXPECT_TRUE(second.get());
    EXPECT_EQ(server_.request_count(), before + 2);
  }
}

// 429 and 425 answers are retried with the service's back-off: 500 ms (times
// [0.75, 1.25)) doubled per retry, at most three retries.
TEST_F(RateWaits, RetriesFollowTheServiceDefaults) {
  const Gamma g = fresh();
  server_.push(Reply::json(R"({"error":"slow down"})", 429));
  server_.push(Reply::with_status(425));
  server_.push(Reply::json(R"({"count":3})"));
  const core::TimePoint start = clock_->now();
  auto got = runner_.spawn(g.events().tweet_count("1").send());
  // Drive time forward whenever the request sleeps, until it is done.
  auto drive = [&](auto& fut) {
    while (fut.wait_for(1ms) != std::future_status::ready) {
      if (auto next = clock_->next_deadline()) clock_->advance_to(*next);
    }
  };
  drive(got);
  auto r = got.get();
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ(r->count, 3u);
  EXPECT_EQ(server_.request_count(), 3u);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(clock_->now() - start).count();
  EXPECT_GE(waited, 375 + 750);
  EXPECT_LE(waited, 624 + 1249);

  server_.push_n(4, Reply::json(R"({"error":"still busy"})", 429));
  auto gave_up = runner_.spawn(g.events().tweet_count("1").send());
  drive(gave_up);
  auto e = gave_up.get();
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().kind(), core::ApiErrorKind::RateLimit);
  EXPECT_EQ(e.error().to_string(), "Rate limit exceeded: still busy");
  EXPECT_EQ(server_.request_count(), 7u);
}

TEST(GammaBuild, TheTimeOutReachesEveryRequest) {
  test::LoopbackServer server;
  test::AsyncRunner runner;
  const Gamma g = build(Gamma::builder().base_url(server.base_url()).timeout_ms(200));
  Reply stalled;
  stalled.stall = true;
  server.push(stalled);
  const auto start = std::chrono::steady_clock::now();
  auto got = runner.run(g.tags().get("1").send());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind(), core::ApiErrorKind::Network);
  EXPECT_EQ(got.error().to_string(), "Network error: error sending request for url (" + server.base_url() + "/tags/1)");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_EQ(server.request_count(), 1u);  // a transport failure is never retried
}

TEST(GammaGroups, ShareOneCapOfFourRequestsInFlight) {
  test::LoopbackServer server;
  test::AsyncRunner runner;
  const Gamma g = build(Gamma::builder().base_url(server.base_url()));
  Reply held = Reply::json("[]");
  held.hold = true;
  server.push_n(5, held);
  auto a = runner.spawn(g.events().list().send());
  auto b = runner.spawn(g.markets().list().send());
  auto c = runner.spawn(g.tags().list().send());
  auto d = runner.spawn(g.comments().list().send());
  auto e = runner.spawn(g.series().list().send());
  ASSERT_TRUE(server.wait_for_held(4));
  std::this_thread::sleep_for(100ms);  // room for a fifth to slip in
  EXPECT_EQ(server.request_count(), 4u);
  server.release_held();
  ASSERT_TRUE(server.wait_for_held(1));
  server.release_held();
  EXPECT_TRUE(a.get());
  EXPECT_TRUE(b.get());
  EXPECT_TRUE(c.get());
  EXPECT_TRUE(d.get());
  EXPECT_TRUE(e.get());
  EXPECT_EQ(server.request_count(), 5u);
}

class Ping : public ::testing::Test {
 protected:
  Gamma gamma_for(const std::string& base, std::size_t cap = 4) {
    return build(Gamma::builder().base_url(base).max_concurrent(cap));
  }

  test::LoopbackServer server_;
  test::AsyncRunner runner_;
};

TEST_F(Ping, GetsStatusAtTheHostRootUnderItsRow) {
  const Gamma g = gamma_for(server_.base_url() + "/api/v1/?k=v");
  server_.push(Reply::with_status(204));
  auto got = runner_.run(g.health().ping().send());
  ASSERT_TRUE(got) << got.error().to_string();
  EXPECT_GE(got.value().count(), 0);
  ASSERT_EQ(server_.request_count(), 1u);
  EXPECT_EQ(server_.request(0).method, "GET");
  EXPECT_EQ(server_.request(0).target, "/status");
  // The "/status" cell is spent now; the permit is back.
  const auto& limiter = *g.client().rate_limiter();
  core::GcraCell& cell = limiter.match("/status", nullptr)->buckets[0]->cell();
  EXPECT_TRUE(cell.try_take(limiter.clock().now()).has_value());
  EXPECT_EQ(g.client().concurrency()->available(), 4u);
}

TEST_F(Ping, WaitsForAPermit) {
  const Gamma g = gamma_for(server_.base_url(), 1);
  Reply held = Reply::json("[]");
  held.hold = true;
  server_.push(held);
  auto list = runner_.spawn(g.events().list().send());
  ASSERT_TRUE(server_.wait_for_held(1));
  auto ping = runner_.spawn(g.health().ping().send());
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(server_.request_count(), 1u);
  server_.release_held();
  EXPECT_TRUE(list.get());
  EXPECT_TRUE(ping.get());
  EXPECT_EQ(server_.request(1).target, "/status");
}

TEST_F(Ping, ReturnsAtTheHeadOfA200WithoutReadingItsBody) {
  const Gamma g = gamma_for(server_.base_url());
  Reply endless = Reply::json("{\"status\":");
  endless.declared_length = 1000;
  endless.hang_after_body = true;
  server_.push(endless);
  auto ping = runner_.spawn(g.health().ping().send());
  ASSERT_EQ(ping.wait_for(3s), std::future_status::ready);
  auto got = ping.get();
  EXPECT_TRUE(got) << got.error().to_string();
  EXPECT_EQ(g.client().concurrency()->available(), 4u);
}

TEST_F(Ping, A429IsReturnedAtOnceWithoutRetryOrPause) {
  const Gamma g = gamma_for(server_.base_url());
  server_.push(Reply::json(R"({"error":"busy"})", 429).header("Retry-After", "30"));
  auto got = runner_.run(g.health().ping().send());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind(), core::ApiErrorKind::RateLimit);
  EXPECT_EQ(got.error().to_string(), "Rate limit exceeded: busy");
  EXPECT_EQ(server_.request_count(), 1u);
  EXPECT_FALSE(g.client().rate_limiter()->paused_until());
  EXPECT_EQ(g.client().concurrency()->available(), 4u);
  // A later request goes out at once.
  server_.push(Reply::json("[]"));
  auto later = runner_.spawn(g.series().list().send());
  ASSERT_EQ(later.wait_for(2s), std::future_status::ready);
  EXPECT_TRUE(later.get());
}

TEST_F(Ping, FailuresBecomeTheirCases) {
  const Gamma g = gamma_for(server_.base_url());
  server_.push(Reply::json(R"({"message":"db down"})", 500));
  auto failed = runner_.run(g.health().ping().send());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().to_string(), "API error: 500 - db down");

  server_.push(Reply::with_status(301).header("Location", "https://elsewhere.example/"));
  auto moved = runner_.run(g.health().ping().send());
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().to_string(), "API error: 301 - ");
  EXPECT_EQ(server_.request_count(), 2u);  // the redirect is not followed

  const Gamma closed = gamma_for("http://127.0.0.1:1/base/");
  auto unreachable = runner_.run(closed.health().ping().send());
  ASSERT_FALSE(unreachable);
  EXPECT_EQ(unreachable.error().kind(), core::ApiErrorKind::Network);
  EXPECT_EQ(unreachable.error().to_string(), "Network error: error sending request for url (http://127.0.0.1:1/status)");
  EXPECT_EQ(closed.client().concurrency()->available(), 4u);
}

// A base that parses but cannot hold a path: the ping fails before it takes a
// permit or a cell, and so does every request.
TEST_F(Ping, AnUnresolvablePathIsTheUrlErrorAtOnce) {
  const Gamma g = gamma_for("localhost:8080", 1);
  auto got = runner_.run(g.health().ping().send());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind(), core::ApiErrorKind::Url);
  EXPECT_EQ(got.error().to_string(), "URL error: relative URL with a cannot-be-a-base base");
  EXPECT_EQ(g.client().concurrency()->available(), 1u);
  const auto& limiter = *g.client().rate_limiter();
  core::GcraCell& cell = limiter.match("/status", nullptr)->buckets[0]->cell();
  EXPECT_FALSE(cell.try_take(limiter.clock().now()).has_value()) << "a cell was taken";
  auto list = runner_.run(g.events().list().send());
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().kind(), core::ApiErrorKind::Url);
}

TEST_F(Ping, ABaseUrlPasswordNeverShows) {
  const Gamma g = gamma_for("http://user:secret@127.0.0.1:1/");
  auto got = runner_.run(g.health().ping().send());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().to_string().find("secret"), std::string::npos) << got.error().to_string();
}

}  // namespace
}  // namespace qv::gamma
