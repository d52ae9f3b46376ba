// Decimal: an exact decimal number as prices and sizes arrive, a sign, an
// unsigned mantissa of at most 96 bits and a scale (fraction digits) from 0 to
// 28. It keeps its scale, so 0.50 stays 0.50. Parsing and writing use integer
// arithmetic only. parse() refuses a text beyond the limits, never rounding;
// parse_lenient() rounds surplus fractional digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/reader.hpp"
#include "json/record.hpp"
#include "json/value.hpp"

namespace qv::json {

class Decimal {
 public:
  using Mantissa = unsigned __int128;
  static constexpr Mantissa kMaxMantissa = (Mantissa(1) << 96) - 1;
  static constexpr std::uint8_t kMaxScale = 28;

  Decimal() = default;
  // Nullopt when the mantissa or the scale is beyond the limits.
  static std::optional<Decimal> from_parts(bool negative, Mantissa mantissa, std::uint32_t scale) noexcept;

  // [+-]?[0-9]+(\.[0-9]+)?, optionally followed by [eE][+-]?[0-9]+. A negative
  // exponent raises the scale, a positive one lowers it and then multiplies
  // the mantissa out to scale 0. Nullopt for any other text, the empty one
  // included, and for any step beyond the limits. A zero keeps its sign.
  static std::optional<Decimal> parse(std::string_view text) noexcept;

  // The lenient rule for amounts given as free text (allowances): an optional
  // sign; digits with at most one point, which may stand first or last ("5.",
  // ".5"); at least one digit; "_" skipped once a digit has been seen; no
  // exponent, no blanks. The integer part must fit the mantissa; fractional
  // digits are kept while the scale stays within 28 and the mantissa fits,
  // and the first one that cannot be kept rounds half away from zero without
  // anything after it being looked at. A round-up to 2^96 drops one more
  // digit (rounding to nearest); at scale 0 there is none to drop and the
  // text is refused. A zero is never negative. Nullopt for any other text.
  static std::optional<Decimal> parse_lenient(std::string_view text) noexcept;

  bool negative() const noexcept { return negative_; }
  Mantissa mantissa() const noexcept { return mantissa_; }
  std::uint8_t scale() const noexcept { return scale_; }

  // "-" when negative, the mantissa's digits with the point `scale` digits from
  // the right ("0.005" when the digits are fewer), no point at scale 0,
  // trailing zeros kept, never an exponent.
  std::string to_string() const;

  // Same sign, mantissa and scale (0.5 and 0.50 differ).
  bool operator==(const Decimal&) const = default;

 private:
  bool negative_ = false;
  Mantissa mantissa_ = 0;
  std::uint8_t scale_ = 0;
};

// The order-level rule: only a JSON string holding a decimal text; written
// back as a JSON string of its text.
template <>
struct Codec<Decimal> {
  static bool read(Reader& r, Decimal& out);
  static Value write(const Decimal& d) { return Value(d.to_string()); }
};

}  // namespace qv::json
