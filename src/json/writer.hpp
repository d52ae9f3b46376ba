// The compact JSON writer behind str()/repr() of record objects.
#pragma once

#include <string>
#include <string_view>

#include "json/value.hpp"

namespace qv::json {

// No whitespace; members in the object's (sorted) order; strings escape only
// '"', '\\' and the characters below U+0020 (\b \t \n \f \r, others as \u00xx
// in lower-case hex), everything else raw; integers in decimal; floats in the
// display form of format_float, non-finite ones as null.
void write_compact(const Value& v, std::string& out);
std::string to_compact(const Value& v);

// A JSON string literal of s, escaped as above, appended to out.
void write_string(std::string_view s, std::string& out);

}  // namespace qv::json
