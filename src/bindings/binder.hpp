// The argument binder: one parameter table per method drives argument
// matching, conversion to native values, call-time validation of enumerated
// texts, the text signature, and every TypeError text.
#pragma once

#include <Python.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bindings/exceptions.hpp"
#include "util/result.hpp"

namespace qv::py {

enum class Kind : std::uint8_t {
  Text,        // str (subclasses too)
  TextList,    // sequence of str, a bare str refused
  I32,         // index protocol, -2^31..2^31-1, own OverflowError text outside
  U32,         // index protocol, 0..2^32-1, own OverflowError text outside
  I64,         // index protocol, the host's OverflowError outside
  U64,         // index protocol, the host's errors for negative / too big
  I64List,     // sequence of I64
  F64,         // whatever PyFloat_AsDouble takes
  Bool,        // True/False or a NumPy bool scalar
  Word,        // text matched against a word list by the parameter's rule
  WordList,    // sequence of Word, each element checked
};

// How an enumerated text is matched against its words, which also decides
// the text of its refusal:
//   Upper  the text's full Unicode upper-case form against upper-case words;
//          "invalid value '{text}', expected one of: {words}"
//   Exact  the text itself, case included;
//          "invalid {param} {quoted text}, expected one of: {words}"
enum class Match : std::uint8_t { Upper, Exact };

// When a refused enumerated text is reported: while the call converts its
// arguments, only when the request runs (through the awaitable, or from
// the blocking call after the run), or at the call when its builder setter
// is applied (after every argument is extracted and the checks before it
// have passed).
enum class When : std::uint8_t { Call, Run, Setter };

// An enumerated parameter's rule: how its text is matched and when a text
// matching no word is refused.
struct WordRule {
  Match match = Match::Upper;
  When when = When::Call;
};

struct Words {
  std::span<const char* const> words;
};

struct Param {
  const char* name;
  Kind kind;
  bool required = false;       // no default; None refused where it matters
  bool positional = false;     // positional-or-keyword; else keyword-only
  const Words* words = nullptr;          // Word / WordList
  WordRule rule{};                       // Word / WordList
  const char* reported = nullptr;        // Exact: parameter name in its refusal
};

// Row helpers: a required positional parameter, an optional positional one
// (default None), an optional keyword-only one, and enumerated ones.
constexpr Param arg(const char* name, Kind kind) { return {name, kind, true, true}; }
constexpr Param arg_opt(const char* name, Kind kind) { return {name, kind, false, true}; }
constexpr Param kw(const char* name, Kind kind) { return {name, kind, false, false}; }
constexpr Param kw_word(const char* name, const Words& w, WordRule rule = {}, const char* reported = nullptr) {
  return {name, Kind::Word, false, false, &w, rule, reported};
}
constexpr Param kw_words(const char* name, const Words& w, WordRule rule = {}, const char* reported = nullptr) {
  return {name, Kind::WordList, false, false, &w, rule, reported};
}

// One converted argument. Word arguments keep the caller's text in `v` and the
// index of the matched word (-1: no match) per text in `matched`.
struct ArgValue {
  std::variant<std::monostate, std::string, std::vector<std::string>, std::int64_t,
               std::uint64_t, double, bool, std::vector<std::int64_t>>
      v;
  std::vector<int> matched;
};

// The native arguments of one call; owned by the call's task, no Python object.
class Args {
 public:
  Args() = default;
  Args(std::span<const Param> params, std::vector<ArgValue> values)
      : params_(params), values_(std::move(values)) {}

  bool given(std::size_t i) const { return values_[i].v.index() != 0; }
  // nullptr / nullopt when the argument was not given (or None).
  const std::string* text(std::size_t i) const { return std::get_if<std::string>(&values_[i].v); }
  const std::vector<std::string>* texts(std::size_t i) const {
    return std::get_if<std::vector<std::string>>(&values_[i].v);
  }
  const std::vector<std::int64_t>* ints(std::size_t i) const {
    return std::get_if<std::vector<std::int64_t>>(&values_[i].v);
  }
  std::optional<std::int64_t> i64(std::size_t i) const { return get<std::int64_t>(i); }
  std::optional<std::uint64_t> u64(std::size_t i) const { return get<std::uint64_t>(i); }
  std::optional<std::uint32_t> u32(std::size_t i) const {
    auto v = get<std::int64_t>(i);
    return v ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*v)) : std::nullopt;
  }
  std::optional<std::int32_t> i32(std::size_t i) const {
    auto v = get<std::int64_t>(i);
    return v ? std::optional<std::int32_t>(static_cast<std::int32_t>(*v)) : std::nullopt;
  }
  std::optional<double> f64(std::size_t i) const { return get<double>(i); }
  std::optional<bool> flag(std::size_t i) const { return get<bool>(i); }

  // The matched word index of a Word argument (-1 when not given). For one
  // refused when the request runs or when its setter is applied, the refusal
  // comes from here (an Exact one's needs the GIL for its quoted text).
  qv::Result<int, PendingError> word(std::size_t i) const;
  // The matched indexes of a WordList argument (empty when not given).
  qv::Result<std::vector<int>, PendingError> word_list(std::size_t i) const;

 private:
  template <class T>
  std::optional<T> get(std::size_t i) const {
    const T* p = std::get_if<T>(&values_[i].v);
    return p ? std::optional<T>(*p) : std::nullopt;
  }
  std::span<const Param> params_;
  std::vector<ArgValue> values_;
};

// The refusal texts of enumerated arguments.
PendingError word_error(std::string_view given, const Words& w);
// "invalid {param} {quoted}, expected one of: {texts}"; needs the GIL (it
// asks the host's Unicode tables for the quoted form).
PendingError choice_error(std::string_view param, std::string_view given, const Words& w);
// The quoted form: between double quotes, escapes for quotes, backslashes,
// control and other non-printable characters and combining marks. GIL held.
std::string quoted(std::string_view text);

// The text signature: "name($self, a, b=None, *, c=None)".
std::string signature(std::string_view name, std::span<const Param> params, bool self = true);

// Matches, converts and validates (call-time enumerations) the arguments of
// one call. `full_name` is "Class.method()" for the messages. Keyword
// arguments come as a kwnames tuple with their values after the positionals
// (vectorcall layout) or as a dict. GIL held; nullopt with a Python error set.
std::optional<Args> bind_fast(std::string_view full_name, std::span<const Param> params,
                              PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
std::optional<Args> bind_tuple(std::string_view full_name, std::span<const Param> params,
                               PyObject* args, PyObject* kwargs);

}  // namespace qv::py
