#include "data/v2/error.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace qv::data::v2 {

namespace {

std::string_view trim_blanks(std::string_view s) noexcept {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// from_chars reports both overflow and underflow as out of range; tell them
// apart by the decimal magnitude of the (already syntax-checked) text.
bool magnitude_overflows(std::string_view digits) noexcept {
  std::size_t e = digits.find_first_of("eE");
  std::string_view mant = digits.substr(0, e);
  long long exp = 0;
  if (e != std::string_view::npos) {
    std::string_view x = digits.substr(e + 1);
    bool neg = !x.empty() && x.front() == '-';
    if (!x.empty() && (x.front() == '-' || x.front() == '+')) x.remove_prefix(1);
    for (char c : x) exp = std::min(exp * 10 + (c - '0'), 1'000'000'000LL);
    if (neg) exp = -exp;
  }
  // Position of the first non-zero digit relative to the decimal point.
  long long mag = 0;
  std::size_t point = mant.find('.');
  std::size_t int_len = point == std::string_view::npos ? mant.size() : point;
  std::size_t first = mant.find_first_of("123456789");
  if (first == std::string_view::npos) return false;  // zero
  if (first < int_len)
    mag = static_cast<long long>(int_len - first);
  else
    mag = -static_cast<long long>(first - int_len - 1);
  return mag + exp > 0;
}

// Nanoseconds in a fraction f in [0, 1), rounded to nearest, ties to even,
// from the exact binary value of f (f * 1e9 in double arithmetic could round
// twice).
std::uint64_t fraction_nanos(double f) noexcept {
  if (f == 0) return 0;
  int exp = 0;
  double m = std::frexp(f, &exp);  // f = m * 2^exp, m in [0.5, 1)
  auto mant = static_cast<std::uint64_t>(std::ldexp(m, 53));
  int shift = 53 - exp;  // f = mant * 2^-shift, shift >= 54
  if (shift >= 100) return 0;
  unsigned __int128 p = static_cast<unsigned __int128>(mant) * 1'000'000'000u;
  unsigned __int128 q = p >> shift;
  unsigned __int128 rem = p - (q << shift);
  unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  if (rem > half || (rem == half && (q & 1))) ++q;
  return static_cast<std::uint64_t>(q);
}

}  // namespace

std::optional<RetryAfter> parse_retry_after_duration(std::string_view text) noexcept {
  std::string_view t = trim_blanks(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) return std::nullopt;
  }
  if (t.empty()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (end != t.data() + t.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    if (magnitude_overflows(t)) return std::nullopt;  // infinite, or >= 2^64 s either way
    return RetryAfter{};                              // below half a nanosecond
  }
  if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
  if (negative && v != 0) return std::nullopt;
  if (v >= 18446744073709551616.0) return std::nullopt;
  double whole = std::floor(v);
  RetryAfter out{static_cast<std::uint64_t>(whole), 0};
  std::uint64_t ns = fraction_nanos(v - whole);
  if (ns >= 1'000'000'000u) {
    ns -= 1'000'000'000u;
    ++out.seconds;  // cannot wrap: a double this large has no fraction
  }
  out.nanos = static_cast<std::uint32_t>(ns);
  return out;
}

std::optional<V2Error> V2Error::from_parts(std::uint16_t status,
                                           std::optional<std::string_view> retry_after,
                                           std::string_view body) {
  auto parsed = json::read_document<Body>(body);
  if (!parsed) return std::nullopt;
  Body& b = parsed.value();
  V2Error e;
  e.status = status;
  e.code = b.code;
  e.message = std::move(b.error);
  e.retryable = b.retryable;
  e.trace_id = std::move(b.trace_id);
  e.parameter = std::move(b.parameter);
  if (retry_after) e.retry_after = parse_retry_after_duration(*retry_after);
  return e;
}

}  // namespace qv::data::v2
