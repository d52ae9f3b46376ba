// Every second-generation route over the wire: the exact request target
// (path, pairs in wire order, csv lists, empty values, float forms, the
// cursor last) and the decoded answer in its written form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "data/v2/client.hpp"
#include "fixtures.hpp"
#include "json/writer.hpp"
#include "support/async_runner.hpp"
#include "support/loopback_server.hpp"

namespace qv::data::v2 {
namespace {

namespace asio = boost::asio;
using test::Reply;

using Written = Result<std::string, DataApiError>;
using Texts = std::vector<std::string>;

// Awaits a route's call and turns its decoded value back into compact JSON text, so every case
// compares one string whatever its result type; an error result passes through unchanged as the
// Err side of Written.
template <class T>
asio::awaitable<Written> written(asio::awaitable<Result<T, DataApiError>> call) {
  auto r = co_await std::move(call);
  // On failure the error is moved out and returned as is, so the test's ASSERT_TRUE can print its
  // to_string().
  if (!r) co_return Err{std::move(r).error()};
  // The value is converted to a JSON value first and only then written compactly; the expected
  // strings must match that compact form byte for byte.
  co_return json::to_compact(json::to_value(std::move(r).value()));
}

// A page of one record, as the service sends it and as it is written back.
std::string page_of(const char* record) {
  // The record is spliced between a data array and a fixed pagination object, so
  // page_of(fixtures::kX) serves both as the body the server sends and, for round-trip cases, as
  // the text expected back.
  return std::string(R"({"data":[)") + record +
         R"(],"pagination":{"has_more":true,"limit":1,"next_cursor":"c2","offset":0}})";
}
// Wraps already-serialised JSON under a data key; cases using it expect only the inner data back,
// so the client unwraps the envelope.
std::string envelope_of(const std::string& data) { return R"({"data":)" + data + "}"; }

// One route check: the server replies with answer, the call must produce exactly target, and, when
// want is set, the decoded result must write back as want.
struct Case {
  // Shown through SCOPED_TRACE, so a failing assertion names its case.
  const char* name;
  // Takes the shared DataV2 and returns an awaitable; the runner drives it to completion.
  std::function<asio::awaitable<Written>(const DataV2&)> call;
  // Body the loopback server returns as a JSON reply for this case's single request.
  std::string answer;
  // Exact path plus query string, compared with the request target the server saw.
  const char* target;
  std::optional<std::string> want;  // nothing: only the target is checked
};

// An empty page whose next_cursor is null and has_more is false; it also round-trips unchanged in
// the cases that set want to it.
const std::string kEmptyPage = R"({"data":[],"pagination":{"has_more":false,"limit":0,"next_cursor":null,"offset":0}})";

// Each case sends exactly one request, in vector order; the test relies on that to pair case i
// with the server's request i.
std::vector<Case> cases() {
  using K = ActivityTypeKind;
  return {
      {"trades, no filter", [](const DataV2& v) { return written(v.trades().send()); }, page_of(fixtures::kTrade),
       "/v2/trades", page_of(fixtures::kTrade)},
      {"trades, every filter",
       [](const DataV2& v) {
         // Pairs follow setter order, except the cursor, which goes last. A false flag writes
         // "false", limit 0 is still sent, 0.0000001 prints without an exponent, and the space in
         // "k 1" becomes "+".
         return written(v.trades()
                            .user("0x7a1c")
                            .conditions(Texts{"c1", "c2"})
                            .event_ids(Texts{"e1"})
                            .side(TradeSide::from_str("SELL"))
                            .taker_only(false)
                            .filter_type(FilterType::Tokens)
                            .filter_amount(0.0000001)
                            .start(-5)
                            .end(10)
                            .limit(0)
                            .cursor("k 1")
                            .send());
       },
       kEmptyPage,
       "/v2/trades?user=0x7a1c&condition=c1%2Cc2&event_id=e1&side=SELL&taker_only=false&filter_type=TOKENS"
       "&filter_amount=0.0000001&start=-5&end=10&limit=0&cursor=k+1",
       kEmptyPage},
      {"trades, csv lists",
       [](const DataV2& v) {
         // Lists are comma-joined, and the joined text is then encoded as one value. Empty lists
         // and {""} join to nothing and add no pair, so condition lands after event_id. {"", ""}
         // joins to "," and is kept, and "a,b" plus "c" yields a%2Cb%2Cc. An empty side still
         // writes "side=".
         return written(v.trades()
                            .conditions(Texts{})
                            .conditions(Texts{""})
                            .event_ids(Texts{"", ""})
                            .conditions(Texts{"a,b", "c"})
                            .side(TradeSide::from_str(""))
                            .send());
       },
       kEmptyPage, "/v2/trades?event_id=%2C&condition=a%2Cb%2Cc&side=", std::nullopt},
      {"activity, every filter, cursor set first",
       [](const DataV2& v) {
         // The anchor user comes first and "0xA b" is encoded as 0xA+b. The cursor set first is
         // replaced by the later "k" and written last. An unknown type text "FOO" passes through
         // as given, and the largest 32-bit limit prints in full.
         return written(v.activity("0xA b")
                            .cursor("first")
                            .types(std::vector<ActivityType>{K::Trade, K::Tip, ActivityType::from_str("FOO")})
                            .conditions(Texts{"c1"})
                            .event_ids(Texts{"e1", "e2"})
                            .side(TradeSide::from_str("IN"))
                            .start(1)
                            .end(-1)
                            .sort_by(ActivitySortBy::Timestamp)
                            .sort_direction(SortDirection::Desc)
                            .exclude_deposits_withdrawals(false)
                            .limit(4294967295u)
                            .cursor("k")
                            .send());
       },
       page_of(fixtures::kActivity),
       "/v2/activity?user=0xA+b&type=TRADE%2CTIP%2CFOO&condition=c1&event_id=e1%2Ce2&side=IN&start=1&end=-1"
       "&sort_by=TIMESTAMP&sort_direction=DESC&exclude_deposits_withdrawals=false&limit=4294967295&cursor=k",
       page_of(fixtures::kActivity)},
      {"activity, repeated setters and empty texts",
       [](const DataV2& v) {
         // Unlike the cursor, repeated limit calls each append a pair (limit=10&limit=20). Types
         // {} and {""} add nothing, a duplicated kind is kept twice, and empty user and cursor
         // texts still write "key=".
         return written(v.activity("")
                            .types(std::vector<ActivityType>{})
                            .types(std::vector<ActivityType>{ActivityType::from_str("")})
                            .types(std::vector<ActivityType>{K::Trade, K::Trade})
                            .limit(10)
                            .limit(20)
                            .cursor("")
                            .send());
       },
       kEmptyPage, "/v2/activity?user=&type=TRADE%2CTRADE&limit=10&limit=20&cursor=", std::nullopt},
      {"combo activity",
       [](const DataV2& v) {
         // For the combos route the user comes first, then the setters in call order, then the
         // cursor.
         return written(v.combo_activity("0x7a1c").conditions(Texts{"0xcc"}).limit(5).cursor("c9").send());
       },
       page_of(fixtures::kComboActivity), "/v2/activity/combos?user=0x7a1c&condition=0xcc&limit=5&cursor=c9",
       page_of(fixtures::kComboActivity)},
      {"positions of a wallet, every filter",
       [](const DataV2& v) {
         // status is appended twice: from_str("open") keeps its lowercase text, while the kind
         // writes REDEEMABLE_LOST. The "?" in the title is percent-encoded, and 5.0 prints as "5".
         return written(v.positions(PositionAnchor::User{"W"})
                            .status(PositionStatus::from_str("open"))
                            .status(PositionStatusKind::RedeemableLost)
                            .event_ids(Texts{"e1"})
                            .title("Rain?")
                            .filter_type(FilterType::Cash)
                            .filter_amount(5.0)
                            .include_archived(false)
                            .sort_by(PositionSortBy::TotalPnl)
                            .sort_direction(SortDirection::Asc)
                            .start(-1)
                            .end(0)
                            .limit(3)
                            .cursor("K")
                            .send());
       },
       page_of(fixtures::kPosition),
       "/v2/positions?user=W&status=open&status=REDEEMABLE_LOST&event_id=e1&title=Rain%3F&filter_type=CASH"
       "&filter_amount=5&include_archived=false&sort_by=TOTAL_PNL&sort_direction=ASC&start=-1&end=0&limit=3"
       "&cursor=K",
       page_of(fixtures::kPosition)},
      {"positions of a market with an empty id",
       [](const DataV2& v) { return written(v.positions(PositionAnchor::Market{""}).send()); }, kEmptyPage,
       "/v2/positions?condition=", std::nullopt},
      {"positions of a wallet in markets",
       [](const DataV2& v) {
         // A UserInMarkets anchor writes the user and then its market list joined as one condition
         // value.
         return written(
             v.positions(PositionAnchor::UserInMarkets{"W", {"A", "B"}}).filter_amount(0.25).send());
       },
       kEmptyPage, "/v2/positions?user=W&condition=A%2CB&filter_amount=0.25", std::nullopt},
      {"positions of a wallet in no market",
       [](const DataV2& v) {
         // A market list that joins to empty drops the condition pair. Non-finite amounts are
         // still sent, as "NaN" and "-inf", and both calls append.
         return written(v.positions(PositionAnchor::UserInMarkets{"W", {""}})
                            .filter_amount(std::numeric_limits<double>::quiet_NaN())
                            .filter_amount(-std::numeric_limits<double>::infinity())
                            .send());
       },
       kEmptyPage, "/v2/positions?user=W&filter_amount=NaN&filter_amount=-inf", std::nullopt},
      {"combo positions, every filter",
       [](const DataV2& v) {
         // The empty statuses list adds nothing, so only the second call shows up, as one joined
         // status pair. A negative updated_before is sent as is.
         return written(v.combo_positions("0x7a1c")
                            .conditions(Texts{"c"})
                            .statuses(std::vector<ComboPositionStatus>{})
                            .statuses(std::vector<ComboPositionStatus>{ComboPositionStatus::Open,
                                                                       ComboPositionStatus::ResolvedWin})
                            .sort_by(ComboPositionSortBy::FirstEntry)
                            .sort_direction(SortDirection::Desc)
                            .updated_after(100)
                            .updated_before(-100)
                            .limit(1)
                            .cursor("z")
                            .send());
       },
       page_of(fixtures::kComboPosition),
       "/v2/positions/combos?user=0x7a1c&condition=c&status=OPEN%2CRESOLVED_WIN&sort_by=FIRST_ENTRY"
       "&sort_direction=DESC&updated_after=100&updated_before=-100&limit=1&cursor=z",
       page_of(fixtures::kComboPosition)},
      {"value with conditions",
       [](const DataV2& v) { return written(v.value("0x7a1c").conditions(Texts{"c1", "c2"}).send()); },
       envelope_of(fixtures::kPortfolioValue), "/v2/value?user=0x7a1c&condition=c1%2Cc2",
       fixtures::kPortfolioValue},
      {"value, conditions that join to nothing",
       [](const DataV2& v) { return written(v.value("").conditions(Texts{}).conditions(Texts{""}).send()); },
       envelope_of(fixtures::kPortfolioValue), "/v2/value?user=", std::nullopt},
      {"profit and loss",
       [](const DataV2& v) {
         // The interval and fidelity enums write short lowercase forms, 12h and 18h.
         return written(
             v.user_pnl("0x7a1c").interval(PnlInterval::TwelveHours).fidelity(PnlFidelity::EighteenHours).send());
       },
       envelope_of(fixtures::kUserPnlSeries), "/v2/user-pnl?user=0x7a1c&interval=12h&fidelity=18h",
       fixtures::kUserPnlSeries},
      {"user stats", [](const DataV2& v) { return written(v.user_stats("0x7a1c").send()); },
       envelope_of(fixtures::kUserStats), "/v2/user-stats?user=0x7a1c", fixtures::kUserStats},
      {"user stats, data null", [](const DataV2& v) { return written(v.user_stats("w").send()); },
       R"({"data":null,"other":1})", "/v2/user-stats?user=w", "null"},
      {"user stats, no data", [](const DataV2& v) { return written(v.user_stats("w").send()); }, "{}",
       "/v2/user-stats?user=w", "null"},
      {"user stats, array form with null", [](const DataV2& v) { return written(v.user_stats("w").send()); },
       "[null]", "/v2/user-stats?user=w", "null"},
      {"user volume",
       [](const DataV2& v) {
         // Signed start and end values, here -5 and 0, are written as plain integers.
         return written(v.user_volume("0x7a1c").start(-5).end(0).send());
       },
       envelope_of(fixtures::kUserVolume), "/v2/user-volume?user=0x7a1c&start=-5&end=0", fixtures::kUserVolume},
      {"approvals", [](const DataV2& v) { return written(v.approvals("0x7a1c").send()); },
       envelope_of(fixtures::kApprovals), "/v2/approvals?user=0x7a1c", fixtures::kApprovals},
      {"trader board, every filter",
       [](const DataV2& v) {
         // board() is sent under the key sort_by, and the time period writes lowercase "week".
         return written(v.leaderboard()
                            .time_period(TimePeriod::Week)
                            .category("politics")
                            .board(LeaderboardBoard::Volume)
                            .limit(50)
                            .cursor("c1")
                            .send());
       },
       page_of(fixtures::kLeaderboardEntry),
       "/v2/leaderboard?time_period=week&category=politics&sort_by=VOLUME&limit=50&cursor=c1",
       page_of(fixtures::kLeaderboardEntry)},
      {"trader board, no filter", [](const DataV2& v) { return written(v.leaderboard().send()); }, kEmptyPage,
       "/v2/leaderboard", kEmptyPage},
      {"one wallet's standing",
       [](const DataV2& v) {
         // One wallet's standing uses the same /v2/leaderboard path as the board, told apart by
         // the user pair. The space in the category becomes "+".
         return written(
             v.leaderboard_user("0xu2").time_period(TimePeriod::All).category("Sports fans").send());
       },
       envelope_of(fixtures::kLeaderboardUserEntry),
       "/v2/leaderboard?user=0xu2&time_period=all&category=Sports+fans", fixtures::kLeaderboardUserEntry},
      {"one wallet's standing, unknown wallet",
       [](const DataV2& v) { return written(v.leaderboard_user("").query("category", "").send()); }, "{}",
       "/v2/leaderboard?user=&category=", "null"},
      {"builders board",
       [](const DataV2& v) {
         // An empty cursor is still written, as the final "cursor=".
         return written(v.builders_leaderboard().time_period(TimePeriod::Day).limit(2).cursor("").send());
       },
       page_of(fixtures::kBuilderStanding), "/v2/builders/leaderboard?time_period=day&limit=2&cursor=",
       page_of(fixtures::kBuilderStanding)},
      {"builder volume",
       [](const DataV2& v) { return written(v.builder_volume().interval(TimePeriod::Month).limit(0).send()); },
       envelope_of(std::string("[") + fixtures::kBuilderVolumePoint + "]"),
       "/v2/builders/volume?interval=month&limit=0", std::string("[") + fixtures::kBuilderVolumePoint + "]"},
      {"builder volume, empty", [](const DataV2& v) { return written(v.builder_volume().send()); },
       R"({"data":[]})", "/v2/builders/volume", "[]"},
      {"biggest winners",
       [](const DataV2& v) {
         // Time period and category come before limit, and the cursor is last.
         return written(v.biggest_winners()
                            .time_period(TimePeriod::Month)
                            .category("Politics")
                            .limit(7)
                            .cursor("w")
                            .send());
       },
       page_of(fixtures::kBiggestWinner), "/v2/biggest-winners?time_period=month&category=Politics&limit=7&cursor=w",
       page_of(fixtures::kBiggestWinner)},
      {"holders, every filter",
       [](const DataV2& v) {
         // The holders route sends its market ids as one joined condition value, and the flag
         // writes "true".
         return written(
             v.holders(Texts{"0xa", "0xb"}).min_balance(2.5).include_pnl(true).limit(10).cursor("k").send());
       },
       page_of(fixtures::kMetaHolder), "/v2/holders?condition=0xa%2C0xb&min_balance=2.5&include_pnl=true&limit=10&cursor=k",
       page_of(fixtures::kMetaHolder)},
      {"holders, no market",
       [](const DataV2& v) {
         // {""} joins to empty, so no condition pair is sent. Both min_balance calls append: 100.0
         // prints as "100" and a NaN as "NaN".
         return written(v.holders(Texts{""}).min_balance(100.0).min_balance(std::nan("")).include_pnl(false).send());
       },
       kEmptyPage, "/v2/holders?min_balance=100&min_balance=NaN&include_pnl=false", std::nullopt},
      {"holders, two empty ids", [](const DataV2& v) { return written(v.holders(Texts{"", ""}).send()); },
       kEmptyPage, "/v2/holders?condition=%2C", std::nullopt},
      {"price history, every filter",
       [](const DataV2& v) {
         // An empty token id is still sent, as "token_id=". The interval enum writes "1h".
         return written(v.prices_history("")
                            .start(-5)
                            .end(9)
                            .interval(PricesInterval::OneHour)
                            .bucket_seconds(60)
                            .as_of(7)
                            .limit(4294967295u)
                            .cursor("p")
                            .send());
       },
       page_of(fixtures::kPricePoint),
       "/v2/prices-history?token_id=&start=-5&end=9&interval=1h&bucket_seconds=60&as_of=7&limit=4294967295&cursor=p",
       page_of(fixtures::kPricePoint)},
      {"price history, the generic append",
       [](const DataV2& v) {
         // The generic query append takes typed integers. The smallest int64 prints in full, built
         // as -9223372036854775807 - 1 because the literal 9223372036854775808 does not fit int64,
         // and zero is kept.
         return written(v.prices_history("t 1")
                            .query("start", std::int64_t{-9223372036854775807 - 1})
                            .query("bucket_seconds", std::uint32_t{0})
                            .query("limit", std::uint32_t{1})
                            .send());
       },
       kEmptyPage, "/v2/prices-history?token_id=t+1&start=-9223372036854775808&bucket_seconds=0&limit=1",
       std::nullopt},
      {"trades, a named setter and the generic append of one key",
       [](const DataV2& v) {
         // query() and the named user setter both append under the same key, in call order. Only
         // the last cursor survives, placed at the end.
         return written(v.trades().cursor("c").query("user", "a b").user("a,b").cursor("d").send());
       },
       kEmptyPage, "/v2/trades?user=a+b&user=a%2Cb&cursor=d", std::nullopt},
      {"live volume",
       [](const DataV2& v) { return written(v.live_volume(Texts{"1", "2"}).send()); },
       envelope_of(fixtures::kLiveVolume), "/v2/live-volume?event_id=1%2C2", fixtures::kLiveVolume},
      {"live volume, no event", [](const DataV2& v) { return written(v.live_volume(Texts{}).send()); },
       envelope_of(fixtures::kLiveVolume), "/v2/live-volume", std::nullopt},
      {"open interest, everywhere", [](const DataV2& v) { return written(v.open_interest().send()); },
       envelope_of(std::string("[") + fixtures::kOpenInterest + "]"), "/v2/oi",
       std::string("[") + fixtures::kOpenInterest + "]"},
      {"open interest, empty list",
       [](const DataV2& v) { return written(v.open_interest().conditions(Texts{}).send()); }, R"({"data":[]})",
       "/v2/oi", "[]"},
      {"open interest, one market",
       [](const DataV2& v) { return written(v.open_interest().conditions(Texts{"a"}).send()); }, R"({"data":[]})",
       "/v2/oi?condition=a", "[]"},
      {"resolutions by question",
       [](const DataV2& v) { return written(v.resolutions(ResolutionKey::QuestionId{""}).send()); },
       envelope_of(std::string("[") + fixtures::kResolution + "]"), "/v2/resolutions?question_id=",
       std::string("[") + fixtures::kResolution + "]"},
      {"resolutions by no condition",
       [](const DataV2& v) { return written(v.resolutions(ResolutionKey::Conditions{{}}).send()); },
       R"({"data":[]})", "/v2/resolutions", "[]"},
      {"resolutions by conditions",
       [](const DataV2& v) { return written(v.resolutions(ResolutionKey::Conditions{{"a", "b"}}).send()); },
       R"({"data":[]})", "/v2/resolutions?condition=a%2Cb", "[]"},
      {"resolutions by event",
       [](const DataV2& v) { return written(v.resolutions(ResolutionKey::EventIds{{"7"}}).send()); },
       R"({"data":[]})", "/v2/resolutions?event_id=7", "[]"},
      {"status", [](const DataV2& v) { return written(v.status().send()); }, envelope_of(fixtures::kServiceStatus),
       "/v2/status", fixtures::kServiceStatus},
  };
}

// One loopback server, runner and client serve every case in a single test, so server request
// indices accumulate across cases.
class Routes : public ::testing::Test {
 protected:
  // The client is pointed at the loopback server's base URL before any case runs.
  void SetUp() override {
    auto built = DataApi::builder().base_url(server_.base_url()).build();
    // A failed build aborts SetUp, and the error text is printed.
    ASSERT_TRUE(built) << built.error().to_string();
    // api_ and v2_ are optional because they are built here rather than in the constructor. v2_ is
    // constructed from *api_, so api_ must be emplaced first.
    api_.emplace(std::move(built).value());
    v2_.emplace(*api_);
  }

  test::LoopbackServer server_;
  test::AsyncRunner runner_;
  std::optional<DataApi> api_;
  std::optional<DataV2> v2_;
};

// Every case is checked in turn: the reply is queued, the call is run, then the method, target and
// decoded text are compared.
TEST_F(Routes, SendExactTargetsAndDecodeTheirAnswers) {
  const auto all = cases();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Case& c = all[i];
    SCOPED_TRACE(c.name);
    // The reply is pushed before the call starts, so it is ready when the request arrives.
    server_.push(Reply::json(c.answer));
    // run drives the awaitable to completion and hands back its result.
    Written got = runner_.run(c.call(*v2_));
    // Because requests accumulate across cases, case i's request is the (i+1)th. Waiting for that
    // count also ensures request(i) exists before it is read.
    ASSERT_TRUE(server_.wait_for_requests(i + 1));
    auto req = server_.request(i);
    EXPECT_EQ(req.method, "GET");
    // The target is compared before the result is asserted, so a decode failure still reports
    // whether the request was right.
    EXPECT_EQ(req.target, c.target);
    // ASSERT stops the whole loop at the first case whose call failed, and later cases do not run.
    ASSERT_TRUE(got) << got.error().to_string();
    // Cases with no want check only the request target.
    if (c.want) {
      EXPECT_EQ(got.value(), *c.want);
    }
  }
}

}  // namespace
}  // namespace qv::data::v2
