/*
 * Reads JSON from one borrowed text by moving a byte index i_ forward. Typed readers take a
 * boolean, number or string at the current position, and callers walk containers themselves:
 * array_next, or object_next followed by object_colon, then the element, and a bump of the closing
 * bracket once a step returns 0. skip_value and read_value are built from the same steps. On
 * failure a method stores an Error in err_, with line and byte column worked out from the offset,
 * and returns false (the stepping methods -1). String views point into the text or, after an
 * escape, into scratch_.
 */
#include "json/reader.hpp"

#include "util/debug_quote.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "json/format.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv::json {

namespace {

// Messages for the end of input in each context; the value one is also used after a comma, where a
// value must still follow.
constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kControl = "control character (\\u0000-\\u001F) found while parsing a string";

// Takes an int so that peek's negative end-of-text result compares as not a digit.
inline bool is_digit(int c) noexcept { return c >= '0' && c <= '9'; }

// 2^53: every integer up to this is an exact double, the bound for the one-operation conversion in
// parse_number.
constexpr uint64_t kMaxExactDouble = uint64_t(1) << 53;
// Powers of ten up to 1e22, the largest that a double holds exactly; indexed by the exponent in
// parse_number's fast path.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Offset of the first '"', '\\' or control byte (below 0x20) in s[0, n), or
// n when there is none. Strings are most of a body's bytes, so this runs 16
// bytes a step where SSE2 is there (every x86-64), 8 a step elsewhere.
[[gnu::always_inline]] inline std::size_t find_special(const char* s, std::size_t n) noexcept {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i bslash = _mm_set1_epi8('\\');
  const __m128i below_space = _mm_set1_epi8(0x1F);
  // Bit k of the 16-bit mask is set when byte at + k is a quote, a backslash or at most 0x1F; the
  // load is unaligned.
  auto hits = [&](std::size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
    // v <= 0x1F (unsigned) exactly when max(v, 0x1F) == 0x1F.
    const __m128i ctrl = _mm_cmpeq_epi8(_mm_max_epu8(v, below_space), below_space);
    return unsigned(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, bslash)), ctrl)));
  };
  // Two blocks a step, the second block's mask moved to bits 16-31, so the lowest set bit is the
  // first hit of the 32 bytes; i stays at most n, so n - i cannot wrap.
  while (n - i >= 32) {
    const unsigned mask = hits(i) | hits(i + 16) << 16;
    if (mask) return i + unsigned(__builtin_ctz(mask));
    i += 32;
  }
  // One more 16-byte block if that many remain; the rest goes to the word and byte loops.
  if (n - i >= 16) {
    if (const unsigned mask = hits(i)) return i + unsigned(__builtin_ctz(mask));
    i += 16;
  }
#endif
  // Word at a time: the lowest flagged byte of each test is exact (a borrow
  // only runs upward, from a byte that is itself flagged).
  constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  while (n - i >= 8) {
    uint64_t w;
    std::memcpy(&w, s + i, 8);
    // q and b have a zero byte exactly where w holds a quote or a backslash; (x - ones) & ~x &
    // highs marks such zero bytes, and (w - 0x20 per byte) & ~w marks bytes below 0x20.
    const uint64_t q = w ^ (ones * '"');
    const uint64_t b = w ^ (ones * '\\');
    const uint64_t hit = (((q - ones) & ~q) | ((b - ones) & ~b) | (w - ones * 0x20)) & ~w & highs;
    if (hit) {
      // On little-endian, byte k of the text is bits 8k to 8k+7 of w, so the lowest set bit
      // divided by 8 is the byte's offset.
      if constexpr (std::endian::native == std::endian::little) return i + unsigned(__builtin_ctzll(hit)) / 8;
      break;  // the byte loop below finds it
    }
    i += 8;
  }
  // The tail under 8 bytes, or the word a big-endian machine flagged.
  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\' || c < 0x20) return i;
  }
  return n;
}

// Encodes a code point as 1 to 4 UTF-8 bytes, e.g. 0xE9 gives 0xC3 0xA9; parse_escape passes at
// most 0x10FFFF and no surrogate.
inline void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Value of one hex digit in either case, or -1, which parse_hex4 reports as an invalid escape.
inline int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Members in key order; a repeated key keeps its last (or first) value.
Object sorted_members(Object members, DuplicateKeys dup) {
  // The stable sort keeps members with equal keys in document order, so the first of a run was
  // written first and the last was written last.
  std::stable_sort(members.begin(), members.end(),
                   [](const Member& a, const Member& b) { return a.key < b.key; });
  if (members.size() < 2) return members;
  // w is the last kept member and r the one being read; e.g. keys b, a, b sort to a, b, b and end
  // as a, b holding the second b's value under LastWins, the first's under any other setting.
  std::size_t w = 0;
  for (std::size_t r = 1; r < members.size(); ++r) {
    if (members[r].key == members[w].key) {
      if (dup == DuplicateKeys::LastWins) members[w].value = std::move(members[r].value);
    } else if (++w != r) {
      members[w] = std::move(members[r]);
    }
  }
  // w is an index, so w + 1 members are kept; the size check above keeps this from running on an
  // empty list.
  members.resize(w + 1);
  return members;
}

}  // namespace

// Names the number for error messages: integer `5` for both integer kinds, floats through
// format_float, e.g. floating point `1.5`.
std::string Number::describe() const {
  switch (kind) {
    case Kind::U64: return "integer `" + std::to_string(u) + "`";
    case Kind::I64: return "integer `" + std::to_string(i) + "`";
    case Kind::F64: break;
  }
  return "floating point `" + format_float(f) + "`";
}

// The string in debug-quoted form, for the same invalid-type messages.
std::string describe_string(std::string_view s) {
  std::string out = "string ";
  append_debug_quoted(out, s);
  return out;
}

// ---------------------------------------------------------------- errors

Error Reader::positioned(std::string message, std::size_t p) const {
  // fail_at_peek passes i_ + 1, which can be one past the end, hence the clamp.
  p = std::min(p, text_.size());
  const char* begin = text_.data();
  const char* end = begin + p;
  std::size_t line_start = 0;
  uint32_t line = 1;
  // Counts newlines before p with memchr; line_start ends as the offset just after the last one.
  for (const char* q = begin; q < end;) {
    q = static_cast<const char*>(std::memchr(q, '\n', std::size_t(end - q)));
    if (!q) break;
    ++line;
    ++q;
    line_start = std::size_t(q - begin);
  }
  // The column is p minus the line start, counted in bytes: for the text ab, newline, cd and p =
  // 5, the line is 2 and the column 2.
  return Error{std::move(message), line, uint32_t(p - line_start)};
}

// Places the error at the byte peek left at i_, as a 1-based column.
bool Reader::fail_at_peek(std::string message) {
  pending_ = false;
  err_ = positioned(std::move(message), i_ + 1);
  return false;
}

// Places the error at the last consumed byte; callers consume the offending byte first so that
// this is its column.
bool Reader::fail_at_index(std::string message) {
  pending_ = false;
  err_ = positioned(std::move(message), i_);
  return false;
}

// Stores the message with no position yet; settle places it later, once the surrounding container
// has been stepped past.
bool Reader::fail_pending(std::string message) {
  pending_ = true;
  err_ = Error{std::move(message), 0, 0};
  return false;
}

// Gives a pending error its position: the closing byte close is consumed first, or inside an array
// a following comma, so the position lands after it; with no pending error nothing is read.
void Reader::settle(char close) noexcept {
  if (!pending_) return;
  int c = peek();
  if (c == close) {
    bump();
  } else if (c == ',' && close == ']') {
    bump();
    peek();
  }
  pending_ = false;
  err_ = positioned(std::move(err_.message), i_);
}

// Consumes a scalar to name it in the message, e.g. invalid type: boolean `true`, expected a
// string, placed at its end; for [ or { nothing is consumed, and a malformed scalar reports its
// own syntax error instead.
bool Reader::invalid_type(std::string_view expected) {
  int c = peek();
  if (c < 0) return fail_at_peek(std::string(kEofValue));
  std::string what;
  switch (c) {
    case '"': {
      std::string_view s;
      if (!parse_string_view(s)) return false;
      what = describe_string(s);
      break;
    }
    case '-': case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
      Number n;
      if (!parse_number(n)) return false;
      what = n.describe();
      break;
    }
    case 't':
      if (!read_literal("true")) return false;
      what = "boolean `true`";
      break;
    case 'f':
      if (!read_literal("false")) return false;
      what = "boolean `false`";
      break;
    case 'n':
      if (!read_literal("null")) return false;
      what = "null";
      break;
    case '[': what = "sequence"; break;
    case '{': what = "map"; break;
    default: return fail_at_peek("expected value");
  }
  std::string msg = "invalid type: ";
  msg += what;
  msg += ", expected ";
  msg += expected;
  return fail_at_index(std::move(msg));
}

// For a number already consumed that has the right kind but not the range; the error sits at the
// number's end.
bool Reader::invalid_value(const Number& n, std::string_view expected) {
  std::string msg = "invalid value: ";
  msg += n.describe();
  msg += ", expected ";
  msg += expected;
  return fail_at_index(std::move(msg));
}

// ---------------------------------------------------------------- literals

bool Reader::read_literal(std::string_view word) {
  // The first letter was seen at peek; every further letter is consumed
  // before it is compared, so a wrong letter is the error's position.
  ++i_;
  for (std::size_t k = 1; k < word.size(); ++k) {
    if (i_ >= text_.size()) return fail_at_peek(std::string(kEofValue));
    char c = text_[i_++];
    if (c != word[k]) return fail_at_index("expected ident");
  }
  return true;
}

// Consumes only a null; on anything else nothing is read, was_null is false and the result is
// true, so the caller goes on to read the real value.
bool Reader::read_null(bool& was_null) {
  was_null = false;
  if (peek() != 'n') return true;
  if (!read_literal("null")) return false;
  was_null = true;
  return true;
}

// The letters are tried before the end-of-text check; anything else becomes an invalid-type error
// naming what is there.
bool Reader::read_bool(bool& out) {
  int c = peek();
  if (c == 't') {
    if (!read_literal("true")) return false;
    out = true;
    return true;
  }
  if (c == 'f') {
    if (!read_literal("false")) return false;
    out = false;
    return true;
  }
  if (c < 0) return fail_at_peek(std::string(kEofValue));
  return invalid_type("a boolean");
}

// ---------------------------------------------------------------- numbers

bool Reader::parse_number(Number& out) {
  // start marks the sign, so from_chars below converts the whole literal.
  const std::size_t start = i_;
  const std::size_t n = text_.size();
  const char* s = text_.data();
  bool neg = false;
  // A sign at the very end is an EOF error; a sign followed by a non-digit falls to the invalid
  // number branch below.
  if (s[i_] == '-') {
    neg = true;
    ++i_;
    if (i_ >= n) return fail_at_peek(std::string(kEofValue));
  }
  // mag holds the integer part; once it would pass UINT64_MAX, overflow is set and the value goes
  // the float way.
  uint64_t mag = 0;
  bool overflow = false;
  // Decimal exponent of the first significant digit, for telling overflow
  // from underflow when the conversion is out of range.
  long lead_exp = 0;
  bool any_nonzero = false;
  // A leading zero may not be followed by another digit: 01 consumes the 1 and fails at it.
  if (s[i_] == '0') {
    ++i_;
    if (i_ < n && is_digit(s[i_])) {
      ++i_;
      return fail_at_index("invalid number");
    }
  } else if (is_digit(s[i_])) {
    long int_digits = 0;
    while (i_ < n && is_digit(s[i_])) {
      unsigned d = unsigned(s[i_] - '0');
      if (!overflow) {
        // Comparing with (UINT64_MAX - d) / 10 before multiplying finds overflow without wrapping.
        if (mag > (UINT64_MAX - d) / 10)
          overflow = true;
        else
          mag = mag * 10 + d;
      }
      ++int_digits;
      ++i_;
    }
    // The integer part starts with 1-9 here, so its first digit is significant and its exponent is
    // the digit count minus one: 250 gives 2.
    any_nonzero = true;
    lead_exp = int_digits - 1;
  } else {
    // The byte after the sign is not a digit; it is consumed so the error points at it.
    ++i_;
    return fail_at_index("invalid number");
  }
  bool is_float = false;
  // Every digit as one integer while it stays exact in a double, and the
  // count of digits after the point: most prices and sizes convert from
  // these two with one exact operation (see below).
  uint64_t digits = mag;
  bool digits_exact = !overflow && mag <= kMaxExactDouble;
  long frac_digits = 0;
  if (i_ < n && s[i_] == '.') {
    is_float = true;
    ++i_;
    if (i_ >= n) return fail_at_peek(std::string(kEofValue));
    if (!is_digit(s[i_])) {
      ++i_;
      return fail_at_index("invalid number");
    }
    // pos counts fractional digits, and the first nonzero one sets lead_exp, e.g. 0.005 gives -3.
    long pos = 0;
    while (i_ < n && is_digit(s[i_])) {
      ++pos;
      if (!any_nonzero && s[i_] != '0') {
        any_nonzero = true;
        lead_exp = -pos;
      }
      // Fractional digits join digits only while the total stays at most 2^53; after that
      // frac_digits stops counting and the slow path is taken.
      if (digits_exact) {
        digits = digits * 10 + unsigned(s[i_] - '0');
        digits_exact = digits <= kMaxExactDouble;
        ++frac_digits;
      }
      ++i_;
    }
  }
  long exp10 = 0;
  if (i_ < n && (s[i_] == 'e' || s[i_] == 'E')) {
    is_float = true;
    ++i_;
    if (i_ < n && (s[i_] == '+' || s[i_] == '-')) ++i_;
    if (i_ >= n) return fail_at_peek(std::string(kEofValue));
    if (!is_digit(s[i_])) {
      ++i_;
      return fail_at_index("invalid number");
    }
    // The byte before the first exponent digit is the sign when one was written.
    bool eneg = s[i_ - 1] == '-';
    long e = 0;
    while (i_ < n && is_digit(s[i_])) {
      // Accumulation stops once e reaches 1e8 so e cannot overflow; the conversion below reads the
      // exponent from the text itself, and e only decides the fast path and the
      // overflow-or-underflow choice.
      if (e < 100000000) e = e * 10 + (s[i_] - '0');
      ++i_;
    }
    // lead_exp becomes the power of ten of the first significant digit in the final value, e.g.
    // 0.005e3 gives 0.
    lead_exp += eneg ? -e : e;
    exp10 = eneg ? -e : e;
  }
  // Integers without a point or exponent that fit 64 bits stay exact: non-negative as U64,
  // negative down to -2^63 as I64.
  if (!is_float && !overflow) {
    if (!neg) {
      out.kind = Number::Kind::U64;
      out.u = mag;
      return true;
    }
    if (mag != 0 && mag <= uint64_t(1) << 63) {
      out.kind = Number::Kind::I64;
      // 2^63 has no positive int64 to negate, so -2^63 is set as INT64_MIN directly.
      out.i = mag == uint64_t(1) << 63 ? INT64_MIN : -int64_t(mag);
      return true;
    }
    // "-0" is the float negative zero.
  }
  // Everything else is F64: literals with a point or exponent, integers past 64 bits, and -0.
  out.kind = Number::Kind::F64;
  // An integer below 2^53 and a power of ten up to 1e22 are both exact
  // doubles, and one IEEE multiplication or division rounds correctly: the
  // same value the full conversion gives.
  exp10 -= frac_digits;
  // Example: 12.5 gives digits 125 and exp10 -1, so 125 / 10 = 12.5 in one rounding; 3e2 gives 3 *
  // 100.
  if (digits_exact && exp10 >= -22 && exp10 <= 22) {
    double v = double(digits);
    v = exp10 < 0 ? v / kPow10[-exp10] : v * kPow10[exp10];
    out.f = neg ? -v : v;
    return true;
  }
  double v = 0;
  // Slow path: the full conversion of the literal from start, sign included.
  auto res = std::from_chars(s + start, s + i_, v);
  if (res.ec == std::errc::result_out_of_range) {
    // Out of range with the first significant digit above 10^0 is too large; otherwise the value
    // is too small and becomes a zero of the literal's sign, e.g. 5e-400 reads as 0.
    if (any_nonzero && lead_exp > 0) return fail_at_index("number out of range");
    v = neg ? -0.0 : 0.0;
  } else if (res.ec != std::errc() || res.ptr != s + i_) {
    return fail_at_index("invalid number");
  } else if (std::isinf(v)) {
    return fail_at_index("number out of range");
  }
  out.f = v;
  return true;
}

bool Reader::skip_number() {
  // Same grammar as parse_number, no conversion: a skipped value is checked
  // for form only.
  const std::size_t n = text_.size();
  const char* s = text_.data();
  if (s[i_] == '-') {
    ++i_;
    if (i_ >= n) return fail_at_peek(std::string(kEofValue));
  }
  if (s[i_] == '0') {
    ++i_;
    if (i_ < n && is_digit(s[i_])) {
      ++i_;
      return fail_at_index("invalid number");
    }
  } else if (is_digit(s[i_])) {
    while (i_ < n && is_digit(s[i_])) ++i_;
  } else {
    ++i_;
    return fail_at_index("invalid number");
  }
  if (i_ < n && s[i_] == '.') {
    ++i_;
    if (i_ >= n) return fail_at_peek(std::string(kEofValue));
    if (!is_digit(s[i_])) {
      ++i_;
      return fail_at_index("invalid number");
    }
    while (i_ < n && is_digit(s[i_])) ++i_;
  }
  if (i_ < n && (s[i_] == 'e' || s[i_] == 'E')) {
    ++i_;
    if (i_ < n && (s[i_] == '+' || s[i_] == '-')) ++i_;
    if (i_ >= n) return fail_at_peek(std::string(kEofValue));
    if (!is_digit(s[i_])) {
      ++i_;
      return fail_at_index("invalid number");
    }
    while (i_ < n && is_digit(s[i_])) ++i_;
  }
  return true;
}

// Hands a number to parse_number; anything else is an EOF error or an invalid-type error naming
// expected.
bool Reader::read_number(Number& out, std::string_view expected) {
  int c = peek();
  if (c == '-' || is_digit(c)) return parse_number(out);
  if (c < 0) return fail_at_peek(std::string(kEofValue));
  return invalid_type(expected);
}

// Any number kind is accepted; integers are converted to double, which rounds above 2^53, e.g.
// 9007199254740993 reads as 9007199254740992.
bool Reader::read_f64(double& out) {
  int c = peek();
  if (c == '-' || is_digit(c)) {
    Number n;
    if (!parse_number(n)) return false;
    switch (n.kind) {
      case Number::Kind::U64: out = double(n.u); break;
      case Number::Kind::I64: out = double(n.i); break;
      case Number::Kind::F64: out = n.f; break;
    }
    return true;
  }
  if (c < 0) return fail_at_peek(std::string(kEofValue));
  return invalid_type("f64");
}

namespace {
// Integer readers: a float is the wrong type, an integer out of range the
// wrong value.
template <class T>
bool read_int(Reader& r, T& out, std::string_view expected) {
  Number n;
  if (!r.read_number(n, expected)) return false;
  if (n.kind == Number::Kind::F64) {
    // Re-use the invalid-type text of a number already consumed.
    return r.fail_at_index("invalid type: " + n.describe() + ", expected " + std::string(expected));
  }
  // Example: read_i32 on 3000000000 gives U64 above INT32_MAX and fails as invalid value: integer
  // `3000000000`, expected i32.
  if (n.kind == Number::Kind::U64) {
    if (n.u > uint64_t(std::numeric_limits<T>::max())) return r.invalid_value(n, expected);
    out = T(n.u);
    return true;
  }
  // Only signed targets take I64; for unsigned ones a negative falls through, e.g. read_u32 on -1
  // fails as invalid value: integer `-1`, expected u32.
  if constexpr (std::is_signed_v<T>) {
    if (n.i >= int64_t(std::numeric_limits<T>::min())) {
      out = T(n.i);
      return true;
    }
  }
  return r.invalid_value(n, expected);
}
}  // namespace

// The expected names are the type names shown in the messages.
bool Reader::read_u64(uint64_t& out) { return read_int(*this, out, "u64"); }
bool Reader::read_u32(uint32_t& out) { return read_int(*this, out, "u32"); }
bool Reader::read_i64(int64_t& out) { return read_int(*this, out, "i64"); }
bool Reader::read_i32(int32_t& out) { return read_int(*this, out, "i32"); }

// ---------------------------------------------------------------- strings

bool Reader::parse_hex4(uint32_t& cp) {
  // Fewer than four bytes left: the index moves to the end so the EOF error is placed there.
  if (text_.size() - i_ < 4) {
    i_ = text_.size();
    return fail_at_index(std::string(kEofString));
  }
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) {
    // A bad digit is consumed first, so the error points at it.
    int h = hex_value(text_[i_++]);
    if (h < 0) return fail_at_index("invalid escape");
    v = (v << 4) | uint32_t(h);
  }
  cp = v;
  return true;
}

bool Reader::parse_escape() {
  // Called with i_ just past the backslash; the decoded bytes go to scratch_.
  if (i_ >= text_.size()) return fail_at_index(std::string(kEofString));
  char c = text_[i_++];
  switch (c) {
    case '"': scratch_ += '"'; return true;
    case '\\': scratch_ += '\\'; return true;
    case '/': scratch_ += '/'; return true;
    case 'b': scratch_ += '\b'; return true;
    case 'f': scratch_ += '\f'; return true;
    case 'n': scratch_ += '\n'; return true;
    case 'r': scratch_ += '\r'; return true;
    case 't': scratch_ += '\t'; return true;
    case 'u': break;
    default: return fail_at_index("invalid escape");
  }
  uint32_t cp;
  if (!parse_hex4(cp)) return false;
  // A trailing surrogate with no leading one before it is refused.
  if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_at_index("invalid unicode code point");
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    // A leading surrogate must be followed by the escape of a trailing one.
    if (i_ >= text_.size()) return fail_at_index(std::string(kEofString));
    // The next escape must start right here, with no other byte between the two.
    if (text_[i_] != '\\') {
      ++i_;
      return fail_at_index("unexpected end of hex escape");
    }
    ++i_;
    if (i_ >= text_.size()) return fail_at_index(std::string(kEofString));
    if (text_[i_] != 'u') {
      ++i_;
      return fail_at_index("unexpected end of hex escape");
    }
    ++i_;
    uint32_t lo;
    if (!parse_hex4(lo)) return false;
    if (lo < 0xDC00 || lo > 0xDFFF) return fail_at_index("lone leading surrogate in hex escape");
    // Example: D83D then DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
  }
  append_utf8(scratch_, cp);
  return true;
}

bool Reader::parse_string_view(std::string_view& out) {
  // Precondition: i_ is at the opening quote.
  ++i_;  // the opening quote
  const char* s = text_.data();
  const std::size_t n = text_.size();
  const std::size_t start = i_;
  // Fast path: no escapes, the content is a view of the text.
  i_ += find_special(s + i_, n - i_);
  if (i_ >= n) return fail_at_index(std::string(kEofString));
  if (s[i_] == '"') {
    // A view into text_, valid as long as the text is.
    out = std::string_view(s + start, i_ - start);
    ++i_;
    return true;
  }
  // A control byte ends the fast path; it is consumed so the error points at it.
  if (s[i_] != '\\') {
    ++i_;
    return fail_at_index(std::string(kControl));
  }
  // Slow path: decode into the scratch buffer.
  scratch_.assign(s + start, i_ - start);
  for (;;) {
    const std::size_t run = i_;
    i_ += find_special(s + i_, n - i_);
    scratch_.append(s + run, i_ - run);
    if (i_ >= n) return fail_at_index(std::string(kEofString));
    unsigned char c = static_cast<unsigned char>(s[i_++]);
    if (c == '"') {
      // The view points into scratch_, so the next string with an escape overwrites it; callers
      // copy what they keep, as read_value_at does with keys.
      out = scratch_;
      return true;
    }
    if (c < 0x20) return fail_at_index(std::string(kControl));
    if (!parse_escape()) return false;
  }
}

// Strings only; other values become invalid-type errors naming a string.
bool Reader::read_string_view(std::string_view& out) {
  int c = peek();
  if (c == '"') return parse_string_view(out);
  if (c < 0) return fail_at_peek(std::string(kEofValue));
  return invalid_type("a string");
}

bool Reader::read_string(std::string& out) {
  std::string_view v;
  // On failure out keeps its old content, as nothing is assigned.
  if (!read_string_view(v)) return false;
  // A fresh string is built at its size in one step; assigning into a short
  // one would grow it through the general replace path.
  if (v.size() > out.capacity())
    out = std::string(v);
  else
    out.assign(v.data(), v.size());
  return true;
}

// ---------------------------------------------------------------- structure

bool Reader::enter() {
  // depth_ counts the levels still allowed; at 1 or less the container is refused before its
  // bracket is consumed, and read_value_at pairs each enter with leave after the closing bracket.
  if (depth_ <= 1) return fail_at_peek("recursion limit exceeded");
  --depth_;
  return true;
}

// Steps to the next key: 0 at } without consuming it, 1 after scanning a key, 2 when the key
// matched guess in place, -1 on error; past the first key a comma is required and consumed, and
// the colon is left for object_colon.
int Reader::object_next(bool& first, std::string_view& key, std::string_view guess) {
  int c = peek();
  if (c == '}') return 0;
  if (c < 0) return fail_at_peek(std::string(kEofObject)), -1;
  if (first) {
    first = false;
  } else {
    if (c != ',') return fail_at_peek("expected `,` or `}`"), -1;
    bump();
    c = peek();
    if (c == '}') return fail_at_peek("trailing comma"), -1;
    if (c < 0) return fail_at_peek(std::string(kEofValue)), -1;
  }
  if (c != '"') return fail_at_peek("key must be a string"), -1;
  // The guessed key, closing quote included, taken in place without a scan:
  // the same view a scan would give, as the guess has nothing to unescape.
  const std::size_t len = guess.size();
  // The bounds test comes first: the quote, len bytes and the closing quote must lie in the text,
  // e.g. guess id needs 4 bytes from i_.
  if (len && text_.size() - i_ > len + 1 && text_[i_ + 1 + len] == '"' &&
      detail::same_bytes(text_.data() + i_ + 1, guess.data(), len)) {
    key = text_.substr(i_ + 1, len);
    i_ += len + 2;
    return 2;
  }
  return parse_string_view(key) ? 1 : -1;
}

bool Reader::object_colon() {
  int c = peek();
  if (c == ':') {
    bump();
    return true;
  }
  if (c < 0) return fail_at_peek(std::string(kEofObject));
  return fail_at_peek("expected `:`");
}

// Like object_next for arrays: 0 at ] without consuming it, 1 when an element follows (after
// consuming the comma past the first), -1 on error.
int Reader::array_next(bool& first) {
  int c = peek();
  if (c == ']') return 0;
  if (c < 0) return fail_at_peek(std::string(kEofList)), -1;
  if (first) {
    first = false;
    return 1;
  }
  if (c != ',') return fail_at_peek("expected `,` or `]`"), -1;
  bump();
  c = peek();
  if (c == ']') return fail_at_peek("trailing comma"), -1;
  if (c < 0) return fail_at_peek(std::string(kEofValue)), -1;
  return 1;
}

// Called after the top-level value; any byte peek still finds is an error there.
bool Reader::finish() {
  if (peek() >= 0) return fail_at_peek("trailing characters");
  return true;
}

// ---------------------------------------------------------------- skipping

bool Reader::skip_value() {
  // One byte per open container: '[' or '{'. Short nests stay in the
  // string's inline buffer.
  std::string stack;
  // Unlike read_value_at this never calls enter and does not recurse, so depth_ does not limit
  // skipped nesting.
  for (;;) {
    // A value is expected here.
    int c = peek();
    bool closed = false;  // a value is complete
    switch (c) {
      case -1: return fail_at_peek(std::string(kEofValue));
      case '"': {
        std::string_view s;
        if (!parse_string_view(s)) return false;
        closed = true;
        break;
      }
      case '-': case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        if (!skip_number()) return false;
        closed = true;
        break;
      case 't':
        if (!read_literal("true")) return false;
        closed = true;
        break;
      case 'f':
        if (!read_literal("false")) return false;
        closed = true;
        break;
      case 'n':
        if (!read_literal("null")) return false;
        closed = true;
        break;
      case '[': {
        bump();
        bool first = true;
        const int s = array_next(first);
        if (s < 0) return false;
        if (s == 0) {
          bump();
          closed = true;
        } else {
          // The array has an element; the next pass of the outer loop reads it.
          stack += '[';
        }
        break;
      }
      case '{': {
        bump();
        bool first = true;
        std::string_view k;
        const int s = object_next(first, k);
        if (s < 0) return false;
        if (s == 0) {
          bump();
          closed = true;
        } else {
          // After the first key and its colon, the member's value is the next pass's value.
          if (!object_colon()) return false;
          stack += '{';
        }
        break;
      }
      default: return fail_at_peek("expected value");
    }
    if (!closed) continue;
    // After a complete value: the separator before the next element or
    // member, or the closing brackets of every container it completes.
    for (;;) {
      // An empty stack means the top-level skipped value is complete.
      if (stack.empty()) return true;
      // first is false so a comma is required before another element or member; e.g. for [[1]]
      // this loop closes both arrays after the 1.
      bool first = false;
      std::string_view k;
      const int s = stack.back() == '[' ? array_next(first) : object_next(first, k);
      if (s < 0) return false;
      if (s == 0) {
        bump();
        stack.pop_back();
        continue;
      }
      if (stack.back() == '{' && !object_colon()) return false;
      break;  // the next value
    }
  }
}

// ---------------------------------------------------------------- free-form values

bool Reader::read_value(Value& out, DuplicateKeys dup) {
  int c = peek();
  return read_value_at(out, dup, c);
}

// The recursive form: each container nests one call per level, bounded through enter; c is the
// byte already peeked at i_.
bool Reader::read_value_at(Value& out, DuplicateKeys dup, int c) {
  switch (c) {
    case -1: return fail_at_peek(std::string(kEofValue));
    case '"': {
      std::string_view s;
      if (!parse_string_view(s)) return false;
      // Copied, since the view may point into scratch_.
      out = Value(std::string(s));
      return true;
    }
    case '-': case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
      Number n;
      if (!parse_number(n)) return false;
      switch (n.kind) {
        case Number::Kind::U64: out = Value::u64(n.u); break;
        case Number::Kind::I64: out = Value::i64(n.i); break;
        case Number::Kind::F64: out = Value::f64(n.f); break;
      }
      return true;
    }
    case 't':
      if (!read_literal("true")) return false;
      out = Value::boolean(true);
      return true;
    case 'f':
      if (!read_literal("false")) return false;
      out = Value::boolean(false);
      return true;
    case 'n':
      if (!read_literal("null")) return false;
      out = Value();
      return true;
    case '[': {
      if (!enter()) return false;
      bump();
      Array items;
      bool first = true;
      for (;;) {
        int s = array_next(first);
        if (s < 0) return false;
        if (s == 0) break;
        // The element is made in place and read into, so no Value is moved into the array.
        items.emplace_back();
        if (!read_value_at(items.back(), dup, peek())) return false;
      }
      bump();
      leave();
      out = Value(std::move(items));
      return true;
    }
    case '{': {
      if (!enter()) return false;
      bump();
      Object members;
      bool first = true;
      // sorted stays true only while keys strictly increase, which also rules out repeats; then
      // the sort and de-duplication are skipped.
      bool sorted = true;
      for (;;) {
        std::string_view key;
        int s = object_next(first, key);
        if (s < 0) return false;
        if (s == 0) break;
        if (!members.empty() && !(members.back().key < key)) sorted = false;
        // The key is copied before its value is read, since an escaped string in that value would
        // overwrite scratch_.
        members.push_back(Member{std::string(key), Value()});
        if (!object_colon() || !read_value_at(members.back().value, dup, peek())) return false;
      }
      bump();
      leave();
      // Either way the members end in key order with one entry per key.
      Value v = Value::object();
      *v.if_object() = sorted ? std::move(members) : sorted_members(std::move(members), dup);
      out = std::move(v);
      return true;
    }
    default: return fail_at_peek("expected value");
  }
}

}  // namespace qv::json
