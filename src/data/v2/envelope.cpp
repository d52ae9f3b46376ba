/*
 * Joins a text list for a query pair, giving nothing when empty.
 */
#include "data/v2/envelope.hpp"

namespace qv::data::v2 {

std::optional<std::string> csv(TextList items) {
  std::string joined = core::join_texts(items);
  if (joined.empty()) return std::nullopt;
  return joined;
}

}  // namespace qv::data::v2
