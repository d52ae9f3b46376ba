// The second-generation records: each canonical answer reads and writes back
// to itself; the cases where the written form differs from what was read;
// and the strictness of the readers (required, duplicate, array form, types).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "data/v2/envelope.hpp"
#include "data/v2/types/boards.hpp"
#include "data/v2/types/feeds.hpp"
#include "data/v2/types/markets.hpp"
#include "data/v2/types/service.hpp"
#include "data/v2/types/wallet.hpp"
#include "fixtures.hpp"
#include "json/writer.hpp"

namespace qv::data::v2 {
namespace {

// The written form, or "error: <message with position>".
template <class T>
std::string rewrite(std::string_view text) {
  // Reading and writing back happen in one call, so a single string checks both directions. On
  // failure the message and its position follow an "error: " prefix, which sets errors apart from
  // written records.
  auto r = json::read_document<T>(text);
  if (!r) return "error: " + r.error().to_string();
  return json::to_compact(json::to_value(std::move(r).value()));
}

// A record name used for tracing, its rewrite function, and a text expected to be in written form
// already.
struct RoundTrip {
  const char* name;
  std::function<std::string(std::string_view)> rewrite;
  const char* text;
};

// Each fixture must match the writer byte for byte: compact, keys in written order, floats with a
// decimal point and absent optionals spelled null. Otherwise the round trip fails even when the
// reading is right.
const RoundTrip kRoundTrips[] = {
    {"Trade", rewrite<Trade>, fixtures::kTrade},
    {"Activity", rewrite<Activity>, fixtures::kActivity},
    {"ComboActivity", rewrite<ComboActivity>, fixtures::kComboActivity},
    {"Position", rewrite<Position>, fixtures::kPosition},
    {"ComboPosition", rewrite<ComboPosition>, fixtures::kComboPosition},
    {"PortfolioValue", rewrite<PortfolioValue>, fixtures::kPortfolioValue},
    {"UserVolume", rewrite<UserVolume>, fixtures::kUserVolume},
    {"UserPnlSeries", rewrite<UserPnlSeries>, fixtures::kUserPnlSeries},
    {"UserStats", rewrite<UserStats>, fixtures::kUserStats},
    {"Approvals", rewrite<Approvals>, fixtures::kApprovals},
    {"LeaderboardEntry", rewrite<LeaderboardEntry>, fixtures::kLeaderboardEntry},
    {"LeaderboardUserEntry", rewrite<LeaderboardUserEntry>, fixtures::kLeaderboardUserEntry},
    {"BiggestWinner", rewrite<BiggestWinner>, fixtures::kBiggestWinner},
    {"BuilderStanding", rewrite<BuilderStanding>, fixtures::kBuilderStanding},
    {"BuilderVolumePoint", rewrite<BuilderVolumePoint>, fixtures::kBuilderVolumePoint},
    {"MetaHolder", rewrite<MetaHolder>, fixtures::kMetaHolder},
    {"PricePoint", rewrite<PricePoint>, fixtures::kPricePoint},
    {"LiveVolume", rewrite<LiveVolume>, fixtures::kLiveVolume},
    {"OpenInterest", rewrite<OpenInterest>, fixtures::kOpenInterest},
    {"Resolution", rewrite<Resolution>, fixtures::kResolution},
    {"ServiceStatus", rewrite<ServiceStatus>, fixtures::kServiceStatus},
};

// Comparing the output with the input itself shows that reading keeps every declared field and
// that writing adds nothing.
TEST(V2Records, CanonicalAnswersWriteBackToThemselves) {
  for (const RoundTrip& c : kRoundTrips) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rewrite(c.text), c.text);
  }
}

// Every record's field count is its length text, and its type text names it.
TEST(V2Records, ShortArraysAndWrongValuesNameTheRecord) {
  struct Case {
    std::function<std::string(std::string_view)> rewrite;
    const char* text;
    const char* want;
  };
  // Each error's column is the last byte the reader took. For ["b","c","e","i",null] the short
  // array is found at its closing bracket, column 22, and for [3,10.5,20.25,0] the extra 0 is at
  // column 15. Errors inside a nested record carry their own position: the empty Holder array ends
  // at column 14, and ServiceStatus reports chain_id from the empty ingestion object at column 49,
  // before serving is looked at.
  const Case cases[] = {
      {rewrite<Trade>, "[]", "error: invalid length 0, expected struct Trade with 19 elements at line 1 column 2"},
      {rewrite<Activity>, R"(["b","c","e","i",null])",
       "error: invalid length 5, expected struct Activity with 22 elements at line 1 column 22"},
      {rewrite<Position>, "null", "error: invalid type: null, expected struct Position at line 1 column 4"},
      {rewrite<ComboPosition>, "[]",
       "error: invalid length 0, expected struct ComboPosition with 22 elements at line 1 column 2"},
      {rewrite<ComboActivity>, "[]",
       "error: invalid length 0, expected struct ComboActivity with 11 elements at line 1 column 2"},
      {rewrite<UserVolume>, "[3,10.5]",
       "error: invalid length 2, expected struct UserVolume with 3 elements at line 1 column 8"},
      {rewrite<UserVolume>, "[3,10.5,20.25,0]", "error: trailing characters at line 1 column 15"},
      {rewrite<UserStats>, R"([null,12.5,null,"0xab",7])",
       "error: invalid length 5, expected struct UserStats with 6 elements at line 1 column 25"},
      {rewrite<UserPnlPoint>, "[]",
       "error: invalid length 0, expected struct UserPnlPoint with 27 elements at line 1 column 2"},
      {rewrite<Approvals>, R"(["a",1,"t"])",
       "error: invalid length 3, expected struct Approvals with 4 elements at line 1 column 11"},
      {rewrite<LeaderboardEntry>, "7", "error: invalid type: integer `7`, expected struct LeaderboardEntry at line 1 column 1"},
      {rewrite<BiggestWinner>, "[]",
       "error: invalid length 0, expected struct BiggestWinner with 14 elements at line 1 column 2"},
      {rewrite<BuilderVolumePoint>, "[]",
       "error: invalid length 0, expected struct BuilderVolumePoint with 8 elements at line 1 column 2"},
      {rewrite<MetaHolder>, R"({"holders":[[]],"token_id":"t"})",
       "error: invalid length 0, expected struct Holder with 18 elements at line 1 column 14"},
      {rewrite<Resolution>, "[]",
       "error: invalid length 0, expected struct Resolution with 19 elements at line 1 column 2"},
      {rewrite<OpenInterest>, R"(["x"])",
       "error: invalid length 1, expected struct OpenInterest with 2 elements at line 1 column 5"},
      {rewrite<ServiceStatus>, R"({"age_seconds":1,"computed_at":"c","ingestion":{},"serving":{}})",
       "error: missing field `chain_id` at line 1 column 49"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.rewrite(c.text), c.want);
  }
}

// PortfolioValue has only two fields but follows the general rules: undeclared keys are skipped
// however deeply they nest, the array form needs exactly two values, and integers are written back
// as floats.
TEST(V2Records, PortfolioValueFollowsTheRecordRules) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {R"({"proxy_wallet":"0xab","value":12})", R"({"proxy_wallet":"0xab","value":12.0})"},
      {R"({"value":1.5,"proxy_wallet":"0xab","extra":[{"a":[[[]]]}]})", R"({"proxy_wallet":"0xab","value":1.5})"},
      {R"(["0xab",1.5])", R"({"proxy_wallet":"0xab","value":1.5})"},
      {R"({"value":1.5})", "error: missing field `proxy_wallet` at line 1 column 13"},
      {"{}", "error: missing field `proxy_wallet` at line 1 column 2"},
      {R"({"proxy_wallet":"a","proxy_wallet":"b","value":1})", "error: duplicate field `proxy_wallet` at line 1 column 34"},
      {R"({"proxy_wallet":"a","value":"1.5"})", R"(error: invalid type: string "1.5", expected f64 at line 1 column 33)"},
      {R"({"proxy_wallet":"a","value":null})", "error: invalid type: null, expected f64 at line 1 column 32"},
      {R"({"proxy_wallet":5,"value":1})", "error: invalid type: integer `5`, expected a string at line 1 column 17"},
      {R"([ "0xab" ])", "error: invalid length 1, expected struct PortfolioValue with 2 elements at line 1 column 10"},
      {R"(["0xab", 1.5, 2])", "error: trailing characters at line 1 column 15"},
      {R"(["0xab",1.5,])", "error: trailing comma at line 1 column 13"},
      {R"("0xab")", R"(error: invalid type: string "0xab", expected struct PortfolioValue at line 1 column 6)"},
      {R"({"proxy_wallet":"a",})", "error: trailing comma at line 1 column 21"},
      {"{\"proxy_wallet\":\"a\",\n\"value\":tru}", "error: expected ident at line 2 column 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rewrite<PortfolioValue>(c.text), c.want);
  }
}

TEST(V2Records, WrittenFormsThatDifferFromWhatWasRead) {
  // Integers in float fields come back as floats; undeclared keys are
  // dropped; absent optionals are written as null; escapes are resolved.
  EXPECT_EQ(rewrite<PricePoint>(R"({"price":1,"timestamp":-3,"resolution_seconds":60,"tokenId":"x"})"),
            R"({"price":1.0,"resolution_seconds":60,"timestamp":-3})");
  // Spaces in the input disappear in the compact form, and blocks_behind, which was never sent, is
  // written as null.
  EXPECT_EQ(rewrite<ServingMechanism>(R"({"age_seconds": 5, "name": "x"})"),
            R"({"age_seconds":5,"blocks_behind":null,"name":"x"})");
  // rank_pnl and rank_volume are absent optionals, so they are written as null in their places
  // among the keys, and the integer pnl and volume come back as 1.0 and 2.0.
  EXPECT_EQ(rewrite<LeaderboardUserEntry>(R"({"pnl":1,"profile_image":"","user_id":"u","user_name":"n",)"
                                          R"("verified":true,"volume":2,"x_username":"x"})"),
            R"({"pnl":1.0,"profile_image":"","rank_pnl":null,"rank_volume":null,"user_id":"u",)"
            R"("user_name":"n","verified":true,"volume":2.0,"x_username":"x"})");
  // The side is matched after escapes; the kept text of any other side too.
  auto trade = json::read_document<Trade>(fixtures::kTrade);
  // ASSERT ends the test on failure, so the dereferences below never touch a failed result.
  ASSERT_TRUE(trade);
  // The side reader keeps a word it does not match as text instead of failing. is_other marks such
  // a word, and text returns it as read, lower case included.
  EXPECT_TRUE(trade->side.is_other());
  EXPECT_EQ(trade->side.text(), "buy");
}

TEST(V2Records, ActivityKeepsItsKindUnderType) {
  auto a = json::read_document<Activity>(fixtures::kActivity);
  // Streaming the error text makes a fixture that stops parsing explain itself.
  ASSERT_TRUE(a) << a.error().to_string();
  // The kind read from the type key is kept as the text GIFT and marked as other.
  EXPECT_EQ(a->activity_type.text(), "GIFT");
  EXPECT_TRUE(a->activity_type.is_other());
  // For this activity the side reads as ActivitySideKind::Empty, and is_combo reads as an absent
  // optional.
  EXPECT_EQ(a->side, ActivitySideKind::Empty);
  EXPECT_FALSE(a->is_combo.has_value());
  auto c = json::read_document<ComboActivity>(fixtures::kComboActivity);
  ASSERT_TRUE(c) << c.error().to_string();
  EXPECT_EQ(c->combo_activity_type, "OPENED");
  ASSERT_EQ(c->legs.size(), 1u);
  // Leg outcome indexes are signed, so -1 reads. The event slug comes from the event record nested
  // in the leg's market.
  EXPECT_EQ(c->legs[0].leg_outcome_index, -1);
  EXPECT_EQ(c->legs[0].market.event.event_slug, "derby-night");
}

// Each case sends a single key, so its value is judged as soon as it is read, before the missing
// fields are checked at the closing brace. The column is the bad value's last byte: in
// {"market_id":null} that is column 17.
TEST(V2Records, RequiredFieldsRefuseNullAndNumbersInStrings) {
  struct Case {
    std::function<std::string(std::string_view)> rewrite;
    const char* text;
    const char* want;
  };
  // Numbers past the u64 range and -0 are read as floats and refused as such, while 1e400 does not
  // fit a double and fails as out of range. Side accepts only strings, so null, numbers and maps
  // all fail with a type error. The syntax cases place their errors at the byte where the reader
  // stopped, counting lines after each newline.
  const Case cases[] = {
      // The first missing field in key order.
      {rewrite<Trade>, "{}", "error: missing field `bio` at line 1 column 2"},
      {rewrite<ComboLeg>, R"({"leg_condition_id":"c","leg_current_price":1,"leg_index":0,"leg_outcome_index":0,)"
                          R"("leg_outcome_label":"l","leg_position_id":"p"})",
       "error: missing field `leg_status` at line 1 column 128"},
      {rewrite<ComboLegMarket>, R"({"market_id":null})", "error: invalid type: null, expected a string at line 1 column 17"},
      // A repeated optional key fails even when its first value was null.
      {rewrite<ComboLegMarket>, R"({"line":null,"line":1})", "error: duplicate field `line` at line 1 column 19"},
      {rewrite<ComboLeg>, R"({"leg_index":2147483648})",
       "error: invalid value: integer `2147483648`, expected i32 at line 1 column 23"},
      {rewrite<ComboLeg>, R"({"leg_outcome_index":1.0})",
       "error: invalid type: floating point `1.0`, expected i32 at line 1 column 24"},
      {rewrite<ComboLegMarket>, R"({"tags":["a",1]})", "error: invalid type: integer `1`, expected a string at line 1 column 14"},
      {rewrite<ComboLegMarket>, R"({"tags":null})", "error: invalid type: null, expected a sequence at line 1 column 12"},
      {rewrite<Trade>, R"({"outcome_index":-1})", "error: invalid value: integer `-1`, expected u32 at line 1 column 19"},
      {rewrite<Trade>, R"({"outcome_index":4294967296})",
       "error: invalid value: integer `4294967296`, expected u32 at line 1 column 27"},
      {rewrite<Trade>, R"({"outcome_index":1.0})", "error: invalid type: floating point `1.0`, expected u32 at line 1 column 20"},
      {rewrite<Trade>, R"({"outcome_index":"1"})", R"(error: invalid type: string "1", expected u32 at line 1 column 20)"},
      {rewrite<Trade>, R"({"outcome_index":null})", "error: invalid type: null, expected u32 at line 1 column 21"},
      {rewrite<Trade>, R"({"side":null})", "error: invalid type: null, expected a string at line 1 column 12"},
      {rewrite<Trade>, R"({"side":1})", "error: invalid type: integer `1`, expected a string at line 1 column 9"},
      {rewrite<Trade>, R"({"side":{"BUY":null}})", "error: invalid type: map, expected a string at line 1 column 8"},
      {rewrite<Trade>, R"({"timestamp":1.5})", "error: invalid type: floating point `1.5`, expected i64 at line 1 column 16"},
      {rewrite<Trade>, R"({"price":"0.5"})", R"(error: invalid type: string "0.5", expected f64 at line 1 column 14)"},
      {rewrite<Activity>, R"({"side":null})", "error: invalid type: null, expected a string at line 1 column 12"},
      {rewrite<Approvals>, R"({"chain_id":137.0})", "error: invalid type: floating point `137.0`, expected i32 at line 1 column 17"},
      {rewrite<Approvals>, R"({"chain_id":2147483648})",
       "error: invalid value: integer `2147483648`, expected i32 at line 1 column 22"},
      {rewrite<Approvals>, R"({"contracts":null})", "error: invalid type: null, expected a sequence at line 1 column 17"},
      {rewrite<ApprovalContract>, R"({"amount":5})", "error: invalid type: integer `5`, expected a string at line 1 column 11"},
      {rewrite<ApprovalContract>, R"({"amount":true})", "error: invalid type: boolean `true`, expected a string at line 1 column 14"},
      {rewrite<Resolution>, R"({"price":1})", "error: invalid type: integer `1`, expected a string at line 1 column 10"},
      {rewrite<Resolution>, R"({"payouts":[1.5]})", "error: invalid type: floating point `1.5`, expected i64 at line 1 column 15"},
      {rewrite<BiggestWinner>, R"({"win_rank":4294967296})",
       "error: invalid value: integer `4294967296`, expected u32 at line 1 column 22"},
      {rewrite<Holder>, R"({"verified":1})", "error: invalid type: integer `1`, expected a boolean at line 1 column 13"},
      {rewrite<Holder>, R"({"outcome_index":18446744073709551616})",
       "error: invalid type: floating point `1.8446744073709552e+19`, expected u32 at line 1 column 37"},
      {rewrite<Holder>, R"({"outcome_index":-0})", "error: invalid type: floating point `-0.0`, expected u32 at line 1 column 19"},
      {rewrite<PricePoint>, R"({"timestamp":1e-7})", "error: invalid type: floating point `1e-7`, expected i64 at line 1 column 17"},
      {rewrite<PricePoint>, R"({"timestamp":9223372036854775808})",
       "error: invalid value: integer `9223372036854775808`, expected i64 at line 1 column 32"},
      {rewrite<PricePoint>, R"({"price":1e400})", "error: number out of range at line 1 column 14"},
      {rewrite<PricePoint>, R"({"price":tru})", "error: expected ident at line 1 column 13"},
      {rewrite<PricePoint>, R"({"price":1 "x":2})", "error: expected `,` or `}` at line 1 column 12"},
      {rewrite<PricePoint>, R"({"price":1,)", "error: EOF while parsing a value at line 1 column 11"},
      {rewrite<PricePoint>, R"({"price")", "error: EOF while parsing an object at line 1 column 8"},
      {rewrite<PricePoint>, R"({5:1})", "error: key must be a string at line 1 column 2"},
      {rewrite<PricePoint>, R"({"price" 1})", "error: expected `:` at line 1 column 10"},
      {rewrite<PricePoint>, R"([0.5 60,7])", "error: expected `,` or `]` at line 1 column 6"},
      {rewrite<Resolution>, R"({"payouts":[1 2]})", "error: expected `,` or `]` at line 1 column 15"},
      {rewrite<Resolution>, R"({"payouts":[1,)", "error: EOF while parsing a value at line 1 column 14"},
      {rewrite<Resolution>, R"({"payouts":[1)", "error: EOF while parsing a list at line 1 column 13"},
      {rewrite<Resolution>, "{\"payouts\":[1,\n2,]}", "error: trailing comma at line 2 column 3"},
      {rewrite<LiveVolume>, R"({"conditions":[{"condition_id":"a","taker_volume":1,"condition_id":"b"}]})",
       "error: duplicate field `condition_id` at line 1 column 66"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.rewrite(c.text), c.want);
  }
}

// Each record's type text, length text (its field count) and the first
// required field looked for when none is given.
TEST(V2Records, EveryRecordNamesItselfItsLengthAndItsFirstRequiredField) {
  // fields is the array-form length, and first_required is the key named when an empty object is
  // read.
  struct Case {
    const char* name;
    std::function<std::string(std::string_view)> rewrite;
    int fields;
    const char* first_required;
  };
  const Case cases[] = {
      {"Trade", rewrite<Trade>, 19, "bio"},
      {"Position", rewrite<Position>, 35, "archived"},
      {"Activity", rewrite<Activity>, 22, "bio"},
      {"PortfolioValue", rewrite<PortfolioValue>, 2, "proxy_wallet"},
      {"UserVolume", rewrite<UserVolume>, 3, "trade_count"},
      {"UserPnlSeries", rewrite<UserPnlSeries>, 5, "fidelity"},
      {"UserPnlPoint", rewrite<UserPnlPoint>, 27, "realized_combo_pnl"},
      {"UserStats", rewrite<UserStats>, 6, "biggest_win"},
      {"Approvals", rewrite<Approvals>, 4, "address"},
      {"ApprovalContract", rewrite<ApprovalContract>, 7, "approved"},
      {"ComboLeg", rewrite<ComboLeg>, 9, "leg_condition_id"},
      {"ComboLegMarket", rewrite<ComboLegMarket>, 16, "category"},
      {"ComboLegEvent", rewrite<ComboLegEvent>, 4, "event_id"},
      {"ComboPosition", rewrite<ComboPosition>, 22, "combo_condition_id"},
      {"ComboActivity", rewrite<ComboActivity>, 11, "block_number"},
      {"LeaderboardEntry", rewrite<LeaderboardEntry>, 8, "pnl"},
      {"LeaderboardUserEntry", rewrite<LeaderboardUserEntry>, 9, "pnl"},
      {"BiggestWinner", rewrite<BiggestWinner>, 14, "condition_id"},
      {"MetaHolder", rewrite<MetaHolder>, 2, "holders"},
      {"Holder", rewrite<Holder>, 18, "amount"},
      {"PricePoint", rewrite<PricePoint>, 3, "price"},
      {"LiveVolume", rewrite<LiveVolume>, 2, "conditions"},
      {"ConditionVolume", rewrite<ConditionVolume>, 2, "condition_id"},
      {"OpenInterest", rewrite<OpenInterest>, 2, "condition_id"},
      {"Resolution", rewrite<Resolution>, 19, "extended_review"},
      {"ServiceStatus", rewrite<ServiceStatus>, 4, "age_seconds"},
      {"IngestionFreshness", rewrite<IngestionFreshness>, 7, "chain_id"},
      {"CursorLag", rewrite<CursorLag>, 3, "behind_max"},
      {"ServingFreshness", rewrite<ServingFreshness>, 3, "mechanisms"},
      {"ServingMechanism", rewrite<ServingMechanism>, 3, "age_seconds"},
      {"BuilderStanding", rewrite<BuilderStanding>, 7, "active_users"},
      {"BuilderVolumePoint", rewrite<BuilderVolumePoint>, 8, "active_users"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The record name appears in every message as "struct " plus the name, so one string builds
    // all three expectations.
    const std::string s = c.name;
    EXPECT_EQ(c.rewrite("true"), "error: invalid type: boolean `true`, expected struct " + s + " at line 1 column 4");
    EXPECT_EQ(c.rewrite(" [ ]"), "error: invalid length 0, expected struct " + s + " with " +
                                     std::to_string(c.fields) + " elements at line 1 column 4");
    EXPECT_EQ(c.rewrite("{\n}"), std::string("error: missing field `") + c.first_required + "` at line 2 column 1");
  }
}

// The integer readers at and just beyond their bounds, met through real
// fields; the value shown as the reader saw it, at the scalar's last byte.
TEST(V2Records, IntegerFieldsCheckTheirRange) {
  // One number placed into a valid record text, together with the text before and after it and the
  // message expected.
  struct Case {
    std::function<std::string(std::string_view)> rewrite;
    const char* prefix;  // the text before the number
    const char* number;
    const char* suffix;
    const char* error;  // nothing: accepted and written back as sent
  };
  // Above the u64 maximum and below the i64 minimum the number becomes a float, so the message
  // changes from invalid value to invalid type, while just above the i64 maximum it stays an
  // integer. Floats are shown as read: 1e2 as 100.0, 1e16 as 1e+16, 0.00001 unchanged and 0.000001
  // as 1e-6.
  const Case cases[] = {
      // u32: a page's limit.
      {rewrite<Page<PricePoint>>, "[[],[", "0", ",0,false,null]]", nullptr},
      {rewrite<Page<PricePoint>>, "[[],[", "4294967295", ",0,false,null]]", nullptr},
      {rewrite<Page<PricePoint>>, "[[],[", "4294967296", ",0,false,null]]",
       "invalid value: integer `4294967296`, expected u32"},
      {rewrite<Page<PricePoint>>, "[[],[", "-1", ",0,false,null]]", "invalid value: integer `-1`, expected u32"},
      {rewrite<Page<PricePoint>>, "[[],[", "-0", ",0,false,null]]",
       "invalid type: floating point `-0.0`, expected u32"},
      {rewrite<Page<PricePoint>>, "[[],[", "1e2", ",0,false,null]]",
       "invalid type: floating point `100.0`, expected u32"},
      // u64: a trade count.
      {rewrite<UserVolume>, "[", "18446744073709551615", ",1.0,2.0]", nullptr},
      {rewrite<UserVolume>, "[", "18446744073709551616", ",1.0,2.0]",
       "invalid type: floating point `1.8446744073709552e+19`, expected u64"},
      {rewrite<UserVolume>, "[", "-1", ",1.0,2.0]", "invalid value: integer `-1`, expected u64"},
      {rewrite<UserVolume>, "[", "1.0", ",1.0,2.0]", "invalid type: floating point `1.0`, expected u64"},
      // i64: a timestamp.
      {rewrite<PricePoint>, "[0.5,60,", "9223372036854775807", "]", nullptr},
      {rewrite<PricePoint>, "[0.5,60,", "-9223372036854775808", "]", nullptr},
      {rewrite<PricePoint>, "[0.5,60,", "9223372036854775808", "]",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {rewrite<PricePoint>, "[0.5,60,", "-9223372036854775809", "]",
       "invalid type: floating point `-9.223372036854776e+18`, expected i64"},
      {rewrite<PricePoint>, "[0.5,60,", "1.7e9", "]", "invalid type: floating point `1700000000.0`, expected i64"},
      {rewrite<PricePoint>, "[0.5,60,", "0.00001", "]", "invalid type: floating point `0.00001`, expected i64"},
      {rewrite<PricePoint>, "[0.5,60,", "1e15", "]", "invalid type: floating point `1000000000000000.0`, expected i64"},
      {rewrite<PricePoint>, "[0.5,60,", "1e16", "]", "invalid type: floating point `1e+16`, expected i64"},
      {rewrite<PricePoint>, "[0.5,60,", "1.5e300", "]", "invalid type: floating point `1.5e+300`, expected i64"},
      {rewrite<PricePoint>, "[0.5,60,", "0.000001", "]", "invalid type: floating point `1e-6`, expected i64"},
      {rewrite<PricePoint>, "[0.5,60,", "-1e309", "]", "number out of range"},
      {rewrite<PricePoint>, "[0.5,60,", "true", "]", "invalid type: boolean `true`, expected i64"},
      // i32: a chain id.
      {rewrite<Approvals>, R"(["a",)", "2147483647", R"(,"t",[]])", nullptr},
      {rewrite<Approvals>, R"(["a",)", "-2147483648", R"(,"t",[]])", nullptr},
      {rewrite<Approvals>, R"(["a",)", "2147483648", R"(,"t",[]])",
       "invalid value: integer `2147483648`, expected i32"},
      {rewrite<Approvals>, R"(["a",)", "-2147483649", R"(,"t",[]])",
       "invalid value: integer `-2147483649`, expected i32"},
      {rewrite<Approvals>, R"(["a",)", R"("137")", R"(,"t",[]])", R"(invalid type: string "137", expected i32)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // The number is the only part that changes, so any failure comes from its range or type.
    const std::string text = std::string(c.prefix) + c.number + c.suffix;
    const std::string got = c.rewrite(text);
    // An accepted case checks only that the number appears in the written text and that the result
    // is not an error.
    if (!c.error) {
      EXPECT_NE(got.find(c.number), std::string::npos) << got;
      // rfind with position 0 matches only at the start, so this check fails only when the result
      // begins with error:.
      EXPECT_NE(got.rfind("error:", 0), 0u) << got;
      continue;
    }
    // The error sits at the number's last byte: the five characters of [[],[ plus the ten of
    // 4294967296 give column 15.
    const std::size_t column = std::string_view(c.prefix).size() + std::string_view(c.number).size();
    EXPECT_EQ(got, std::string("error: ") + c.error + " at line 1 column " + std::to_string(column));
  }
}

}  // namespace
}  // namespace qv::data::v2
