// Reading the records: which key is reported missing, which types are
// refused, and the array form. Each case edits one valid object, so a case
// shows exactly the fault it is about.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/query.hpp"
#include "data/records.hpp"
#include "json/parse.hpp"
#include "json/writer.hpp"

namespace qv::data {
namespace {

// A valid object of each record, keys in the service's spelling.
constexpr const char* kPosition =
    R"({"proxyWallet":"w","asset":"a","conditionId":"c","size":1,"avgPrice":0.5,"initialValue":0.5,)"
    R"("currentValue":0.5,"cashPnl":0,"percentPnl":0,"totalBought":1,"realizedPnl":0,)"
    R"("percentRealizedPnl":0,"curPrice":0.5,"redeemable":false,"mergeable":false,"title":"t",)"
    R"("slug":"s","outcome":"Yes","outcomeIndex":0,"oppositeOutcome":"No","oppositeAsset":"b",)"
    R"("negativeRisk":false})";
constexpr const char* kTrade =
    R"({"proxyWallet":"w","side":"SELL","asset":"a","conditionId":"c","size":1,"price":0.5,)"
    R"("timestamp":1,"title":"t","slug":"s","outcome":"Yes","outcomeIndex":0})";
constexpr const char* kActivity =
    R"({"proxyWallet":"w","timestamp":1,"conditionId":"c","type":"SPLIT","size":1,"usdcSize":1})";
// kHolder holds three of the eleven fields that the Holder array form needs, and the missing-key
// cases below show that these three are the required ones.
constexpr const char* kHolder = R"({"proxyWallet":"w","amount":1,"outcomeIndex":0})";
constexpr const char* kRanking = R"({"rank":"1","proxyWallet":"w","vol":1,"pnl":1})";
// The builder records read this same object. With rank and builder both dropped, BuilderRanking
// names rank and BuilderVolume names builder, so the two look for their required keys in different
// orders.
constexpr const char* kBuilder =
    R"({"rank":"1","builder":"b","volume":1,"activeUsers":1,"verified":true,"dt":"d"})";
constexpr const char* kClosed =
    R"({"proxyWallet":"w","asset":"a","conditionId":"c","avgPrice":0.5,"totalBought":1,)"
    R"("realizedPnl":0,"curPrice":1,"timestamp":1,"title":"t","slug":"s","outcome":"Yes",)"
    R"("outcomeIndex":0,"oppositeOutcome":"No","oppositeAsset":"b"})";

// `base` with some keys removed and others set (raw JSON texts), as one
// compact object inside a list.
std::string edited(const char* base, std::vector<std::string> drop,
                   std::vector<std::pair<std::string, std::string>> set = {}) {
  // Calling value() assumes the base text parses, which holds for each literal above.
  json::Value v = json::parse_value(base).value();
  json::Object kept;
  // Members are copied in their original order, so the written text keeps the base's key order,
  // and every error column in the cases below depends on that order.
  for (const auto& m : v.as_object())
    if (std::find(drop.begin(), drop.end(), m.key) == drop.end()) kept.push_back(m);
  json::Value out(std::move(kept));
  std::string text = json::to_compact(out);
  for (const auto& [k, raw] : set) {  // appended raw, so duplicates stay duplicates
    // pop_back removes the closing brace, so the new member goes in before a fresh brace. Example:
    // kRanking with rank dropped and rank set to 1 gives
    // [{"proxyWallet":"w","vol":1,"pnl":1,"rank":1}], and the reader reports the integer at column
    // 44, its last byte.
    text.pop_back();
    text += ",\"" + k + "\":" + raw + "}";
  }
  // The brackets make each body a one-element list, which is what outcome reads, so every column
  // counts the leading [ as column 1.
  return "[" + text + "]";
}

// Reads the body as a list of T and reduces the result to "ok" or to the error's full text with
// line and column, so each case compares a single string.
template <class T>
std::string outcome(const std::string& body) {
  auto r = json::read_document<std::vector<T>>(body);
  return r ? "ok" : r.error().to_string();
}

// One table row: the reader to run, the JSON body, and the exact text expected back.
struct Case {
  std::function<std::string(const std::string&)> read;
  std::string body;
  std::string want;
};

TEST(Records, ReportTheFirstMissingKeyAndRefuseWrongTypes) {
  // Each instance of outcome is wrapped in the std::function of Case, so one table can mix record
  // types.
  const auto position = outcome<Position>;
  const auto trade = outcome<Trade>;
  const auto activity = outcome<Activity>;
  const auto holder = outcome<Holder>;
  const auto ranking = outcome<TraderRanking>;
  const auto b_rank = outcome<BuilderRanking>;
  const auto b_vol = outcome<BuilderVolume>;
  const auto closed = outcome<ClosedPosition>;
  // Missing keys are reported at the object's closing brace, type and range errors at the last
  // byte of the bad value, and duplicates at the closing quote of the repeated key; kRanking plus
  // a second rank ends that key at column 53. When two keys are dropped only one is named, and
  // snake_case spellings never stand in for a required key. A short array is caught at its closing
  // bracket, and an extra element is refused as trailing characters at that element. A null or
  // numeric side or activity type gets the bare message expected value.
  const Case cases[] = {
      // Position
      {position, edited(kPosition, {}), "ok"},
      {position, edited(kPosition, {"negativeRisk"}), "missing field `negativeRisk` at line 1 column 345"},
      {position, edited(kPosition, {"negativeRisk"}, {{"negativeRisk", "null"}}),
       "invalid type: null, expected a boolean at line 1 column 364"},
      {position, edited(kPosition, {"asset", "title"}), "missing field `asset` at line 1 column 342"},
      {position, edited(kPosition, {"proxyWallet"}, {{"proxy_wallet", "\"w\""}}),
       "missing field `proxyWallet` at line 1 column 367"},
      {position, edited(kPosition, {"size"}, {{"size", "\"1.5\""}}),
       "invalid type: string \"1.5\", expected f64 at line 1 column 369"},
      {position, edited(kPosition, {"size"}, {{"size", "2"}}), "ok"},
      {position, edited(kPosition, {}, {{"size", "2"}}), "duplicate field `size` at line 1 column 372"},
      {position, edited(kPosition, {"outcomeIndex"}, {{"outcomeIndex", "4294967296"}}),
       "invalid value: integer `4294967296`, expected u32 at line 1 column 374"},
      {position, edited(kPosition, {"outcomeIndex"}, {{"outcomeIndex", "1.0"}}),
       "invalid type: floating point `1.0`, expected u32 at line 1 column 367"},
      {position, edited(kPosition, {"redeemable"}, {{"redeemable", "1"}}),
       "invalid type: integer `1`, expected a boolean at line 1 column 361"},
      // Trade: a null side is refused like any non-string
      {trade, edited(kTrade, {"side"}, {{"side", "null"}}), "expected value at line 1 column 149"},
      {trade, edited(kTrade, {"side"}), "missing field `side` at line 1 column 141"},
      {trade, edited(kTrade, {"timestamp"}, {{"timestamp", "12.0"}}),
       "invalid type: floating point `12.0`, expected i64 at line 1 column 157"},
      {trade, edited(kTrade, {"price"}, {{"price", "\"0.5\""}}),
       "invalid type: string \"0.5\", expected f64 at line 1 column 156"},
      {trade, edited(kTrade, {"proxyWallet", "outcome"}), "missing field `proxyWallet` at line 1 column 121"},
      {trade, edited(kTrade, {}, {{"title", "\"again\""}}), "duplicate field `title` at line 1 column 162"},
      {trade, R"([["w","BUY","a","c",1,0.5,1,"t","s",null,null,"o",0,null,null,null,null,null]])",
       "invalid length 18, expected struct Trade with 19 elements at line 1 column 77"},
      {trade, R"([["w","BUY","a","c",1,0.5,1,"t","s",null,null,"o",0,null,null,null,null,null,null]])", "ok"},
      {trade, R"(["w"])", "invalid type: string \"w\", expected struct Trade at line 1 column 4"},
      // Activity
      {activity, edited(kActivity, {"type", "size"}), "missing field `type` at line 1 column 65"},
      {activity, edited(kActivity, {"type"}, {{"type", "5"}}), "expected value at line 1 column 82"},
      {activity, edited(kActivity, {"usdcSize"}, {{"usdc_size", "1"}}),
       "missing field `usdcSize` at line 1 column 90"},
      {activity, edited(kActivity, {}, {{"outcomeIndex", "-1"}}),
       "invalid value: integer `-1`, expected u32 at line 1 column 106"},
      {activity, edited(kActivity, {"timestamp"}, {{"timestamp", "\"1\""}}),
       "invalid type: string \"1\", expected i64 at line 1 column 90"},
      // Holder and its market entry
      {holder, edited(kHolder, {"proxyWallet", "outcomeIndex"},
                      {{"proxy_wallet", "\"w\""}, {"outcome_index", "0"}}),
       "missing field `proxyWallet` at line 1 column 50"},
      {holder, edited(kHolder, {"amount", "outcomeIndex"}), "missing field `amount` at line 1 column 20"},
      {holder, edited(kHolder, {}, {{"displayUsernamePublic", "\"true\""}}),
       "invalid type: string \"true\", expected a boolean at line 1 column 78"},
      {holder, R"([["w",null,null,null,1,null,0,null,null,null]])",
       "invalid length 10, expected struct Holder with 11 elements at line 1 column 45"},
      {outcome<MarketHolders>, R"([{"token":"t","holders":null}])",
       "invalid type: null, expected a sequence at line 1 column 28"},
      {outcome<MarketHolders>, R"([{"token":"t"}])", "missing field `holders` at line 1 column 14"},
      {outcome<MarketHolders>, R"([{}])", "missing field `token` at line 1 column 3"},
      {outcome<MarketHolders>, R"([["t",[["w",null,null,null,1,null,0,null,null,null,true]]]])", "ok"},
      // Leaderboards
      {ranking, edited(kRanking, {"rank"}, {{"rank", "1"}}),
       "invalid type: integer `1`, expected a string at line 1 column 44"},
      {ranking, edited(kRanking, {}, {{"verifiedBadge", "\"yes\""}}),
       "invalid type: string \"yes\", expected a boolean at line 1 column 68"},
      {ranking, edited(kRanking, {}, {{"rank", "\"2\""}}), "duplicate field `rank` at line 1 column 53"},
      {b_rank, edited(kBuilder, {"activeUsers"}, {{"activeUsers", "-1"}}),
       "invalid value: integer `-1`, expected u64 at line 1 column 79"},
      {b_rank, edited(kBuilder, {"activeUsers"}, {{"activeUsers", "1e3"}}),
       "invalid type: floating point `1000.0`, expected u64 at line 1 column 80"},
      {b_rank, edited(kBuilder, {"activeUsers"}, {{"active_users", "1"}}),
       "missing field `activeUsers` at line 1 column 80"},
      {b_rank, edited(kBuilder, {"rank", "builder"}), "missing field `rank` at line 1 column 54"},
      {b_vol, edited(kBuilder, {"rank", "builder"}), "missing field `builder` at line 1 column 54"},
      {b_rank, R"([["1","b",1,1,true]])",
       "invalid length 5, expected struct BuilderRanking with 6 elements at line 1 column 19"},
      {b_rank, R"([["1","b",1,1,true,null,7]])", "trailing characters at line 1 column 25"},
      // The small ones
      {outcome<UserValue>, R"([{"user":"w"}])", "missing field `value` at line 1 column 13"},
      {outcome<UserValue>, R"([["w",2]])", "ok"},
      {outcome<LiveVolume>, R"([{"total":1}])", "missing field `markets` at line 1 column 12"},
      {outcome<LiveVolume>, R"([{"total":"1","markets":[]}])",
       "invalid type: string \"1\", expected f64 at line 1 column 13"},
      {outcome<LiveVolume>, R"([{"total":1,"markets":[{"market":"m"}]}])",
       "missing field `value` at line 1 column 37"},
      {outcome<OpenInterest>, R"([{"market":"m","value":1,"value":2}])",
       "duplicate field `value` at line 1 column 32"},
      {outcome<OpenInterest>, R"([{}])", "missing field `market` at line 1 column 3"},
      {closed, edited(kClosed, {"proxyWallet"}, {{"proxyWallet", "null"}}),
       "invalid type: null, expected a string at line 1 column 223"},
      {closed, edited(kClosed, {"timestamp"}, {{"timestamp", "\"1\""}}),
       "invalid type: string \"1\", expected i64 at line 1 column 224"},
      {closed, R"([["w","a","c",0.5,1,0,1,1,"t","s",null,null,"Yes",0,"No","b"]])",
       "invalid length 16, expected struct ClosedPosition with 17 elements at line 1 column 61"},
      {closed, R"([7])", "invalid type: integer `7`, expected struct ClosedPosition at line 1 column 2"},
  };
  // Streaming the body with a failure shows which case did not match.
  for (const Case& c : cases) EXPECT_EQ(c.read(c.body), c.want) << c.body;
}

// Unknown words read as ActivityType::Unknown instead of failing, and matching is exact: lower
// case, a leading space and the empty string all miss. The object form {"REDEEM":null} also reads
// as Redeem.
TEST(Records, KindsAndSidesKeepTheirWordsOrBecomeUnknown) {
  struct Kind {
    const char* json;
    ActivityType want;
  };
  const Kind kinds[] = {
      {R"("TRADE")", ActivityType::Trade},       {R"("MAKER_REBATE")", ActivityType::MakerRebate},
      {R"("REFERRAL_REWARD")", ActivityType::ReferralReward},
      {R"("TAKER_REBATE")", ActivityType::TakerRebate}, {R"("DEPOSIT")", ActivityType::Deposit},
      {R"("WITHDRAWAL")", ActivityType::Withdrawal}, {R"("YIELD")", ActivityType::Yield},
      {R"("CONVERSION")", ActivityType::Conversion}, {R"({"REDEEM":null})", ActivityType::Redeem},
      {R"("trade")", ActivityType::Unknown},     {R"(" TRADE")", ActivityType::Unknown},
      {R"("")", ActivityType::Unknown},          {R"("TIP")", ActivityType::Unknown},
  };
  for (const Kind& k : kinds) {
    auto r = json::read_document<ActivityType>(k.json);
    ASSERT_TRUE(r) << k.json;
    EXPECT_EQ(r.value(), k.want) << k.json;
  }
  // Writing uses the same upper-case words, and Unknown has one of its own.
  EXPECT_EQ(json::to_compact(json::to_value(ActivityType::Unknown)), R"("UNKNOWN")");
  EXPECT_EQ(json::to_compact(json::to_value(ActivityType::ReferralReward)), R"("REFERRAL_REWARD")");
  EXPECT_EQ(json::to_compact(json::to_value(TradeSide::Sell)), R"("SELL")");
  // A side word outside the set reads as Unknown, but a non-string such as true is refused.
  EXPECT_EQ(json::read_document<TradeSide>(R"("HOLD")").value(), TradeSide::Unknown);
  EXPECT_FALSE(json::read_document<TradeSide>("true"));
}

TEST(Records, EveryEnumerationSendsItsUpperCaseName) {
  struct Text {
    std::string got;
    std::string_view want;
  };
  // query_text gives the word each enumeration puts into a request query; multi-word values are
  // joined by underscores.
  const Text texts[] = {
      {core::query_text(LeaderboardOrderBy::Vol), "VOL"},
      {core::query_text(LeaderboardCategory::Economics), "ECONOMICS"},
      {core::query_text(LeaderboardCategory::Finance), "FINANCE"},
      {core::query_text(TimePeriod::All), "ALL"},
      {core::query_text(PositionSortBy::AvgPrice), "AVG_PRICE"},
      {core::query_text(ClosedPositionSortBy::Timestamp), "TIMESTAMP"},
      {core::query_text(ActivitySortBy::Cash), "CASH"},
      {core::query_text(TradeFilterType::Cash), "CASH"},
      {core::query_text(SortDirection::Desc), "DESC"},
      {core::query_text(TradeSide::Unknown), "UNKNOWN"},
      {core::query_text(ActivityType::TakerRebate), "TAKER_REBATE"},
  };
  for (const Text& t : texts) EXPECT_EQ(t.got, t.want);
  // Query texts and JSON words of the two record enumerations agree.
  for (int i = 0; i <= static_cast<int>(ActivityType::Unknown); ++i) {
    auto k = static_cast<ActivityType>(i);
    EXPECT_EQ(core::query_text(k), json::enum_text(k));
  }
}

}  // namespace
}  // namespace qv::data
