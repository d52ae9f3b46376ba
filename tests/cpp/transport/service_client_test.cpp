// The foundation's service-client factory (which failure wins, which
// setting comes from where) and the ping's routes (where the GET goes,
// whether it needs a permit).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "core/async/manual_clock.hpp"
#include "core/ping.hpp"
#include "core/service_client.hpp"
#include "support/async_runner.hpp"
#include "support/loopback_server.hpp"

namespace {
using namespace std::chrono_literals;
using qv::core::ApiError;
using qv::core::ApiErrorKind;
using qv::core::Clock;
using qv::core::ClientDefaults;
using qv::core::ClientOptions;
using qv::core::LimitError;
using qv::core::ManualClock;
using qv::core::Ping;
using qv::core::PingRoute;
using qv::core::RateLimiter;
using qv::test::AsyncRunner;
using qv::test::LoopbackServer;
using qv::test::Reply;
using LimiterResult = qv::Result<std::shared_ptr<RateLimiter>, LimitError>;

// Builds a limiter with a global quota of 1000 per 10s, no endpoint rows, and the clock it is
// handed, so the limiter runs on the same clock as the client that asks for it.
LimiterResult working_table(std::shared_ptr<Clock> clock) {
  return RateLimiter::create({1000, 10s}, {}, std::move(clock));
}
// Ignores the clock and always fails; the factory reports this as a Network "builder error" even
// when the URL is also bad, so the table is checked before the URL.
LimiterResult broken_table(std::shared_ptr<Clock>) { return qv::Err{LimitError::ZeroQuotaInterval}; }

// Service defaults; the factory tests only build clients and read their settings back, and the
// ping test replaces the base URL with the loopback server's.
constexpr ClientDefaults kDefaults{
    .base_url = "http://127.0.0.1:9/base",
    .timeout_ms = 1234,
    .pool_size = 2,
    .max_concurrent = 3,
    .retry = {.max_retries = 1, .initial_backoff_ms = 2, .max_backoff_ms = 3},
};

// The client's cap on requests in flight and its retry settings.
void expect_settings(const qv::core::HttpClient& client, std::size_t max_concurrent,
                     qv::core::RetryConfig retry) {
  // ASSERT in a void helper only returns from the helper, but it still keeps the next lines from
  // dereferencing a null pointer.
  ASSERT_NE(client.concurrency(), nullptr);
  // available() equals the cap only while no permit is held, so this is meaningful on a freshly
  // built client.
  EXPECT_EQ(client.concurrency()->available(), max_concurrent);
  EXPECT_EQ(client.retry_config().max_retries, retry.max_retries);
  EXPECT_EQ(client.retry_config().initial_backoff_ms, retry.initial_backoff_ms);
  EXPECT_EQ(client.retry_config().max_backoff_ms, retry.max_backoff_ms);
}

// Cases: a broken table wins over a bad URL and over a good one; the Url error appears only once
// the table builds.
TEST(ServiceClient, ABrokenTableThenTheUrlDecide) {
  struct Case {
    qv::core::MakeRateLimiter table;
    const char* base_url;
    ApiErrorKind kind;
    const char* text;
  };
  const Case cases[] = {
      {&broken_table, "not a url", ApiErrorKind::Network, "Network error: builder error"},
      {&broken_table, "http://127.0.0.1:9", ApiErrorKind::Network, "Network error: builder error"},
      {&working_table, "not a url", ApiErrorKind::Url, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base_url);
    ClientOptions options(kDefaults);
    options.base_url = c.base_url;
    auto built = qv::core::build_service_client(kDefaults, c.table, options);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error().kind(), c.kind);
    // The Url case passes nullptr text, so only its kind is compared.
    if (c.text) {
      EXPECT_EQ(built.error().to_string(), c.text);
    }
  }
}

TEST(ServiceClient, UnsetOptionsTakeTheServiceDefaults) {
  // Options built straight from the defaults, with nothing overridden, must yield exactly the
  // values in kDefaults.
  auto built = qv::core::build_service_client(kDefaults, &working_table, ClientOptions(kDefaults));
  ASSERT_TRUE(built.ok()) << built.error().to_string();
  EXPECT_EQ(built->base_url().text(), "http://127.0.0.1:9/base");
  expect_settings(*built, 3, {.max_retries = 1, .initial_backoff_ms = 2, .max_backoff_ms = 3});
  ASSERT_NE(built->rate_limiter(), nullptr);
}

TEST(ServiceClient, GivenOptionsWinAndTheClockIsSharedWithTheLimiter) {
  auto clock = std::make_shared<ManualClock>();
  ClientOptions options(kDefaults);
  options.base_url = "http://127.0.0.1:9/other";
  options.max_concurrent = 5;
  options.retry = qv::core::RetryConfig{.max_retries = 7, .initial_backoff_ms = 8, .max_backoff_ms = 9};
  options.clock = clock;
  auto built = qv::core::build_service_client(kDefaults, &working_table, options);
  ASSERT_TRUE(built.ok()) << built.error().to_string();
  EXPECT_EQ(built->base_url().text(), "http://127.0.0.1:9/other");
  expect_settings(*built, 5, *options.retry);
  // Compared by address: the client and the limiter must hold the given clock object itself, not
  // one of their own.
  EXPECT_EQ(&built->clock(), clock.get());
  EXPECT_EQ(built->rate_limiter()->clock_ptr(), clock);
}

TEST(PingRoute, WhereTheGetGoesAndWhetherItWaitsForAPermit) {
  struct Case {
    PingRoute route;
    const char* target;
    bool gated;
  };
  // A route without a path keeps the base URL's path and query; a route with a path replaces both,
  // e.g. "/status" instead of "/base/x?k=v".
  const Case cases[] = {
      {PingRoute{}, "/base/x?k=v", false},
      {PingRoute{.path = {}, .gated = true, .limiter_key = "/"}, "/base/x?k=v", true},
      {PingRoute{.path = "/status", .gated = true, .limiter_key = "/status"}, "/status", true},
  };
  LoopbackServer server;
  AsyncRunner rt;
  ClientOptions options(kDefaults);
  // Path and query in the base URL make it visible in the target whether the route kept or
  // replaced them.
  options.base_url = server.url("/base/x?k=v");
  options.max_concurrent = 1;
  auto client = qv::core::build_service_client(kDefaults, &working_table, options);
  ASSERT_TRUE(client.ok()) << client.error().to_string();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.target);
    server.push(Reply::with_status(204));
    // With max_concurrent 1, holding this permit blocks any ping that needs one.
    auto permit = rt.run(client->acquire_concurrency());  // the only one
    ASSERT_TRUE(permit && *permit);
    auto ping = rt.spawn(Ping<ApiError>(*client, c.route).send());
    if (c.gated) {
      // A fixed pause gives a gated ping time to send if it wrongly did; the count must still
      // equal the earlier cases' total i.
      std::this_thread::sleep_for(100ms);
      EXPECT_EQ(server.request_count(), i);  // nothing sent while the permit is held
      permit.reset();
    } else {
      // An ungated ping finishes while the permit is still held.
      EXPECT_EQ(ping.wait_for(5s), std::future_status::ready);  // the permit is not needed
      permit.reset();
    }
    auto got = ping.get();
    ASSERT_TRUE(got.ok()) << got.error().to_string();
    EXPECT_GE(got->count(), 0);
    ASSERT_EQ(server.request_count(), i + 1);
    EXPECT_EQ(server.request(i).target, c.target);
  }
}

}  // namespace
