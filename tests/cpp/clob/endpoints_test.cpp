// Every market-data and health operation against the loopback server: the
// exact method, target and headers sent, and a realistic answer decoded and
// written back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "clob/client.hpp"
#include "clob/support.hpp"
#include "json/writer.hpp"
#include "support/async_runner.hpp"
#include "support/loopback_server.hpp"

namespace qv::clob {
namespace {

using namespace std::chrono_literals;
using qv::test::AsyncRunner;
using qv::test::LoopbackServer;
using qv::test::RecordedRequest;
using qv::test::Reply;
using test::make_clob;
using test::text_of;

using Call = std::function<std::string(AsyncRunner&, const Markets&)>;

// Wraps a single-request builder. It checks that the request is an unauthenticated GET on chain
// 137 with no body and no signer cost, then sends it on the runner and renders the result with
// text_of.
template <class Make>
Call call(Make make) {
  return [make](AsyncRunner& rt, const Markets& m) {
    auto req = make(m);
    EXPECT_TRUE(std::holds_alternative<AuthMode::None>(req.auth().mode));
    EXPECT_FALSE(req.signer_cost());
    EXPECT_FALSE(req.body());
    EXPECT_EQ(req.method(), HttpMethod::get());
    EXPECT_EQ(req.chain_id(), 137u);
    return text_of(rt.run(std::move(req).send()));
  };
}
// Does the same for list builders, which are checked only for their auth, signer cost and method.
template <class Make>
Call list_call(Make make) {
  return [make](AsyncRunner& rt, const Markets& m) {
    auto list = make(m);
    EXPECT_TRUE(std::holds_alternative<AuthMode::None>(list.auth().mode));
    EXPECT_FALSE(list.signer_cost());
    EXPECT_EQ(list.method(), HttpMethod::get());
    return text_of(rt.run(std::move(list).send()));
  };
}

// Nothing of the authentication or a body on a plain GET.
void expect_plain_get(const RecordedRequest& r) {
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(r.count_header("content-type"), 0u);
  // rfind(prefix, 0) returns 0 only for a name starting with QV_, so no authentication header may
  // appear.
  for (const auto& h : r.headers) EXPECT_NE(h.first.rfind("QV_", 0), 0u) << h.first;
}

// A market as the server sends it, with members in the server's order and an icon field that the
// decoded record does not keep.
constexpr const char* kMarketAnswer =
    R"({"condition_id":"0x5f1c","question_id":"0x9e2b","tokens":[{"token_id":"7104","outcome":"Yes","price":0.5,"winner":false}],)"
    R"("rewards":{"rates":null,"min_size":0,"max_spread":0},"minimum_order_size":5,"minimum_tick_size":0.01,)"
    R"("description":"d","category":"weather","end_date_iso":"2027-12-31T00:00:00Z","question":"q?",)"
    R"("active":true,"closed":false,"archived":false,"accepting_orders":true,"neg_risk":false,)"
    R"("neg_risk_market_id":"","enable_order_book":true,"icon":"https://img.example/x.png"})";
// The decoded market written back. Keys are sorted and icon is gone. minimum_order_size is read
// from 5 and written as the float 5.0, while rewards keeps its integer zeros.
constexpr const char* kMarketWritten =
    R"({"accepting_orders":true,"active":true,"archived":false,"category":"weather","closed":false,)"
    R"("condition_id":"0x5f1c","description":"d","enable_order_book":true,"end_date_iso":"2027-12-31T00:00:00Z",)"
    R"("minimum_order_size":5.0,"minimum_tick_size":0.01,"neg_risk":false,"neg_risk_market_id":"",)"
    R"("question":"q?","question_id":"0x9e2b","rewards":{"max_spread":0,"min_size":0,"rates":null},)"
    R"("tokens":[{"outcome":"Yes","price":0.5,"token_id":"7104","winner":false}]})";

TEST(ClobEndpoints, MarketData) {
  // Paged answers wrap records in data with a next_cursor; all list operations share this answer
  // and its written form.
  const std::string list_answer = std::string(R"({"data":[)") + kMarketAnswer + R"(],"next_cursor":"MTAw"})";
  // text_of prefixes a success with "ok ".
  const std::string list_written = std::string(R"(ok {"data":[)") + kMarketWritten + R"(],"next_cursor":"MTAw"})";
  struct Case {
    const char* name;
    Call call;
    std::string target;
    std::string answer;
    std::string want;
  };
  // The written forms show the decoding rules. tick_size turns the number 0.001 into the text
  // "0.001", spread and last_trade_price add the fields they lack as null, prices_history writes p
  // = 1 as 1.0, and an empty market list gains next_cursor null. Query values are form-encoded, so
  // "a b&c" goes out as a+b%26c.
  const std::vector<Case> cases = {
      {"order_book", call([](const Markets& m) { return m.order_book("7104"); }), "/book?token_id=7104",
       R"({"market":"0x5f1c","asset_id":"7104","timestamp":"1767225600123","hash":"ab12",)"
       R"("bids":[{"price":"0.49","size":"120.50"}],"asks":[{"price":"0.51","size":"3"}],)"
       R"("min_order_size":"5","tick_size":"0.01","neg_risk":false,"last_trade_price":"0.500"})",
       R"(ok {"asks":[{"price":"0.51","size":"3"}],"asset_id":"7104","bids":[{"price":"0.49","size":"120.50"}],)"
       R"("hash":"ab12","last_trade_price":"0.500","market":"0x5f1c","min_order_size":"5","neg_risk":false,)"
       R"("tick_size":"0.01","timestamp":"1767225600123"})"},
      {"price buy", call([](const Markets& m) { return m.price("7104", OrderSide::Buy); }),
       "/price?token_id=7104&side=BUY", R"({"price":"0.51"})", R"(ok {"price":"0.51"})"},
      {"price sell", call([](const Markets& m) { return m.price("a b&c", OrderSide::Sell); }),
       "/price?token_id=a+b%26c&side=SELL", R"({"price":"0.49"})", R"(ok {"price":"0.49"})"},
      {"midpoint", call([](const Markets& m) { return m.midpoint("7104"); }), "/midpoint?token_id=7104",
       R"({"mid":"0.5"})", R"(ok {"mid":"0.5"})"},
      {"spread", call([](const Markets& m) { return m.spread("7104"); }), "/spread?token_id=7104",
       R"({"spread":"0.02","bid":"0.49","ask":"0.51"})",
       R"(ok {"ask":"0.51","bid":"0.49","spread":"0.02","token_id":null})"},
      {"tick_size", call([](const Markets& m) { return m.tick_size("7104"); }), "/tick-size?token_id=7104",
       R"({"minimum_tick_size":0.001})", R"(ok {"minimum_tick_size":"0.001"})"},
      {"neg_risk", call([](const Markets& m) { return m.neg_risk("7104"); }), "/neg-risk?token_id=7104",
       R"({"neg_risk":true})", R"(ok {"neg_risk":true})"},
      {"fee_rate", call([](const Markets& m) { return m.fee_rate("7104"); }), "/fee-rate?token_id=7104",
       R"({"base_fee":0})", R"(ok {"base_fee":0})"},
      {"last_trade_price", call([](const Markets& m) { return m.last_trade_price("7104"); }),
       "/last-trade-price?token_id=7104", R"({"price":"0.5","side":"BUY"})",
       R"(ok {"last_trade_price":null,"price":"0.5","side":"BUY","timestamp":null,"token_id":null})"},
      {"prices_history", call([](const Markets& m) { return m.prices_history("7104"); }),
       "/prices-history?market=7104", R"({"history":[{"t":1767225600,"p":0.5},{"t":1767229200,"p":1}]})",
       R"(ok {"history":[{"p":0.5,"t":1767225600},{"p":1.0,"t":1767229200}]})"},
      {"get", call([](const Markets& m) { return m.get("0x5f1c"); }), "/markets/0x5f1c", kMarketAnswer,
       std::string("ok ") + kMarketWritten},
      {"get_by_token_ids", call([](const Markets& m) {
         // Each id becomes its own clob_token_ids pair in the given order. The repeated 7104 is
         // sent twice, not deduplicated, and the space is sent as +.
         const std::vector<std::string> ids = {"7104", "7 105", "7104"};
         return m.get_by_token_ids(ids);
       }),
       "/markets?clob_token_ids=7104&clob_token_ids=7+105&clob_token_ids=7104", list_answer, list_written},
      {"get_by_token_ids empty", call([](const Markets& m) { return m.get_by_token_ids(core::TextList{}); }), "/markets",
       R"({"data":[]})", R"(ok {"data":[],"next_cursor":null})"},
      {"list", list_call([](const Markets& m) { return m.list(); }), "/markets", list_answer, list_written},
      {"simplified", list_call([](const Markets& m) { return m.simplified(); }), "/simplified-markets",
       list_answer, list_written},
      {"sampling", list_call([](const Markets& m) { return m.sampling(); }), "/sampling-markets", list_answer,
       list_written},
      {"sampling_simplified", list_call([](const Markets& m) { return m.sampling_simplified(); }),
       "/sampling-simplified-markets", list_answer, list_written},
  };
  LoopbackServer server;
  AsyncRunner rt;
  auto clob = make_clob(server.base_url());
  // One client serves every case in turn, so the server's request i is the one that case i made.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Queues exactly one reply, which this case's request consumes.
    server.push(Reply::json(c.answer));
    EXPECT_EQ(c.call(rt, clob.markets()), c.want) << c.name;
    // Waits until the server has recorded i + 1 requests before reading request i.
    ASSERT_TRUE(server.wait_for_requests(i + 1));
    const RecordedRequest r = server.request(i);
    EXPECT_EQ(r.target, c.target) << c.name;
    expect_plain_get(r);
  }
}

TEST(ClobEndpoints, MarketIdIsOneEncodedSegment) {
  struct Case {
    std::string id;
    std::string target;
  };
  // The id is percent-encoded as one path segment. Reserved and non-ASCII bytes are written in
  // upper-case hex, and "." and ".." are encoded so they are not dot segments. "...", the empty id
  // and the unreserved -._~ pass as they are.
  const std::vector<Case> cases = {
      {"0xabc", "/markets/0xabc"},
      {"a/b", "/markets/a%2Fb"},
      {"a b?c#d", "/markets/a%20b%3Fc%23d"},
      {"\xC3\xA9t\xC3\xA9", "/markets/%C3%A9t%C3%A9"},
      {"", "/markets/"},
      {".", "/markets/%2E"},
      {"..", "/markets/%2E%2E"},
      {"...", "/markets/..."},
      {"-._~", "/markets/-._~"},
  };
  LoopbackServer server;
  AsyncRunner rt;
  auto clob = make_clob(server.base_url() + "/base/path?q=1");  // the base path and query are replaced
  // One default reply answers every case, so nothing needs queuing per request.
  server.set_default(Reply::json(kMarketAnswer));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Each send must succeed; its target is then compared byte for byte.
    EXPECT_TRUE(rt.run(clob.markets().get(cases[i].id).send()));
    EXPECT_EQ(server.request(i).target, cases[i].target) << cases[i].id;
  }
}

TEST(ClobEndpoints, CalculatePricePostsItsSortedBody) {
  LoopbackServer server;
  AsyncRunner rt;
  auto clob = make_clob(server.base_url());
  server.push(Reply::json(R"({"price":"0.515"})"));
  server.push(Reply::json(R"({"price":"0.485"})"));
  EXPECT_EQ(text_of(rt.run(clob.markets().calculate_price("123", OrderSide::Buy, "10").send())), R"(ok {"price":"0.515"})");
  EXPECT_EQ(text_of(rt.run(clob.markets().calculate_price("7\"1", OrderSide::Sell, "00.50e1").send())),
            R"(ok {"price":"0.485"})");
  const auto a = server.request(0), b = server.request(1);
  EXPECT_EQ(a.method, "POST");
  EXPECT_EQ(a.target, "/calculate-price");
  // Keys come out sorted (amount, side, token_id) whatever the argument order, and the amount
  // stays a string.
  EXPECT_EQ(a.body, R"({"amount":"10","side":"BUY","token_id":"123"})");
  EXPECT_EQ(a.count_header("content-type"), 1u);
  EXPECT_EQ(a.header("content-type"), "application/json");
  // The amount text is sent as given, not normalised, and the quote in the token id is escaped by
  // the JSON writer.
  EXPECT_EQ(b.body, R"({"amount":"00.50e1","side":"SELL","token_id":"7\"1"})");
  // Posting still carries no authentication header.
  for (const auto& h : a.headers) EXPECT_NE(h.first.rfind("QV_", 0), 0u) << h.first;
  // The answer is read like a price: text only.
  server.push(Reply::json(R"({"price":0.5})"));
  // Column 12 is the last byte of 0.5 in {"price":0.5}, counting bytes from 1.
  EXPECT_EQ(text_of(rt.run(clob.markets().calculate_price("1", OrderSide::Buy, "1").send())),
            "Serialization error: invalid type: floating point `0.5`, expected a string at line 1 column 12");
}

// The builder holds its method and its body before anything is sent.
TEST(ClobEndpoints, CalculatePriceBuilderHoldsItsMethodAndBody) {
  // Nothing is sent here, so the address is never contacted.
  auto clob = make_clob("http://127.0.0.1:1");
  const auto b = clob.markets().calculate_price("9", OrderSide::Sell, "2.5");
  EXPECT_EQ(b.method(), HttpMethod::post());
  EXPECT_EQ(b.path(), "/calculate-price");
  EXPECT_TRUE(b.query_pairs().empty());
  ASSERT_TRUE(b.body());
  // The stored body is already a JSON value, with its members sorted before anything is sent.
  EXPECT_EQ(json::to_compact(*b.body()), R"({"amount":"2.5","side":"SELL","token_id":"9"})");
  EXPECT_TRUE(std::holds_alternative<AuthMode::None>(b.auth().mode));
  EXPECT_FALSE(b.signer_cost());
}

TEST(ClobEndpoints, ServerTime) {
  LoopbackServer server;
  AsyncRunner rt;
  auto clob = make_clob(server.base_url());
  // The trailing newline after the integer is accepted.
  server.push(Reply::json("1767225600\n"));
  server.push(Reply::json(R"("1767225600")"));
  EXPECT_EQ(text_of(rt.run(clob.health().server_time().send())), "ok 1767225600");
  // A quoted number is refused where an i64 is expected; column 12 is the closing quote of the
  // 12-byte text.
  EXPECT_EQ(text_of(rt.run(clob.health().server_time().send())),
            "Serialization error: invalid type: string \"1767225600\", expected i64 at line 1 column 12");
  EXPECT_EQ(server.request(0).target, "/time");
  expect_plain_get(server.request(0));
}

TEST(ClobEndpoints, PingIsOneUnmeteredGetOfTheBaseUrl) {
  LoopbackServer server;
  AsyncRunner rt;
  auto clock = std::make_shared<core::ManualClock>();
  // Unlike the endpoint calls, ping keeps the base URL's path and query as its target.
  auto clob = make_clob(server.base_url() + "/status?x=1", clock);

  // Goes out while all eight permits are held.
  Reply held = Reply::json("{}");
  held.hold = true;
  // Eight replies held open keep eight requests in flight.
  server.push_n(8, held);
  std::vector<std::future<Result<json::Value, ClobError>>> busy;
  for (int i = 0; i < 8; ++i) {
    clock->advance(1s);
    // Each request is spawned, not awaited, and the loop waits until the server holds it before
    // starting the next.
    busy.push_back(rt.spawn(Request<json::Value>(clob.http().clone(), "/x", 137).send()));
    ASSERT_TRUE(server.wait_for_held(static_cast<std::size_t>(i + 1)));
  }
  // Confirms every permit is taken before the ping is sent.
  EXPECT_EQ(clob.http().concurrency()->available(), 0u);
  // A 2xx head is enough: the body is never waited for.
  Reply slow_body = Reply::json(std::string(100, ' ') + "{}");
  // About 102 of the 10000 declared bytes arrive before the connection hangs, so reading the body
  // would never finish.
  slow_body.declared_length = 10000;
  slow_body.hang_after_body = true;
  server.push(slow_body);
  auto ok = rt.run(clob.health().ping().send());
  ASSERT_TRUE(ok) << ok.error().to_string();
  // The returned value's count must not be negative.
  EXPECT_GE(ok.value().count(), 0);
  // This is the ninth request, index 8, after the eight held ones.
  EXPECT_EQ(server.request(8).target, "/status?x=1");
  expect_plain_get(server.request(8));
  server.release_held();
  // Releasing the held replies lets every spawned request finish successfully.
  for (auto& f : busy) EXPECT_TRUE(f.get());

  // Failures: read once, never retried, no pause recorded.
  server.push(Reply::json(R"({"error":"maintenance"})", 503));
  // A 503 becomes an API error carrying the status and the body's error text.
  EXPECT_EQ(text_of(rt.run(clob.health().ping().send())), "API error: 503 - maintenance");
  server.push(Reply::json(R"({"error":"slow down"})", 429).header("Retry-After", "5"));
  // A 429 maps to the rate-limit error with the body's text.
  EXPECT_EQ(text_of(rt.run(clob.health().ping().send())), "Rate limit exceeded: slow down");
  // Retry-After 5 on a ping leaves the shared rate limiter with no pause.
  EXPECT_FALSE(clob.http().rate_limiter()->paused_until());
  // 11 = 8 held + 1 slow-body ping + 2 failed pings, so neither failure was sent twice.
  EXPECT_EQ(server.request_count(), 11u);

  auto gone = make_clob("http://127.0.0.1:1");
  auto r = rt.run(gone.health().ping().send());
  ASSERT_FALSE(r);
  // The connection failure is a Network error naming the base URL with a trailing slash.
  EXPECT_EQ(r.error().to_string(), "Network error: error sending request for url (http://127.0.0.1:1/)");
}

}  // namespace
}  // namespace qv::clob
