/*
 * Turns one Python call's positional and keyword arguments into native Args, driven by a table of
 * Param rows. bind_fast and bind_tuple adapt their calling conventions into the shared bind
 * template. bind places arguments into per-parameter slots, refuses surplus, unknown, duplicate
 * and missing ones with TypeError texts, converts each slot by its Kind, and finally refuses
 * call-time enumerated texts. Refusals deferred to run or setter time come later from Args::word
 * and Args::word_list, built by word_error or choice_error, the latter escaping its text through
 * quoted.
 */
#include "bindings/binder.hpp"

#include <cstdio>
#include <limits>

#include "bindings/py.hpp"

namespace qv::py {
namespace {

// Joins the words in table order with ", ", so {"BUY", "SELL"} gives "BUY, SELL" and an empty list
// gives an empty string.
std::string join_words(const Words& w) {
  std::string out;
  for (std::size_t i = 0; i < w.words.size(); ++i) {
    if (i) out += ", ";
    out += w.words[i];
  }
  return out;
}

// Case-sensitive linear search giving the index of the first equal word, or -1; callers pass the
// upper-cased text for the Upper rule.
int match_exact(std::string_view text, const Words& w) {
  for (std::size_t i = 0; i < w.words.size(); ++i) {
    if (text == w.words[i]) return static_cast<int>(i);
  }
  return -1;
}

// Always returns false, so bool conversions can end with `return type_error(...)` and leave the
// Python error set.
bool type_error(std::string_view text) {
  raise(PyExc_TypeError, text);
  return false;
}

// None has a text of its own: "'None' is not an instance of 'str'", where any
// other object reads "'int' object is not an instance of 'str'".
bool not_instance(PyObject* o, const char* what) {
  if (o == Py_None) return type_error(std::string("'None' is not an instance of '") + what + "'");
  return type_error("'" + type_qualname(o) + "' object is not an instance of '" + what + "'");
}

// Re-raises a TypeError of exactly that class as "argument '{name}': {text}",
// keeping the old error's cause; other errors pass unchanged.
void wrap_type_error(const char* name) {
  PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
  PyErr_Fetch(&type, &value, &tb);
  // The type is compared by identity, so a TypeError subclass is restored as it was.
  if (type != PyExc_TypeError) {
    PyErr_Restore(type, value, tb);
    return;
  }
  // Normalizing turns a raw value, such as a bare string, into an exception instance, which the
  // text and cause lookups below need.
  PyErr_NormalizeException(&type, &value, &tb);
  Ref t = Ref::steal(type), v = Ref::steal(value), b = Ref::steal(tb);
  std::string text = "argument '";
  text += name;
  text += "': ";
  text += v ? to_text(v.get()) : std::string();
  Ref msg = str(text);
  // If building the new message or exception fails, that failure's error stays set and the fetched
  // original is released by the Refs.
  if (!msg) return;
  Ref exc = Ref::steal(PyObject_CallFunctionObjArgs(PyExc_TypeError, msg.get(), nullptr));
  if (!exc) return;
  if (v) {
    // PyException_GetCause returns a new reference and PyException_SetCause steals one, so the
    // cause moves across without an extra incref.
    if (PyObject* cause = PyException_GetCause(v.get())) PyException_SetCause(exc.get(), cause);
  }
  PyErr_SetObject(PyExc_TypeError, exc.get());
}

// Accepts str and its subclasses; anything else gets the not-an-instance text, and otherwise the
// result is utf8's.
bool extract_text(PyObject* o, std::string& out) {
  if (!PyUnicode_Check(o)) return not_instance(o, "str");
  return utf8(o, out);
}

bool to_i64(PyObject* o, std::int64_t& out) {
  // PyNumber_Index accepts int and any __index__ object, so a float is refused with the host's
  // TypeError while a bool gives 0 or 1.
  Ref n = Ref::steal(PyNumber_Index(o));
  if (!n) return false;
  long v = PyLong_AsLong(n.get());  // 64-bit on this platform; the host's C long texts
  // -1 is also a legal value, so only a set error marks failure.
  if (v == -1 && PyErr_Occurred()) return false;
  out = v;
  return true;
}

// Bounds are inclusive: for I32, 2147483648 passes to_i64 but exceeds hi and raises OverflowError
// with this module's own text.
bool range_checked(PyObject* o, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  if (!to_i64(o, out)) return false;
  if (out < lo || out > hi) {
    raise(PyExc_OverflowError, "out of range integral type conversion attempted");
    return false;
  }
  return true;
}

bool to_u64(PyObject* o, std::uint64_t& out) {
  Ref n = Ref::steal(PyNumber_Index(o));
  if (!n) return false;
  unsigned long long v = PyLong_AsUnsignedLongLong(n.get());
  // PyLong_AsUnsignedLongLong raises OverflowError for negative or too-large values; its all-ones
  // error result equals 2^64-1, hence the PyErr_Occurred check.
  if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return false;
  out = v;
  return true;
}

// Recognises NumPy's bool scalar by its type's __module__ and __name__ without importing NumPy;
// any lookup or decode error is cleared and answers false.
bool is_numpy_bool(PyObject* o) {
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(o));
  Ref mod = Ref::steal(PyObject_GetAttrString(type, "__module__"));
  Ref name = Ref::steal(PyObject_GetAttrString(type, "__name__"));
  std::string m, n;
  bool ok = mod && name && PyUnicode_Check(mod.get()) && PyUnicode_Check(name.get()) &&
            utf8(mod.get(), m) && utf8(name.get(), n);
  PyErr_Clear();
  return ok && m == "numpy" && (n == "bool_" || n == "bool");
}

bool to_bool(PyObject* o, bool& out) {
  // Only exact bools and NumPy bool scalars pass; ints such as 0 or 1 are refused.
  if (PyBool_Check(o)) {
    out = o == Py_True;
    return true;
  }
  if (is_numpy_bool(o)) {
    int t = PyObject_IsTrue(o);
    // PyObject_IsTrue returns -1 with an error set.
    if (t < 0) return false;
    out = t != 0;
    return true;
  }
  return not_instance(o, "bool");
}

// The caller's text and its full Unicode upper-case form, matched. The
// upper-casing is str's own, applied to the value: a subclass overriding
// upper() is matched exactly as a plain str with the same text.
bool to_word(PyObject* o, const Words& w, std::string& text, int& matched) {
  if (!extract_text(o, text)) return false;
  // `text` keeps the caller's spelling for refusal messages while only the upper-cased form is
  // matched, so "buy" is stored as "buy" and matched as "BUY".
  Ref upper = upper_str(o);
  std::string up;
  if (!upper || !PyUnicode_Check(upper.get()) || !utf8(upper.get(), up)) return false;
  matched = match_exact(up, w);
  return true;
}

// The caller's text and the index of the word it matches by the parameter's
// rule (-1: none).
bool to_matched_word(PyObject* o, const Param& p, std::string& text, int& matched) {
  if (p.rule.match == Match::Upper) return to_word(o, *p.words, text, matched);
  if (!extract_text(o, text)) return false;
  // Exact matching uses the text as given, so "buy" does not match a word "BUY".
  matched = match_exact(text, *p.words);
  return true;
}

// Iterates a sequence (a str refused), converting each element with `each`.
template <class F>
bool for_each_item(PyObject* o, F&& each) {
  // A str is itself a sequence, so it is refused first; otherwise "abc" would bind as three
  // one-letter items.
  if (PyUnicode_Check(o)) return type_error("Can't extract `str` to `Vec`");
  if (!PySequence_Check(o)) return not_instance(o, "Sequence");
  Ref it = Ref::steal(PyObject_GetIter(o));
  if (!it) return false;
  while (Ref item = Ref::steal(PyIter_Next(it.get()))) {
    if (!each(item.get())) return false;
  }
  // PyIter_Next returns null both at exhaustion and on error; only a set error tells them apart.
  return !PyErr_Occurred();
}

// Stores the variant alternative for p.kind and returns false with a Python error set on failure.
// I32 and U32 both store int64, narrowed later by Args::i32 and Args::u32.
bool convert(const Param& p, PyObject* o, ArgValue& out) {
  switch (p.kind) {
    case Kind::Text: {
      std::string s;
      if (!extract_text(o, s)) return false;
      out.v = std::move(s);
      return true;
    }
    case Kind::Word: {
      std::string s;
      int m = -1;
      if (!to_matched_word(o, p, s, m)) return false;
      out.v = std::move(s);
      // A single entry, so Args::word reads matched[0] for a Word argument.
      out.matched.assign(1, m);
      return true;
    }
    case Kind::TextList:
    case Kind::WordList: {
      std::vector<std::string> items;
      bool ok = for_each_item(o, [&](PyObject* item) {
        std::string s;
        if (p.kind == Kind::TextList) {
          if (!extract_text(item, s)) return false;
        } else {
          int m = -1;
          if (!to_matched_word(item, p, s, m)) return false;
          // Pushed alongside items, so matched[k] belongs to the k-th text.
          out.matched.push_back(m);
        }
        items.push_back(std::move(s));
        return true;
      });
      if (!ok) return false;
      out.v = std::move(items);
      return true;
    }
    case Kind::I64List: {
      std::vector<std::int64_t> items;
      if (!for_each_item(o, [&](PyObject* item) {
            std::int64_t v = 0;
            if (!to_i64(item, v)) return false;
            items.push_back(v);
            return true;
          })) {
        return false;
      }
      out.v = std::move(items);
      return true;
    }
    case Kind::I64: {
      std::int64_t v = 0;
      if (!to_i64(o, v)) return false;
      out.v = v;
      return true;
    }
    case Kind::I32: {
      std::int64_t v = 0;
      if (!range_checked(o, std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max(), v)) {
        return false;
      }
      out.v = v;
      return true;
    }
    case Kind::U32: {
      std::int64_t v = 0;
      if (!range_checked(o, 0, std::numeric_limits<std::uint32_t>::max(), v)) return false;
      out.v = v;
      return true;
    }
    case Kind::U64: {
      std::uint64_t v = 0;
      if (!to_u64(o, v)) return false;
      out.v = v;
      return true;
    }
    case Kind::F64: {
      // PyFloat_AsDouble also converts ints and __float__ objects; -1.0 is a legal result, hence
      // the error check.
      double d = PyFloat_AsDouble(o);
      if (d == -1.0 && PyErr_Occurred()) return false;
      out.v = d;
      return true;
    }
    case Kind::Bool: {
      bool b = false;
      if (!to_bool(o, b)) return false;
      out.v = b;
      return true;
    }
  }
  // Reached only for a Kind value outside the listed enumerators.
  return type_error("unknown argument kind");
}

// {"a"} gives "'a'", {"a", "b"} gives "'a' and 'b'", {"a", "b", "c"} gives "'a', 'b', and 'c'":
// two names take " and ", the last of three or more takes ", and ".
std::string plural_names(const std::vector<const char*>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += names.size() == 2 ? " and " : (i + 1 == names.size() ? ", and " : ", ");
    out += '\'';
    out += names[i];
    out += '\'';
  }
  return out;
}

// The refusal of an enumerated text that matched no word.
PendingError refusal(const Param& p, std::string_view given) {
  // An Exact refusal names the parameter by `reported` when set, else by its Python name; an Upper
  // refusal names no parameter.
  if (p.rule.match == Match::Exact) return choice_error(p.reported ? p.reported : p.name, given, *p.words);
  return word_error(given, *p.words);
}

// Call-time refusals of enumerated texts, in parameter order.
bool validate(std::span<const Param> params, const std::vector<ArgValue>& values) {
  for (std::size_t i = 0; i < params.size(); ++i) {
    const Param& p = params[i];
    const ArgValue& a = values[i];
    // Skips parameters not given (index 0) and those refused at run or setter time, whose -1
    // entries stay in matched for Args::word and Args::word_list.
    if (!p.words || a.v.index() == 0 || p.rule.when != When::Call) continue;
    for (std::size_t k = 0; k < a.matched.size(); ++k) {
      if (a.matched[k] >= 0) continue;
      // A Word holds one string (index 1); a WordList holds the vector, whose k-th text matches
      // matched[k]. Only the first unmatched text is raised.
      const std::string& given = a.v.index() == 1
                                     ? std::get<std::string>(a.v)
                                     : std::get<std::vector<std::string>>(a.v)[k];
      raise_pending(refusal(p, given));
      return false;
    }
  }
  return true;
}

// The shared core of both calling conventions: `kw` yields (name, value) pairs.
template <class KwFn>
std::optional<Args> bind(std::string_view full_name, std::span<const Param> params,
                         PyObject* const* args, Py_ssize_t nargs, Py_ssize_t nkw, KwFn&& kw) {
  std::size_t npos = 0;
  while (npos < params.size() && params[npos].positional) ++npos;
  std::string fn(full_name);
  // With npos 2 and three positionals: "X takes 2 positional arguments but 3 were given".
  if (static_cast<std::size_t>(nargs) > npos) {
    raise(PyExc_TypeError, fn + " takes " + std::to_string(npos) + " positional arguments but " +
                               std::to_string(nargs) + (nargs == 1 ? " was" : " were") + " given");
    return std::nullopt;
  }
  std::vector<PyObject*> slots(params.size(), nullptr);
  for (Py_ssize_t i = 0; i < nargs; ++i) slots[static_cast<std::size_t>(i)] = args[i];
  for (Py_ssize_t k = 0; k < nkw; ++k) {
    auto [name, value] = kw(k);
    std::size_t idx = params.size();
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (PyUnicode_CompareWithASCIIString(name, params[i].name) == 0) {
        idx = i;
        break;
      }
    }
    if (idx == params.size()) {
      raise(PyExc_TypeError, fn + " got an unexpected keyword argument '" + to_text(name) + "'");
      return std::nullopt;
    }
    // A keyword naming a slot already filled, positionally or by an earlier keyword, is refused.
    if (slots[idx]) {
      raise(PyExc_TypeError, fn + " got multiple values for argument '" + params[idx].name + "'");
      return std::nullopt;
    }
    slots[idx] = value;
  }
  // Missing positional parameters are reported before keyword-only ones; only the first group with
  // any missing raises.
  for (bool positional : {true, false}) {
    std::vector<const char*> missing;
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (params[i].required && params[i].positional == positional && !slots[i]) {
        missing.push_back(params[i].name);
      }
    }
    if (!missing.empty()) {
      raise(PyExc_TypeError, fn + " missing " + std::to_string(missing.size()) + " required " +
                                 (positional ? "positional" : "keyword-only") +
                                 (missing.size() == 1 ? " argument: " : " arguments: ") +
                                 plural_names(missing));
      return std::nullopt;
    }
  }
  std::vector<ArgValue> values(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    PyObject* o = slots[i];
    // None for an optional parameter counts as not given and its value stays empty; for a required
    // parameter None goes on to convert and fails there.
    if (!o || (o == Py_None && !params[i].required)) continue;
    if (!convert(params[i], o, values[i])) {
      // Yields texts such as "argument 'side': 'int' object is not an instance of 'str'".
      wrap_type_error(params[i].name);
      return std::nullopt;
    }
  }
  // Runs only after all conversions, so a later argument's conversion error is reported before an
  // earlier argument's word refusal.
  if (!validate(params, values)) return std::nullopt;
  return Args(params, std::move(values));
}

}  // namespace

qv::Result<int, PendingError> Args::word(std::size_t i) const {
  const ArgValue& a = values_[i];
  // Gives -1 for an argument not given or with no matched entry; an unmatched text becomes the
  // deferred refusal now.
  if (a.v.index() == 0 || a.matched.empty()) return -1;
  if (a.matched[0] < 0) return qv::Err{refusal(params_[i], std::get<std::string>(a.v))};
  return a.matched[0];
}

qv::Result<std::vector<int>, PendingError> Args::word_list(std::size_t i) const {
  const ArgValue& a = values_[i];
  // Gives an empty list when not given; otherwise the first unmatched text produces the refusal,
  // else all indexes are returned.
  if (a.v.index() == 0) return std::vector<int>{};
  const auto& texts = std::get<std::vector<std::string>>(a.v);
  for (std::size_t k = 0; k < a.matched.size(); ++k) {
    if (a.matched[k] < 0) return qv::Err{refusal(params_[i], texts[k])};
  }
  return a.matched;
}

// Given "hold" and words BUY, SELL: "invalid value 'hold', expected one of: BUY, SELL"; the text
// is inserted as is, unquoted.
PendingError word_error(std::string_view given, const Words& w) {
  std::string text = "invalid value '";
  text += given;
  text += "', expected one of: ";
  text += join_words(w);
  return host_error(ExcClass::HostValueError, std::move(text));
}

// Given param "side" and a text with a newline, the text appears quoted with the newline as the
// two characters \n, then the word list.
PendingError choice_error(std::string_view param, std::string_view given, const Words& w) {
  std::string text = "invalid ";
  text += param;
  text += ' ';
  text += quoted(given);
  text += ", expected one of: ";
  text += join_words(w);
  return host_error(ExcClass::HostValueError, std::move(text));
}

namespace {

// Other_Grapheme_Extend: the few characters outside Mn/Me that extend a grapheme.
bool other_grapheme_extend(Py_UCS4 c) {
  static constexpr Py_UCS4 kSingles[] = {
      0x09BE, 0x09D7, 0x0B3E, 0x0B57, 0x0BBE, 0x0BD7, 0x0CC2, 0x0CD5, 0x0CD6, 0x0D3E,
      0x0D57, 0x0DCF, 0x0DDF, 0x1B35, 0x200C, 0x302E, 0x302F, 0xFF9E, 0xFF9F, 0x1133E,
      0x11357, 0x114B0, 0x114BD, 0x115AF, 0x11930, 0x1D165};
  for (Py_UCS4 s : kSingles) {
    if (c == s) return true;
  }
  return (c >= 0x1D16E && c <= 0x1D172) || (c >= 0xE0020 && c <= 0xE007F);
}

bool needs_escape(PyObject* unicodedata, PyObject* ch, Py_UCS4 c) {
  // These code points are neither Mn nor Me yet still combine, so they are checked before the
  // category lookup.
  if (other_grapheme_extend(c)) return true;
  Ref cat = Ref::steal(PyObject_CallMethod(unicodedata, "category", "O", ch));
  std::string category;
  if (cat && utf8(cat.get(), category) && (category == "Mn" || category == "Me")) return true;
  // A failed category lookup is cleared and falls through to the printable test.
  PyErr_Clear();
  // Space is printable anyway; this only skips the isprintable call.
  if (c == ' ') return false;
  Ref printable = Ref::steal(PyObject_CallMethod(ch, "isprintable", nullptr));
  // A failed or non-True isprintable call escapes the character.
  bool escape = !printable || printable.get() != Py_True;
  PyErr_Clear();
  return escape;
}

}  // namespace

std::string quoted(std::string_view text) {
  std::string out = "\"";
  Ref s = str(text);
  Ref unicodedata = Ref::steal(PyImport_ImportModule("unicodedata"));
  // Without a str or unicodedata, the raw text is returned between quotes with no escaping.
  if (!s || !unicodedata) {
    PyErr_Clear();
    out += text;
    out += '"';
    return out;
  }
  Py_ssize_t n = PyUnicode_GetLength(s.get());
  for (Py_ssize_t i = 0; i < n; ++i) {
    Py_UCS4 c = PyUnicode_ReadChar(s.get(), i);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    Ref ch = Ref::steal(PyUnicode_Substring(s.get(), i, i + 1));
    std::string piece;
    // A character that cannot be turned back into UTF-8 is left out.
    if (!ch || !utf8(ch.get(), piece)) {
      PyErr_Clear();
      continue;
    }
    if (needs_escape(unicodedata.get(), ch.get(), c)) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
      out += buf;
    } else {
      out += piece;
    }
  }
  out += '"';
  return out;
}

// Required positional a, optional positional b and keyword-only c give "f($self, a, b=None, *,
// c=None)"; "*" is written once, before the first keyword-only row.
std::string signature(std::string_view name, std::span<const Param> params, bool self) {
  std::string out(name);
  out += '(';
  bool first = true;
  auto sep = [&] {
    if (!first) out += ", ";
    first = false;
  };
  if (self) {
    sep();
    out += "$self";
  }
  bool star = false;
  for (const Param& p : params) {
    if (!p.positional && !star) {
      sep();
      out += '*';
      star = true;
    }
    sep();
    out += p.name;
    if (!p.required) out += "=None";
  }
  out += ')';
  return out;
}

std::optional<Args> bind_fast(std::string_view full_name, std::span<const Param> params,
                              PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // In the vectorcall layout keyword values follow the positionals, so keyword k's name is
  // kwnames[k] and its value args[nargs + k].
  Py_ssize_t nkw = kwnames ? PyTuple_Size(kwnames) : 0;
  return bind(full_name, params, args, nargs, nkw, [&](Py_ssize_t k) {
    return std::pair<PyObject*, PyObject*>{PyTuple_GetItem(kwnames, k), args[nargs + k]};
  });
}

std::optional<Args> bind_tuple(std::string_view full_name, std::span<const Param> params,
                               PyObject* args, PyObject* kwargs) {
  // Copies the tuple's items and the dict's pairs into arrays, so bind indexes both conventions
  // alike; keywords come in the dict's iteration order.
  Py_ssize_t nargs = args ? PyTuple_Size(args) : 0;
  std::vector<PyObject*> pos(static_cast<std::size_t>(nargs));
  for (Py_ssize_t i = 0; i < nargs; ++i) pos[static_cast<std::size_t>(i)] = PyTuple_GetItem(args, i);
  std::vector<std::pair<PyObject*, PyObject*>> kws;
  if (kwargs) {
    Py_ssize_t it = 0;
    PyObject *k = nullptr, *v = nullptr;
    while (PyDict_Next(kwargs, &it, &k, &v)) kws.emplace_back(k, v);
  }
  return bind(full_name, params, pos.data(), nargs, static_cast<Py_ssize_t>(kws.size()),
              [&](Py_ssize_t k) { return kws[static_cast<std::size_t>(k)]; });
}

}  // namespace qv::py
