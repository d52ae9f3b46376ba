// Free-form values: parse_value, number classification, strings, the Value API.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "json/json.hpp"

namespace {

using qv::json::DuplicateKeys;
using qv::json::Kind;
using qv::json::parse_value;
using qv::json::Value;

// Returns the compact written form of the parsed value, or "ERR " followed by the message and
// position.
std::string outcome(std::string_view text) {
  auto r = parse_value(text);
  return r.ok() ? qv::json::to_compact(*r) : "ERR " + r.error().to_string();
}

TEST(ParseValue, DocumentRules) {
  struct Case {
    const char* text;
    const char* expect;
  };
  // Only space, tab, carriage return and line feed count as whitespace, so a leading form feed or
  // a trailing vertical tab fails; comments and single quotes are refused as "expected value".
  const Case cases[] = {
      {" \t\r\n{\"b\":1,\"a\":[true,false,null]} \n", R"({"a":[true,false,null],"b":1})"},
      {"", "ERR EOF while parsing a value at line 1 column 0"},
      {" \n ", "ERR EOF while parsing a value at line 2 column 1"},
      {"1 2", "ERR trailing characters at line 1 column 3"},
      {"{} x", "ERR trailing characters at line 1 column 4"},
      {"\f1", "ERR expected value at line 1 column 1"},  // form feed is no whitespace
      {"1\v", "ERR trailing characters at line 1 column 2"},
      {"nulll", "ERR trailing characters at line 1 column 5"},
      {"tru", "ERR EOF while parsing a value at line 1 column 3"},
      {"trUe", "ERR expected ident at line 1 column 3"},
      {"'a'", "ERR expected value at line 1 column 1"},
      {"[1,]", "ERR trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "ERR trailing comma at line 1 column 8"},
      {"[1 2]", "ERR expected `,` or `]` at line 1 column 4"},
      {"{\"a\" 1}", "ERR expected `:` at line 1 column 6"},
      {"{\"a\":1 \"b\":2}", "ERR expected `,` or `}` at line 1 column 8"},
      {"{1:2}", "ERR key must be a string at line 1 column 2"},
      {"[", "ERR EOF while parsing a list at line 1 column 1"},
      {"{", "ERR EOF while parsing an object at line 1 column 1"},
      {"[1,", "ERR EOF while parsing a value at line 1 column 3"},
      {"/*c*/1", "ERR expected value at line 1 column 1"},
      // Duplicate keys: the last occurrence counts.
      {R"({"error":"a","error":"b"})", R"({"error":"b"})"},
      {R"({"b":1,"a":2,"b":3})", R"({"a":2,"b":3})"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.text), c.expect) << c.text;

  // FirstWins keeps the first occurrence of a repeated key instead, so k reads as 1.
  auto first = parse_value(R"({"k":1,"k":2})", DuplicateKeys::FirstWins);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->find("k")->as_u64(), 1u);
}

TEST(ParseValue, NumberClassification) {
  struct Case {
    const char* text;
    Kind kind;
    const char* written;  // compact form of the value read
  };
  // Non-negative integers that fit in 64 bits are U64 and negative ones that fit are I64;
  // fractions, exponents, -0 and integers beyond either range are F64. Underflow rounds to a zero
  // that keeps its sign, and an integral F64 is written with ".0".
  const Case cases[] = {
      {"0", Kind::U64, "0"},
      {"18446744073709551615", Kind::U64, "18446744073709551615"},
      {"18446744073709551616", Kind::F64, "1.8446744073709552e+19"},
      {"-1", Kind::I64, "-1"},
      {"-9223372036854775808", Kind::I64, "-9223372036854775808"},
      {"-9223372036854775809", Kind::F64, "-9.223372036854776e+18"},
      {"-0", Kind::F64, "-0.0"},
      {"-0.0", Kind::F64, "-0.0"},
      {"5.0", Kind::F64, "5.0"},
      {"5e0", Kind::F64, "5.0"},
      {"1E2", Kind::F64, "100.0"},
      {"1e-400", Kind::F64, "0.0"},
      {"-1e-400", Kind::F64, "-0.0"},
      {"0.000000000000000000000000000000000000000001e-300", Kind::F64, "0.0"},
      {"4.9e-324", Kind::F64, "5e-324"},
      {"1.7976931348623157e308", Kind::F64, "1.7976931348623157e+308"},
      {"123456789012345678901234567890", Kind::F64, "1.2345678901234568e+29"},
      {"0.1", Kind::F64, "0.1"},
      {"2.5E-3", Kind::F64, "0.0025"},
  };
  for (const auto& c : cases) {
    auto r = parse_value(c.text);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().to_string();
    EXPECT_EQ(r->kind(), c.kind) << c.text;
    EXPECT_EQ(qv::json::to_compact(*r), c.written) << c.text;
  }
  // -0.0 compares equal to 0.0, so the sign bit is checked directly.
  EXPECT_TRUE(std::signbit(parse_value("-0")->as_f64()));

  // Overflow to infinity is refused as out of range; a number cut off by the end of input is an
  // EOF error, while a wrong byte inside it is "invalid number" at that byte.
  const std::pair<const char*, const char*> bad[] = {
      {"1e309", "number out of range at line 1 column 5"},
      {"-1.8e308", "number out of range at line 1 column 8"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+", "EOF while parsing a value at line 1 column 3"},
      {"1ex", "invalid number at line 1 column 3"},
      {"+1", "expected value at line 1 column 1"},
      {".5", "expected value at line 1 column 1"},
  };
  for (const auto& [text, msg] : bad) {
    auto r = parse_value(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().to_string(), msg) << text;
  }
}

TEST(ParseValue, Strings) {
  struct Case {
    const char* text;
    const char* expect;  // content, or "ERR ..." with the message only
  };
  // Expectations starting with "ERR " compare only the message; the rest compare the decoded
  // content.
  const Case cases[] = {
      {R"("")", ""},
      {R"("plain ascii that is longer than eight bytes")", "plain ascii that is longer than eight bytes"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("x\u0000y")", std::string_view("x\0y", 3).data()},
      {"\"caf\xC3\xA9 \xF0\x9F\x98\x80\"", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {R"("\ud83d")", "ERR unexpected end of hex escape"},
      {R"("\ud83dx")", "ERR unexpected end of hex escape"},
      {R"("\ud83d\n")", "ERR unexpected end of hex escape"},
      {R"("\ud83d\u0041")", "ERR lone leading surrogate in hex escape"},
      {R"("\ude00")", "ERR invalid unicode code point"},
      {R"("\u12G4")", "ERR invalid escape"},
      {R"("\u12)", "ERR EOF while parsing a string"},
      {R"("\x")", "ERR invalid escape"},
      {R"("abc)", "ERR EOF while parsing a string"},
      {R"("ab\)", "ERR EOF while parsing a string"},
      {"\"a\tb\"", "ERR control character (\\u0000-\\u001F) found while parsing a string"},
      {"\"a\x1f\"", "ERR control character (\\u0000-\\u001F) found while parsing a string"},
      {"\"abcdefghij\nk\"", "ERR control character (\\u0000-\\u001F) found while parsing a string"},
  };
  for (const auto& c : cases) {
    auto r = parse_value(c.text);
    std::string_view expect = c.expect;
    // A const char* holding "x\0y" is cut at the NUL when turned into a string_view, so this case
    // rebuilds its expectation with an explicit length of 3.
    if (std::string_view(c.text) == R"("x\u0000y")") expect = std::string_view("x\0y", 3);
    if (expect.substr(0, 4) == "ERR ") {
      ASSERT_FALSE(r.ok()) << c.text;
      EXPECT_EQ(r.error().message, expect.substr(4)) << c.text;
    } else {
      ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().to_string();
      EXPECT_EQ(r->as_string(), expect) << c.text;
    }
  }
  // Positions count bytes, lines count line feeds only.
  auto r = parse_value("[\"\xC3\xA9\",\r\n\"\\q\"]");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().to_string(), "invalid escape at line 2 column 3");
}

// The string scan steps over whole blocks of bytes: every special byte must
// stop it at its own offset, wherever it falls in or across a block, and no
// other byte may (high bytes, DEL and space included).
TEST(ParseValue, StringScanStopsAtEverySpecialByteAtAnyOffset) {
  // Bytes that must not stop the scan: letters, DEL, space, high bytes and punctuation other than
  // the quote and backslash.
  const std::string filler = "a\x7f \xC3\xA9\xF0\x9F\x98\x80~!#$%&'()*+,-./0123456789:;<=>?@[]^_`{|}";
  for (std::size_t p = 0; p < 70; ++p) {
    // before always has exactly p bytes: a prefix of the filler, or once p passes the filler's
    // length a shorter prefix followed by a run of 'x', so every offset up to 69 is tried.
    const std::string before = filler.substr(0, p % filler.size()) + std::string(p - p % filler.size(), 'x');
    // The opening quote is column 1 and before fills columns 2 to p+1, so a special byte placed
    // right after it is at column p+2.
    const std::string col = std::to_string(before.size() + 2);
    for (const char* tail : {"", "yz", "0123456789abcdefghijklmnopqrstuvwxyz"}) {
      auto ok = parse_value("\"" + before + "\"");
      ASSERT_TRUE(ok.ok()) << p;
      EXPECT_EQ(ok->as_string(), before) << p;

      auto esc = parse_value("\"" + before + "\\n" + tail + "\"");
      ASSERT_TRUE(esc.ok()) << p;
      EXPECT_EQ(esc->as_string(), before + "\n" + tail) << p;

      // NUL is included; appending a char keeps it inside the std::string.
      for (char ctrl : {'\x01', '\x1f', '\n', '\0'}) {
        auto bad = parse_value("\"" + before + ctrl + tail + "\"");
        ASSERT_FALSE(bad.ok()) << p;
        // A line feed counts as the start of a new line.
        const std::string where = ctrl == '\n' ? "line 2 column 0" : "line 1 column " + col;
        EXPECT_EQ(bad.error().to_string(),
                  "control character (\\u0000-\\u001F) found while parsing a string at " + where)
            << p << " " << int(ctrl);
        // The same after an escape, in the decoding loop.
        auto bad2 = parse_value("\"\\t" + before + ctrl + tail + "\"");
        ASSERT_FALSE(bad2.ok()) << p;
        EXPECT_EQ(bad2.error().message, "control character (\\u0000-\\u001F) found while parsing a string");
      }
    }
    // With no closing quote the last byte consumed is the last of before, column p+1.
    auto eof = parse_value("\"" + before);
    ASSERT_FALSE(eof.ok()) << p;
    EXPECT_EQ(eof.error().to_string(),
              "EOF while parsing a string at line 1 column " + std::to_string(before.size() + 1));
  }
}

// Short decimals take a shortcut (one exact multiplication or division);
// every number must still read as the very double the full conversion gives.
TEST(ParseValue, FloatsReadAsTheFullConversionGivesThem) {
  // A fixed seed makes any failing number recur on every run.
  std::mt19937_64 rng(11);
  auto check = [](const std::string& text) {
    double want = 0;
    // std::from_chars gives the correctly rounded double used as the reference.
    auto res = std::from_chars(text.data(), text.data() + text.size(), want);
    ASSERT_EQ(res.ec, std::errc()) << text;
    auto r = qv::json::read_document<double>(text);
    ASSERT_TRUE(r.ok()) << text << ": " << r.error().to_string();
    // Comparing bytes rather than values also tells -0.0 from 0.0.
    EXPECT_EQ(std::memcmp(&*r, &want, sizeof want), 0) << text << " " << *r << " " << want;
  };
  for (const char* t : {"0.1", "0.3", "-0.0", "0e0", "9007199254740993.5", "9007199254740992.0",
                        "4503599627370497.5", "1e22", "1e23", "8.98846567431158e307", "123456789012345678e-18",
                        "0.000000000000000000000001", "2.2250738585072014e-308", "5e-324", "1.7976931348623157e308",
                        "100000000000000000000000.0", "-1.5e-7", "3.141592653589793", "0.1e1", "12.34E+5"}) {
    check(t);
  }
  for (int k = 0; k < 20000; ++k) {
    // Up to 9 integer digits without a leading zero and up to 17 fraction digits, with an exponent
    // from -30 to 30 on about a third of them; int_len 0 gives the integer part "0".
    const int int_len = int(rng() % 10), frac_len = int(rng() % 18);
    std::string t = rng() & 1 ? "-" : "";
    t += int_len ? std::to_string(1 + rng() % 9) : "0";
    for (int d = 1; d < int_len; ++d) t += char('0' + rng() % 10);
    if (frac_len) t += '.';
    for (int d = 0; d < frac_len; ++d) t += char('0' + rng() % 10);
    if (rng() % 3 == 0) t += "e" + std::to_string(int(rng() % 61) - 30);
    check(t);
  }
}

TEST(ParseValue, DepthLimit) {
  auto nested = [](int n, char open, char close) {
    return std::string(size_t(n), open) + std::string(size_t(n), close);
  };
  // 127 nested arrays parse; with 128 the last opening bracket, at column 128, exceeds the limit.
  EXPECT_TRUE(parse_value(nested(127, '[', ']')).ok());
  auto r = parse_value(nested(128, '[', ']'));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().to_string(), "recursion limit exceeded at line 1 column 128");
  std::string objs;
  // The limit trips while descending, before the missing closing braces could cause an EOF error.
  for (int i = 0; i < 200; ++i) objs += "{\"a\":";
  r = parse_value(objs);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "recursion limit exceeded");
}

TEST(Value, Api) {
  Value o = Value::object();
  o.insert("b", Value::u64(1));
  o.insert("a", Value::i64(-2));
  o.insert("\xC3\xA9", Value("x"));
  o.insert("B", Value(5.0));
  o.insert("b", Value::boolean(true));  // replaces
  // Keys are written in byte order, so upper-case "B" precedes "a" and the two-byte key comes
  // last.
  EXPECT_EQ(qv::json::to_compact(o), "{\"B\":5.0,\"a\":-2,\"b\":true,\"\xC3\xA9\":\"x\"}");
  ASSERT_NE(o.find("a"), nullptr);
  EXPECT_EQ(o.find("a")->as_i64(), -2);
  EXPECT_EQ(o.find("c"), nullptr);
  EXPECT_EQ(Value::i64(3).kind(), Kind::U64);  // non-negative integers have one form
  EXPECT_EQ(Value(5.0).kind(), Kind::F64);
  // An integer Value converts to f64 when asked.
  EXPECT_EQ(Value::u64(5).as_f64(), 5.0);
  EXPECT_EQ(Value("s").as_u64(), 0u);  // wrong kind: neutral value, no throw
  EXPECT_TRUE(Value(5.0).as_string().empty());

  // An Object is a list of members that may repeat keys; turning it into a Value keeps the last
  // "z" and sorts, giving {"y":2,"z":3}.
  qv::json::Object members;
  members.push_back({"z", Value::u64(1)});
  members.push_back({"y", Value::u64(2)});
  members.push_back({"z", Value::u64(3)});
  EXPECT_EQ(qv::json::to_compact(Value(std::move(members))), R"({"y":2,"z":3})");

  Value moved = std::move(o);
  EXPECT_EQ(moved.as_object().size(), 4u);

  // With line and column both zero to_string gives the bare message; once they are set, the
  // position is appended.
  qv::json::Error e{"boom", 0, 0};
  EXPECT_EQ(e.to_string(), "boom");
  e.line = 3;
  e.column = 7;
  EXPECT_EQ(e.to_string(), "boom at line 3 column 7");
}

}  // namespace
