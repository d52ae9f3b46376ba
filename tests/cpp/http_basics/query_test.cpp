#include "core/query.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace test_enums {
// An enumeration as the service clients declare them: its text by ADL.
enum class Period { Day, AllTime };
inline std::string_view query_text(Period p) { return p == Period::Day ? "DAY" : "ALL"; }
}  // namespace test_enums

namespace qv::core {
namespace {

TEST(QueryText, IntegersAndBooleans) {
  EXPECT_EQ(query_text(0), "0");
  EXPECT_EQ(query_text(-5), "-5");
  EXPECT_EQ(query_text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(query_text(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(query_text(std::uint8_t{200}), "200");  // a number, not a character
  EXPECT_EQ(query_text(std::int8_t{-128}), "-128");
  EXPECT_EQ(query_text(std::uint16_t{65535}), "65535");
  EXPECT_EQ(query_text(true), "true");
  EXPECT_EQ(query_text(false), "false");
  EXPECT_EQ(query_text(test_enums::Period::AllTime), "ALL");
}

TEST(QueryText, Floats) {
  const std::pair<double, std::string_view> cases[] = {
      {5.0, "5"},
      {100.0, "100"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {0.30000000000000004, "0.30000000000000004"},
      {2.5e-5, "0.000025"},
      {1e-7, "0.0000001"},
      {1e16, "10000000000000000"},
      {1e21, "1000000000000000000000"},
      // from 2^53 up: the shortest digits, padded with zeros
      {9007199254740992.0, "9007199254740992"},
      {9007199254740991.0, "9007199254740991"},
      {1e23, "100000000000000000000000"},
      {-1e23, "-100000000000000000000000"},
      {1180591620717411303424.0, "1180591620717411300000"},  // 2^70
      {123456789012345680000.0, "123456789012345680000"},
      {-1.5, "-1.5"},
      {-0.0, "-0"},
      {0.0, "0"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& [v, want] : cases) EXPECT_EQ(query_text(v), want) << v;
  // Large values read back bit-exact with the fewest digits.
  for (double v : {1e300, 1.7976931348623157e308, 0x1p60, 0x1.fffffffffffffp62, 3.0e22}) {
    const std::string text = query_text(v);
    EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text;
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(back, v) << text;
  }
  EXPECT_EQ(query_text(1e300), "1" + std::string(300, '0'));
  // The smallest subnormal, in full and without an exponent.
  const std::string tiny = query_text(5e-324);
  EXPECT_EQ(tiny.substr(0, 2), "0.");
  EXPECT_EQ(tiny.find('e'), std::string::npos);
  double back = 0;
  std::from_chars(tiny.data(), tiny.data() + tiny.size(), back);
  EXPECT_EQ(back, 5e-324);
}

TEST(FormEncode, ByteClasses) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a b,c", "a+b%2Cc"},
      {"x*y-z.w_v", "x*y-z.w_v"},
      {"AZaz09", "AZaz09"},
      {"\xC3\xA9", "%C3%A9"},
      {"/", "%2F"},
      {"~", "%7E"},
      {"+&=%?#", "%2B%26%3D%25%3F%23"},
      {std::string_view("\x00\x1F\x7F\xFF", 4), "%00%1F%7F%FF"},
      {"", ""},
  };
  for (const auto& [in, want] : cases) {
    std::string out;
    append_form_encoded(out, in);
    EXPECT_EQ(out, want) << in;
  }
  // Every byte outside the kept set comes out as exactly one %XX.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    std::string out;
    append_form_encoded(out, std::string_view(&c, 1));
    const bool kept = std::isalnum(b) || b == '*' || b == '-' || b == '.' || b == '_';
    if (kept) EXPECT_EQ(out, std::string(1, c));
    else if (b == ' ') EXPECT_EQ(out, "+");
    else EXPECT_EQ(out.size(), 3u) << b;
  }
}

TEST(FormEncode, PairsKeepOrderAndRepeats) {
  EXPECT_EQ(form_encode({}), "");
  EXPECT_EQ(form_encode({{"id", "a"}, {"id", "b"}, {"q", "x y"}, {"empty", ""}, {"k&", "="}}),
            "id=a&id=b&q=x+y&empty=&k%26=%3D");
}

TEST(QueryBuilder, OperationsAppendInCallOrder) {
  const std::vector<std::string> ids = {"a", "b"};
  const std::vector<std::string> none;
  const std::list<double> prices = {0.5, 1.0};
  const std::optional<int> absent;

  QueryList q = QueryList()
                    .query("user", "0xabc")
                    .query_opt("offset", absent)
                    .query_opt("cursor", std::optional<std::string>(""))
                    .query_many("id", ids)
                    .query_many("skip", none)
                    .query_many("price", prices)
                    .query("period", test_enums::Period::Day)
                    .query("user", "again")
                    .query("flag", true)
                    .query_opt("limit", std::optional<std::uint32_t>(25));
  EXPECT_EQ(q.encoded(),
            "user=0xabc&cursor=&id=a&id=b&price=0.5&price=1&period=DAY&user=again&flag=true&limit=25");

  // Lvalue chaining extends the same object.
  QueryList l;
  l.query("a", 1).query("b", -2.5);
  ASSERT_EQ(l.query_pairs().size(), 2u);
  EXPECT_EQ(l.query_pairs()[1], (std::pair<std::string, std::string>{"b", "-2.5"}));
}

}  // namespace
}  // namespace qv::core
