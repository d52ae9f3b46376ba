/*
 * Turns a tick size sent as a JSON string or number into text.
 */
#include "clob/types.hpp"

#include <string>

#include "json/format.hpp"

namespace qv::clob {

bool deserialize_tick_size(json::Reader& r, std::string& out) {
  json::Value v;
  if (!r.read_value(v)) return false;
  switch (v.kind()) {
    case json::Kind::String:
      out = std::move(*v.if_string());
      return true;
    // Integers keep their digits, so 1 becomes "1".
    case json::Kind::U64:
      out = std::to_string(v.as_u64());
      return true;
    case json::Kind::I64:
      out = std::to_string(v.as_i64());
      return true;
    case json::Kind::F64:
      // Non-integer numbers take the shortest float form.
      out = json::format_float(v.as_f64());
      return true;
    default:
      // Only reached after the whole value was read.
      return r.fail_at_index("expected string or number for tick size");
  }
}

}  // namespace qv::clob
