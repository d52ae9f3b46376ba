/*
 * Joins with commas after reserving the exact size: {"a","","b"} reserves 2 text bytes plus 2
 * commas and gives "a,,b".
 */
#include "core/request_builder.hpp"

namespace qv::core {

std::string join_texts(TextList items) {
  std::size_t n = items.empty() ? 0 : items.size() - 1;
  for (const auto& s : items) n += s.size();
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out.push_back(',');
    out += items[i];
  }
  return out;
}

}  // namespace qv::core
