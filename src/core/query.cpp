/*
 * Turns query values into text and form-encodes key/value pairs. Integers go through to_chars,
 * doubles through the JSON float formatter, and strings pass unchanged. append_form_encoded
 * escapes each byte using the kFormSafe table and joins the pairs with "=" and "&".
 */
#include "core/query.hpp"

#include <array>
#include <charconv>

#include "json/format.hpp"

namespace qv::core {

namespace {

// One bit per byte: true where form-encoding keeps the byte as it is.
constexpr std::array<bool, 256> make_form_safe() {
  // Value-initialized to all false, so only the listed ASCII letters, digits and four marks pass
  // through unescaped.
  std::array<bool, 256> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  t['*'] = t['-'] = t['.'] = t['_'] = true;
  return t;
}
constexpr auto kFormSafe = make_form_safe();
constexpr char kHex[] = "0123456789ABCDEF";

template <class I>
std::string integer_text(I v) {
  // 24 bytes fits any 64-bit integer in decimal: at most 20 digits, or 19 digits plus a minus
  // sign.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string query_text(std::string_view v) { return std::string(v); }
std::string query_text(bool v) { return v ? "true" : "false"; }
std::string query_text(long long v) { return integer_text(v); }
std::string query_text(unsigned long long v) { return integer_text(v); }

std::string query_text(double v) { return json::format_query_float(v); }

void append_form_encoded(std::string& out, std::string_view text) {
  for (unsigned char c : text) {
    if (kFormSafe[c]) {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      // The high nibble comes first, then the low one: a newline byte 0x0A gives '%', kHex[0],
      // kHex[10], that is "%0A".
      const char enc[3] = {'%', kHex[c >> 4], kHex[c & 15]};
      out.append(enc, 3);
    }
  }
}

void append_form_encoded(std::string& out, const QueryPairs& pairs) {
  bool first = true;
  for (const auto& [k, v] : pairs) {
    if (!first) out.push_back('&');
    first = false;
    append_form_encoded(out, k);
    out.push_back('=');
    append_form_encoded(out, v);
  }
}

std::string form_encode(const QueryPairs& pairs) {
  std::string out;
  std::size_t n = 0;
  // Only a lower bound: each pair needs its '=' and a '&', and every escaped byte grows to three
  // characters, so the string can still reallocate.
  for (const auto& [k, v] : pairs) n += k.size() + v.size() + 2;
  out.reserve(n);
  append_form_encoded(out, pairs);
  return out;
}

}  // namespace qv::core
