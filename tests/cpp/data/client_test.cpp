// Building the data client, its rate table, and the health ping.
#include <gtest/gtest.h>

#include <optional>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "data/client.hpp"
#include "data/rate_table.hpp"
#include "support/async_runner.hpp"
#include "support/loopback_server.hpp"

namespace qv::data {
namespace {

using test::Reply;

// The default build makes three clients, one per host, that hold the same rate limiter and the
// same concurrency cap, so a request on any host spends from shared budgets. The equality checks
// compare the handles the clients hold, not their settings.
TEST(DataApiBuild, DefaultsGiveThreeHostsSharingOneLimiterAndCap) {
  // build() only assembles the clients, so this test needs no server.
  auto built = DataApi::builder().build();  // offline: nothing is sent
  ASSERT_TRUE(built) << built.error().to_string();
  const DataApi& api = built.value();
  EXPECT_EQ(api.data_client().base_url().text(), "https://data-api.quorvane.example/");
  EXPECT_EQ(api.pnl_client().base_url().text(), "https://pnl-api.quorvane.example/");
  EXPECT_EQ(api.leaderboard_client().base_url().text(), "https://lb-api.quorvane.example/");
  EXPECT_EQ(api.pnl_client().rate_limiter(), api.data_client().rate_limiter());
  EXPECT_EQ(api.leaderboard_client().concurrency(), api.data_client().concurrency());
  ASSERT_TRUE(api.data_client().concurrency());
  // An idle cap has four permits free; ShareOneCapOfFourRequestsInFlight depends on this number.
  EXPECT_EQ(api.data_client().concurrency()->available(), 4u);
  const auto& retry = api.data_client().retry_config();
  EXPECT_EQ(retry.max_retries, 3u);
  EXPECT_EQ(retry.initial_backoff_ms, 500u);
  EXPECT_EQ(retry.max_backoff_ms, 10000u);

  // The builder getters echo what was set. A five-millisecond timeout and a pool size of zero both
  // still build.
  auto b = DataApi::builder().timeout_ms(5).pool_size(0);
  EXPECT_EQ(b.timeout_ms(), 5u);
  EXPECT_EQ(b.pool_size(), 0u);
  EXPECT_TRUE(b.build());
}

// A base without a scheme fails URL parsing. The failure comes back as an error value of the Api
// kind, and its text comes from the URL parser.
TEST(DataApiBuild, ABaseUrlThatDoesNotParseIsAnErrorValue) {
  auto built = DataApi::builder().base_url("data-api.quorvane.example").build();
  ASSERT_FALSE(built);
  ASSERT_EQ(built.error().kind(), DataApiError::Kind::Api);
  EXPECT_EQ(built.error().to_string(), "URL error: relative URL without a base");
}

TEST(DataRateTable, FirstMatchingRowHoldsEachPath) {
  auto api = DataApi::builder().build().value();
  const auto& limiter = *api.data_client().rate_limiter();
  // The global period and the row count are pinned, so adding or dropping a row shows up here
  // before any lookup is checked.
  EXPECT_EQ(limiter.global_period().count(), 11123470);
  EXPECT_EQ(limiter.endpoints().size(), 11u);
  // One lookup per path: the row expected to hold it, and that row's bucket period in nanoseconds.
  struct Case {
    const char* path;
    const char* row;  // nullptr: the global budget alone
    long long interval_ns;
  };
  const Case cases[] = {
      {"/positions", "/positions", 74626865},
      {"/positions/x", "/positions", 74626865},
      {"/closed-positions", "/closed-positions", 74626865},
      {"/trades", "/trades", 55865921},
      {"/traded", nullptr, 0},
      {"/tradesx", nullptr, 0},
      {"/value", nullptr, 0},
      {"/activity", nullptr, 0},
      {"/holders", nullptr, 0},
      {"/v1/leaderboard", nullptr, 0},
      {"/live-volume", nullptr, 0},
      {"/oi", nullptr, 0},
      {"/v1/builders/volume", nullptr, 0},
      {"/user-pnl", "/user-pnl", 55865921},
      {"/v2/positions", "/v2/positions", 55865921},
      {"/v2/positions/combos", "/v2/positions/combos", 27855153},
      {"/v2/activity/combos", "/v2/activity", 27855153},
      {"/v2/trades", "/v2/trades", 55865921},
      {"/v2/user-pnl", "/v2/user-pnl", 27855153},
      {"/v2/holders", "/v2/holders", 27855153},
      {"/v2/leaderboard", nullptr, 0},
      {"/", "/", 112359550},
  };
  // Prefixes match only on whole path segments. "/positions/x" falls under "/positions", but
  // "/tradesx" and "/traded" match no row. The "/" row holds "/" alone, so "/value" gets only the
  // global budget. "/v2/activity/combos" lands on "/v2/activity", while "/v2/positions/combos" has
  // its own row.
  for (const Case& c : cases) {
    const core::EndpointLimit* row = limiter.match(c.path, nullptr);
    if (!c.row) {
      // gtest builds the message only when the check fails, which means row is non-null, so
      // row->path is not reached for a null row.
      EXPECT_EQ(row, nullptr) << c.path << " held by " << row->path;
      continue;
    }
    ASSERT_NE(row, nullptr) << c.path;
    EXPECT_EQ(row->path, c.row) << c.path;
    // Every row here carries exactly one bucket, so bucket 0's period is the row's interval.
    ASSERT_EQ(row->buckets.size(), 1u);
    EXPECT_EQ(row->buckets[0]->period().count(), c.interval_ns) << c.path;
  }
}

// Five calls through five different groups all point at one loopback server. Only four reach it
// while replies are held, which shows that the cap of four spans the groups rather than each
// group.
TEST(DataApiGroups, ShareOneCapOfFourRequestsInFlight) {
  test::LoopbackServer server;
  test::AsyncRunner runner;
  auto api = DataApi::builder().base_url(server.base_url()).build().value();
  Reply held = Reply::json("[]");
  // A held reply is not sent until release_held(), so each request stays in flight and keeps its
  // permit.
  held.hold = true;
  server.push_n(5, held);
  const std::vector<std::string> none;
  auto a = runner.spawn(api.user("w").positions_value().send());
  auto b = runner.spawn(api.open_interest().get().send());
  auto c = runner.spawn(api.holders().list(none).send());
  auto d = runner.spawn(api.leaderboard().get().send());
  auto e = runner.spawn(api.builders().volume().send());
  ASSERT_TRUE(server.wait_for_held(4));
  // If a fifth permit existed, this pause would give the fifth request time to arrive, and the
  // count would read five.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // room for a fifth to slip in
  EXPECT_EQ(server.request_count(), 4u);
  // Releasing the held replies finishes four calls and frees their permits. Only then does the
  // fifth request arrive, and it is held in turn.
  server.release_held();
  ASSERT_TRUE(server.wait_for_held(1));
  server.release_held();
  EXPECT_TRUE(a.get());
  EXPECT_TRUE(b.get());
  EXPECT_TRUE(c.get());
  EXPECT_TRUE(d.get());
  EXPECT_TRUE(e.get());
  // Each of the five calls reached the server exactly once.
  EXPECT_EQ(server.request_count(), 5u);
}

class Ping : public ::testing::Test {
 protected:
  // Builds a client against the given base. A build failure is recorded as a test failure with its
  // text.
  DataApi api_for(const std::string& base) {
    auto built = DataApi::builder().base_url(base).build();
    EXPECT_TRUE(built) << built.error().to_string();
    return std::move(built).value();
  }
  // Whether the "/" row's cell is spent right now (taking it if it was free).
  static bool root_row_spent(const DataApi& api) {
    const auto& limiter = *api.data_client().rate_limiter();
    core::GcraCell& cell = limiter.match("/", nullptr)->buckets[0]->cell();
    // A probe that finds the cell free takes it, so each check on a given api consumes the root
    // row's cell.
    return cell.try_take(limiter.clock().now()).has_value();
  }

  test::LoopbackServer server_;
  test::AsyncRunner runner_;
};

// A ping requests the base URL exactly as parsed, path and query included, and is charged to the
// "/" row.
TEST_F(Ping, GetsTheBaseUrlAsParsedUnderTheRootRow) {
  DataApi api = api_for(server_.base_url() + "/svc/base?k=v");
  server_.push(Reply::with_status(204));
  auto got = runner_.run(api.health().ping().send());
  ASSERT_TRUE(got) << got.error().to_string();
  // The success value is a duration, and it must not be negative.
  EXPECT_GE(got.value().count(), 0);
  ASSERT_EQ(server_.request_count(), 1u);
  EXPECT_EQ(server_.request(0).target, "/svc/base?k=v");
  EXPECT_TRUE(root_row_spent(api));

  // A request path replaces the base's path and query, and leaves "/" alone.
  DataApi other = api_for(server_.base_url() + "/svc/base?k=v");
  server_.push(Reply::json("[]"));
  ASSERT_TRUE(runner_.run(other.open_interest().get().send()));
  EXPECT_EQ(server_.request(1).target, "/oi");
  // /oi is charged to the global budget alone, so the root cell is still free here.
  EXPECT_FALSE(root_row_spent(other));
}

// A 429 comes back as the call's result after a single request. The limiter records no pause, and
// the permit is returned.
TEST_F(Ping, A429IsReturnedAtOnceWithoutRetryOrPause) {
  DataApi api = api_for(server_.base_url());
  server_.push(Reply::json(R"({"error":"busy","code":"rate_limited","retryable":true,"trace_id":"p1"})",
                           429)
                   .header("Retry-After", "3"));
  auto got = runner_.run(api.health().ping().send());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().to_string(), "Data API 429 rate_limited: busy (trace_id p1)");
  // Retry-After "3" is read into whole seconds and nanoseconds, here {3, 0}.
  EXPECT_EQ(got.error().v2_error()->retry_after, (v2::RetryAfter{3, 0}));
  EXPECT_EQ(server_.request_count(), 1u);
  EXPECT_FALSE(api.data_client().rate_limiter()->paused_until());
  EXPECT_EQ(api.data_client().concurrency()->available(), 4u);
}

// Three failures are checked: a structured 500 body, an unfollowed redirect, and a refused
// connection. Each one maps to its own error case and text.
TEST_F(Ping, FailuresBecomeTheirCases) {
  DataApi api = api_for(server_.base_url());
  server_.push(Reply::json(R"({"error":"db down","code":"dependency_unavailable",)"
                           R"("retryable":true,"trace_id":"t7"})",
                           500));
  auto structured = runner_.run(api.health().ping().send());
  ASSERT_FALSE(structured);
  EXPECT_EQ(structured.error().to_string(), "Data API 500 dependency_unavailable: db down (trace_id t7)");

  server_.push(Reply::with_status(301).header("Location", "https://elsewhere.example/"));
  auto moved = runner_.run(api.health().ping().send());
  ASSERT_FALSE(moved);
  // A 3xx is treated as a plain API error with an empty message.
  EXPECT_EQ(moved.error().to_string(), "API error: 301 - ");
  EXPECT_EQ(server_.request_count(), 2u);  // the redirect is not followed

  // Nothing is expected to listen on port 1, so the send fails before any response.
  DataApi closed = api_for("http://127.0.0.1:1");
  auto unreachable = runner_.run(closed.health().ping().send());
  ASSERT_FALSE(unreachable);
  ASSERT_NE(unreachable.error().api(), nullptr);
  EXPECT_EQ(unreachable.error().api()->kind(), core::ApiErrorKind::Network);
  EXPECT_EQ(unreachable.error().to_string(),
            "Network error: error sending request for url (http://127.0.0.1:1/)");
  // The permit comes back even when the send itself fails.
  EXPECT_EQ(closed.data_client().concurrency()->available(), 4u);
}

}  // namespace
}  // namespace qv::data
