// Typed record reading and writing through the descriptor tables.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace {

using qv::json::field;
using qv::json::read_document;
using qv::json::Value;

// A two-field record whose descriptor order, proxy_wallet then value, is also the element order of
// its array form, so ["0xab",1.5] reads like the object with those keys.
struct PortfolioValue {
  std::string proxy_wallet;
  double value = 0;
  // The name given to record appears in type and length errors, as in "expected struct
  // PortfolioValue with 2 elements"; the same descriptor drives both reading and to_value.
  static constexpr auto json_record() {
    return qv::json::record("PortfolioValue", field("proxy_wallet", &PortfolioValue::proxy_wallet),
                            field("value", &PortfolioValue::value));
  }
};

// Side has a catch-all member: a string missing from its word table reads as Unknown instead of
// failing, and RichRules expects Unknown to be written back as "UNKNOWN".
enum class Side { Buy, Sell, Unknown };
constexpr auto json_enum(Side) {
  // The table is matched with case, so "buy" misses "BUY" and falls to the second argument,
  // Side::Unknown; enum_text(Side::Sell) gives "SELL" from the same table.
  return qv::json::enum_words({{"BUY", Side::Buy}, {"SELL", Side::Sell}}, Side::Unknown);
}

// No catch-all: a word outside the table is refused.
enum class Strict { One, Two, Three };
// Without a catch-all argument an unlisted word fails with "unknown variant", and the message
// lists every word of the table in table order.
constexpr auto json_enum(Strict) {
  return qv::json::enum_words<Strict>({{"one", Strict::One}, {"two", Strict::Two}, {"three", Strict::Three}});
}
enum class Pair { Yes, No };
// With exactly two words the refusal reads "expected `yes` or `no`" instead of "one of", as
// EnumWithoutCatchAllRefusesOtherWords checks.
constexpr auto json_enum(Pair) { return qv::json::enum_words<Pair>({{"yes", Pair::Yes}, {"no", Pair::No}}); }

// One field of each integer width, so each range case hits exactly one conversion; the descriptor
// order u64, u32, i64, i32 is the array order IntegerFieldRanges builds.
struct Ints {
  uint64_t u64 = 0;
  uint32_t u32 = 0;
  int64_t i64 = 0;
  int32_t i32 = 0;
  // Written keys come out sorted rather than in this order: WriteForms expects i32, i64, u32, u64.
  static constexpr auto json_record() {
    return qv::json::record("Ints", field("u64", &Ints::u64), field("u32", &Ints::u32), field("i64", &Ints::i64),
                            field("i32", &Ints::i32));
  }
};

struct Tag {
  std::string label;
  static constexpr auto json_record() { return qv::json::record("Tag", field("label", &Tag::label)); }
};

// A record exercising the other kinds: optionals, lists, nested records,
// renamed written keys, absent-means-empty lists, enums, free-form values.
struct Rich {
  // Required: absent from the object form, it fails as a missing field.
  std::string id;
  // An explicit null reads as no value but still counts as given, so null followed by true under
  // the same key is a duplicate.
  std::optional<bool> flag;
  // Marked or_empty below: an absent key gives an empty list, but null is still refused as
  // "expected a sequence", and an empty list is written as [].
  std::vector<Tag> tags;
  // Required list: absent gives "missing field `names`", and null is refused like any other
  // non-sequence.
  std::vector<std::string> names;
  // Read from the key "mainTag" but written as "main_tag"; it holds a nested Tag in either its
  // object or array form.
  std::optional<Tag> main;
  // The default Buy is what a default-constructed Rich writes as "side".
  Side side = Side::Buy;
  // Holds any JSON value; null and absence both leave it empty, and empty is written as null.
  std::optional<Value> extra;
  // Read through read_map_value, which accepts an object or null and refuses a sequence with
  // "expected a map".
  std::optional<Value> rewards;
  // These eight fields in this order define the array form; RichRules expects both the two-element
  // ["a",null] and a seven-element array to be refused against 8 elements.
  static constexpr auto json_record() {
    return qv::json::record("Rich", field("id", &Rich::id), field("flag", &Rich::flag),
                            field("tags", &Rich::tags).or_empty(), field("names", &Rich::names),
                            field("mainTag", &Rich::main).write_as("main_tag"), field("side", &Rich::side),
                            field("extra", &Rich::extra),
                            field("rewards", &Rich::rewards).read_with(qv::json::read_map_value));
  }
};

// Renders a read as "OK <wallet> <value>" or as the error with its position; format_float keeps
// ".0" on integral values, so 12 becomes "12.0".
std::string err_of(std::string_view text) {
  auto r = read_document<PortfolioValue>(text);
  return r.ok() ? "OK " + r->proxy_wallet + " " + qv::json::format_float(r->value) : r.error().to_string();
}

// Columns in these messages are the 1-based column of the last byte consumed when the error is
// raised, 0 when nothing was. In {"proxy_wallet":"a","value":"1.5"} the string "1.5" spans columns
// 29 to 33 and the error is at 33, while a sequence or map is refused at the colon, column 28,
// before its bracket is read.
TEST(Record, PortfolioValueCases) {
  struct Case {
    const char* text;
    const char* expect;
  };
  // A missing field is reported at the closing brace: {"value":1.5} is 13 bytes, so column 13. A
  // duplicate is reported after the repeated key: the second "proxy_wallet" ends at column 34.
  const Case cases[] = {
      {R"({"proxy_wallet":"0xab","value":12})", "OK 0xab 12.0"},
      {R"({"value":1.5,"proxy_wallet":"0xab","extra":[{"a":[[[]]]}]})", "OK 0xab 1.5"},
      {R"({"value":1.5})", "missing field `proxy_wallet` at line 1 column 13"},
      {R"({})", "missing field `proxy_wallet` at line 1 column 2"},
      {R"({"proxy_wallet":"a","proxy_wallet":"b","value":1})", "duplicate field `proxy_wallet` at line 1 column 34"},
      {R"({"proxy_wallet":"a","value":"1.5"})", R"(invalid type: string "1.5", expected f64 at line 1 column 33)"},
      {R"({"proxy_wallet":"a","value":null})", "invalid type: null, expected f64 at line 1 column 32"},
      {R"({"proxy_wallet":5,"value":1})", "invalid type: integer `5`, expected a string at line 1 column 17"},
      {R"(["0xab",1.5])", "OK 0xab 1.5"},
      {R"([ "0xab" ])", "invalid length 1, expected struct PortfolioValue with 2 elements at line 1 column 10"},
      {R"([])", "invalid length 0, expected struct PortfolioValue with 2 elements at line 1 column 2"},
      {R"(["0xab", 1.5, 2])", "trailing characters at line 1 column 15"},
      {R"(["0xab",1.5,])", "trailing comma at line 1 column 13"},
      {R"("0xab")", R"(invalid type: string "0xab", expected struct PortfolioValue at line 1 column 6)"},
      {"7", "invalid type: integer `7`, expected struct PortfolioValue at line 1 column 1"},
      {R"({"proxy_wallet":"a",})", "trailing comma at line 1 column 21"},
      {"{\"proxy_wallet\":\"a\",\n\"value\":tru}", "expected ident at line 2 column 12"},
      // Keys after unescaping, compared with case.
      {R"({"proxy_wallet":"a","val\u0075e":2})", "OK a 2.0"},
      {R"({"proxy_wallet":"a","Value":2})", "missing field `value` at line 1 column 30"},
      // Duplicate: positioned after the repeated key and the whitespace after it.
      {R"({"value":1,"value"  :2})", "duplicate field `value` at line 1 column 20"},
      // Separators and brackets.
      {R"({"proxy_wallet":"a" "value":1})", "expected `,` or `}` at line 1 column 21"},
      {R"({"proxy_wallet" "a"})", "expected `:` at line 1 column 17"},
      {R"({proxy_wallet:1})", "key must be a string at line 1 column 2"},
      {R"({"proxy_wallet":"a",5:1})", "key must be a string at line 1 column 21"},
      {R"({"proxy_wallet":"a")", "EOF while parsing an object at line 1 column 19"},
      {R"({"proxy_wallet")", "EOF while parsing an object at line 1 column 15"},
      {R"({"proxy_wallet":"a",)", "EOF while parsing a value at line 1 column 20"},
      {R"({"proxy_wallet":)", "EOF while parsing a value at line 1 column 16"},
      {R"(["a")", "EOF while parsing a list at line 1 column 4"},
      {R"(["a",1.5)", "EOF while parsing a list at line 1 column 8"},
      {R"(["a" 1.5])", "expected `,` or `]` at line 1 column 6"},
      {R"(["a",1.5,)", "trailing characters at line 1 column 9"},
      {R"(["a",1.5 x)", "trailing characters at line 1 column 10"},
      {R"(["a",)", "EOF while parsing a value at line 1 column 5"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2 column 1"},
      {"x", "expected value at line 1 column 1"},
      {"null", "invalid type: null, expected struct PortfolioValue at line 1 column 4"},
      {"[1] ", "invalid type: integer `1`, expected a string at line 1 column 2"},
      {R"({"proxy_wallet":"a","value":1} x)", "trailing characters at line 1 column 32"},
      {R"({"proxy_wallet":"a","value":1}{})", "trailing characters at line 1 column 31"},
      // The skipped value must be well-formed JSON.
      {R"({"x":[1,],"proxy_wallet":"a","value":1})", "trailing comma at line 1 column 9"},
      {R"({"x":{"a" 1},"proxy_wallet":"a","value":1})", "expected `:` at line 1 column 11"},
      {R"({"x":nul,"proxy_wallet":"a","value":1})", "expected ident at line 1 column 9"},
      {R"({"x":"\q","proxy_wallet":"a","value":1})", "invalid escape at line 1 column 8"},
      {R"({"x":01,"proxy_wallet":"a","value":1})", "invalid number at line 1 column 7"},
      {R"({"x":[[{"y":[}]]]})", "expected value at line 1 column 14"},
      {R"({"x":1e999,"proxy_wallet":"a","value":1})", "OK a 1.0"},
      // Numbers of a float field.
      {R"({"proxy_wallet":"a","value":1e400})", "number out of range at line 1 column 33"},
      {R"({"proxy_wallet":"a","value":-1e-400})", "OK a -0.0"},
      {R"({"proxy_wallet":"a","value":true})", "invalid type: boolean `true`, expected f64 at line 1 column 32"},
      {R"({"proxy_wallet":"a","value":[1]})", "invalid type: sequence, expected f64 at line 1 column 28"},
      {R"({"proxy_wallet":"a","value":{}})", "invalid type: map, expected f64 at line 1 column 28"},
      {R"({"proxy_wallet":"a\"b","value":"x\ty"})", "invalid type: string \"x\\ty\", expected f64 at line 1 column 37"},
  };
  // Each failure also prints the input that produced it.
  for (const auto& c : cases) EXPECT_EQ(err_of(c.text), c.expect) << c.text;
}

// A non-negative integer literal that fits in 64 bits reads as an integer, a negative one as a
// signed integer if it fits in 64 bits; anything else, including -0, exponents and overflow,
// becomes a float. Integer fields refuse floats as "invalid type" and integers outside their own
// width as "invalid value".
TEST(Record, IntegerFieldRanges) {
  struct Case {
    const char* field;
    const char* literal;
    const char* expect;  // "" = reads
  };
  const Case cases[] = {
      {"u64", "18446744073709551615", ""},
      {"u64", "5.0", "invalid type: floating point `5.0`, expected u64"},
      {"u64", "-1", "invalid value: integer `-1`, expected u64"},
      {"u64", "-0", "invalid type: floating point `-0.0`, expected u64"},
      {"u64", "18446744073709551616", "invalid type: floating point `1.8446744073709552e+19`, expected u64"},
      {"u64", "1E2", "invalid type: floating point `100.0`, expected u64"},
      {"u32", "4294967295", ""},
      {"u32", "4294967296", "invalid value: integer `4294967296`, expected u32"},
      {"i64", "-9223372036854775808", ""},
      {"i64", "9223372036854775807", ""},
      {"i64", "9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64"},
      {"i64", "-9223372036854775809", "invalid type: floating point `-9.223372036854776e+18`, expected i64"},
      {"i32", "-2147483648", ""},
      {"i32", "2147483648", "invalid value: integer `2147483648`, expected i32"},
      {"i32", "-2147483649", "invalid value: integer `-2147483649`, expected i32"},
      {"i32", "\"1\"", "invalid type: string \"1\", expected i32"},
      {"i32", "true", "invalid type: boolean `true`, expected i32"},
  };
  for (const auto& c : cases) {
    std::string body = R"({"u64":0,"u32":0,"i64":0,"i32":0,")";
    body += c.field;
    body += "\":";
    body += c.literal;
    body += "}";
    // The field is given twice, so read it through the array form instead.
    std::string arr = "[";
    // Only the tested field gets the literal and the others 0, in descriptor order; for field
    // "i32" and literal "true" this builds [0,0,0,true].
    for (const char* f : {"u64", "u32", "i64", "i32"}) {
      // Every element but the first is preceded by a comma; before the first, arr holds only "[".
      if (arr.size() > 1) arr += ",";
      arr += std::string(f) == c.field ? c.literal : "0";
    }
    arr += "]";
    auto r = read_document<Ints>(arr);
    // An empty expectation means the read must succeed; the error text is printed only to explain
    // a failure.
    if (*c.expect == 0) {
      EXPECT_TRUE(r.ok()) << arr << " " << r.error().to_string();
    } else {
      ASSERT_FALSE(r.ok()) << arr;
      EXPECT_EQ(r.error().message, c.expect) << arr;
      // Only the line is compared, since the column depends on where the tested slot falls in the
      // array.
      EXPECT_EQ(r.error().line, 1u);
    }
  }
  // All four extremes at once, checking that the stored values are exact and not merely accepted.
  auto r = read_document<Ints>("[18446744073709551615,4294967295,-9223372036854775808,-2147483648]");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->u64, UINT64_MAX);
  EXPECT_EQ(r->u32, UINT32_MAX);
  EXPECT_EQ(r->i64, INT64_MIN);
  EXPECT_EQ(r->i32, INT32_MIN);
}

// Reads flag as null, leaves tags out so or_empty applies, and gives the nested tag under its read
// key "mainTag".
TEST(Record, RichReadAndWrite) {
  auto r = read_document<Rich>(
      R"({"id":"m1","flag":null,"names":["a","b"],"mainTag":{"label":"x"},"side":"SELL",)"
      R"("extra":{"b":1,"a":[2.5,-3,"s"]},"rewards":{"z":null}})");
  ASSERT_TRUE(r.ok()) << r.error().to_string();
  EXPECT_EQ(r->id, "m1");
  EXPECT_FALSE(r->flag.has_value());
  EXPECT_TRUE(r->tags.empty());
  EXPECT_EQ(r->names, (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(r->main.has_value());
  EXPECT_EQ(r->main->label, "x");
  EXPECT_EQ(r->side, Side::Sell);
  // The written object has its keys sorted byte-wise, main under "main_tag", the absent tags as
  // [], the null flag as null, and nested objects such as extra sorted too, so "a" precedes "b".
  EXPECT_EQ(qv::json::to_compact(qv::json::to_value(*r)),
            R"({"extra":{"a":[2.5,-3,"s"],"b":1},"flag":null,"id":"m1","main_tag":{"label":"x"},)"
            R"("names":["a","b"],"rewards":{"z":null},"side":"SELL","tags":[]})");
  // Writing a record the caller is done with moves its texts and lists out,
  // and must give the very same object, members in key order.
  Value copied = qv::json::to_value(*r);
  // The rvalue overload may take members out of *r, which is not read again afterwards; its result
  // must equal the copy made from the intact record first.
  Value moved = qv::json::to_value(std::move(*r));
  EXPECT_EQ(moved, copied);
  // find returns nullptr for an absent key, so this guards the dereferences on the next line.
  ASSERT_NE(moved.find("main_tag"), nullptr);
  EXPECT_EQ(moved.find("main_tag")->find("label")->as_string(), "x");
}

TEST(Record, RichRules) {
  struct Case {
    const char* text;
    const char* expect;  // "" = reads
  };
  // Each case is a whole document; an empty expectation means it reads, otherwise the exact
  // message with position is required.
  const Case cases[] = {
      // Absent optional and or-empty fields; required list must be there.
      {R"({"id":"a","names":[],"side":"BUY"})", ""},
      {R"({"id":"a","side":"BUY"})", "missing field `names` at line 1 column 23"},
      {R"({"id":"a","names":null,"side":"BUY"})", "invalid type: null, expected a sequence at line 1 column 22"},
      {R"({"id":"a","tags":null,"names":[],"side":"BUY"})", "invalid type: null, expected a sequence at line 1 column 21"},
      {R"({"id":"a","names":[1],"side":"BUY"})", "invalid type: integer `1`, expected a string at line 1 column 20"},
      {R"({"id":"a","names":["x",],"side":"BUY"})", "trailing comma at line 1 column 24"},
      // The optional's null counts as given.
      {R"({"id":"a","flag":null,"flag":true,"names":[],"side":"BUY"})", "duplicate field `flag` at line 1 column 28"},
      {R"({"id":"a","flag":1,"names":[],"side":"BUY"})", "invalid type: integer `1`, expected a boolean at line 1 column 18"},
      {R"({"id":"a","flag":nil})", "expected ident at line 1 column 19"},
      // Nested records report their own names and positions.
      {R"({"id":"a","names":[],"side":"BUY","mainTag":{}})", "missing field `label` at line 1 column 46"},
      {R"({"id":"a","names":[],"side":"BUY","mainTag":5})", "invalid type: integer `5`, expected struct Tag at line 1 column 45"},
      {R"({"id":"a","names":[],"side":"BUY","mainTag":["t", 1]})", "trailing characters at line 1 column 51"},
      {R"({"id":"a","names":[],"side":"BUY","tags":[{"label":"t"},["u"]]})", ""},
      // Enum: unknown words are the catch-all; one-key object form; non-strings refused.
      {R"({"id":"a","names":[],"side":"buy"})", ""},
      {R"({"id":"a","names":[],"side":{"BUY":null}})", ""},
      {R"({"id":"a","names":[],"side":{"BUY":1}})", "invalid type: integer `1`, expected unit at line 1 column 36"},
      {R"({"id":"a","names":[],"side":null})", "expected value at line 1 column 29"},
      {R"({"id":"a","names":[],"side":5})", "expected value at line 1 column 29"},
      // Free-form fields.
      {R"({"id":"a","names":[],"side":"BUY","extra":[1,{"k":[true]}]})", ""},
      {R"({"id":"a","names":[],"side":"BUY","rewards":[]})", "invalid type: sequence, expected a map at line 1 column 44"},
      {R"({"id":"a","names":[],"side":"BUY","rewards":null})", ""},
      // Array form: or-empty lists may be left out at the end, nothing else.
      {R"(["a",null])", "invalid length 3, expected struct Rich with 8 elements at line 1 column 10"},
      {R"(["a",null,[],[],null,"BUY",null,null])", ""},
      {R"(["a",null,[],[],null,"BUY",null])", "invalid length 7, expected struct Rich with 8 elements at line 1 column 32"},
  };
  // Mapping success to the empty string lets one comparison cover both outcomes.
  for (const auto& c : cases) {
    auto r = read_document<Rich>(c.text);
    EXPECT_EQ(r.ok() ? std::string() : r.error().to_string(), c.expect) << c.text;
  }
  // "buy" misses the case-sensitive table and becomes Side::Unknown, which is then written as
  // "UNKNOWN".
  auto r = read_document<Rich>(R"({"id":"a","names":[],"side":"buy"})");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->side, Side::Unknown);
  EXPECT_EQ(qv::json::to_value(*r).find("side")->as_string(), "UNKNOWN");
  EXPECT_EQ(qv::json::enum_text(Side::Sell), "SELL");
}

TEST(Record, EnumWithoutCatchAllRefusesOtherWords) {
  // A variant is read either as a bare string or as a one-key object whose value is null.
  EXPECT_EQ(read_document<Strict>(R"("two")").value(), Strict::Two);
  EXPECT_EQ(read_document<Strict>(R"({"three":null})").value(), Strict::Three);
  struct Case {
    const char* text;
    const char* expect;
  };
  // The position follows the string: "TWO" ends at column 5 and "four" at column 6; in the object
  // form the error comes after the key, at column 7.
  const Case cases[] = {
      {R"("four")", "unknown variant `four`, expected one of `one`, `two`, `three` at line 1 column 6"},
      {R"("TWO")", "unknown variant `TWO`, expected one of `one`, `two`, `three` at line 1 column 5"},
      {R"({"four":null})", "unknown variant `four`, expected one of `one`, `two`, `three` at line 1 column 7"},
  };
  for (const auto& c : cases) {
    auto r = read_document<Strict>(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error().to_string(), c.expect) << c.text;
  }
  auto two = read_document<Pair>(R"("maybe")");
  ASSERT_FALSE(two.ok());
  EXPECT_EQ(two.error().to_string(), "unknown variant `maybe`, expected `yes` or `no` at line 1 column 7");
  EXPECT_EQ(qv::json::enum_text(Pair::No), "no");
}

TEST(Record, ListsAndOptionalDocuments) {
  // Elements may mix the object and array forms of the record, and whitespace around the document
  // is allowed.
  auto list = read_document<std::vector<PortfolioValue>>(R"( [{"proxy_wallet":"a","value":1},["b",2.5]] )");
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[1].proxy_wallet, "b");

  // An element's error carries its document position: the second element's closing brace is column
  // 43.
  auto bad = read_document<std::vector<PortfolioValue>>(R"([{"proxy_wallet":"a","value":1},{"value":2}])");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().to_string(), "missing field `proxy_wallet` at line 1 column 43");

  EXPECT_EQ(read_document<std::vector<PortfolioValue>>("null").error().to_string(),
            "invalid type: null, expected a sequence at line 1 column 4");
  // A map is refused before its brace is consumed, hence column 0.
  EXPECT_EQ(read_document<std::vector<PortfolioValue>>("{}").error().to_string(),
            "invalid type: map, expected a sequence at line 1 column 0");

  // Wrapping the list in std::optional lets a null document read as empty instead of failing.
  auto none = read_document<std::optional<std::vector<PortfolioValue>>>(" null ");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());

  // Scalars are documents too, with the same trailing-character check after surrounding
  // whitespace.
  auto num = read_document<double>(" 7 ");
  ASSERT_TRUE(num.ok());
  EXPECT_EQ(*num, 7.0);
  EXPECT_EQ(read_document<double>("7 8").error().to_string(), "trailing characters at line 1 column 3");
}

// The document's list reserves room from its first elements' lengths; short
// first elements followed by long ones, or the reverse, read all the same.
TEST(Record, DocumentListsOfUnevenElements) {
  // Sizes straddle the first eight elements: none, one, exactly eight, one past, and far beyond.
  for (std::size_t n : {0u, 1u, 8u, 9u, 17u, 200u}) {
    for (bool short_first : {true, false}) {
      std::string text = "[";
      std::vector<std::string> names;
      for (std::size_t i = 0; i < n; ++i) {
        // With short_first the first eight names are short and the rest long, otherwise the
        // reverse; for n = 9 and short_first false, elements 0 to 7 are long and element 8 is "8".
        const bool is_short = (i < 8) == short_first;
        // Short names are the index digits; long ones are 3000 + i copies of a letter cycling
        // through a to z.
        names.push_back(is_short ? std::to_string(i) : std::string(3000 + i, char('a' + i % 26)));
        if (i) text += ",";
        text += "{\"proxy_wallet\":\"" + names.back() + "\",\"value\":" + std::to_string(i) + "}";
      }
      text += "]";
      auto list = read_document<std::vector<PortfolioValue>>(text);
      ASSERT_TRUE(list.ok()) << n << ": " << list.error().to_string();
      ASSERT_EQ(list->size(), n);
      for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ((*list)[i].proxy_wallet, names[i]);
        EXPECT_EQ((*list)[i].value, double(i));
      }
    }
  }
  // Inner lists read as before, one element at a time.
  auto nested = read_document<std::vector<std::vector<uint32_t>>>("[[1,2,3,4,5,6,7,8,9,10],[],[11]]");
  ASSERT_TRUE(nested.ok());
  EXPECT_EQ(*nested, (std::vector<std::vector<uint32_t>>{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, {11}}));
}

// Keys that are prefixes of one another: the key after the last one matched
// is tried in place first, and a near miss must fall back to the full match.
struct Prefixed {
  std::string k;
  std::string key;
  std::optional<std::string> keys;
  // The keys are in prefix order k, key, keys; keys is optional, so "-" in the expectations below
  // means it was absent.
  static constexpr auto json_record() {
    return qv::json::record("Prefixed", field("k", &Prefixed::k), field("key", &Prefixed::key),
                            field("keys", &Prefixed::keys));
  }
};

TEST(Record, KeysTriedInPlaceFallBackOnANearMiss) {
  struct Case {
    const char* text;
    const char* expect;
  };
  const Case cases[] = {
      {R"({"k":"1","key":"2","keys":"3"})", "1 2 3"},
      {R"({"keys":"3","key":"2","k":"1"})", "1 2 3"},
      {R"({"k":"1","ke":"x","key":"2"})", "1 2 -"},
      {R"({"k":"1","\u006bey":"2"})", "1 2 -"},
      {R"({"k":"1","keyx":"2","key":"3"})", "1 3 -"},
      {R"({"k":"1","key":"2","key":"3"})", "ERR duplicate field `key` at line 1 column 24"},
      {R"({"k":"1","keyx":"2"})", "ERR missing field `key` at line 1 column 20"},
      {R"({"k":"1","key)", "ERR EOF while parsing a string at line 1 column 13"},
      {R"({"k":"1","key")", "ERR EOF while parsing an object at line 1 column 14"},
      {R"({"k":"1","key" )", "ERR EOF while parsing an object at line 1 column 15"},
  };
  for (const auto& c : cases) {
    auto r = read_document<Prefixed>(c.text);
    const std::string got = r.ok() ? r->k + " " + r->key + " " + r->keys.value_or("-")
                                   : "ERR " + r.error().to_string();
    EXPECT_EQ(got, c.expect) << c.text;
  }
}

// The record's own object is one level, so 126 arrays under extra make 127 and read, while 127
// arrays fail. The text up to "extra": ends at column 42, so the 127th bracket sits at column 169,
// where the limit trips.
TEST(Record, NestingBudget) {
  // 127 open arrays/objects are allowed, counting the record itself.
  auto nest = [](int depth) {
    std::string s = R"({"id":"a","names":[],"side":"BUY","extra":)";
    s += std::string(size_t(depth), '[');
    s += std::string(size_t(depth), ']');
    s += "}";
    return s;
  };
  EXPECT_TRUE(read_document<Rich>(nest(126)).ok());
  auto r = read_document<Rich>(nest(127));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().to_string(), "recursion limit exceeded at line 1 column 169");
  // Skipped values may nest deeper without limit.
  std::string deep = R"({"x":)" + std::string(5000, '[') + std::string(5000, ']') + R"(,"proxy_wallet":"a","value":1})";
  EXPECT_TRUE(read_document<PortfolioValue>(deep).ok());
}

TEST(Record, WriteForms) {
  // UINT64_MAX must be written exactly as an integer, not as a float.
  Ints i{UINT64_MAX, 7, -5, -2};
  EXPECT_EQ(qv::json::to_compact(qv::json::to_value(i)),
            R"({"i32":-2,"i64":-5,"u32":7,"u64":18446744073709551615})");
  PortfolioValue v{"w", 5.0};
  Value out = qv::json::to_value(v);
  // A float field stays F64 even when integral, so 5.0 is written with its ".0".
  EXPECT_EQ(out.find("value")->kind(), qv::json::Kind::F64);
  EXPECT_EQ(qv::json::to_compact(out), R"({"proxy_wallet":"w","value":5.0})");
  v.value = INFINITY;
  // A non-finite float is written as null.
  EXPECT_EQ(qv::json::to_compact(qv::json::to_value(v)), R"({"proxy_wallet":"w","value":null})");
  // Default-constructed: empty optionals write null, the lists [], the id "", and side its default
  // "BUY".
  Rich rich;
  EXPECT_EQ(qv::json::to_compact(qv::json::to_value(rich)),
            R"({"extra":null,"flag":null,"id":"","main_tag":null,"names":[],"rewards":null,"side":"BUY","tags":[]})");
}

}  // namespace
