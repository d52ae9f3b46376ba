// The pull reader: one per body, reading JSON text in place.
//
// Every read_* call skips whitespace first, then reads one value. A call that
// fails returns false and leaves the error in the reader (error() /
// take_error()); the reading of the body is over then. Errors carry a position
// by one of two rules: a problem found at a byte that was not consumed points
// at that byte (fail_at_peek); any other points at the last byte consumed
// (fail_at_index).
//
// The text must be valid UTF-8 (bodies go through lossy_utf8 first); the
// reader never reads outside it whatever the bytes are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace qv::json {

namespace detail {
// Equal byte runs, compared a word at a time: keys are short, and a call to
// memcmp per member costs more than the comparison itself.
inline bool same_bytes(const char* p, const char* q, std::size_t n) noexcept {
  for (; n >= 8; n -= 8, p += 8, q += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, p, 8);
    std::memcpy(&y, q, 8);
    if (x != y) return false;
  }
  if (n >= 4) {  // the last four bytes may overlap the first four
    std::uint32_t x, y, u, v;
    std::memcpy(&x, p, 4);
    std::memcpy(&y, q, 4);
    std::memcpy(&u, p + n - 4, 4);
    std::memcpy(&v, q + n - 4, 4);
    return x == y && u == v;
  }
  for (; n; --n)
    if (*p++ != *q++) return false;
  return true;
}
}  // namespace detail

// A JSON number as classified by the reader: an integer literal (no fraction
// or exponent) within [INT64_MIN, UINT64_MAX] is U64 (non-negative) or I64
// (negative); anything else, "-0" included, is F64.
struct Number {
  enum class Kind : uint8_t { U64, I64, F64 };
  Kind kind = Kind::U64;
  union {
    uint64_t u = 0;
    int64_t i;
    double f;
  };
  // "integer `5`", "integer `-1`", "floating point `1.5`"
  std::string describe() const;
};

class Reader {
 public:
  static constexpr uint8_t kNestingBudget = 128;

  explicit Reader(std::string_view text) noexcept : text_(text) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  std::string_view text() const noexcept { return text_; }
  std::size_t index() const noexcept { return i_; }
  // True while no array or object is open: the next value is the document's.
  bool at_top() const noexcept { return depth_ == kNestingBudget; }

  // Skips whitespace (space, tab, LF, CR) and returns the next byte without
  // consuming it, or -1 at the end of the text.
  int peek() noexcept {
    while (i_ < text_.size()) {
      unsigned char c = static_cast<unsigned char>(text_[i_]);
      if (c > ' ' || !(c == ' ' || c == '\n' || c == '\r' || c == '\t')) return c;
      ++i_;
    }
    return -1;
  }
  void bump() noexcept { ++i_; }

  // ---- errors ----
  Error take_error() noexcept { return std::move(err_); }
  // Error at the byte not yet consumed: position offset + 1, capped at the
  // length of the text. Always returns false.
  bool fail_at_peek(std::string message);
  // Error at the last byte consumed (position = index). Always returns false.
  bool fail_at_index(std::string message);
  // Error of a record as a whole (missing/duplicate field, invalid length):
  // its position is attached by the record reader after it has looked for
  // the closing bracket. Always returns false.
  bool fail_pending(std::string message);
  // The closing check made after a form failed: skip whitespace and consume
  // the closing bracket if it is there (for ']' a comma and the whitespace
  // after it as well), then attach a pending error's position. No new error.
  void settle(char close) noexcept;

  // "invalid type: <what was met>, expected <expected>". A scalar is read to
  // its end first (so a malformed one fails with its own syntax error); an
  // array or object is recognised by its bracket and not read.
  bool invalid_type(std::string_view expected);
  // "invalid value: <number>, expected <expected>" for a number just read.
  bool invalid_value(const Number& n, std::string_view expected);

  // ---- value readers ----
  bool read_string(std::string& out);
  // The content, in place when it has no escapes, else in the scratch buffer:
  // valid until the next string is read.
  bool read_string_view(std::string_view& out);
  bool read_f64(double& out);
  bool read_u64(uint64_t& out);
  bool read_u32(uint32_t& out);
  bool read_i64(int64_t& out);
  bool read_i32(int32_t& out);
  bool read_bool(bool& out);
  // Any number, classified. Fails with the invalid-type error (expecting
  // `expected`) for a value that is not a number.
  bool read_number(Number& out, std::string_view expected);
  // If the next value is the literal null, consumes it and sets was_null.
  // Anything else is left unread (was_null false). False only on a misspelled
  // literal starting with 'n'.
  bool read_null(bool& was_null);
  // Any JSON value into a free-form Value; arrays and objects take from the
  // nesting budget.
  bool read_value(Value& out, DuplicateKeys dup = DuplicateKeys::LastWins);
  // Validates and skips any JSON value, to any depth, without recursion and
  // without taking from the nesting budget.
  bool skip_value();

  // ---- structure, for record and list readers ----
  // Takes one from the nesting budget for the bracket at peek; fails with
  // "recursion limit exceeded" when the budget would reach 0.
  bool enter();
  void leave() noexcept { ++depth_; }
  // Before each member of an object whose '{' has been consumed. Returns 1
  // when a key was read (key: view valid until the next string), 0 when the
  // object ends (the '}' left unconsumed), -1 on error. With a `guess` (a key
  // that needs no escapes), 2 when the key is exactly the guess.
  int object_next(bool& first, std::string_view& key, std::string_view guess = {});
  // The ':' after a key.
  bool object_colon();
  // Before each element of an array whose '[' has been consumed. Returns 1
  // when an element begins, 0 when the array ends (the ']' left unconsumed),
  // -1 on error.
  int array_next(bool& first);
  // Reads a whole array with elem(reader) per element (enter/leave included).
  template <class F>
  bool read_array(F&& elem, std::string_view expected = "a sequence") {
    int c = peek();
    if (c < 0) return fail_at_peek("EOF while parsing a value");
    if (c != '[') return invalid_type(expected);
    if (!enter()) return false;
    bump();
    bool first = true;
    for (;;) {
      int s = array_next(first);
      if (s < 0) return false;
      if (s == 0) break;
      if (!elem(*this)) return false;
    }
    bump();
    leave();
    return true;
  }

  // After the document's value: only whitespace may follow, else
  // "trailing characters".
  bool finish();

  // Parses a literal whose first letter is at peek ("true", "false", "null").
  bool read_literal(std::string_view word);

 private:
  bool parse_number(Number& out);
  bool skip_number();
  bool parse_string_view(std::string_view& out);  // at '"'
  bool parse_escape();                            // after '\\'
  bool parse_hex4(uint32_t& cp);
  bool read_value_at(Value& out, DuplicateKeys dup, int c);
  Error positioned(std::string message, std::size_t p) const;

  std::string_view text_;
  std::size_t i_ = 0;
  uint8_t depth_ = kNestingBudget;
  bool pending_ = false;
  Error err_;
  std::string scratch_;
};

// Shows a string's content as invalid-type messages do: `string "..."`.
std::string describe_string(std::string_view s);

}  // namespace qv::json
