/*
 * Builds the texts of record errors ("struct Name", length and unknown-variant messages,
 * "duplicate/missing field `k`") and reads a field that must be a JSON object into a free-form
 * Value.
 */
#include "json/record.hpp"

namespace qv::json {
namespace detail {

std::string struct_text(std::string_view name) {
  std::string s = "struct ";
  s += name;
  return s;
}

std::string length_text(std::string_view name, std::size_t n) {
  std::string s = struct_text(name);
  s += " with ";
  s += std::to_string(n);
  // Singular only for exactly one: length_text("P", 1) gives "struct P with 1 element", and 0
  // gives "0 elements".
  s += n == 1 ? " element" : " elements";
  return s;
}

std::string unknown_variant_text(std::string_view given, const std::string_view* words,
                                 std::size_t n) {
  std::string out = "unknown variant `";
  out += given;
  out += "`, expected ";
  // An empty word table still makes a full message: "expected nothing".
  if (n == 0) return out + "nothing";
  if (n > 2) out += "one of ";
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += n == 2 ? " or " : ", ";
    out += '`';
    out += words[i];
    out += '`';
  }
  return out;
}

std::string field_message(std::string_view what, std::string_view key) {
  std::string s(what);
  s += " `";
  s += key;
  s += '`';
  return s;
}

}  // namespace detail

bool read_map_value(Reader& r, Value& out) {
  int c = r.peek();
  // Only an opening brace reaches read_value, so arrays and scalars never pass; a repeated key
  // keeps its last value.
  if (c == '{') return r.read_value(out, DuplicateKeys::LastWins);
  if (c < 0) return r.fail_at_peek("EOF while parsing a value");
  return r.invalid_type("a map");
}

}  // namespace qv::json
