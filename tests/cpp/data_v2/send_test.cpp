// Sending one second-generation request: failures as the pipeline makes them
// (serialization with position, structured errors read under the permit,
// retries of 429), the path replacing a base URL's own path.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/v2/client.hpp"
#include "support/async_runner.hpp"
#include "support/loopback_server.hpp"

namespace qv::data::v2 {
namespace {

using test::Reply;

class Send : public ::testing::Test {
 protected:
  DataV2 v2(const std::string& base) {
    auto built = DataApi::builder().base_url(base).build();
    EXPECT_TRUE(built);
    api_.emplace(std::move(built).value());
    return DataV2(*api_);
  }

  test::LoopbackServer server_;
  test::AsyncRunner runner_;
  std::optional<DataApi> api_;
};

TEST_F(Send, BodiesThatAreNotTheFormatAreSerializationErrors) {
  auto v = v2(server_.base_url());
  struct Case {
    const char* body;
    const char* text;
  };
  const Case cases[] = {
      {"", "Serialization error: EOF while parsing a value at line 1 column 0"},
      {R"({"data":null})", "Serialization error: invalid type: null, expected struct PortfolioValue at line 1 column 12"},
      {"{}", "Serialization error: missing field `data` at line 1 column 2"},
      {"<html>busy</html>", "Serialization error: expected value at line 1 column 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    server_.push(Reply::json(c.body));
    auto got = runner_.run(v.value("w").send());
    ASSERT_FALSE(got);
    ASSERT_NE(got.error().api(), nullptr);
    EXPECT_EQ(got.error().api()->kind(), core::ApiErrorKind::Serialization);
    EXPECT_EQ(got.error().to_string(), c.text);
  }
}

TEST_F(Send, AStructuredErrorBodyIsTheStructuredError) {
  auto v = v2(server_.base_url());
  server_.push(Reply::json(R"({"error":"no such wallet","code":"not_found","retryable":false,"trace_id":"t9"})", 404));
  auto got = runner_.run(v.user_stats("0x0").send());
  ASSERT_FALSE(got);
  ASSERT_NE(got.error().v2_error(), nullptr) << got.error().to_string();
  EXPECT_EQ(got.error().to_string(), "Data API 404 not_found: no such wallet (trace_id t9)");
  server_.push(Reply::with_status(500, "oops"));
  auto plain = runner_.run(v.status().send());
  ASSERT_FALSE(plain);
  ASSERT_NE(plain.error().api(), nullptr);
  EXPECT_EQ(plain.error().to_string(), "API error: 500 - oops");
  EXPECT_EQ(api_->data_client().concurrency()->available(), 4u);
}

TEST_F(Send, TooManyRequestsAreRetriedAndThePermitsComeBack) {
  auto v = v2(server_.base_url());
  server_.push(Reply::with_status(429));
  server_.push(Reply::with_status(425));
  server_.push(Reply::json(R"({"data":{"proxy_wallet":"w","value":2}})"));
  auto got = runner_.run(v.value("w").send());
  ASSERT_TRUE(got) << got.error().to_string();
  EXPECT_EQ(got->value, 2.0);
  EXPECT_EQ(server_.request_count(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(server_.request(i).target, "/v2/value?user=w");
  EXPECT_EQ(api_->data_client().concurrency()->available(), 4u);
}

TEST_F(Send, DataV2SharesTheDataHostsClient) {
  auto v = v2(server_.base_url());
  const core::HttpClient& data = api_->data_client();
  EXPECT_EQ(v.client().base_url().text(), data.base_url().text());
  EXPECT_EQ(v.client().concurrency(), data.concurrency());
  EXPECT_EQ(v.client().rate_limiter(), data.rate_limiter());
  DataV2 copy = v;
  EXPECT_EQ(copy.client().concurrency(), data.concurrency());
}

TEST_F(Send, ThePathReplacesTheBaseUrlsPath) {
  auto v = v2(server_.base_url() + "/api/v1/");
  server_.push(Reply::json(R"({"data":[],"pagination":{"limit":0,"offset":0,"has_more":false}})"));
  auto got = runner_.run(v.trades().cursor("").send());
  ASSERT_TRUE(got) << got.error().to_string();
  EXPECT_EQ(server_.request(0).target, "/v2/trades?cursor=");
}

TEST_F(Send, ATransportFailureIsANetworkErrorAndIsNotRetried) {
  auto v = v2(server_.base_url());
  Reply gone;
  gone.close_without_answer = true;
  server_.push(gone);
  server_.push(Reply::json(R"({"data":{"proxy_wallet":"w","value":2}})"));
  auto got = runner_.run(v.value("w").send());
  ASSERT_FALSE(got);
  ASSERT_NE(got.error().api(), nullptr);
  EXPECT_EQ(got.error().api()->kind(), core::ApiErrorKind::Network);
  EXPECT_EQ(got.error().to_string().rfind("Network error: ", 0), 0u) << got.error().to_string();
  EXPECT_EQ(server_.request_count(), 1u);
  EXPECT_EQ(api_->data_client().concurrency()->available(), 4u);
}

// Which row of the data service's rate table meters each route's path (the
// path the builder really sends); nullptr: the global quota alone.
TEST_F(Send, EachRouteMeetsItsRateTableRow) {
  auto v = v2(server_.base_url());
  const auto& limiter = *v.client().rate_limiter();
  constexpr long long k200 = 55865921;  // 200 per 10 s
  constexpr long long k400 = 27855153;  // 400 per 10 s
  const std::vector<std::string> none;
  struct Case {
    std::string path;
    const char* row;
    long long interval_ns;
  };
  const Case cases[] = {
      {v.trades().path(), "/v2/trades", k200},
      {v.activity("w").path(), "/v2/activity", k400},
      {v.combo_activity("w").path(), "/v2/activity", k400},
      {v.positions(PositionAnchor::User{"w"}).path(), "/v2/positions", k200},
      {v.combo_positions("w").path(), "/v2/positions/combos", k400},
      {v.value("w").path(), nullptr, 0},
      {v.user_pnl("w").path(), "/v2/user-pnl", k400},
      {v.user_stats("w").path(), nullptr, 0},
      {v.user_volume("w").path(), nullptr, 0},
      {v.approvals("w").path(), nullptr, 0},
      {v.leaderboard().path(), nullptr, 0},
      {v.leaderboard_user("w").path(), nullptr, 0},
      {v.builders_leaderboard().path(), nullptr, 0},
      {v.builder_volume().path(), nullptr, 0},
      {v.biggest_winners().path(), nullptr, 0},
      {v.holders(none).path(), "/v2/holders", k400},
      {v.prices_history("t").path(), nullptr, 0},
      {v.live_volume(none).path(), nullptr, 0},
      {v.open_interest().path(), nullptr, 0},
      {v.resolutions(ResolutionKey::QuestionId{"q"}).path(), nullptr, 0},
      {v.status().path(), nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const core::EndpointLimit* row = limiter.match(c.path, nullptr);
    if (!c.row) {
      EXPECT_EQ(row, nullptr) << "held by " << row->path;
      continue;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->path, c.row);
    ASSERT_EQ(row->buckets.size(), 1u);
    EXPECT_EQ(row->buckets[0]->period().count(), c.interval_ns);
  }
}

}  // namespace
}  // namespace qv::data::v2
