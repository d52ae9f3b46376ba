// Reading and writing the Gamma records: the written forms the Python record
// classes hold, the round trip, the departures from the general record
// rules, and the reader's error texts with their positions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures.hpp"
#include "gamma/error.hpp"
#include "gamma/types.hpp"
#include "json/record.hpp"
#include "json/writer.hpp"

namespace qv::gamma {
namespace {

// The written form of what `text` reads as, or the call's error text.
template <class T>
std::string written(std::string_view text) {
  // Reads the whole text as one T; the fault cases compare every detail of the error text,
  // including its line and column.
  auto r = json::read_document<T>(text);
  // On failure the reader's error is wrapped as a serialization ApiError and turned into a
  // GammaError, so every expected fault text starts with "Serialization error: ".
  if (!r) return GammaError::from_api_error(core::ApiError::serialization(r.error())).to_string();
  // On success the record goes through the general value form and is written compact, which is the
  // form each expected string is given in.
  return json::to_compact(json::to_value(r.value()));
}

// Reading the written object gives an equal record, and writing that record
// again gives the same object.
template <class T>
void expect_round_trip(std::string_view text) {
  // Names the failing fixture by its first 60 characters, since one test runs several round trips.
  SCOPED_TRACE(text.substr(0, 60));
  auto first = json::read_document<T>(text);
  // A failed ASSERT returns only from this helper, so the calling test goes on to its next round
  // trip.
  ASSERT_TRUE(first) << first.error().to_string();
  const std::string once = json::to_compact(json::to_value(first.value()));
  // Reading the written text back requires every member to be written under a key, and in a form,
  // that the reader accepts for T.
  auto second = json::read_document<T>(once);
  ASSERT_TRUE(second) << second.error().to_string() << "\n" << once;
  // Compares the records themselves, so a member dropped or changed on the way through fails here
  // even if its text looks alike.
  EXPECT_TRUE(second.value() == first.value()) << once;
  // Writing the second record must give the first text byte for byte, which pins down key order
  // and the form of each number.
  EXPECT_EQ(json::to_compact(json::to_value(second.value())), once);
}

// One table row, used both for written forms and for error texts.
struct Case {
  // Shown by SCOPED_TRACE, so a failing row can be found among many.
  const char* name;
  // Turns the input text into the string compared with want; every row here uses a written<T>
  // instance.
  std::function<std::string(std::string_view)> read;
  // Input text; a row can point at a fixture or at a static string, which must outlive the loop.
  const char* text;
  // Expected output; in the parentEntityType test it holds only the member's text, not the whole
  // record.
  const char* want;
};

// Each written form lists every declared member in sorted key order, writes absent ones as null,
// drops undeclared keys and writes whole numbers in float fields with ".0", as volume24hr 12
// becomes 12.0.
TEST(GammaRecords, SmallRecordsAreWrittenWithEveryKeySorted) {
  // Array forms fill the members by position, not in sorted order: ["1","No",null,true] gives
  // tokenId, outcome, price, winner. Trailing slots may be left out: the ten-value CommentProfile
  // needs 11, the thirteen-value UserResponse needs 14, and the missing lists come out as []. In
  // the free value the repeated "y" keeps its last value 3, -0 becomes -0.0 and 1e2 becomes 100.0.
  const Case cases[] = {
      {"token", written<MarketToken>, R"({"tokenId":"1","outcome":"Yes","extra":{"a":[1]}})",
       R"({"outcome":"Yes","price":null,"tokenId":"1","winner":null})"},
      {"token array", written<MarketToken>, R"(["1","No",null,true])",
       R"({"outcome":"No","price":null,"tokenId":"1","winner":true})"},
      {"tag", written<Tag>, R"({"id":"1","slug":"s","label":"L","published_at":"x","createdBy":12})",
       R"({"createdAt":null,"createdBy":12,"forceHide":null,"forceShow":null,"id":"1","isCarousel":null,)"
       R"("label":"L","publishedAt":null,"slug":"s","updatedAt":null,"updatedBy":null})"},
      {"tag, largest ids", written<Tag>,
       R"({"id":"1","slug":"s","label":"L","createdBy":18446744073709551615,"updatedBy":0,"forceShow":null})",
       R"({"createdAt":null,"createdBy":18446744073709551615,"forceHide":null,"forceShow":null,"id":"1",)"
       R"("isCarousel":null,"label":"L","publishedAt":null,"slug":"s","updatedAt":null,"updatedBy":0})"},
      {"related tags", written<std::vector<RelatedTag>>, fixtures::kRelated,
       R"([{"id":"7","rank":3,"relatedTagID":2,"tagID":1},)"
       R"({"id":"8","rank":null,"relatedTagID":null,"tagID":null},)"
       R"({"id":"9","rank":-2,"relatedTagID":null,"tagID":null}])"},
      {"related tag, three values", written<RelatedTag>, R"(["7",1,null])",
       R"({"id":"7","rank":null,"relatedTagID":null,"tagID":1})"},
      {"series summary", written<SeriesInfo>, R"({"id":"s","slug":"g","title":"T","volume24hr":12})",
       R"({"active":null,"archived":null,"closed":null,"commentCount":null,"commentsEnabled":null,)"
       R"("competitive":null,"createdAt":null,"createdBy":null,"featured":null,"icon":null,"id":"s",)"
       R"("image":null,"layout":null,"new":null,"publishedAt":null,"recurrence":null,)"
       R"("requiresTranslation":null,"restricted":null,"seriesType":null,"slug":"g","startDate":null,)"
       R"("ticker":null,"title":"T","updatedAt":null,"updatedBy":null,"volume24hr":12.0})"},
      {"series", written<std::vector<SeriesData>>, R"([{"id":"s","slug":"g","title":"T","active":true,)"
                                                   R"("closed":false,"archived":false,"volume":12}])",
       R"([{"active":true,"archived":false,"closed":false,"competitive":null,"description":null,)"
       R"("events":[],"icon":null,"id":"s","image":null,"liquidity":null,"slug":"g","tags":[],)"
       R"("title":"T","volume":12.0}])"},
      {"sports", written<std::vector<SportMetadata>>, fixtures::kSports,
       R"([{"createdAt":"yesterday","id":3,"image":"i","ordering":"home","resolution":"r",)"
       R"("series":"10","sport":"tennis","tags":"1,2"}])"},
      {"sport, required only", written<SportMetadata>, R"({"sport":"chess","id":0})",
       R"({"createdAt":null,"id":0,"image":null,"ordering":null,"resolution":null,"series":null,)"
       R"("sport":"chess","tags":null})"},
      {"teams", written<std::vector<Team>>, fixtures::kTeams,
       R"([{"abbreviation":null,"alias":null,"createdAt":"2031-01-01T10:00:00.500Z","id":-7,)"
       R"("league":"L1","logo":null,"name":"Reds","record":"10-2","updatedAt":null},)"
       R"({"abbreviation":null,"alias":null,"createdAt":null,"id":12,"league":null,"logo":null,)"
       R"("name":null,"record":null,"updatedAt":null}])"},
      {"team array of nine", written<Team>, R"([1,null,null,null,null,null,null,null,"2031-01-01T00:00:00Z"])",
       R"({"abbreviation":null,"alias":null,"createdAt":null,"id":1,"league":null,"logo":null,)"
       R"("name":null,"record":null,"updatedAt":"2031-01-01T00:00:00Z"})"},
      {"comments", written<std::vector<Comment>>, fixtures::kComments,
       R"([{"body":"Forecast says rain.","createdAt":"2031-04-02T07:30:00.500Z","id":"c1",)"
       R"("parentCommentID":null,"parentEntityID":903,"parentEntityType":"Event",)"
       R"("profile":{"baseAddress":null,"bio":null,"displayUsernamePublic":true,"isCreator":null,)"
       R"("isMod":false,"name":"otter","positions":[{"positionSize":"120.5","tokenId":"7001"}],)"
       R"("profileImage":null,"profileImageOptimized":{"url":"u","w":64},"proxyWallet":"0xp1",)"
       R"("pseudonym":"Calm-Otter"},"reactionCount":1,)"
       R"("reactions":[{"commentID":1,"createdAt":"2031-04-02T08:00:00.000100Z","icon":null,"id":"r1",)"
       R"("profile":{"baseAddress":null,"bio":null,"displayUsernamePublic":null,"isCreator":null,)"
       R"("isMod":null,"name":null,"positions":[],"profileImage":null,"profileImageOptimized":null,)"
       R"("proxyWallet":null,"pseudonym":null},"reactionType":"HEART","userAddress":"0xr"}],)"
       R"("replyAddress":null,"reportCount":0,"updatedAt":"2031-04-02T07:31:00Z","userAddress":"0xAbC1"},)"
       R"({"body":null,"createdAt":null,"id":"c2","parentCommentID":null,"parentEntityID":null,)"
       R"("parentEntityType":"Unknown","profile":null,"reactionCount":null,"reactions":[],)"
       R"("replyAddress":null,"reportCount":null,"updatedAt":null,"userAddress":null}])"},
      {"profile array of ten", written<CommentProfile>, R"(["n",null,null,null,null,null,null,null,null,7])",
       R"({"baseAddress":null,"bio":null,"displayUsernamePublic":null,"isCreator":null,"isMod":null,)"
       R"("name":"n","positions":[],"profileImage":null,"profileImageOptimized":7,"proxyWallet":null,)"
       R"("pseudonym":null})"},
      {"position array", written<CommentPosition>, R"(["1","2.5"])", R"({"positionSize":"2.5","tokenId":"1"})"},
      {"count", written<CountResponse>, R"({"count":18446744073709551615,"other":-1})",
       R"({"count":18446744073709551615})"},
      {"count array", written<CountResponse>, "[12]", R"({"count":12})"},
      {"empty search", written<SearchResponse>, "{}", R"({"events":[],"profiles":[],"tags":[]})"},
      {"search array of one", written<SearchResponse>, "[[null]]", R"({"events":[],"profiles":[null],"tags":[]})"},
      {"profile", written<UserResponse>, fixtures::kProfile,
       R"({"bio":null,"createdAt":"2030-13-45","discordUsername":null,"displayUsernamePublic":true,)"
       R"("name":"otter","profileImage":null,"proxyWallet":"0xp1","pseudonym":null,"takerTier":2,)"
       R"("takerTierName":"Silver","users":[{"communityMod":false,"creator":false,"id":"u1","mod":true},)"
       R"({"communityMod":false,"creator":true,"id":"u2","mod":false}],"verifiedBadge":false,)"
       R"("weightedVolume":100.0,"xUsername":"otter_x"})"},
      {"profile, users null", written<UserResponse>,
       R"({"takerTier":-1,"takerTierName":"","weightedVolume":0.5,"users":null})",
       R"({"bio":null,"createdAt":null,"discordUsername":null,"displayUsernamePublic":null,"name":null,)"
       R"("profileImage":null,"proxyWallet":null,"pseudonym":null,"takerTier":-1,"takerTierName":"",)"
       R"("users":[],"verifiedBadge":null,"weightedVolume":0.5,"xUsername":null})"},
      {"profile array of thirteen", written<UserResponse>,
       R"([null,null,null,null,null,null,null,null,null,null,1,"t",2])",
       R"({"bio":null,"createdAt":null,"discordUsername":null,"displayUsernamePublic":null,"name":null,)"
       R"("profileImage":null,"proxyWallet":null,"pseudonym":null,"takerTier":1,"takerTierName":"t",)"
       R"("users":[],"verifiedBadge":null,"weightedVolume":2.0,"xUsername":null})"},
      {"user info array of one", written<UserInfo>, R"(["u"])",
       R"({"communityMod":false,"creator":false,"id":"u","mod":false})"},
      {"market types", written<json::Value>, R"({"b":[1,-2,3.0,-0,1e2],"a":{"y":1,"x":2,"y":3},"c":null})",
       R"({"a":{"x":2,"y":3},"b":[1,-2,3.0,-0.0,100.0],"c":null})"},
      {"market types, null", written<json::Value>, " null ", "null"},
  };
  // Every row is run, so one wrong row does not hide the others.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.read(c.text), c.want);
  }
}

// Members of the written object, in order.
std::vector<std::string> keys_of(const json::Value& v) {
  // Keeps the order in which the writer stored the members, so a sorted check on the result tests
  // the writer's order.
  std::vector<std::string> keys;
  for (const auto& m : v.as_object()) keys.push_back(m.key);
  return keys;
}

// A market is always written with its full set of 143 members, whatever subset the input gave.
TEST(GammaRecords, AMarketIsWrittenWithAll143Members) {
  auto m = json::read_document<Market>(fixtures::kMarket);
  ASSERT_TRUE(m) << m.error().to_string();
  const json::Value v = json::to_value(m.value());
  // The count is exact, so a declared member added or removed changes this number.
  ASSERT_EQ(v.as_object().size(), 143u);
  auto text = [&](const char* key) { return json::to_compact(*v.find(key)); };
  // The free "rewards" object keeps the last "min_size", 25 rather than 20, and its keys are
  // sorted like those of a record.
  EXPECT_EQ(text("rewards"), R"({"max_spread":3.5,"min_size":25,"rates":[{"asset":"0xa","daily":5}]})");
  // Both token forms come out as objects; the array's null price stays null and its true goes to
  // winner.
  EXPECT_EQ(text("tokens"), R"([{"outcome":"Yes","price":"0.62","tokenId":"7001","winner":false},)"
                            R"({"outcome":"No","price":null,"tokenId":"7002","winner":true}])");
  // The nested tag gets the full eleven-member tag form; its createdBy 12 is kept as a number.
  EXPECT_EQ(text("tags"), R"([{"createdAt":null,"createdBy":12,"forceHide":null,"forceShow":null,"id":"44",)"
                          R"("isCarousel":null,"label":"Weather","publishedAt":null,"slug":"weather",)"
                          R"("updatedAt":null,"updatedBy":null}])");
  // 7 in a float field becomes 7.0, while "liquidity", a text holding a figure, stays the string
  // "1534.25".
  EXPECT_EQ(text("volume24hr"), "7.0");
  EXPECT_EQ(text("liquidity"), R"("1534.25")");
  // createdBy and score are signed here, so -4 and -2 pass, unlike the tag's unsigned createdBy.
  EXPECT_EQ(text("createdBy"), "-4");
  EXPECT_EQ(text("score"), "-2");
  // Only the exact spellings are read: "questionID" fills the member and "QuestionID" is dropped;
  // "denomationToken" is kept as the service spells it.
  EXPECT_EQ(text("questionID"), R"("0xq1")");
  EXPECT_EQ(text("denomationToken"), R"("USDC")");
  EXPECT_EQ(text("submitted_by"), R"("0xsub")");
  // A key that is a C++ keyword is still written under the service's name.
  EXPECT_EQ(text("new"), "false");
  // A null in the input is kept as null, not left out.
  EXPECT_EQ(text("rfqEnabled"), "null");
  // Undeclared keys, including the nested "extra" value, are not kept anywhere in the written
  // form.
  EXPECT_EQ(v.find("QuestionID"), nullptr);
  EXPECT_EQ(v.find("extra"), nullptr);
  const auto keys = keys_of(v);
  // Sorted by plain byte order of the keys.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(keys.front(), "acceptingOrders");
  EXPECT_EQ(keys.back(), "yAxisValue");

  // Only the four required texts: two empty lists and 137 nulls.
  auto bare = json::read_document<Market>(
      R"({"id":"1","conditionId":"c","question":"q","marketMakerAddress":"m"})");
  ASSERT_TRUE(bare) << bare.error().to_string();
  const json::Value b = json::to_value(bare.value());
  ASSERT_EQ(b.as_object().size(), 143u);
  std::size_t nulls = 0;
  // is_null() gives a bool, which counts as 0 or 1.
  for (const auto& mem : b.as_object()) nulls += mem.value.is_null();
  EXPECT_EQ(nulls, 137u);
  // Missing lists are written as empty arrays rather than null.
  EXPECT_EQ(json::to_compact(*b.find("tokens")), "[]");
  EXPECT_EQ(json::to_compact(*b.find("tags")), "[]");
}

// Events have 81 members and write their markets, tags and series in the full forms of those
// records.
TEST(GammaRecords, AnEventIsWrittenWithAll81MembersAndItsNestedRecords) {
  auto e = json::read_document<Event>(fixtures::kEvent);
  ASSERT_TRUE(e) << e.error().to_string();
  const json::Value v = json::to_value(e.value());
  ASSERT_EQ(v.as_object().size(), 81u);
  const auto keys = keys_of(v);
  EXPECT_EQ(keys.front(), "active");
  EXPECT_EQ(keys.back(), "volume24hr");
  auto text = [&](const char* key) { return json::to_compact(*v.find(key)); };
  // An event's liquidity is a float, so 2 becomes 2.0; the market's liquidity is a text.
  EXPECT_EQ(text("liquidity"), "2.0");
  // The event reads and writes the key "published_at", so "publishedAt" is dropped; the tag row
  // above does the opposite and drops "published_at".
  EXPECT_EQ(text("published_at"), R"("2031-03-29 08:00:00+00")");
  EXPECT_EQ(v.find("publishedAt"), nullptr);
  // An event's createdBy is a text, where a market's is a signed integer and a tag's an unsigned
  // one.
  EXPECT_EQ(text("createdBy"), R"("editor-7")");
  EXPECT_EQ(text("negRiskFeeBips"), "-5");
  EXPECT_EQ(text("subEvents"), R"(["903-a","903-b"])");
  // A market nested in an event still gets all 143 members.
  EXPECT_EQ(v.find("markets")->as_array().at(0).as_object().size(), 143u);
  // The nested tag's null forceShow stays null and its isCarousel true is kept.
  EXPECT_EQ(text("tags"), R"([{"createdAt":null,"createdBy":null,"forceHide":null,"forceShow":null,"id":"44",)"
                          R"("isCarousel":true,"label":"Weather","publishedAt":null,"slug":"weather",)"
                          R"("updatedAt":null,"updatedBy":null}])");
  // The series summary is written with its 26 members.
  const json::Value& series = v.find("series")->as_array().at(0);
  EXPECT_EQ(series.as_object().size(), 26u);
  EXPECT_EQ(json::to_compact(*series.find("volume24hr")), "12.0");
  // A createdAt that is not a date stays text here, so this member is not read as a timestamp.
  EXPECT_EQ(json::to_compact(*series.find("createdAt")), R"("not a date")");

  // Only "id" is required for an event.
  auto bare = json::read_document<Event>(R"({"id":"1"})");
  ASSERT_TRUE(bare);
  const json::Value b = json::to_value(bare.value());
  std::size_t nulls = 0;
  for (const auto& mem : b.as_object()) nulls += mem.value.is_null();
  EXPECT_EQ(b.as_object().size(), 81u);
  // 81 members less 76 nulls leaves five with values: the id and four written without null.
  EXPECT_EQ(nulls, 76u);
}

// A null entry in "profiles" must keep its place rather than be dropped or turned into an empty
// profile.
TEST(GammaRecords, SearchAnswerKeepsNullProfilesInPlace) {
  auto s = json::read_document<SearchResponse>(fixtures::kSearch);
  ASSERT_TRUE(s) << s.error().to_string();
  // Each profile is held as an optional value, so the null entry reads as empty and the count
  // stays at two.
  ASSERT_EQ(s->profiles.size(), 2u);
  EXPECT_FALSE(s->profiles[0]);
  ASSERT_TRUE(s->profiles[1]);
  EXPECT_EQ(s->profiles[1]->name, "otter");
  const json::Value v = json::to_value(s.value());
  // Only these three keys are written, so "pagination" from the input is gone.
  EXPECT_EQ(keys_of(v), (std::vector<std::string>{"events", "profiles", "tags"}));
  // A search profile is written with six members, and false is kept as false rather than null.
  EXPECT_EQ(json::to_compact(*v.find("profiles")),
            R"([null,{"bio":null,"displayUsernamePublic":false,"name":"otter","profileImage":null,)"
            R"("proxyWallet":null,"pseudonym":null}])");
  // Events found by a search are written in the full 81-member event form.
  EXPECT_EQ(v.find("events")->as_array().at(0).as_object().size(), 81u);
}

// Each fixture, and a few hand-written texts, must read back equal and write back the same.
TEST(GammaRecords, EveryRecordSurvivesARoundTrip) {
  expect_round_trip<Market>(fixtures::kMarket);
  expect_round_trip<Event>(fixtures::kEvent);
  expect_round_trip<std::vector<Comment>>(fixtures::kComments);
  expect_round_trip<std::vector<SeriesData>>(fixtures::kSeries);
  expect_round_trip<std::vector<Team>>(fixtures::kTeams);
  expect_round_trip<std::vector<SportMetadata>>(fixtures::kSports);
  expect_round_trip<SearchResponse>(fixtures::kSearch);
  expect_round_trip<UserResponse>(fixtures::kProfile);
  expect_round_trip<std::vector<RelatedTag>>(fixtures::kRelated);
  expect_round_trip<Tag>(R"({"id":"1","slug":"s","label":"L","createdBy":3,"forceHide":false})");
  // 1e300 must be written in a form that reads back as the same double.
  expect_round_trip<SeriesInfo>(R"({"id":"s","slug":"g","title":"T","volume24hr":1e300})");
  expect_round_trip<CountResponse>(R"({"count":0})");
  // In a free value, -0.0 and the largest unsigned 64-bit integer must both survive being written
  // and read again.
  expect_round_trip<json::Value>(R"({"b":[1,-2,3.5,-0.0,18446744073709551615],"a":"x"})");
  // Leap seconds, fractions of every width and years beyond four digits.
  expect_round_trip<Team>(R"({"id":1,"createdAt":"2016-12-31T23:59:60.123Z",)"
                          R"("updatedAt":"+12345-06-07T08:09:10.000000001-01:00"})");
}

// Only the exact spellings are kept: "EVENT", "" and "Unknown" all come out as "Unknown", an
// object with one key names the value, and null stays null.
TEST(GammaRecords, ParentEntityTypeReadsEveryTextAndOneKeyObjects) {
  const Case cases[] = {
      {"exact", written<Comment>, R"({"id":"1","parentEntityType":"Series"})", "Series"},
      {"perps", written<Comment>, R"({"id":"1","parentEntityType":"PerpsAsset"})", "PerpsAsset"},
      {"other case", written<Comment>, R"({"id":"1","parentEntityType":"EVENT"})", "Unknown"},
      {"empty", written<Comment>, R"({"id":"1","parentEntityType":""})", "Unknown"},
      {"its own text", written<Comment>, R"({"id":"1","parentEntityType":"Unknown"})", "Unknown"},
      {"one-key object", written<Comment>, R"({"id":"1","parentEntityType":{"Event":null}})", "Event"},
      {"null", written<Comment>, R"({"id":"1","parentEntityType":null})", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = json::read_document<Comment>(c.text);
    ASSERT_TRUE(r) << r.error().to_string();
    // Only the parentEntityType member is checked; the row's want "null" stands for a bare null,
    // and every other want is compared as a quoted string.
    EXPECT_EQ(json::to_compact(*json::to_value(r.value()).find("parentEntityType")),
              std::string_view(c.want) == "null" ? "null" : "\"" + std::string(c.want) + "\"");
  }
}

// Each kind of fault with its full text and position.
TEST(GammaRecords, FaultsGiveTheReadersTextAtItsPosition) {
  // 128 opening and 128 closing brackets; the 127-deep form in the last test passes, so 128 is the
  // first depth the reader refuses. The string is static, so its c_str() stays valid in the table
  // below.
  static const std::string kTooDeep = std::string(128, '[') + std::string(128, ']');
  // A missing field is reported at the closing brace: in
  // {"conditionId":"c","marketMakerAddress":"m"} that brace is column 44, and only `id` is named
  // although `question` is missing too. A wrong type is reported just past the value, as {"id":12}
  // gives column 8. Array forms with more values than the record has give "trailing characters"
  // instead of a length error, as "[1,2]" for CountResponse fails at column 4.
  const Case cases[] = {
      // Missing and duplicate fields.
      {"market without id and question", written<Market>, R"({"conditionId":"c","marketMakerAddress":"m"})",
       "Serialization error: missing field `id` at line 1 column 44"},
      {"market without its maker", written<Market>, R"({"id":"1","conditionId":"c","question":"q"})",
       "Serialization error: missing field `marketMakerAddress` at line 1 column 43"},
      {"duplicate after null", written<Market>, R"({"slug":null,"id":"1","slug":"s"})",
       "Serialization error: duplicate field `slug` at line 1 column 28"},
      {"duplicate users, both null", written<UserResponse>, R"({"users":null,"users":null})",
       "Serialization error: duplicate field `users` at line 1 column 21"},
      {"event keys are case-sensitive", written<Event>, R"({"ID":"1"})",
       "Serialization error: missing field `id` at line 1 column 10"},
      {"series without archived", written<SeriesData>,
       R"({"id":"s","slug":"g","title":"T","active":true,"closed":false})",
       "Serialization error: missing field `archived` at line 1 column 62"},
      {"profile without its tier", written<UserResponse>, R"({"takerTierName":"x"})",
       "Serialization error: missing field `takerTier` at line 1 column 21"},
      {"profile without volume", written<UserResponse>, R"({"takerTierName":"x","takerTier":1})",
       "Serialization error: missing field `weightedVolume` at line 1 column 35"},
      {"tag without slug", written<Tag>, R"({"id":"1","label":"L"})",
       "Serialization error: missing field `slug` at line 1 column 22"},
      {"sport without both", written<SportMetadata>, "{}", "Serialization error: missing field `id` at line 1 column 2"},
      {"reaction without id", written<Comment>, R"({"id":"c","reactions":[{"icon":"i"}]})",
       "Serialization error: missing field `id` at line 1 column 35"},
      {"count", written<CountResponse>, R"({"other":1})", "Serialization error: missing field `count` at line 1 column 11"},
      // Invalid types, one per expected word.
      {"numeric id", written<Market>, R"({"id":12})",
       "Serialization error: invalid type: integer `12`, expected a string at line 1 column 8"},
      {"text figure", written<Market>, R"({"liquidity":1234.5})",
       "Serialization error: invalid type: floating point `1234.5`, expected a string at line 1 column 19"},
      {"float as string", written<Market>, R"({"volumeNum":"5"})",
       "Serialization error: invalid type: string \"5\", expected f64 at line 1 column 16"},
      {"whole float in an integer", written<Market>, R"({"commentCount":3.0})",
       "Serialization error: invalid type: floating point `3.0`, expected i64 at line 1 column 19"},
      {"string boolean", written<Event>, R"({"active":"true"})",
       "Serialization error: invalid type: string \"true\", expected a boolean at line 1 column 16"},
      {"null list", written<Market>, R"({"tokens":null})",
       "Serialization error: invalid type: null, expected a sequence at line 1 column 14"},
      {"null token", written<Market>, R"({"tokens":[null]})",
       "Serialization error: invalid type: null, expected struct MarketToken at line 1 column 15"},
      {"rewards not an object", written<Market>, R"({"rewards":[1]})",
       "Serialization error: invalid type: sequence, expected a map at line 1 column 11"},
      {"market not a record", written<Market>, "true",
       "Serialization error: invalid type: boolean `true`, expected struct Market at line 1 column 4"},
      {"timestamp not a string", written<Comment>, R"({"id":"1","createdAt":5})",
       "Serialization error: invalid type: integer `5`, expected an RFC 3339 formatted date and time string"
       " at line 1 column 23"},
      {"null flag", written<UserInfo>, R"({"id":"u","mod":null})",
       "Serialization error: invalid type: null, expected a boolean at line 1 column 20"},
      {"null tier", written<UserResponse>, R"({"takerTier":null})",
       "Serialization error: invalid type: null, expected i64 at line 1 column 17"},
      {"users an object", written<UserResponse>, R"({"users":{}})",
       "Serialization error: invalid type: map, expected a sequence at line 1 column 9"},
      {"null user", written<UserResponse>, R"({"users":[null]})",
       "Serialization error: invalid type: null, expected struct UserInfo at line 1 column 14"},
      {"profile a number", written<SearchResponse>, R"({"profiles":[1]})",
       "Serialization error: invalid type: integer `1`, expected struct SearchProfile at line 1 column 14"},
      {"series tag an object", written<SeriesData>, R"({"tags":[{}]})",
       "Serialization error: invalid type: map, expected a string at line 1 column 9"},
      {"series list a map", written<std::vector<SeriesData>>, "{}",
       "Serialization error: invalid type: map, expected a sequence at line 1 column 0"},
      // Invalid values.
      {"negative tag author", written<Tag>, R"({"createdBy":-1})",
       "Serialization error: invalid value: integer `-1`, expected u64 at line 1 column 15"},
      {"i64 overflow", written<Event>, R"({"eventWeek":9223372036854775808})",
       "Serialization error: invalid value: integer `9223372036854775808`, expected i64 at line 1 column 32"},
      {"negative count", written<CountResponse>, R"({"count":-3})",
       "Serialization error: invalid value: integer `-3`, expected u64 at line 1 column 11"},
      {"negative related tag", written<RelatedTag>, R"({"id":"1","tagID":-1})",
       "Serialization error: invalid value: integer `-1`, expected u64 at line 1 column 20"},
      // Array forms: lengths and surplus values.
      {"market of four", written<Market>, R"(["1","c",null,null])",
       "Serialization error: invalid length 5, expected struct Market with 143 elements at line 1 column 19"},
      {"event of five", written<Event>, R"(["1",null,null,null,null])",
       "Serialization error: invalid length 5, expected struct Event with 81 elements at line 1 column 25"},
      {"token of two", written<MarketToken>, R"(["1","Yes"])",
       "Serialization error: invalid length 2, expected struct MarketToken with 4 elements at line 1 column 11"},
      {"tag of three", written<Tag>, R"(["1","s","L"])",
       "Serialization error: invalid length 3, expected struct Tag with 11 elements at line 1 column 13"},
      {"series of nine", written<SeriesData>, R"(["1","s","t",null,null,null,true,false,false])",
       "Serialization error: invalid length 10, expected struct SeriesData with 14 elements at line 1 column 45"},
      {"team of eight", written<Team>, "[1,null,null,null,null,null,null,null]",
       "Serialization error: invalid length 8, expected struct Team with 9 elements at line 1 column 38"},
      {"count of none", written<CountResponse>, "[]",
       "Serialization error: invalid length 0, expected struct CountResponse with 1 element at line 1 column 2"},
      {"count of two", written<CountResponse>, "[1,2]", "Serialization error: trailing characters at line 1 column 4"},
      {"related tag of none", written<RelatedTag>, "[]",
       "Serialization error: invalid length 0, expected struct RelatedTag with 4 elements at line 1 column 2"},
      {"related tag of five", written<RelatedTag>, R"(["1",1,2,3,4])",
       "Serialization error: trailing characters at line 1 column 12"},
      {"user info of none", written<UserInfo>, "[]",
       "Serialization error: invalid length 0, expected struct UserInfo with 4 elements at line 1 column 2"},
      {"user info of five", written<UserInfo>, R"(["u",true,true,true,true])",
       "Serialization error: trailing characters at line 1 column 21"},
      {"profile of twelve", written<UserResponse>, "[null,null,null,null,null,null,null,null,null,null,1,\"t\"]",
       "Serialization error: invalid length 12, expected struct UserResponse with 14 elements at line 1 column 57"},
      {"search of four", written<SearchResponse>, "[[],[],[],[]]",
       "Serialization error: trailing characters at line 1 column 11"},
      {"search profile of two", written<SearchResponse>, R"({"profiles":[["n",true]]})",
       "Serialization error: invalid length 2, expected struct SearchProfile with 6 elements at line 1 column 23"},
      {"comment profile of nine", written<CommentProfile>, "[null,null,null,null,null,null,null,null,null]",
       "Serialization error: invalid length 9, expected struct CommentProfile with 11 elements at line 1 column 46"},
      // The enumeration, the dates and the free values.
      {"entity type a number", written<Comment>, R"({"id":"1","parentEntityType":3})",
       "Serialization error: expected value at line 1 column 30"},
      {"entity type a list", written<Comment>, R"({"id":"1","parentEntityType":[]})",
       "Serialization error: expected value at line 1 column 30"},
      {"entity type key a number", written<Comment>, R"({"id":"1","parentEntityType":{1:null}})",
       "Serialization error: invalid type: integer `1`, expected variant identifier at line 1 column 31"},
      {"date out of range", written<Team>, R"({"id":1,"createdAt":"2024-02-30T00:00:00Z"})",
       "Serialization error: input is out of range at line 1 column 42"},
      {"date with trailing words", written<Comment>, R"({"id":"1","updatedAt":"2024-05-01T12:00:00Z then"})",
       "Serialization error: trailing input at line 1 column 49"},
      {"date without zone", written<Comment>, R"({"id":"1","createdAt":"2024-05-01T12:00:00"})",
       "Serialization error: premature end of input at line 1 column 43"},
      {"date with a zone too early", written<CommentReaction>, R"({"id":"1","createdAt":"2024-05-01T12:00Z"})",
       "Serialization error: input contains invalid characters at line 1 column 41"},
      {"nesting limit", written<json::Value>, kTooDeep.c_str(),
       "Serialization error: recursion limit exceeded at line 1 column 128"},
      {"a nested market fails its event", written<Event>,
       R"({"id":"1","markets":[{"id":"2","conditionId":"c","question":"q"}]})",
       "Serialization error: missing field `marketMakerAddress` at line 1 column 64"},
      {"a nested event fails its series", written<SeriesData>, R"({"events":[{"title":"t"}]})",
       "Serialization error: missing field `id` at line 1 column 24"},
  };
  // Each row prints its name on failure and goes on to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.read(c.text), c.want);
  }
}

// Depth 127 is kept exactly, brackets and all, while 128 fails with "recursion limit exceeded" in
// the fault test.
TEST(GammaRecords, NestingBelowTheLimitIsKept) {
  const std::string deep = std::string(127, '[') + std::string(127, ']');
  EXPECT_EQ(written<json::Value>(deep), deep);
}

}  // namespace
}  // namespace qv::gamma
