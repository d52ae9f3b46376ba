/*
 * Sorts an allowance text into Max, Amount or Other, testing the exact word "max" before the
 * lenient decimal parse.
 */
#include "data/allowance.hpp"

namespace qv::data {

Allowance Allowance::classify(std::string_view text) {
  Allowance a;
  if (text == "max") {
    a.kind = Kind::Max;
  } else if (auto d = json::Decimal::parse_lenient(text)) {
    a.kind = Kind::Amount;
    a.amount = *d;
  } else {
    a.other.assign(text.data(), text.size());
  }
  return a;
}

}  // namespace qv::data
