// The allowance of an approval: the word "max" (unlimited), a decimal amount,
// or any other text kept as sent. The service sends it as a JSON string only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "json/decimal.hpp"
#include "json/record.hpp"

namespace qv::data {

struct Allowance {
  enum class Kind : std::uint8_t { Max, Amount, Other };
  Kind kind = Kind::Other;
  json::Decimal amount;  // Amount only
  std::string other;     // Other only

  // Never fails: exactly "max", else a decimal by the lenient rule, else the
  // text kept byte for byte.
  static Allowance classify(std::string_view text);

  bool operator==(const Allowance&) const = default;
};

}  // namespace qv::data

namespace qv::json {
// Read from a JSON string only (escapes resolved before matching "max");
// written as the string "max", an Amount's canonical text or the kept text.
// "max" is never written as null: null is "no allowance", the opposite of an
// unlimited one, and a written contract must read back to the same value.
template <>
struct Codec<data::Allowance> {
  static bool read(Reader& r, data::Allowance& out) {
    std::string_view s;
    if (!r.read_string_view(s)) return false;
    out = data::Allowance::classify(s);
    return true;
  }
  static Value write(const data::Allowance& a) {
    switch (a.kind) {
      case data::Allowance::Kind::Max: return Value("max");
      case data::Allowance::Kind::Amount: return Value(a.amount.to_string());
      case data::Allowance::Kind::Other: break;
    }
    return Value(a.other);
  }
};
}  // namespace qv::json
