// The allowance of an approval: the word "max", a decimal number, or any
// other text kept as sent. The service sends it as a JSON string only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/record.hpp"

namespace qv::data::v2 {

// A decimal number: a 96-bit mantissa over a power of ten (scale 0..28). The
// scale keeps the fractional digits given, so 1.50 and 1.5 are written apart.
struct Decimal {
  unsigned __int128 mantissa = 0;  // < 2^96
  std::uint8_t scale = 0;          // <= 28
  bool negative = false;           // never for zero

  // The decimal texts: an optional sign, digits with at most one point (which
  // may stand first or last), "_" after the first digit skipped; integer
  // digits within 96 bits; surplus fractional digits rounded half up (away
  // from zero) by the first one that cannot be kept. Nothing for any other
  // text; no exponent, no blanks.
  static std::optional<Decimal> parse(std::string_view text);
  // "-" when negative, the integer digits ("0" when none), then "." and
  // exactly `scale` fractional digits when the scale is above 0.
  std::string to_string() const;

  bool operator==(const Decimal&) const = default;
};

struct Allowance {
  enum class Kind : std::uint8_t { Max, Amount, Other };
  Kind kind = Kind::Other;
  Decimal amount;     // Amount only
  std::string other;  // Other only

  // Never fails: "max" (exactly), a decimal, else the text kept.
  static Allowance classify(std::string_view text);

  bool operator==(const Allowance&) const = default;
};

}  // namespace qv::data::v2

namespace qv::json {
// Read from a JSON string only; written as "max" for Max (null would read as
// "no allowance" for the largest approval there is), the canonical text of an
// Amount, or the kept text.
template <>
struct Codec<data::v2::Allowance> {
  static bool read(Reader& r, data::v2::Allowance& out) {
    std::string_view s;
    if (!r.read_string_view(s)) return false;
    out = data::v2::Allowance::classify(s);
    return true;
  }
  static Value write(const data::v2::Allowance& a) {
    switch (a.kind) {
      case data::v2::Allowance::Kind::Max: return Value("max");
      case data::v2::Allowance::Kind::Amount: return Value(a.amount.to_string());
      case data::v2::Allowance::Kind::Other: break;
    }
    return Value(a.other);
  }
};
}  // namespace qv::json
