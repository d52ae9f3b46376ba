// RFC 3339 date-times of Gamma records: a lenient reader that turns the
// service's text into an instant in UTC, and the one normalised form it is
// written back in ("YYYY-MM-DDTHH:MM:SS[.fff|.ffffff|.fffffffff]Z").
//
// Accepted: white space (any Unicode White_Space character) around every
// part; a year of one to four digits, or a sign and one or more digits;
// month, day, hour, minute and second of one or two digits; exactly one "T",
// "t" or space right after the day; an optional fraction right after the
// second (digits past the ninth dropped); the zone "Z", "z", "UTC" in any
// case, or "+", "-" or U+2212 with two hour digits, a possibly empty run of
// ":" and white space, and two minute digits. A second of 60 is a leap
// second. Years run from -262143 to 262142, also once the offset is applied.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "json/record.hpp"
#include "util/result.hpp"

namespace qv::gamma {

struct Timestamp {
  // Whole seconds since 1970-01-01T00:00:00Z (proleptic Gregorian calendar).
  std::int64_t seconds = 0;
  // [0, 2'000'000'000): a value of 1'000'000'000 or more marks a leap
  // second, which is held as second 59 of its minute plus the extra second.
  std::uint32_t nanos = 0;

  bool operator==(const Timestamp&) const = default;
};

inline constexpr std::int64_t kMinTimestampYear = -262143;
inline constexpr std::int64_t kMaxTimestampYear = 262142;

// The instant, or one of the four failure texts: "input contains invalid
// characters", "premature end of input", "trailing input", "input is out of
// range".
Result<Timestamp, std::string_view> parse_rfc3339(std::string_view text);

// The normalised UTC text; always ends in "Z".
std::string format_rfc3339(const Timestamp& ts);

}  // namespace qv::gamma

namespace qv::json {

// A timestamp field: a JSON string holding an RFC 3339 date-time. A parse
// failure is reported at the string's closing quote, like any value error.
template <>
struct Codec<gamma::Timestamp> {
  static bool read(Reader& r, gamma::Timestamp& out);
  static Value write(const gamma::Timestamp& ts) { return Value(gamma::format_rfc3339(ts)); }
};

}  // namespace qv::json
