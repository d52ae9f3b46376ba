// Reading a whole text as one free-form JSON value.
#pragma once

#include <string_view>

#include "json/value.hpp"
#include "util/result.hpp"

namespace qv::json {

// Exactly one JSON value with optional whitespace around it. Anything else
// after it fails with "trailing characters", an empty or blank text with
// "EOF while parsing a value", nesting of 128 arrays/objects with
// "recursion limit exceeded".
Result<Value, Error> parse_value(std::string_view text, DuplicateKeys dup = DuplicateKeys::LastWins);

}  // namespace qv::json
