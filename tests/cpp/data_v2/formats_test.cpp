// The envelope and page formats as the reader takes them, the written
// pagination, and the csv rule of list values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/v2/envelope.hpp"
#include "data/v2/types/markets.hpp"
#include "data/v2/types/wallet.hpp"
#include "json/writer.hpp"

namespace qv::data::v2 {
namespace {

// Reads text as T and writes it back compactly, so one string checks both the reader and the
// writer. A failure becomes "error: " followed by the message and its position.
template <class T>
std::string rewrite(std::string_view text) {
  auto r = json::read_document<T>(text);
  if (!r) return "error: " + r.error().to_string();
  return json::to_compact(json::to_value(std::move(r).value()));
}

using Points = Page<PricePoint>;

// Whatever order the keys arrive in, pagination is written as has_more, limit, next_cursor,
// offset, with an absent cursor written as null and unknown keys such as x and next dropped. The
// array form is [data, [limit, offset, has_more, next_cursor]], and its length is checked first.
TEST(V2Formats, PagesAndTheirPagination) {
  struct Case {
    std::string text;
    const char* want;
  };
  const Case cases[] = {
      {R"({"data":[],"pagination":{"limit":100,"offset":0,"has_more":false}})",
       R"({"data":[],"pagination":{"has_more":false,"limit":100,"next_cursor":null,"offset":0}})"},
      {R"({"pagination":{"limit":4294967295,"offset":1,"has_more":true,"next_cursor":""},"x":{"y":[1]},"data":[]})",
       R"({"data":[],"pagination":{"has_more":true,"limit":4294967295,"next_cursor":"","offset":1}})"},
      {R"({"data":[],"pagination":{"limit":1,"offset":0,"has_more":true,"next_cursor":null,"next":"x"}})",
       R"({"data":[],"pagination":{"has_more":true,"limit":1,"next_cursor":null,"offset":0}})"},
      {R"([[],[100,0,false,null]])",
       R"({"data":[],"pagination":{"has_more":false,"limit":100,"next_cursor":null,"offset":0}})"},
      {R"([[[0.5,60,7]],[1,0,false,"c\u0032"]])",
       R"({"data":[{"price":0.5,"resolution_seconds":60,"timestamp":7}],)"
       R"("pagination":{"has_more":false,"limit":1,"next_cursor":"c2","offset":0}})"},
      {"{}", "error: missing field `data` at line 1 column 2"},
      {R"({"Data":[]})", "error: missing field `data` at line 1 column 11"},
      {R"({"data":[]})", "error: missing field `pagination` at line 1 column 11"},
      {R"({"data":[],"data":[]})", "error: duplicate field `data` at line 1 column 17"},
      {R"({"data":[],"pagination":{"offset":0}})", "error: missing field `limit` at line 1 column 36"},
      {R"({"data":[],"pagination":{"limit":1,"offset":0}})", "error: missing field `has_more` at line 1 column 46"},
      {R"({"data":[],"pagination":{"limit":-1}})", "error: invalid value: integer `-1`, expected u32 at line 1 column 35"},
      {R"({"data":[],"pagination":{"offset":4294967296}})",
       "error: invalid value: integer `4294967296`, expected u32 at line 1 column 44"},
      {R"({"data":[],"pagination":{"limit":1.0}})",
       "error: invalid type: floating point `1.0`, expected u32 at line 1 column 36"},
      {R"({"data":[],"pagination":{"limit":"1"}})", R"(error: invalid type: string "1", expected u32 at line 1 column 36)"},
      {R"({"data":[],"pagination":{"has_more":1}})", "error: invalid type: integer `1`, expected a boolean at line 1 column 37"},
      {R"({"data":[],"pagination":{"next_cursor":5}})", "error: invalid type: integer `5`, expected a string at line 1 column 40"},
      {R"({"data":[],"pagination":{"limit":1,"limit":1}})", "error: duplicate field `limit` at line 1 column 42"},
      {R"({"data":{},"pagination":[1,0,true,null]})", "error: invalid type: map, expected a sequence at line 1 column 8"},
      {R"({"data":null})", "error: invalid type: null, expected a sequence at line 1 column 12"},
      {R"([[]])", "error: invalid length 1, expected struct Page with 2 elements at line 1 column 4"},
      {R"([[],[1,2]])", "error: invalid length 2, expected struct Pagination with 4 elements at line 1 column 9"},
      {R"([[],[1,2,false,null],3])", "error: trailing characters at line 1 column 22"},
      {R"([[],[1,2,false,null],])", "error: trailing comma at line 1 column 22"},
      {R"([[],[1,2,false,null])", "error: EOF while parsing a list at line 1 column 20"},
      {R"({"data":[],"pagination":[1,0,true,null]} x)", "error: trailing characters at line 1 column 42"},
      {" \n\t ", "error: EOF while parsing a value at line 2 column 2"},
      {"", "error: EOF while parsing a value at line 1 column 0"},
      {"null", "error: invalid type: null, expected struct Page at line 1 column 4"},
      {"<html>", "error: expected value at line 1 column 1"},
      {R"({"data":[],"pagination":{"limit":1 "offset":0}})", "error: expected `,` or `}` at line 1 column 36"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rewrite<Points>(c.text), c.want);
  }
}

// With optional data, a missing key, a null and the one-element array [null] all give data null.
// With a plain record or list, the key is required and null is refused. A value sent as 1 is
// written back as 1.0, and unknown keys like meta are dropped.
TEST(V2Formats, Envelopes) {
  struct Case {
    std::function<std::string(std::string_view)> rewrite;
    const char* text;
    const char* want;
  };
  using Stats = Envelope<std::optional<UserStats>>;
  using Value = Envelope<PortfolioValue>;
  using Rows = Envelope<std::vector<OpenInterest>>;
  const Case cases[] = {
      {rewrite<Stats>, "{}", R"({"data":null})"},
      {rewrite<Stats>, R"({"data":null})", R"({"data":null})"},
      {rewrite<Stats>, "[null]", R"({"data":null})"},
      {rewrite<Stats>, "[]", "error: invalid length 0, expected struct Envelope with 1 element at line 1 column 2"},
      {rewrite<Stats>, R"({"data":5})", "error: invalid type: integer `5`, expected struct UserStats at line 1 column 9"},
      {rewrite<Stats>, R"({"data":null,"data":null})", "error: duplicate field `data` at line 1 column 19"},
      {rewrite<Value>, R"({"data":null})", "error: invalid type: null, expected struct PortfolioValue at line 1 column 12"},
      {rewrite<Value>, "{}", "error: missing field `data` at line 1 column 2"},
      {rewrite<Value>, R"({"meta":1,"data":{"proxy_wallet":"w","value":1}})",
       R"({"data":{"proxy_wallet":"w","value":1.0}})"},
      {rewrite<Value>, "7", "error: invalid type: integer `7`, expected struct Envelope at line 1 column 1"},
      {rewrite<Rows>, R"({"data":[]})", R"({"data":[]})"},
      {rewrite<Rows>, R"({"data":null})", "error: invalid type: null, expected a sequence at line 1 column 12"},
      {rewrite<Rows>, "{}", "error: missing field `data` at line 1 column 2"},
      {rewrite<Rows>, R"([[["GLOBAL",1]]])", R"({"data":[{"condition_id":"GLOBAL","value":1.0}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.rewrite(c.text), c.want);
  }
}

// The envelope object counts as one level, so 126 nested arrays pass, while 127 make 128 levels
// and fail. The error sits at column 135: the eight characters of {"data": plus the 127th [.
TEST(V2Formats, TheOneHundredTwentyEighthLevelIsRefused) {
  auto nested = [](int arrays) {
    return R"({"data":)" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
  };
  EXPECT_TRUE(json::read_document<Envelope<json::Value>>(nested(126)));
  auto deep = json::read_document<Envelope<json::Value>>(nested(127));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().to_string(), "recursion limit exceeded at line 1 column 135");
}

// An empty list and a list holding one empty string both give nullopt, while two empty strings
// give a bare comma, so nothing is returned only when the joined text is empty. Commas and spaces
// inside an element are neither quoted nor trimmed.
TEST(V2Csv, JoinsTextsUnchangedAndGivesNothingOnlyForAnEmptyJoin) {
  using Texts = std::vector<std::string>;
  EXPECT_EQ(csv(Texts{}), std::nullopt);
  EXPECT_EQ(csv(Texts{""}), std::nullopt);
  EXPECT_EQ(csv(Texts{"", ""}), ",");
  EXPECT_EQ(csv(Texts{"a,b", " c "}), "a,b, c ");
  EXPECT_EQ(csv(Texts{"x"}), "x");
}

}  // namespace
}  // namespace qv::data::v2
