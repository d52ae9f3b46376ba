// The lenient decimal reading rule, for amounts the service sends as free
// text: underscores between digits, a bare leading or trailing point, and
// surplus fractional digits rounded instead of refused.
#include "json/decimal.hpp"

namespace qv::json {

std::optional<Decimal> Decimal::parse_lenient(std::string_view text) noexcept {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  Mantissa m = 0;
  std::uint32_t scale = 0;
  bool any_digit = false;
  bool in_fraction = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_') {
      // Also where the deciding digit would stand: the next character decides.
      if (!any_digit) return std::nullopt;
      continue;
    }
    if (c == '.') {
      if (in_fraction) return std::nullopt;
      in_fraction = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    any_digit = true;
    const unsigned d = static_cast<unsigned>(c - '0');
    const Mantissa next = m * 10 + d;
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
    // The first fractional digit that cannot be kept decides; what follows it
    // is not looked at.
    if (d >= 5) {
      if (m == kMaxMantissa) {
        // 2^96 does not fit: one digit fewer, rounded to nearest.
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
  return from_parts(negative && m != 0, m, scale);
}

}  // namespace qv::json
