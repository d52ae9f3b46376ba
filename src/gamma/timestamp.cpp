/*
 * Reads RFC 3339 text into a Timestamp and writes it back. parse_rfc3339 moves one Scan cursor
 * through scan_date, the separator, scan_time and scan_zone, each filling a shared Parts; a
 * failing step leaves its text in the Scan and the parse returns it. Only once the whole text is
 * consumed are the fields range-checked and turned into seconds with days_from_civil, less the
 * zone offset. format_rfc3339 goes the other way with civil_from_days and always writes UTC. The
 * JSON codec at the end ties both to record fields.
 */
#include "gamma/timestamp.hpp"

#include <cstddef>
#include <limits>

namespace qv::gamma {

namespace {

// The four failure texts; each points at a literal of static storage, so the returned views stay
// valid after the call.
constexpr std::string_view kInvalid = "input contains invalid characters";
constexpr std::string_view kPremature = "premature end of input";
constexpr std::string_view kTrailing = "trailing input";
constexpr std::string_view kOutOfRange = "input is out of range";

constexpr std::int64_t kSecondsPerDay = 86400;
// One second in nanoseconds, and also the point from which Timestamp::nanos marks a leap second.
constexpr std::uint32_t kNanosPerSecond = 1'000'000'000;

// Days since 1970-01-01 of a proleptic Gregorian date; exact for any year
// whose day count fits comfortably in 64 bits.
constexpr std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) noexcept {
  // Counting years from March puts February and its leap day at the year's end, so January and
  // February belong to the year before. Example 1970-01-01: y becomes 1969, era 4, yoe 369, doy
  // 306, doe 135080, and 4*146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Floor division for negative years: y -1 gives (-1-399)/400 = -1, so yoe is 399 and stays
  // within 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: month index 0 is March and (153*index+2)/5 counts the days before
  // the month, e.g. 306 for January (index 10).
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  // 365 days a year plus the Gregorian leap days; a whole 400-year era has 146097.
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Inverse of days_from_civil. Example z 0: z becomes 719468, era 4, doe 135080, yoe 369, doy 306,
// mp 10, d 1, m 1, year 369 + 1600 + 1 = 1970.
constexpr Civil civil_from_days(std::int64_t z) noexcept {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// C++ % keeps the sign, but a zero remainder is still zero, so negative years get the same rule.
constexpr bool is_leap(std::int64_t y) noexcept { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// m must be 1..12; parse_rfc3339 checks the month before it calls this.
constexpr unsigned days_in_month(std::int64_t y, unsigned m) noexcept {
  constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// Every instant from the first second of the smallest year to the last of
// the largest; outside it a written text could not be read back.
constexpr std::int64_t kMinSeconds = days_from_civil(kMinTimestampYear, 1, 1) * kSecondsPerDay;
// The last day's start plus 86399 seconds, its final second.
constexpr std::int64_t kMaxSeconds =
    days_from_civil(kMaxTimestampYear, 12, 31) * kSecondsPerDay + kSecondsPerDay - 1;

// ASCII digits only; no other Unicode digits are accepted.
bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// The reading position in the text; the first failure is kept.
class Scan {
 public:
  explicit Scan(std::string_view s) noexcept : s_(s) {}

  std::string_view error() const noexcept { return err_; }
  bool at_end() const noexcept { return i_ >= s_.size(); }
  // Does no bounds check; callers test at_end first.
  char peek() const noexcept { return s_[i_]; }
  void bump(std::size_t n = 1) noexcept { i_ += n; }

  // Returns false so a step can end with return fail(...); it overwrites any earlier text.
  bool fail(std::string_view e) noexcept {
    err_ = e;
    return false;
  }

  // The byte length of the White_Space character at the position, 0 when
  // there is none. The text is valid UTF-8.
  std::size_t space_len() const noexcept {
    // Bytes left from the position; callers reach this only when not at the end, so b(0) is in
    // bounds.
    const std::size_t left = s_.size() - i_;
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s_[i_ + k]); };
    const unsigned char c = b(0);
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && left >= 2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    // Every remaining case is three bytes long, so fewer than three left means no space here.
    if (left < 3) return 0;
    if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;  // U+1680
    if (c == 0xE2 && b(1) == 0x80 &&
        ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
      return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
    if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
    return 0;
  }
  // Skips a run of White_Space characters, possibly empty, mixing one-, two- and three-byte ones.
  void spaces() noexcept {
    while (!at_end()) {
      std::size_t n = space_len();
      if (n == 0) return;
      i_ += n;
    }
  }
  // The U+2212 minus sign at the position.
  bool minus_sign() const noexcept {
    return s_.size() - i_ >= 3 && s_.compare(i_, 3, "\xE2\x88\x92") == 0;
  }

  bool expect(char c) noexcept {
    // Running out reads as premature and a wrong byte as invalid.
    if (at_end()) return fail(kPremature);
    if (peek() != c) return fail(kInvalid);
    bump();
    return true;
  }
  // Either letter case of an ASCII letter.
  bool expect_letter(char lower) noexcept {
    if (at_end()) return fail(kPremature);
    // OR-ing 0x20 folds an ASCII upper-case letter onto its lower case: 'T' (0x54) becomes 't'
    // (0x74).
    if ((peek() | 0x20) != lower) return fail(kInvalid);
    bump();
    return true;
  }
  // min..max digits (max 0: any number), saturating far beyond every range.
  bool digits(std::size_t min, std::size_t max, std::int64_t& v) noexcept {
    v = 0;
    std::size_t n = 0;
    // max limits the count of digits read, not the value: with max 4, "12345" stops after 1234 and
    // leaves 5 for the next step, which fails on it.
    while (!at_end() && is_digit(peek()) && (max == 0 || n < max)) {
      const int d = peek() - '0';
      // Once v*10+d would pass the int64 maximum, v sticks at that maximum, so a huge signed year
      // is later rejected as out of range instead of wrapping.
      v = v > (std::numeric_limits<std::int64_t>::max() - d) / 10 ? std::numeric_limits<std::int64_t>::max()
                                                                    : v * 10 + d;
      bump();
      ++n;
    }
    if (n >= min) return true;
    // Too few digits: premature when the text ran out, otherwise invalid.
    return fail(at_end() ? kPremature : kInvalid);
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
  std::string_view err_;
};

// Raw values as read, not yet range-checked; zone_hours and zone_minutes are kept for that check
// beside the combined offset.
struct Parts {
  std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::uint32_t nanos = 0;
  std::int64_t offset_seconds = 0;  // east of UTC
  std::int64_t zone_hours = 0, zone_minutes = 0;
};

// A signed year takes any number of digits, an unsigned one at most four. White space may come
// before each part, but none is skipped after the day, so the separator has to follow it directly.
bool scan_date(Scan& sc, Parts& p) {
  sc.spaces();
  bool negative = false;
  if (!sc.at_end() && (sc.peek() == '+' || sc.peek() == '-')) {
    negative = sc.peek() == '-';
    sc.bump();
    if (!sc.digits(1, 0, p.year)) return false;
  } else if (!sc.digits(1, 4, p.year)) {
    return false;
  }
  // The sign is applied to the magnitude after reading; "-0" gives year 0.
  if (negative) p.year = -p.year;
  sc.spaces();
  if (!sc.expect('-')) return false;
  sc.spaces();
  if (!sc.digits(1, 2, p.month)) return false;
  sc.spaces();
  if (!sc.expect('-')) return false;
  sc.spaces();
  return sc.digits(1, 2, p.day);
}

bool scan_time(Scan& sc, Parts& p) {
  sc.spaces();
  if (!sc.digits(1, 2, p.hour)) return false;
  sc.spaces();
  if (!sc.expect(':')) return false;
  sc.spaces();
  if (!sc.digits(1, 2, p.minute)) return false;
  sc.spaces();
  if (!sc.expect(':')) return false;
  sc.spaces();
  if (!sc.digits(1, 2, p.second)) return false;
  // The fraction must follow the second directly: no white space is skipped before the '.'.
  if (sc.at_end() || sc.peek() != '.') return true;
  sc.bump();
  if (sc.at_end()) return sc.fail(kPremature);
  if (!is_digit(sc.peek())) return sc.fail(kInvalid);
  std::uint32_t nanos = 0;
  int kept = 0;
  // Only the first nine digits count; later ones are read and dropped.
  for (; !sc.at_end() && is_digit(sc.peek()); sc.bump()) {
    if (kept < 9) {
      nanos = nanos * 10 + static_cast<std::uint32_t>(sc.peek() - '0');
      ++kept;
    }
  }
  // A short fraction is scaled up: ".5" keeps one digit, 5, and eight multiplications by ten give
  // 500000000.
  for (; kept < 9; ++kept) nanos *= 10;
  p.nanos = nanos;
  return true;
}

bool scan_zone(Scan& sc, Parts& p) {
  sc.spaces();
  if (sc.at_end()) return sc.fail(kPremature);
  const char c = sc.peek();
  // "Z" or "z" leaves offset_seconds at 0.
  if (c == 'Z' || c == 'z') {
    sc.bump();
    return true;
  }
  if (c == 'U' || c == 'u') {
    sc.bump();
    return sc.expect_letter('t') && sc.expect_letter('c');
  }
  int sign = 0;
  if (c == '+') {
    sign = 1;
    sc.bump();
  } else if (c == '-') {
    sign = -1;
    sc.bump();
  } else if (sc.minus_sign()) {
    sign = -1;
    sc.bump(3);
  } else {
    return sc.fail(kInvalid);
  }
  // Exactly two hour digits: "+5:30" stops at ':' after one digit and fails as invalid.
  if (!sc.digits(2, 2, p.zone_hours)) return false;
  // Skips any mix of ':' and white space, so "+0530", "+05:30" and "+05 : 30" read alike.
  while (!sc.at_end()) {
    if (sc.peek() == ':') {
      sc.bump();
    } else if (std::size_t n = sc.space_len()) {
      sc.bump(n);
    } else {
      break;
    }
  }
  if (!sc.digits(2, 2, p.zone_minutes)) return false;
  // East of UTC is positive: "-05:30" gives -19800, which parse_rfc3339 subtracts from local time.
  p.offset_seconds = sign * (p.zone_hours * 3600 + p.zone_minutes * 60);
  return true;
}

}  // namespace

Result<Timestamp, std::string_view> parse_rfc3339(std::string_view text) {
  Scan sc(text);
  Parts p;
  if (!scan_date(sc, p)) return Err{sc.error()};
  // The day was the last thing in the text.
  if (sc.at_end()) return Err{kPremature};
  const char sep = sc.peek();
  if (sep != 'T' && sep != 't' && sep != ' ') return Err{kInvalid};
  sc.bump();
  if (!scan_time(sc, p) || !scan_zone(sc, p)) return Err{sc.error()};
  // Only white space may follow the zone; anything else is trailing input.
  sc.spaces();
  if (!sc.at_end()) return Err{kTrailing};

  // Values are checked only after the whole scan, so a bad tail is reported before a bad value.
  // The month tests come first in the chain, so days_in_month only sees 1..12. A second of 60 is
  // allowed in any minute.
  if (p.year < kMinTimestampYear || p.year > kMaxTimestampYear || p.month < 1 || p.month > 12 ||
      p.day < 1 || p.day > days_in_month(p.year, static_cast<unsigned>(p.month)) || p.hour > 23 ||
      p.minute > 59 || p.second > 60 || p.zone_hours > 23 || p.zone_minutes > 59)
    return Err{kOutOfRange};

  Timestamp ts;
  ts.nanos = p.nanos;
  // A leap second is held as second 59 plus a whole extra second in nanos: 23:59:60.5 gives nanos
  // 1500000000.
  if (p.second == 60) {
    p.second = 59;
    ts.nanos += kNanosPerSecond;
  }
  const std::int64_t local = days_from_civil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) *
                                 kSecondsPerDay +
                             p.hour * 3600 + p.minute * 60 + p.second;
  ts.seconds = local - p.offset_seconds;
  // Checked again after the offset: "262142-12-31T23:00:00-02:00" passes the year check, but in
  // UTC it is past kMaxSeconds.
  if (ts.seconds < kMinSeconds || ts.seconds > kMaxSeconds) return Err{kOutOfRange};
  return ts;
}

namespace {
// Digits are collected lowest first, zeros pad to width, then the digits come out in order. A
// wider value is not cut, so 12345 at width 4 stays 12345. 24 bytes hold any 64-bit value.
void append_padded(std::string& out, std::uint64_t v, int width) {
  char buf[24];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (int k = n; k < width; ++k) out.push_back('0');
  while (n > 0) out.push_back(buf[--n]);
}
}  // namespace

std::string format_rfc3339(const Timestamp& ts) {
  // Floor division: the instant before the epoch belongs to the day before.
  std::int64_t days = ts.seconds / kSecondsPerDay;
  std::int64_t rem = ts.seconds % kSecondsPerDay;
  // C++ division truncates toward zero: seconds -1 gives days 0 and rem -1, corrected to days -1
  // and rem 86399, i.e. 1969-12-31T23:59:59.
  if (rem < 0) {
    rem += kSecondsPerDay;
    --days;
  }
  const Civil date = civil_from_days(days);
  std::uint32_t nanos = ts.nanos;
  std::int64_t second = rem % 60;
  if (nanos >= kNanosPerSecond) {  // a leap second
    nanos -= kNanosPerSecond;
    ++second;
  }

  std::string out;
  out.reserve(32);
  // Years 0..9999 are four plain digits. Other years get a sign and at least four digits, e.g. -1
  // as "-0001" and 10000 as "+10000"; the reader accepts both forms back.
  if (date.year >= 0 && date.year <= 9999) {
    append_padded(out, static_cast<std::uint64_t>(date.year), 4);
  } else {
    out.push_back(date.year < 0 ? '-' : '+');
    // The magnitude is negated in unsigned arithmetic, so no negative year can overflow it.
    const std::uint64_t mag = date.year < 0 ? 0 - static_cast<std::uint64_t>(date.year)
                                            : static_cast<std::uint64_t>(date.year);
    append_padded(out, mag, 4);
  }
  out.push_back('-');
  append_padded(out, date.month, 2);
  out.push_back('-');
  append_padded(out, date.day, 2);
  out.push_back('T');
  // Hour and minute come from rem, not from second, so a leap second changes only the seconds
  // field.
  append_padded(out, static_cast<std::uint64_t>(rem / 3600), 2);
  out.push_back(':');
  append_padded(out, static_cast<std::uint64_t>(rem / 60 % 60), 2);
  out.push_back(':');
  append_padded(out, static_cast<std::uint64_t>(second), 2);
  // Trailing zeros are trimmed to 3, 6 or 9 digits: 500000000 writes ".500", 123450000 writes
  // ".123450"; a zero fraction writes none.
  if (nanos != 0) {
    out.push_back('.');
    if (nanos % 1'000'000 == 0)
      append_padded(out, nanos / 1'000'000, 3);
    else if (nanos % 1'000 == 0)
      append_padded(out, nanos / 1'000, 6);
    else
      append_padded(out, nanos, 9);
  }
  out.push_back('Z');
  return out;
}

}  // namespace qv::gamma

namespace qv::json {

// Anything but a string fails before reading: a negative peek means the input ended, any other
// value is the wrong type. The string's text goes straight to parse_rfc3339, and out is set only
// on success.
bool Codec<gamma::Timestamp>::read(Reader& r, gamma::Timestamp& out) {
  const int c = r.peek();
  if (c != '"') {
    if (c < 0) return r.fail_at_peek("EOF while parsing a value");
    return r.invalid_type("an RFC 3339 formatted date and time string");
  }
  std::string_view text;
  if (!r.read_string_view(text)) return false;
  auto ts = gamma::parse_rfc3339(text);
  if (!ts) return r.fail_at_index(std::string(ts.error()));
  out = ts.value();
  return true;
}

}  // namespace qv::json
