// Decoding bytes of unknown quality as UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace qv::json {

// Each maximal ill-formed subsequence becomes one U+FFFD (the Unicode
// "maximal subpart" practice): "\xE2\x82A" -> U+FFFD "A", "\xC0\xAF" -> two
// U+FFFD, "\xED\xA0\x80" (an encoded surrogate) -> three. Valid input comes
// back unchanged.
std::string lossy_utf8(std::string_view bytes);
// In place; does not touch the string when it is already valid.
void lossy_utf8_in_place(std::string& text);

// Length of the longest valid UTF-8 prefix of bytes.
std::size_t valid_utf8_prefix(std::string_view bytes) noexcept;

}  // namespace qv::json
