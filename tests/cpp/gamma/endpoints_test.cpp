// Every Gamma operation over the wire: the exact request target (path
// encoding, pair order, repeated keys, booleans, integers, floats) and the
// written form of a small answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "fixtures.hpp"
#include "gamma/client.hpp"
#include "json/writer.hpp"
#include "support/async_runner.hpp"
#include "support/loopback_server.hpp"

namespace qv::gamma {
namespace {

namespace asio = boost::asio;
using test::Reply;

using Written = Result<std::string, GammaError>;
using Texts = std::vector<std::string>;
using Ids = std::vector<std::int64_t>;

// The answer as the Python record classes would receive it.
template <class T>
asio::awaitable<Written> written(asio::awaitable<Result<T, GammaError>> call) {
  // The call is awaited here, so nothing is sent until runner_.run drives this coroutine, which
  // happens only after the reply is queued. A failed call passes its GammaError through unchanged,
  // so decode failures reach the tests as errors. A success is turned back into JSON and written
  // compactly. The text then shows which fields the type keeps, with absent optional fields as
  // null and keys in sorted order. For example, a tweet-count answer {"count":12,"since":"x"} is
  // written {"count":12}, and a search answer {} becomes three empty lists.
  auto r = co_await std::move(call);
  if (!r) co_return Err{std::move(r).error()};
  co_return json::to_compact(json::to_value(std::move(r).value()));
}

// One operation per entry: name labels the trace, call builds and sends the request, answer is the
// JSON the server replies with, target is the exact path and query expected, and want is the
// expected written form.
struct Case {
  const char* name;
  // The function takes the client by const reference and returns the coroutine without starting
  // it.
  std::function<asio::awaitable<Written>(const Gamma&)> call;
  const char* answer;
  const char* target;
  const char* want;  // nullptr: only the target is checked
};

// A tag answer carrying only id, slug and label; kTagWritten shows every other tag field written
// as null.
constexpr const char* kTag = R"({"id":"44","slug":"weather","label":"Weather"})";
constexpr const char* kTagWritten =
    R"({"createdAt":null,"createdBy":null,"forceHide":null,"forceShow":null,"id":"44","isCarousel":null,)"
    R"("label":"Weather","publishedAt":null,"slug":"weather","updatedAt":null,"updatedBy":null})";
// The smallest market answer used; the cases that take it compare only the target.
constexpr const char* kBareMarket = R"({"id":"1","conditionId":"c","question":"q","marketMakerAddress":"m"})";
// archived is given here because a series answer without it fails with a missing-field error in
// the bad-answer test below.
constexpr const char* kBareSeries =
    R"({"id":"s","slug":"g","title":"T","active":true,"closed":true,"archived":false})";
// Missing list fields of a series are written as empty lists and missing scalars as null.
constexpr const char* kBareSeriesWritten =
    R"({"active":true,"archived":false,"closed":true,"competitive":null,"description":null,"events":[],)"
    R"("icon":null,"id":"s","image":null,"liquidity":null,"slug":"g","tags":[],"title":"T","volume":null})";

// Lists of the above, and of a full market.
const std::string kTagList = std::string("[") + kTag + "]";
// These strings are defined before kCases in this file, so they are initialized first and the
// c_str() pointers kCases stores point at their built contents.
const std::string kTagListWritten = std::string("[") + kTagWritten + "]";
const std::string kMarketList = std::string("[") + fixtures::kMarket + "]";
const std::string kSeriesList = std::string("[") + kBareSeries + "]";
const std::string kSeriesListWritten = std::string("[") + kBareSeriesWritten + "]";

// The cases run in array order against one server, so entry i is checked against the i-th recorded
// request. In path segments a space becomes %20, a slash %2F and é its UTF-8 bytes %C3%A9, while
// -._~ stay as they are. The segments "." and ".." become %2E and %2E%2E, so they stay literal
// segments instead of being resolved. An empty id leaves the path ending in "/events/".
const Case kCases[] = {
    // Events
    {"events, no option", [](const Gamma& g) { return written(g.events().list().send()); }, "[]", "/events", "[]"},
    {"events, every option",
     [](const Gamma& g) {
       // In queries a space is written as +, a comma as %2C and & as %26. Each list item is sent
       // as its own repeated key, and an empty list sends nothing. Calling a setter twice sends
       // both values (limit=1&limit=2). Numbers are written out in full, without exponents:
       // 4294967295 stays exact, 5.0 becomes 5, 0.0000001 stays as is and 1e21 becomes 1 followed
       // by 21 zeros.
       return written(g.events()
                          .list()
                          .limit(10)
                          .offset(4294967295u)
                          .order("volume desc")
                          .ascending(false)
                          .id(Ids{12, -3})
                          .slug(Texts{"a b", "c,d"})
                          .tag_id(-7)
                          .tag_slug("wéather")
                          .active(true)
                          .archived(false)
                          .featured(true)
                          .closed(false)
                          .liquidity_min(5.0)
                          .liquidity_max(0.0000001)
                          .volume_min(-2.5)
                          .volume_max(1e21)
                          .send());
     },
     "[]",
     "/events?limit=10&offset=4294967295&order=volume+desc&ascending=false&id=12&id=-3&slug=a+b&slug=c%2Cd"
     "&tag_id=-7&tag_slug=w%C3%A9ather&active=true&archived=false&featured=true&closed=false&liquidity_min=5"
     "&liquidity_max=0.0000001&volume_min=-2.5&volume_max=1000000000000000000000",
     "[]"},
    {"events, empty lists and repeats",
     [](const Gamma& g) { return written(g.events().list().id(Ids{}).slug(Texts{}).limit(1).limit(2).send()); },
     "[]", "/events?limit=1&limit=2", "[]"},
    {"event by id", [](const Gamma& g) { return written(g.events().get("903").include_chat(true).send()); },
     fixtures::kEvent, "/events/903?include_chat=true", nullptr},
    {"event by slug, path encoding",
     [](const Gamma& g) { return written(g.events().get_by_slug("a b/c-é_x.1~").include_template(false).send()); },
     R"({"id":"1"})", "/events/slug/a%20b%2Fc-%C3%A9_x.1~?include_template=false", nullptr},
    {"event, both options",
     [](const Gamma& g) { return written(g.events().get("1").include_chat(false).include_template(true).send()); },
     R"({"id":"1"})", "/events/1?include_chat=false&include_template=true", nullptr},
    {"event, dot segments stay segments", [](const Gamma& g) { return written(g.events().get("..").send()); },
     R"({"id":"1"})", "/events/%2E%2E", nullptr},
    {"event, a dot", [](const Gamma& g) { return written(g.events().get_by_slug(".").send()); }, R"({"id":"1"})",
     "/events/slug/%2E", nullptr},
    {"event, empty id", [](const Gamma& g) { return written(g.events().get("").send()); }, R"({"id":"1"})",
     "/events/", nullptr},
    {"event tags", [](const Gamma& g) { return written(g.events().tags("9 9").send()); },
     kTagList.c_str(), "/events/9%209/tags", nullptr},
    {"tweet count", [](const Gamma& g) { return written(g.events().tweet_count("903").send()); },
     R"({"count":12,"since":"x"})", "/events/903/tweet-count", R"({"count":12})"},
    {"comment count", [](const Gamma& g) { return written(g.events().comment_count("?x").send()); }, "[0]",
     "/events/%3Fx/comments/count", R"({"count":0})"},
    // Markets
    {"markets, no option", [](const Gamma& g) { return written(g.markets().list().send()); }, "[]", "/markets",
     "[]"},
    {"markets, every option",
     [](const Gamma& g) {
       // limit(0) is still sent and the empty condition_ids list is not. open(true) is sent as
       // closed=false after the closed=true from closed(true), so both pairs appear. The "open
       // alone" case shows open(false) turning into closed=true.
       return written(g.markets()
                          .list()
                          .limit(0)
                          .offset(5)
                          .order("id")
                          .ascending(true)
                          .id(Ids{1})
                          .slug(Texts{"s"})
                          .clob_token_ids(Texts{"7001", "7002", "7003"})
                          .condition_ids(Texts{})
                          .liquidity_num_min(5)
                          .liquidity_num_max(10.5)
                          .volume_num_min(5)
                          .volume_num_max(0.0000001)
                          .tag_id(-1)
                          .related_tags(true)
                          .closed(true)
                          .open(true)
                          .archived(false)
                          .send());
     },
     kMarketList.c_str(),
     "/markets?limit=0&offset=5&order=id&ascending=true&id=1&slug=s&clob_token_ids=7001&clob_token_ids=7002"
     "&clob_token_ids=7003&liquidity_num_min=5&liquidity_num_max=10.5&volume_num_min=5"
     "&volume_num_max=0.0000001&tag_id=-1&related_tags=true&closed=true&closed=false&archived=false",
     nullptr},
    {"markets, open alone", [](const Gamma& g) { return written(g.markets().list().open(false).send()); }, "[]",
     "/markets?closed=true", "[]"},
    {"market by id", [](const Gamma& g) { return written(g.markets().get("5120").include_tag(true).send()); },
     kBareMarket, "/markets/5120?include_tag=true", nullptr},
    {"market by slug", [](const Gamma& g) { return written(g.markets().get_by_slug("a/b c").send()); },
     kBareMarket, "/markets/slug/a%2Fb%20c", nullptr},
    {"market tags", [](const Gamma& g) { return written(g.markets().tags("5120").send()); },
     kTagList.c_str(), "/markets/5120/tags",
     kTagListWritten.c_str()},
    // Series
    {"series, no option", [](const Gamma& g) { return written(g.series().list().send()); }, "[]", "/series", "[]"},
    {"series, every option",
     [](const Gamma& g) {
       // Series queries use the same encoding as event queries: "a b" becomes a+b and "c,d"
       // becomes c%2Cd. Here the pairs come out in the order the setters were called.
       return written(g.series()
                          .list()
                          .limit(0)
                          .offset(3)
                          .ascending(false)
                          .closed(true)
                          .slug(Texts{"a b", "c,d"})
                          .include_chat(false)
                          .recurrence("weekly")
                          .send());
     },
     kSeriesList.c_str(),
     "/series?limit=0&offset=3&ascending=false&closed=true&slug=a+b&slug=c%2Cd&include_chat=false"
     "&recurrence=weekly",
     kSeriesListWritten.c_str()},
    {"one series", [](const Gamma& g) { return written(g.series().get("12").include_chat(false).send()); },
     kBareSeries, "/series/12?include_chat=false", kBareSeriesWritten},
    {"one series, slash", [](const Gamma& g) { return written(g.series().get("a/b").send()); }, kBareSeries,
     "/series/a%2Fb", nullptr},
    // Tags
    {"tags, no option", [](const Gamma& g) { return written(g.tags().list().send()); }, "[]", "/tags", "[]"},
    {"tags, every option",
     [](const Gamma& g) {
       // Booleans are written as the words true and false, whichever value is set.
       return written(g.tags()
                          .list()
                          .limit(10)
                          .offset(1)
                          .order("label")
                          .ascending(false)
                          .include_template(true)
                          .is_carousel(false)
                          .send());
     },
     "[]", "/tags?limit=10&offset=1&order=label&ascending=false&include_template=true&is_carousel=false", "[]"},
    {"tag by id", [](const Gamma& g) { return written(g.tags().get("44").send()); }, kTag, "/tags/44",
     kTagWritten},
    {"tag by slug", [](const Gamma& g) { return written(g.tags().get_by_slug("weather").send()); }, kTag,
     "/tags/slug/weather", kTagWritten},
    {"related tags",
     [](const Gamma& g) { return written(g.tags().get_related("44").omit_empty(true).status("all").send()); },
     fixtures::kRelated, "/tags/44/related-tags?omit_empty=true&status=all",
     R"([{"id":"7","rank":3,"relatedTagID":2,"tagID":1},{"id":"8","rank":null,"relatedTagID":null,)"
     R"("tagID":null},{"id":"9","rank":-2,"relatedTagID":null,"tagID":null}])"},
    {"related tags by slug",
     [](const Gamma& g) { return written(g.tags().get_related_by_slug("a b/c").status("").send()); }, "[]",
     "/tags/slug/a%20b%2Fc/related-tags?status=", "[]"},
    // Sports
    {"sports", [](const Gamma& g) { return written(g.sports().list().send()); }, fixtures::kSports, "/sports",
     nullptr},
    {"teams, no option", [](const Gamma& g) { return written(g.sports().list_teams().send()); }, "[]", "/teams",
     "[]"},
    {"teams, every option",
     [](const Gamma& g) {
       // offset(0) is sent, while the empty abbreviation list adds no pair.
       return written(g.sports()
                          .list_teams()
                          .limit(5)
                          .offset(0)
                          .order("name")
                          .ascending(true)
                          .league(Texts{"L1", "L2"})
                          .name(Texts{"Reds"})
                          .abbreviation(Texts{})
                          .send());
     },
     fixtures::kTeams,
     "/teams?limit=5&offset=0&order=name&ascending=true&league=L1&league=L2&name=Reds", nullptr},
    {"market types", [](const Gamma& g) { return written(g.sports().market_types().send()); },
     R"({"b":1,"a":[-1,2.5]})", "/sports/market-types", R"({"a":[-1,2.5],"b":1})"},
    // Comments
    {"comments, no option", [](const Gamma& g) { return written(g.comments().list().send()); }, "[]",
     "/comments", "[]"},
    {"comments, every option",
     [](const Gamma& g) {
       // The parent entity type is written by its name, Series, and the negative parent id is
       // written with its sign.
       return written(g.comments()
                          .list()
                          .limit(20)
                          .offset(2)
                          .order("createdAt")
                          .ascending(false)
                          .parent_entity_type(ParentEntityType::Series)
                          .parent_entity_id(-5)
                          .get_positions(true)
                          .holders_only(true)
                          .send());
     },
     fixtures::kComments,
     "/comments?limit=20&offset=2&order=createdAt&ascending=false&parent_entity_type=Series"
     "&parent_entity_id=-5&get_positions=true&holders_only=true",
     nullptr},
    {"comments, perps asset",
     [](const Gamma& g) {
       // PerpsAsset is also sent by its name, in the same case as the enum value.
       return written(g.comments().list().parent_entity_type(ParentEntityType::PerpsAsset).send());
     },
     "[]", "/comments?parent_entity_type=PerpsAsset", "[]"},
    {"comments, unknown type sends no pair",
     [](const Gamma& g) {
       // ParentEntityType::Unknown adds no pair, while the pairs before and after it are kept,
       // holders_only=false included.
       return written(
           g.comments().list().limit(1).parent_entity_type(ParentEntityType::Unknown).holders_only(false).send());
     },
     "[]", "/comments?limit=1&holders_only=false", "[]"},
    {"comment by id", [](const Gamma& g) { return written(g.comments().get("a b").send()); }, "[]",
     "/comments/a%20b", "[]"},
    {"comments of a user", [](const Gamma& g) { return written(g.comments().by_user("0xAbC1").send()); },
     R"([{"id":"c2"}])", "/comments/user_address/0xAbC1", nullptr},
    // Search
    {"search, text only", [](const Gamma& g) { return written(g.search().public_search("a b").send()); }, "{}",
     "/public-search?q=a+b", R"({"events":[],"profiles":[],"tags":[]})"},
    {"search, empty text", [](const Gamma& g) { return written(g.search().public_search("").send()); }, "{}",
     "/public-search?q=", nullptr},
    {"search, every option",
     [](const Gamma& g) {
       // q comes first, and "rain & sun" becomes rain+%26+sun. -2147483647 - 1 is the lowest
       // 32-bit int, written here without a literal that would not fit in int, and it appears in
       // the query as -2147483648.
       return written(g.search()
                          .public_search("rain & sun")
                          .limit_per_type(5)
                          .page(2)
                          .cache(false)
                          .events_status("active")
                          .events_tag(Ids{1, -2})
                          .keep_closed_markets(-2147483647 - 1)
                          .sort("volume")
                          .search_tags(true)
                          .search_profiles(false)
                          .send());
     },
     fixtures::kSearch,
     "/public-search?q=rain+%26+sun&limit_per_type=5&page=2&cache=false&events_status=active&events_tag=1"
     "&events_tag=-2&keep_closed_markets=-2147483648&sort=volume&search_tags=true&search_profiles=false",
     nullptr},
    // User
    {"public profile", [](const Gamma& g) { return written(g.user().get("0xAbC").send()); }, fixtures::kProfile,
     "/public-profile?address=0xAbC", nullptr},
    {"public profile, empty and encoded",
     [](const Gamma& g) { return written(g.user().get("").send()); },
     R"({"takerTier":0,"takerTierName":"","weightedVolume":0})", "/public-profile?address=", nullptr},
};

// gtest builds a new fixture for each TEST_F, so each test starts with an empty request log and
// reply queue. Members are destroyed in reverse order: gamma_ first, then runner_, then server_.
class Endpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    // A base path is replaced by each request's path.
    auto built = Gamma::builder().base_url(server_.base_url() + "/api/v1/?k=v").build();
    // A fatal failure here ends SetUp, and gtest then skips the test body.
    ASSERT_TRUE(built) << built.error().to_string();
    // The optional lets the client be built here, once server_ exists and can report its base_url.
    gamma_.emplace(std::move(built).value());
  }

  test::LoopbackServer server_;
  test::AsyncRunner runner_;
  std::optional<Gamma> gamma_;
};

// Each pass queues one reply, runs one call and checks the request it produced.
TEST_F(Endpoints, SendExactTargetsAndDecodeTheirAnswers) {
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(c.name);
    // Each call consumes exactly one queued reply, so the queue and the request log stay in step.
    server_.push(Reply::json(c.answer));
    Written got = runner_.run(c.call(*gamma_));
    // The request count is cumulative across cases, so case i waits for i+1 requests. ASSERT stops
    // the loop on a miss, because every later index would be off.
    ASSERT_TRUE(server_.wait_for_requests(i + 1));
    auto req = server_.request(i);
    EXPECT_EQ(req.method, "GET");
    EXPECT_EQ(req.target, c.target);
    // Every operation here is a GET with no body.
    EXPECT_TRUE(req.body.empty());
    // Asserting success first also guards the got.value() read below.
    ASSERT_TRUE(got) << got.error().to_string();
    // When want is nullptr the answer still has to decode, since got was asserted above.
    if (c.want) {
      EXPECT_EQ(got.value(), c.want);
    }
  }
}

// A decode failure fails the whole call with kind Serialization. The text ends with the line and
// column the decoder reached. For example, "null" fails at column 4, after the four characters
// read. The value 18446744073709551616, one past the largest u64, is read as a float and then
// rejected.
TEST_F(Endpoints, ABadAnswerFailsTheWholeCallWithItsPosition) {
  struct Bad {
    std::function<asio::awaitable<Written>(const Gamma&)> call;
    const char* answer;
    const char* text;
  };
  const Bad cases[] = {
      {[](const Gamma& g) { return written(g.events().list().send()); }, R"({"id":"1"})",
       "Serialization error: invalid type: map, expected a sequence at line 1 column 0"},
      {[](const Gamma& g) { return written(g.series().list().send()); }, "null",
       "Serialization error: invalid type: null, expected a sequence at line 1 column 4"},
      {[](const Gamma& g) { return written(g.series().list().send()); }, "[] x",
       "Serialization error: trailing characters at line 1 column 4"},
      {[](const Gamma& g) { return written(g.series().list().send()); },
       R"([{"id":"s","slug":"g","title":"T","active":true,"closed":false}])",
       "Serialization error: missing field `archived` at line 1 column 63"},
      {[](const Gamma& g) { return written(g.comments().get("1").send()); }, R"({"id":"c1"})",
       "Serialization error: invalid type: map, expected a sequence at line 1 column 0"},
      {[](const Gamma& g) { return written(g.events().comment_count("1").send()); }, R"({"n":1})",
       "Serialization error: missing field `count` at line 1 column 7"},
      {[](const Gamma& g) { return written(g.events().tweet_count("1").send()); }, R"({"count":"3"})",
       "Serialization error: invalid type: string \"3\", expected u64 at line 1 column 12"},
      {[](const Gamma& g) { return written(g.events().tweet_count("1").send()); },
       R"({"count":18446744073709551616})",
       "Serialization error: invalid type: floating point `1.8446744073709552e+19`, expected u64 at line 1 column 29"},
      {[](const Gamma& g) { return written(g.sports().list_teams().send()); },
       R"([{"id":1,"updatedAt":"yesterday"}])",
       "Serialization error: input contains invalid characters at line 1 column 32"},
      {[](const Gamma& g) { return written(g.sports().market_types().send()); }, "{\"a\":1,}",
       "Serialization error: trailing comma at line 1 column 8"},
      {[](const Gamma& g) { return written(g.user().get("0x1").send()); }, R"({"users":[],"takerTier":2.5})",
       "Serialization error: invalid type: floating point `2.5`, expected i64 at line 1 column 27"},
  };
  // The requests are not checked here; only the order of the queued replies matters.
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.answer);
    server_.push(Reply::json(c.answer));
    Written got = runner_.run(c.call(*gamma_));
    ASSERT_FALSE(got);
    // The kind is Serialization even when the fault sits in a nested field, such as a team's
    // updatedAt.
    EXPECT_EQ(got.error().kind(), core::ApiErrorKind::Serialization);
    EXPECT_EQ(got.error().to_string(), c.text);
  }
}

// For a 404 reply the error kind is Api, and its text is built from the status and the body's
// error field.
TEST_F(Endpoints, AnUnsuccessfulAnswerIsTheServicesError) {
  server_.push(Reply::json(R"({"error":"not found"})", 404));
  auto got = runner_.run(gamma_->markets().get("nope").send());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind(), core::ApiErrorKind::Api);
  EXPECT_EQ(got.error().api().status(), 404);
  EXPECT_EQ(got.error().to_string(), "API error: 404 - not found");
}

}  // namespace
}  // namespace qv::gamma
