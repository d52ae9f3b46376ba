// Every first-generation endpoint over the wire: the exact request target
// (pair order, joins, booleans, floats, enumeration texts) and the written
// form of a small realistic answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "support/async_runner.hpp"
#include "data/client.hpp"
#include "fixtures.hpp"
#include "json/writer.hpp"
#include "support/loopback_server.hpp"

namespace qv::data {
namespace {

namespace asio = boost::asio;
using test::Reply;

using Written = Result<std::string, DataApiError>;

// The answer as the Python record classes would receive it.
template <class T>
asio::awaitable<Written> written(asio::awaitable<Result<T, DataApiError>> call) {
  // Awaits the endpoint call. On success it converts the typed records to a JSON value and writes
  // it compactly; on failure it passes the error through unchanged.
  auto r = co_await std::move(call);
  if (!r) co_return Err{std::move(r).error()};
  co_return json::to_compact(json::to_value(r.value()));
}

using Texts = std::vector<std::string>;

// One endpoint call, the raw body the server answers with, the exact request target expected, and
// the written form expected for the decoded answer.
struct Case {
  const char* name;
  std::function<asio::awaitable<Written>(const DataApi&)> call;
  const char* answer;
  const char* target;
  const char* want;  // nullptr: only the target is checked
};

// Targets show that query pairs follow the order of the setter calls, with user placed first.
// Lists are joined with an encoded comma, spaces become "+", and floats use their shortest form
// (5.0 becomes "5", 0.0000001 keeps no exponent). In the written answers, keys come out sorted and
// whole floats keep ".0".
const Case kCases[] = {
    {"positions, no option", [](const DataApi& a) { return written(a.user("0xAbC ").list_positions().send()); },
     "[]", "/positions?user=0xAbC+", "[]"},
    {"positions, every option",
     [](const DataApi& a) {
       // Each option is set once, in the order the target lists them. limit(0) and a large offset
       // pass through unchanged.
       return written(a.user("0x7a1c")
                          .list_positions()
                          .market(Texts{"A", "B"})
                          .event_id(Texts{"E1"})
                          .size_threshold(0.0000001)
                          .redeemable(false)
                          .mergeable(true)
                          .limit(0)
                          .offset(4294967295u)
                          .sort_by(PositionSortBy::CashPnl)
                          .sort_direction(SortDirection::Desc)
                          .title("Rain?")
                          .send());
     },
     fixtures::kPositions,
     "/positions?user=0x7a1c&market=A%2CB&eventId=E1&sizeThreshold=0.0000001&redeemable=false"
     "&mergeable=true&limit=0&offset=4294967295&sortBy=CASH_PNL&sortDirection=DESC&title=Rain%3F",
     R"([{"asset":"5512","avgPrice":0.42,"cashPnl":9.64,"conditionId":"0xc0de","curPrice":0.5,)"
     R"("currentValue":60.25,"endDate":"2031-05-02","entryFeesUsdc":0.39,"eventSlug":"lisbon-weather",)"
     R"("grossInitialValue":51.0,"icon":"https://img.example/r.png","initialValue":50.61,)"
     R"("mergeable":true,"negativeRisk":false,"oppositeAsset":"5513","oppositeOutcome":"No",)"
     R"("outcome":"Yes","outcomeIndex":0,"percentPnl":19.05,"percentRealizedPnl":0.0,)"
     R"("proxyWallet":"0x7a1c","realizedPnl":0.0,"redeemable":false,"size":120.5,)"
     R"("slug":"rain-lisbon-friday","title":"Rain in Lisbon on Friday?","totalBought":120.5},)"
     R"({"asset":"9001","avgPrice":0.9,"cashPnl":0.15,"conditionId":"0xbeef","curPrice":0.95,)"
     R"("currentValue":2.85,"endDate":null,"entryFeesUsdc":null,"eventSlug":null,)"
     R"("grossInitialValue":null,"icon":null,"initialValue":2.7,"mergeable":false,)"
     R"("negativeRisk":true,"oppositeAsset":"9000","oppositeOutcome":"Yes","outcome":"No",)"
     R"("outcomeIndex":4294967295,"percentPnl":5.5,"percentRealizedPnl":-4.0,)"
     R"("proxyWallet":"0x7a1c","realizedPnl":-1.25,"redeemable":true,"size":3.0,"slug":"t",)"
     R"("title":"T","totalBought":3.0}])"},
    {"positions, repeated and empty options",
     [](const DataApi& a) {
       // Setting limit twice appends two pairs rather than replacing the first. An empty market
       // list adds no pair at all.
       return written(a.user("w").list_positions().market(Texts{}).limit(1).limit(2).size_threshold(5.0).send());
     },
     "[]", "/positions?user=w&limit=1&limit=2&sizeThreshold=5", "[]"},
    {"value",
     [](const DataApi& a) { return written(a.user("0x7a1c").positions_value().market(Texts{"A", "", "B"}).send()); },
     fixtures::kValue, "/value?user=0x7a1c&market=A%2C%2CB", R"([{"user":"0x7a1c","value":1234.5}])"},
    {"closed positions, every option",
     [](const DataApi& a) {
       // title("") still sends "title=", while an empty list is omitted. An empty element inside a
       // list is kept, as in the "value" case above, where it becomes "A%2C%2CB".
       return written(a.user("0x7a1c")
                          .closed_positions()
                          .market(Texts{"0xc1"})
                          .event_id(Texts{"9", "10"})
                          .title("")
                          .limit(25)
                          .offset(50)
                          .sort_by(ClosedPositionSortBy::RealizedPnl)
                          .sort_direction(SortDirection::Asc)
                          .send());
     },
     fixtures::kClosedPositions,
     "/closed-positions?user=0x7a1c&market=0xc1&eventId=9%2C10&title=&limit=25&offset=50"
     "&sortBy=REALIZED_PNL&sortDirection=ASC",
     R"([{"asset":"77","avgPrice":0.31,"conditionId":"0xc1","curPrice":1.0,"endDate":null,)"
     R"("eventSlug":null,"icon":null,"oppositeAsset":"78","oppositeOutcome":"Under",)"
     R"("outcome":"Over","outcomeIndex":1,"proxyWallet":"0x7a1c","realizedPnl":138.0,)"
     R"("slug":"final-over","timestamp":1767225600,"title":"Final score over 2.5?",)"
     R"("totalBought":200.0}])"},
    {"traded", [](const DataApi& a) { return written(a.user("0x7a1c").traded().send()); }, fixtures::kTraded,
     "/traded?user=0x7a1c", R"({"traded":12,"user":"0x7a1c"})"},
    {"user trades, every option",
     [](const DataApi& a) {
       // TradeSide::Unknown is still sent, as "UNKNOWN". In the answer, a negative timestamp and
       // the largest signed 64-bit timestamp both survive the round trip.
       return written(a.user("0x55")
                          .trades()
                          .market(Texts{"A", "B"})
                          .event_id(Texts{"E"})
                          .side(TradeSide::Unknown)
                          .taker_only(false)
                          .filter_type(TradeFilterType::Tokens)
                          .filter_amount(100.0)
                          .limit(10)
                          .offset(0)
                          .send());
     },
     fixtures::kTrades,
     "/trades?user=0x55&market=A%2CB&eventId=E&side=UNKNOWN&takerOnly=false&filterType=TOKENS"
     "&filterAmount=100&limit=10&offset=0",
     R"([{"asset":"101","bio":"","conditionId":"0xa1","eventSlug":null,"icon":null,"name":"mika",)"
     R"("outcome":"Yes","outcomeIndex":0,"price":0.61,"profileImage":null,)"
     R"("profileImageOptimized":null,"proxyWallet":"0x55","pseudonym":"Quiet-Heron","side":"BUY",)"
     R"("size":2.0,"slug":"turnout","timestamp":-5,"title":"Election turnout above 60%?",)"
     R"("transactionHash":"0xfeed"},)"
     R"({"asset":"102","bio":null,"conditionId":"0xa2","eventSlug":"e","icon":"i","name":null,)"
     R"("outcome":"No","outcomeIndex":1,"price":0.4,"profileImage":null,)"
     R"("profileImageOptimized":null,"proxyWallet":"0x56","pseudonym":null,"side":"UNKNOWN",)"
     R"("size":0.5,"slug":"x","timestamp":9223372036854775807,"title":"X","transactionHash":null}])"},
    {"trades list, no option", [](const DataApi& a) { return written(a.trades().list().send()); }, "[]",
     "/trades", "[]"},
    {"trades list, user first and empty",
     [](const DataApi& a) {
       // An empty user is still sent as "user=".
       return written(a.trades().list().user("").side(TradeSide::Buy).filter_type(TradeFilterType::Cash).filter_amount(0.5).send());
     },
     "[]", "/trades?user=&side=BUY&filterType=CASH&filterAmount=0.5", "[]"},
    {"activity, every option",
     [](const DataApi& a) {
       // The Unknown kind is dropped from the type list, while the duplicate Trade is kept. The
       // result is TRADE,MAKER_REBATE,TRADE.
       const ActivityType kinds[] = {ActivityType::Trade, ActivityType::Unknown, ActivityType::MakerRebate,
                                     ActivityType::Trade};
       // start(-1) goes out as a negative number. The answer's "side" values "buy" and "" are kept
       // as received, not normalised.
       return written(a.user("0x55")
                          .activity()
                          .market(Texts{"M"})
                          .event_id(Texts{"E1", "E2"})
                          .activity_type(kinds)
                          .side(TradeSide::Sell)
                          .start(-1)
                          .end(0)
                          .limit(100)
                          .offset(3)
                          .sort_by(ActivitySortBy::Tokens)
                          .sort_direction(SortDirection::Asc)
                          .send());
     },
     fixtures::kActivity,
     "/activity?user=0x55&market=M&eventId=E1%2CE2&type=TRADE%2CMAKER_REBATE%2CTRADE&side=SELL"
     "&start=-1&end=0&limit=100&offset=3&sortBy=TOKENS&sortDirection=ASC",
     R"([{"asset":"101","bio":"b","conditionId":"0xa1","icon":"i","name":"mika","outcome":"Yes",)"
     R"("outcomeIndex":0,"price":0.61,"profileImage":"p","profileImageOptimized":"po",)"
     R"("proxyWallet":"0x55","pseudonym":"Quiet-Heron","side":"buy","size":3.0,"slug":"turnout",)"
     R"("timestamp":1767225601,"title":"Turnout","transactionHash":"0xfeed","type":"TRADE",)"
     R"("usdcSize":1.83},)"
     R"({"asset":null,"bio":null,"conditionId":"0xa9","icon":null,"name":null,"outcome":null,)"
     R"("outcomeIndex":null,"price":null,"profileImage":null,"profileImageOptimized":null,)"
     R"("proxyWallet":"0x55","pseudonym":null,"side":null,"size":0.0,"slug":null,)"
     R"("timestamp":1767225700,"title":null,"transactionHash":null,"type":"UNKNOWN","usdcSize":5.0},)"
     R"({"asset":null,"bio":null,"conditionId":"0xaa","icon":null,"name":null,"outcome":null,)"
     R"("outcomeIndex":null,"price":null,"profileImage":null,"profileImageOptimized":null,)"
     R"("proxyWallet":"0x55","pseudonym":null,"side":"","size":1.0,"slug":null,"timestamp":1,)"
     R"("title":null,"transactionHash":null,"type":"TRADE","usdcSize":1.0}])"},
    {"activity, catch-all kinds only",
     [](const DataApi& a) {
       const ActivityType kinds[] = {ActivityType::Unknown};
       // With only the Unknown kind, and then an empty list, no type pair is sent.
       return written(a.user("w").activity().activity_type(kinds).activity_type({}).send());
     },
     "[]", "/activity?user=w", "[]"},
    {"holders",
     [](const DataApi& a) { return written(a.holders().list(Texts{"A", "B"}).limit(0).min_balance(5).send()); },
     fixtures::kHolders, "/holders?market=A%2CB&limit=0&minBalance=5",
     R"([{"holders":[{"amount":5000.0,"asset":"101","bio":"hi","display_username_public":true,)"
     R"("name":"otter","outcome_index":0,"profile_image":"p","profile_image_optimized":"po",)"
     R"("proxy_wallet":"0x1","pseudonym":"Calm-Otter","verified":false},)"
     R"({"amount":12.5,"asset":null,"bio":null,"display_username_public":null,"name":null,)"
     R"("outcome_index":0,"profile_image":null,"profile_image_optimized":null,)"
     R"("proxy_wallet":"0x2","pseudonym":null,"verified":null}],"token":"101"},)"
     R"({"holders":[],"token":"102"}])"},
    {"holders, null answer", [](const DataApi& a) { return written(a.holders().list(Texts{}).send()); },
     " null\n", "/holders", "[]"},
    {"trader leaderboard, every option",
     [](const DataApi& a) {
       // The leaderboard writes rank as a string and keeps null fields as null.
       return written(a.leaderboard()
                          .get()
                          .category(LeaderboardCategory::Economics)
                          .time_period(TimePeriod::Month)
                          .order_by(LeaderboardOrderBy::Vol)
                          .limit(10)
                          .offset(20)
                          .user("0x9")
                          .user_name("al ice")
                          .send());
     },
     fixtures::kLeaderboard,
     "/v1/leaderboard?category=ECONOMICS&timePeriod=MONTH&orderBy=VOL&limit=10&offset=20&user=0x9"
     "&userName=al+ice",
     R"([{"pnl":25000.0,"profileImage":"p","proxyWallet":"0x9","rank":"1","userName":"top",)"
     R"("verifiedBadge":true,"vol":1000000.5,"xUsername":"topx"},)"
     R"({"pnl":-3.5,"profileImage":null,"proxyWallet":"0xa","rank":"2","userName":null,)"
     R"("verifiedBadge":null,"vol":10.0,"xUsername":null}])"},
    {"trader leaderboard, no option", [](const DataApi& a) { return written(a.leaderboard().get().send()); },
     "[]", "/v1/leaderboard", "[]"},
    {"builder leaderboard",
     [](const DataApi& a) {
       // active_users carries the full unsigned 64-bit range in the answer.
       return written(a.builders().leaderboard().time_period(TimePeriod::Week).limit(10).offset(20).send());
     },
     fixtures::kBuilderRanking, "/v1/builders/leaderboard?timePeriod=WEEK&limit=10&offset=20",
     R"([{"active_users":18446744073709551615,"builder":"acme",)"
     R"("builder_logo":"https://img.example/acme.png","rank":"1","verified":true,"volume":1500.0},)"
     R"({"active_users":0,"builder":"zenith","builder_logo":null,"rank":"2","verified":false,)"
     R"("volume":10.25}])"},
    {"builder volume",
     [](const DataApi& a) {
       // A repeated time_period appends a second pair instead of overwriting the first.
       return written(a.builders().volume().time_period(TimePeriod::All).time_period(TimePeriod::Day).send());
     },
     fixtures::kBuilderVolume, "/v1/builders/volume?timePeriod=ALL&timePeriod=DAY",
     R"([{"active_users":7,"builder":"acme","builder_logo":null,"dt":"2031-01-01T00:00:00Z",)"
     R"("rank":"3","verified":false,"volume":99.5}])"},
    {"builder volume, no option", [](const DataApi& a) { return written(a.builders().volume().send()); },
     "[]", "/v1/builders/volume", "[]"},
    {"live volume",
     [](const DataApi& a) { return written(a.live_volume().get(18446744073709551615ull).send()); },
     fixtures::kLiveVolume, "/live-volume?id=18446744073709551615",
     R"([{"markets":[{"market":"0xc1","value":7.5},{"market":"0xc2","value":4.5}],"total":12.0},)"
     R"({"markets":[],"total":0.0}])"},
    {"open interest", [](const DataApi& a) { return written(a.open_interest().get().market(Texts{"A", "B"}).send()); },
     fixtures::kOpenInterest, "/oi?market=A%2CB",
     R"([{"market":"0xc1","value":310000.75},{"market":"GLOBAL","value":1.0}])"},
    {"open interest, no market",
     [](const DataApi& a) { return written(a.open_interest().get().market(Texts{}).send()); }, "[]", "/oi", "[]"},
};

// api_ is an optional so it can be built in SetUp after server_ exists. Declared last, it is
// destroyed before the runner and the server it talks to.
class Endpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    auto built = DataApi::builder().base_url(server_.base_url()).build();
    // A fatal failure here leaves api_ empty, and gtest then skips the test body.
    ASSERT_TRUE(built) << built.error().to_string();
    api_.emplace(std::move(built).value());
  }

  test::LoopbackServer server_;
  test::AsyncRunner runner_;
  std::optional<DataApi> api_;
};

// One reply is queued per case before its call, so request i belongs to case i. The target is
// checked before success is asserted, so a decode failure still reports whether the request itself
// was right.
TEST_F(Endpoints, SendExactTargetsAndDecodeTheirAnswers) {
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(c.name);
    server_.push(Reply::json(c.answer));
    Written got = runner_.run(c.call(*api_));
    // Waits until the i-th request is recorded before reading it.
    ASSERT_TRUE(server_.wait_for_requests(i + 1));
    auto req = server_.request(i);
    EXPECT_EQ(req.method, "GET");
    EXPECT_EQ(req.target, c.target);
    ASSERT_TRUE(got) << got.error().to_string();
    // Cases with a null want check only the target.
    if (c.want) {
      EXPECT_EQ(got.value(), c.want);
    }
  }
}

// A body of the wrong shape fails the whole call with a serialization error that carries a line
// and column. "{}" reports column 0, and "null" reports column 4.
TEST_F(Endpoints, ABadAnswerFailsTheWholeCallWithItsPosition) {
  struct Bad {
    std::function<asio::awaitable<Written>(const DataApi&)> call;
    const char* answer;
    const char* text;
  };
  // Wrong top-level types, trailing characters, a truncated literal and a missing required field
  // are each checked against the text they produce.
  const Bad cases[] = {
      {[](const DataApi& a) { return written(a.user("w").list_positions().send()); }, "{}",
       "Serialization error: invalid type: map, expected a sequence at line 1 column 0"},
      {[](const DataApi& a) { return written(a.user("w").list_positions().send()); }, "null",
       "Serialization error: invalid type: null, expected a sequence at line 1 column 4"},
      {[](const DataApi& a) { return written(a.trades().list().send()); }, "[] x",
       "Serialization error: trailing characters at line 1 column 4"},
      {[](const DataApi& a) { return written(a.holders().list(Texts{}).send()); }, "nul",
       "Serialization error: EOF while parsing a value at line 1 column 3"},
      {[](const DataApi& a) { return written(a.holders().list(Texts{}).send()); }, "nulls",
       "Serialization error: trailing characters at line 1 column 5"},
      {[](const DataApi& a) { return written(a.holders().list(Texts{}).send()); }, "{}",
       "Serialization error: invalid type: map, expected a sequence at line 1 column 0"},
      {[](const DataApi& a) { return written(a.live_volume().get(0).send()); }, R"({"total":1,"markets":[]})",
       "Serialization error: invalid type: map, expected a sequence at line 1 column 0"},
      {[](const DataApi& a) { return written(a.user("w").traded().send()); }, R"({"user":"w"})",
       "Serialization error: missing field `traded` at line 1 column 12"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.answer);
    server_.push(Reply::json(c.answer));
    Written got = runner_.run(c.call(*api_));
    ASSERT_FALSE(got);
    ASSERT_EQ(got.error().kind(), DataApiError::Kind::Api);
    EXPECT_EQ(got.error().api()->kind(), core::ApiErrorKind::Serialization);
    EXPECT_EQ(got.error().to_string(), c.text);
  }
}

// A 400 with a structured body keeps every field, including the optional parameter. The
// Retry-After header "\t1.5 " is trimmed and read as one second plus 500,000,000 ns.
TEST_F(Endpoints, AStructuredErrorKeepsItsHeaderAndFields) {
  server_.push(Reply::json(R"({"error":"limit too large","code":"invalid_request",)"
                           R"("retryable":false,"trace_id":"abc123","parameter":"limit"})",
                           400)
                   .header("Retry-After", "\t1.5 "));
  auto got = runner_.run(api_->user("w").list_positions().limit(100000).send());
  ASSERT_FALSE(got);
  const v2::V2Error* e = got.error().v2_error();
  ASSERT_NE(e, nullptr) << got.error().to_string();
  EXPECT_EQ(got.error().to_string(), "Data API 400 invalid_request: limit too large (trace_id abc123)");
  EXPECT_EQ(e->parameter, "limit");
  EXPECT_FALSE(e->retryable);
  EXPECT_EQ(e->retry_after, (v2::RetryAfter{1, 500'000'000}));
}

}  // namespace
}  // namespace qv::data
