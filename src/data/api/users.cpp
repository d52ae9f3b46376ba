/*
 * Joins the requested activity kinds into one comma-separated "type" pair, skips Unknown, and adds
 * nothing when no kind remains.
 */
#include "data/api/users.hpp"

namespace qv::data {

void ListActivity::add_kinds(std::span<const ActivityType> kinds) {
  std::string joined;
  for (ActivityType k : kinds) {
    if (k == ActivityType::Unknown) continue;
    if (!joined.empty()) joined.push_back(',');
    joined += json::enum_text(k);
  }
  if (!joined.empty()) req_.query_pairs().emplace_back("type", std::move(joined));
}

}  // namespace qv::data
