// RFC 3339 timestamps: the lenient texts accepted, their normalised UTC
// form, and the four failure texts.
#include <gtest/gtest.h>

#include <string>

#include "gamma/timestamp.hpp"

namespace qv::gamma {
namespace {

struct Accepted {
  const char* text;
  const char* written;
};

TEST(Timestamp, AcceptedTextsAndTheirNormalisedForm) {
  const Accepted cases[] = {
      {"2024-05-01T12:00:00+02:00", "2024-05-01T10:00:00Z"},
      {"2024-05-01 12:00:00.5z", "2024-05-01T12:00:00.500Z"},
      {"2024-5-1T1:2:3 UTC", "2024-05-01T01:02:03Z"},
      {"2024-05-01T1:2:3uTc", "2024-05-01T01:02:03Z"},
      {"2024-05-01t12:00:00.123456789999-00:30", "2024-05-01T12:30:00.123456789Z"},
      {"2024-05-01T12:00:00.000100Z", "2024-05-01T12:00:00.000100Z"},
      {"2024-05-01T12:00:00.000Z", "2024-05-01T12:00:00Z"},
      {"2024-05-01T12:00:00.1234567Z", "2024-05-01T12:00:00.123456700Z"},
      {"2024-05-01T12:00:00.000000001Z", "2024-05-01T12:00:00.000000001Z"},
      // U+2212 minus, U+00A0 and U+3000 white space, runs of ":" and spaces.
      {"2024-05-01T00:30:00\xE2\x88\x92" "01:45", "2024-05-01T02:15:00Z"},
      {"\xC2\xA0 2024 - 05 - 01T 12 : 00 : 00 \xE3\x80\x80+0530 \t", "2024-05-01T06:30:00Z"},
      {"2024-05-01T12:00:00+05: :30", "2024-05-01T06:30:00Z"},
      {"2024-05-01  12:00:00Z", "2024-05-01T12:00:00Z"},
      // Across midnight, the end of a leap February and the epoch.
      {"2024-03-01T00:30:00+01:00", "2024-02-29T23:30:00Z"},
      {"1970-01-01T00:00:00Z", "1970-01-01T00:00:00Z"},
      {"1969-12-31T23:59:59.999Z", "1969-12-31T23:59:59.999Z"},
      // A leap second stays second 60, also after the offset.
      {"2016-12-31T23:59:60Z", "2016-12-31T23:59:60Z"},
      {"2017-01-01T00:59:60.25+01:00", "2016-12-31T23:59:60.250Z"},
      // Years: few digits, signs, beyond 9999 and below 0.
      {"24-01-01T00:00:00Z", "0024-01-01T00:00:00Z"},
      {"0-01-01T00:00:00Z", "0000-01-01T00:00:00Z"},
      {"+10000-01-01T00:00:00Z", "+10000-01-01T00:00:00Z"},
      {"-1-03-01T00:00:00Z", "-0001-03-01T00:00:00Z"},
      {"-262143-01-01T00:00:00Z", "-262143-01-01T00:00:00Z"},
      {"+262142-12-31T23:59:59.999999999Z", "+262142-12-31T23:59:59.999999999Z"},
      {"0000-01-01T00:30:00+01:00", "-0001-12-31T23:30:00Z"},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.text);
    auto ts = parse_rfc3339(c.text);
    ASSERT_TRUE(ts) << ts.error();
    const std::string written = format_rfc3339(ts.value());
    EXPECT_EQ(written, c.written);
    // The written form reads back to the same instant.
    auto again = parse_rfc3339(written);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again.value(), ts.value());
  }
}

TEST(Timestamp, InstantsAreHeldInUtc) {
  auto a = parse_rfc3339("2024-05-01T12:00:00+02:00");
  auto b = parse_rfc3339("2024-05-01T10:00:00Z");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a.value(), b.value());
  EXPECT_EQ(a.value().seconds, 1714557600);
  auto leap = parse_rfc3339("2016-12-31T23:59:60.5Z");
  ASSERT_TRUE(leap);
  EXPECT_EQ(leap.value().seconds, 1483228799);
  EXPECT_EQ(leap.value().nanos, 1'500'000'000u);
}

struct Refused {
  const char* text;
  const char* message;
};

TEST(Timestamp, RefusedTextsGiveTheirMessage) {
  constexpr const char* kInvalid = "input contains invalid characters";
  constexpr const char* kPremature = "premature end of input";
  constexpr const char* kTrailing = "trailing input";
  constexpr const char* kRange = "input is out of range";
  const Refused cases[] = {
      {"", kPremature},
      {"2024-05-01", kPremature},
      {"2024-05-01T", kPremature},
      {"2024-05-01T12:00Z", kInvalid},
      {"2024-05-01T12:00:00", kPremature},
      {"2024-05-01T12:00:00.", kPremature},
      {"2024-05-01T12:00:00.Z", kInvalid},
      {"2024-05-01T12:00:00+01", kPremature},
      {"2024-05-01T12:00:00+1:00", kInvalid},
      {"2024-05-01T12:00:00+01:0", kPremature},
      {"2024-05-01T12:00:00UT", kPremature},
      {"2024-05-01T12:00:00UTX", kInvalid},
      {"2024-05-01T12:00:00GMT", kInvalid},
      {"2024-05-01X12:00:00Z", kInvalid},
      {"2024-05-01TT12:00:00Z", kInvalid},
      {"20245-05-01T12:00:00Z", kInvalid},
      {"2024-005-01T12:00:00Z", kInvalid},
      {"2024-05-01T012:00:00Z", kInvalid},
      {"\xD9\xA2" "024-05-01T12:00:00Z", kInvalid},  // a non-ASCII digit
      {"2024-05-01T12:00:00Z later", kTrailing},
      {"2024-05-01T12:00:00+01:000", kTrailing},
      {"2024-02-30T00:00:00Z", kRange},
      {"2023-02-29T00:00:00Z", kRange},
      {"2100-02-29T00:00:00Z", kRange},
      {"2024-04-31T00:00:00Z", kRange},
      {"2024-13-01T00:00:00Z", kRange},
      {"2024-00-01T00:00:00Z", kRange},
      {"2024-05-00T00:00:00Z", kRange},
      {"2024-05-01T24:00:00Z", kRange},
      {"2024-05-01T12:60:00Z", kRange},
      {"2024-05-01T12:00:61Z", kRange},
      {"2024-05-01T12:00:00+01:75", kRange},
      {"2024-05-01T12:00:00+01:60", kRange},
      {"2024-05-01T12:00:00+24:00", kRange},
      {"+262143-01-01T00:00:00Z", kRange},
      {"-262144-12-31T23:59:59Z", kRange},
      {"+99999999999999999999999-01-01T00:00:00Z", kRange},
      // The offset carries the instant out of the year range.
      {"+262142-12-31T23:30:00-01:00", kRange},
      {"-262143-01-01T00:30:00+01:00", kRange},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.text);
    auto ts = parse_rfc3339(c.text);
    ASSERT_FALSE(ts) << format_rfc3339(ts.value());
    EXPECT_EQ(ts.error(), c.message);
  }
}

}  // namespace
}  // namespace qv::gamma
