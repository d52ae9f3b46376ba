/*
 * Reads one JSON value from the whole text with a Reader, rejecting anything after it.
 */
#include "json/parse.hpp"

#include "json/reader.hpp"

namespace qv::json {

Result<Value, Error> parse_value(std::string_view text, DuplicateKeys dup) {
  Reader r(text);
  Value v;
  if (!r.read_value(v, dup) || !r.finish()) return Err{r.take_error()};
  return v;
}

}  // namespace qv::json
