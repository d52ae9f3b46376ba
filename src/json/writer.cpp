/*
 * Writes a Value as compact JSON by recursing on its kind. Containers emit their elements in
 * stored order with commas between; object keys and strings go through write_string, integers
 * through to_chars, and non-finite floats become null. write_string copies each unescaped run with
 * one append and escapes only the bytes marked in a 256-entry table built at compile time.
 */
#include "json/writer.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "json/format.hpp"

namespace qv::json {

namespace {

// 0: written as is; otherwise the character after the backslash ('u' for
// the \u00xx form).
constexpr auto kEscape = [] {
  struct Table {
    char e[256] = {};
  } t;
  for (int c = 0; c < 0x20; ++c) t.e[c] = 'u';
  t.e['\b'] = 'b';
  t.e['\t'] = 't';
  t.e['\n'] = 'n';
  t.e['\f'] = 'f';
  t.e['\r'] = 'r';
  t.e['"'] = '"';
  t.e['\\'] = '\\';
  return t;
}();

template <class I>
void write_int(I v, std::string& out) {
  // 24 bytes fit any 64-bit integer with its sign, which takes at most 20 characters.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void write(const Value& v, std::string& out) {
  switch (v.kind()) {
    case Kind::Null: out += "null"; return;
    case Kind::Bool: out += v.as_bool() ? "true" : "false"; return;
    case Kind::U64: write_int(v.as_u64(), out); return;
    case Kind::I64: write_int(v.as_i64(), out); return;
    case Kind::F64: {
      double f = v.as_f64();
      if (std::isfinite(f))
        append_float(out, f);
      else
        out += "null";
      return;
    }
    case Kind::String: write_string(v.as_string(), out); return;
    case Kind::Array: {
      out += '[';
      bool first = true;
      for (const Value& e : v.as_array()) {
        if (!first) out += ',';
        first = false;
        write(e, out);
      }
      out += ']';
      return;
    }
    case Kind::Object: {
      out += '{';
      bool first = true;
      for (const Member& m : v.as_object()) {
        if (!first) out += ',';
        first = false;
        write_string(m.key, out);
        out += ':';
        write(m.value, out);
      }
      out += '}';
      return;
    }
  }
}

}  // namespace

void write_string(std::string_view s, std::string& out) {
  out += '"';
  const char* p = s.data();
  const char* end = p + s.size();
  const char* run = p;
  for (; p < end; ++p) {
    // The unsigned cast keeps bytes above 0x7F from indexing negatively. Their entries are 0, so
    // UTF-8 passes through raw.
    char e = kEscape.e[static_cast<unsigned char>(*p)];
    if (!e) continue;
    out.append(run, p);
    out += '\\';
    out += e;
    if (e == 'u') {
      static constexpr char hex[] = "0123456789abcdef";
      unsigned char c = static_cast<unsigned char>(*p);
      out += "00";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
    run = p + 1;
  }
  out.append(run, end);
  out += '"';
}

void write_compact(const Value& v, std::string& out) { write(v, out); }

std::string to_compact(const Value& v) {
  std::string out;
  write(v, out);
  return out;
}

}  // namespace qv::json
