/*
 * Decimal::parse folds a sign, digits, underscores and one point into a 96-bit mantissa and a
 * scale of at most 28, rounding by the first digit it cannot keep; to_string splits the mantissa
 * by ten to the scale; Allowance::classify tries "max", then parse, then keeps the text.
 */
#include "data/v2/types/allowance.hpp"

#include <algorithm>

namespace qv::data::v2 {

namespace {
using U128 = unsigned __int128;
constexpr U128 kMaxMantissa = (U128(1) << 96) - 1;
constexpr std::uint8_t kMaxScale = 28;

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  U128 m = 0;
  std::uint8_t scale = 0;
  bool any_digit = false;
  bool in_fraction = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_') {
      // An underscore only counts after a digit: "1_000" reads as 1000, while "_1" and "._5" are
      // refused.
      if (!any_digit) return std::nullopt;
      continue;
    }
    if (c == '.') {
      if (in_fraction) return std::nullopt;
      in_fraction = true;
      continue;
    }
    if (!is_digit(c)) return std::nullopt;
    any_digit = true;
    const unsigned d = unsigned(c - '0');
    const U128 next = m * 10 + d;
    if (!in_fraction) {
      if (next > kMaxMantissa) return std::nullopt;
      m = next;
      continue;
    }
    if (scale < kMaxScale && next <= kMaxMantissa) {
      m = next;
      ++scale;
      continue;
    }
    // The first fractional digit that cannot be kept decides the rounding;
    // what follows it is not looked at.
    if (d >= 5) {
      // Adding one to the all-nines mantissa would pass 2^96 - 1, so the incremented value is
      // divided by ten, rounding half up, and one fractional digit is dropped; at scale 0 none can
      // be dropped and the text is refused.
      if (m == kMaxMantissa) {
        if (scale == 0) return std::nullopt;
        m = (m + 1 + 5) / 10;
        --scale;
      } else {
        ++m;
      }
    }
    break;
  }
  if (!any_digit) return std::nullopt;
  Decimal out;
  out.mantissa = m;
  out.scale = scale;
  // A signed zero such as "-0.0" is stored non-negative, so it equals "0.0" and prints without a
  // sign.
  out.negative = negative && m != 0;
  return out;
}

std::string Decimal::to_string() const {
  U128 pow = 1;
  for (std::uint8_t k = 0; k < scale; ++k) pow *= 10;
  U128 whole = mantissa / pow;
  U128 frac = mantissa % pow;
  std::string digits;
  do {
    digits.push_back(char('0' + unsigned(whole % 10)));
    whole /= 10;
  } while (whole != 0);
  std::string out;
  if (negative && mantissa != 0) out.push_back('-');
  out.append(digits.rbegin(), digits.rend());
  if (scale > 0) {
    std::string f(scale, '0');
    for (std::size_t k = scale; k-- > 0;) {
      f[k] = char('0' + unsigned(frac % 10));
      frac /= 10;
    }
    out.push_back('.');
    out += f;
  }
  return out;
}

Allowance Allowance::classify(std::string_view text) {
  Allowance a;
  if (text == "max") {
    a.kind = Kind::Max;
  } else if (auto d = Decimal::parse(text)) {
    a.kind = Kind::Amount;
    a.amount = *d;
  } else {
    a.other.assign(text.data(), text.size());
  }
  return a;
}

}  // namespace qv::data::v2
