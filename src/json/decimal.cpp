/*
 * Turns decimal text into sign, mantissa and scale, writes it back as text, and reads it from JSON
 * strings. read_plain takes sign, integer digits and an optional fraction into a single mantissa;
 * parse either accepts that or applies an e/E exponent by raising or lowering the scale or
 * multiplying the mantissa, and from_parts checks the limits last.
 */
#include "json/decimal.hpp"

#include <algorithm>

namespace qv::json {

namespace {

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Appends digits to `m`, counting them; false on the first overflow past the
// mantissa limit.
bool append_digits(std::string_view digits, Decimal::Mantissa& m) noexcept {
  for (char c : digits) {
    // Checking after each digit suffices: m is at most 2^96-1 before the step, so m*10+9 stays far
    // below 2^128 and cannot wrap.
    m = m * 10 + static_cast<unsigned>(c - '0');
    if (m > Decimal::kMaxMantissa) return false;
  }
  return true;
}

std::size_t digit_run(std::string_view s, std::size_t i) noexcept {
  std::size_t j = i;
  while (j < s.size() && is_digit(s[j])) ++j;
  return j - i;
}

struct Plain {
  bool negative = false;
  Decimal::Mantissa mantissa = 0;
  std::uint32_t scale = 0;
};

// [+-]?[0-9]+(\.[0-9]+)? from the start of `s`; returns the length read, or 0.
std::size_t read_plain(std::string_view s, Plain& out) noexcept {
  std::size_t i = 0;
  // A '+' leaves negative false; s[i++] reads the sign before stepping past it.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out.negative = s[i++] == '-';
  const std::size_t int_len = digit_run(s, i);
  // A leading point or a bare sign yields no digits here, so ".5" and "-" are refused.
  if (int_len == 0) return 0;
  if (!append_digits(s.substr(i, int_len), out.mantissa)) return 0;
  i += int_len;
  if (i < s.size() && s[i] == '.') {
    const std::size_t frac_len = digit_run(s, i + 1);
    // "5." is refused (no digit after the point), as is a fraction of more than 28 digits, even an
    // all-zero one.
    if (frac_len == 0 || frac_len > Decimal::kMaxScale) return 0;
    // Fraction digits extend the same mantissa: "12.34" gives mantissa 1234 at scale 2.
    if (!append_digits(s.substr(i + 1, frac_len), out.mantissa)) return 0;
    out.scale = static_cast<std::uint32_t>(frac_len);
    i += 1 + frac_len;
  }
  return i;
}

}  // namespace

std::optional<Decimal> Decimal::from_parts(bool negative, Mantissa mantissa, std::uint32_t scale) noexcept {
  if (mantissa > kMaxMantissa || scale > kMaxScale) return std::nullopt;
  Decimal d;
  d.negative_ = negative;
  d.mantissa_ = mantissa;
  d.scale_ = static_cast<std::uint8_t>(scale);
  return d;
}

std::optional<Decimal> Decimal::parse(std::string_view text) noexcept {
  Plain p;
  const std::size_t used = read_plain(text, p);
  if (used == 0) return std::nullopt;
  if (used == text.size()) return from_parts(p.negative, p.mantissa, p.scale);

  // Scientific form: the plain mantissa, then e/E and an integer exponent.
  std::size_t i = used;
  // text[i] is in range, since used is below text.size() at this point.
  if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
  ++i;
  bool exp_negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
  const std::size_t exp_len = digit_run(text, i);
  if (exp_len == 0 || i + exp_len != text.size()) return std::nullopt;
  // Any exponent beyond a few dozen fails below; cap it so it cannot overflow.
  std::uint32_t exp = 0;
  // The cap keeps exp*10+9 within 32 bits, so p.scale + exp below cannot wrap either.
  for (char c : text.substr(i, exp_len)) exp = std::min<std::uint32_t>(exp * 10 + (c - '0'), 1000);

  // "1.5e-3": mantissa 15, scale 1+3=4, giving 0.0015; from_parts refuses a total scale over 28.
  if (exp_negative) return from_parts(p.negative, p.mantissa, p.scale + exp);
  // "1.25e1": exp 1 does not exceed scale 2, so mantissa 125 at scale 1, giving 12.5.
  if (exp <= p.scale) return from_parts(p.negative, p.mantissa, p.scale - exp);
  Mantissa m = p.mantissa;
  // "1.5e3": mantissa 15 at scale 1 needs 3-1=2 multiplications, giving 1500 at scale 0.
  for (std::uint32_t k = exp - p.scale; k > 0; --k) {
    m *= 10;
    if (m > kMaxMantissa) return std::nullopt;
  }
  return from_parts(p.negative, m, 0);
}

std::string Decimal::to_string() const {
  // 40 bytes cover the at most 29 decimal digits of a 96-bit mantissa.
  char buf[40];
  std::size_t n = 0;
  Mantissa m = mantissa_;
  // A do-while, so a zero mantissa still writes one "0".
  do {
    buf[n++] = static_cast<char>('0' + static_cast<unsigned>(m % 10));
    m /= 10;
  } while (m != 0);
  std::reverse(buf, buf + n);
  const std::string_view digits(buf, n);

  std::string out;
  out.reserve(n + scale_ + 3);
  if (negative_) out.push_back('-');
  if (scale_ == 0) {
    out += digits;
  } else if (n <= scale_) {
    out += "0.";
    out.append(scale_ - n, '0');
    out += digits;
  } else {
    // Mantissa 1234 at scale 2: "12", ".", "34".
    out += digits.substr(0, n - scale_);
    out.push_back('.');
    out += digits.substr(n - scale_);
  }
  return out;
}

bool Codec<Decimal>::read(Reader& r, Decimal& out) {
  const int c = r.peek();
  // Only a JSON string is accepted; a bare JSON number is refused before any text is read.
  if (c != '"') return r.invalid_type("a decimal number");
  std::string_view text;
  if (!r.read_string_view(text)) return false;
  if (auto d = Decimal::parse(text)) {
    out = *d;
    return true;
  }
  return r.fail_at_index("invalid value: " + describe_string(text) + ", expected a decimal number");
}

}  // namespace qv::json
