// Python classes declared from the service clients' own declarations.
//
// A record class comes from the record's field table: one attribute per
// written field, named after the member and reading the key the writer
// writes it under.
//
//   QV_PY_RECORD(data::Trade, "Trade", {"bio", "profile_image", "profile_image_optimized"});
//
// A client class ("shell") holds one C++ group by type. Each method row names
// the group's factory and, per Python parameter, the builder setter it feeds;
// the parameter's kind follows from the setter's argument type, the record
// class from what the builder's send() yields. The generic body makes the
// builder (positional arguments go to the factory), applies the given
// setters in signature order, sends, and hands over the records or the
// mapped error.
//
//   constexpr auto kHoldersDecl = shell<data::Holders>(
//       "DataApiHolders",
//       method("list", &data::Holders::list, arg("markets"),
//              kw("limit", &data::ListHolders::limit),
//              kw("min_balance", &data::ListHolders::min_balance)));
//   TypedShell<data::Holders> kHolders = define<kHoldersDecl>();
//
// A row placed in the wrong class does not compile: the factory must be a
// member of the shell's group.
#pragma once

#include <Python.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "bindings/binder.hpp"
#include "bindings/exceptions.hpp"
#include "bindings/pages.hpp"
#include "bindings/py.hpp"
#include "bindings/record.hpp"
#include "bindings/shell.hpp"
#include "bindings/yield.hpp"
#include "core/request_builder.hpp"
#include "json/record.hpp"
#include "json/words.hpp"
#include "util/result.hpp"

// GCC 12 misreads the frame allocator of Asio's awaitable as a mismatched
// new/delete pair in coroutines.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace qv::py {

// ---- service errors ------------------------------------------------------------

// How a service's error type becomes the pending Python exception:
// specialise with `static PendingError map(const E&)` next to the service's
// bindings.
template <class E>
struct ServiceError;

// ---- records -------------------------------------------------------------------

// The Python class of record type T, declared with QV_PY_RECORD.
template <class T>
extern RecordClass py_record;

namespace detail {

inline PyObject* none_ref() { return Ref::borrow(Py_None).release(); }

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// One member as Python reads it: the same value to_dict() shows under its
// key (absent or non-finite -> None, enumerations as their word, lists and
// nested records as lists and dicts).
template <class M>
PyObject* member_to_py(const M& m) {
  if constexpr (std::is_same_v<M, std::string>) {
    return PyUnicode_FromStringAndSize(m.data(), static_cast<Py_ssize_t>(m.size()));
  } else if constexpr (std::is_same_v<M, double>) {
    return std::isfinite(m) ? PyFloat_FromDouble(m) : none_ref();
  } else if constexpr (std::is_same_v<M, bool>) {
    return PyBool_FromLong(m ? 1 : 0);
  } else if constexpr (std::is_integral_v<M> && std::is_unsigned_v<M>) {
    return PyLong_FromUnsignedLongLong(m);
  } else if constexpr (std::is_integral_v<M>) {
    return PyLong_FromLongLong(m);
  } else if constexpr (json::WordEnum<M>) {
    std::string_view w = json::enum_text(m);
    return PyUnicode_FromStringAndSize(w.data(), static_cast<Py_ssize_t>(w.size()));
  } else if constexpr (is_optional<M>::value) {
    return m ? member_to_py(*m) : none_ref();
  } else if constexpr (std::is_same_v<M, json::Value>) {
    return to_python(m);
  } else {
    return to_python(json::Codec<M>::write(m));
  }
}

// The held record of a class made from a field table.
template <json::Described T>
class TypedRecord final : public RecordData {
  using Info = json::RecordInfo<T>;

 public:
  explicit TypedRecord(T&& rec) : rec_(std::move(rec)) {}

  const json::Value& value(json::Value& scratch) const override {
    scratch = json::to_value(rec_);
    return scratch;
  }
  PyObject* field(std::size_t index) const override { return getters[index](rec_); }
  std::unique_ptr<RecordData> clone() const override { return std::make_unique<TypedRecord>(T(rec_)); }

  // The written object's members in their key order, straight from the
  // record; the key objects are made once per class.
  PyObject* to_dict() const override {
    PyObject** keys = key_objects();
    if (!keys) return nullptr;
    PyObject* dict = PyDict_New();
    if (!dict) return nullptr;
    for (std::size_t slot = 0; slot < Info::W; ++slot) {
      PyObject* v = getters[field_at_slot[slot]](rec_);
      if (!v || PyDict_SetItem(dict, keys[slot], v) != 0) {
        Py_XDECREF(v);
        Py_DECREF(dict);
        return nullptr;
      }
      Py_DECREF(v);
    }
    return dict;
  }

 private:
  template <std::size_t I>
  static PyObject* get(const T& r) {
    constexpr const auto& f = std::get<I>(Info::desc.fields);
    const auto& m = r.*(f.member);
    if constexpr (std::remove_cvref_t<decltype(f)>::is_optional) {
      if (f.write_hook) return m ? to_python(f.write_hook(*m)) : none_ref();
    } else {
      if (f.write_hook) return to_python(f.write_hook(m));
    }
    return member_to_py(m);
  }
  static constexpr auto getters = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<PyObject* (*)(const T&), Info::N>{&get<I>...};
  }(std::make_index_sequence<Info::N>{});
  static constexpr auto field_at_slot = [] {
    std::array<std::size_t, Info::W == 0 ? 1 : Info::W> at{};
    for (std::size_t i = 0; i < Info::N; ++i)
      if (Info::written[i]) at[Info::out_slot[i]] = i;
    return at;
  }();
  // GIL held; made on first use and kept for the process.
  static PyObject** key_objects() {
    static PyObject** keys = [] {
      auto** k = new PyObject*[Info::W == 0 ? 1 : Info::W]();
      for (std::size_t slot = 0; slot < Info::W; ++slot) {
        std::string_view key = Info::out_keys[field_at_slot[slot]];
        k[slot] = PyUnicode_FromStringAndSize(key.data(), static_cast<Py_ssize_t>(key.size()));
        if (!k[slot]) return static_cast<PyObject**>(nullptr);
        PyUnicode_InternInPlace(&k[slot]);
      }
      return k;
    }();
    if (!keys && !PyErr_Occurred()) PyErr_SetString(PyExc_MemoryError, "record keys");
    return keys;
  }

  T rec_;
};

template <class F, std::size_t I>
void add_attr(std::vector<Attr>& out, const F& f, std::initializer_list<std::string_view> omit) {
  if (f.name.empty() || !f.written) return;
  for (std::string_view o : omit) {
    if (o == f.name) return;
  }
  // Both texts are literals of the field table, so they end in a NUL.
  out.push_back(Attr{f.name.data(), f.out_key().data(), static_cast<int>(I)});
}

}  // namespace detail

// The attributes of T's class: its written fields in declaration order, less
// the members named in `omit` (their keys still show in to_dict(), str()
// and repr()). A non-empty `order` lists members whose attributes come
// first, in that order (a class whose attribute order differs from its
// record's field order).
template <json::Described T>
RecordClass record_class(const char* name, std::initializer_list<std::string_view> omit = {},
                         std::initializer_list<std::string_view> order = {}) {
  std::vector<Attr> attrs;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (detail::add_attr<std::tuple_element_t<I, std::remove_cvref_t<decltype(json::RecordInfo<T>::desc.fields)>>, I>(
         attrs, std::get<I>(json::RecordInfo<T>::desc.fields), omit),
     ...);
  }(std::make_index_sequence<json::RecordInfo<T>::N>{});
  std::size_t placed = 0;
  for (std::string_view want : order) {
    for (std::size_t i = placed; i < attrs.size(); ++i) {
      if (want == attrs[i].name) {
        std::rotate(attrs.begin() + static_cast<std::ptrdiff_t>(placed),
                    attrs.begin() + static_cast<std::ptrdiff_t>(i),
                    attrs.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        ++placed;
        break;
      }
    }
  }
  return RecordClass{name, std::move(attrs)};
}

#define QV_PY_RECORD(Type, ...) \
  template <>                   \
  inline ::qv::py::RecordClass py_record<Type> = ::qv::py::record_class<Type>(__VA_ARGS__)

// A class whose attributes follow the byte order of the keys they read, which
// is the order of its to_dict() (the second generation's rule), whatever the
// order of the record's fields.
template <json::Described T>
RecordClass record_class_in_key_order(const char* name) {
  RecordClass cls = record_class<T>(name);
  std::stable_sort(cls.attrs.begin(), cls.attrs.end(), [](const Attr& a, const Attr& b) {
    return std::string_view(a.key) < std::string_view(b.key);
  });
  return cls;
}

#define QV_PY_RECORD_IN_KEY_ORDER(Type, Name) \
  template <>                                  \
  inline ::qv::py::RecordClass py_record<Type> = ::qv::py::record_class_in_key_order<Type>(Name)

// A class whose attributes are exactly the members named in `only`, in that
// order: a record with many keys of which few are attributes. Every other
// written key shows only in to_dict(), str() and repr().
template <json::Described T>
RecordClass record_class_only(const char* name, std::initializer_list<std::string_view> only) {
  RecordClass all = record_class<T>(name);
  std::vector<Attr> attrs;
  attrs.reserve(only.size());
  for (std::string_view want : only) {
    for (const Attr& a : all.attrs) {
      if (want == a.name) {
        attrs.push_back(a);
        break;
      }
    }
  }
  return RecordClass{name, std::move(attrs)};
}

namespace detail {
// Whether every name is a written member of T (a misspelt attribute fails
// to compile instead of vanishing from its class).
template <json::Described T>
consteval bool names_written_members(std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    bool found = std::apply([&](const auto&... f) { return ((f.written && f.name == n) || ...); },
                            json::RecordInfo<T>::desc.fields);
    if (!found) return false;
  }
  return true;
}
}  // namespace detail

#define QV_PY_RECORD_ONLY(Type, Name, ...)                                           \
  static_assert(::qv::py::detail::names_written_members<Type>({__VA_ARGS__}),        \
                "an attribute of " Name " names no written member");               \
  template <>                                                                        \
  inline ::qv::py::RecordClass py_record<Type> = ::qv::py::record_class_only<Type>(Name, {__VA_ARGS__})

// ---- results -------------------------------------------------------------------

// A page of a paged route: its rows and its pagination record.
template <class P>
concept PageLike = json::Described<P> && requires(P& p) {
  p.data.begin();
  requires json::Described<std::remove_cvref_t<decltype(p.pagination)>>;
};

template <json::Described R>
  requires(!PageLike<R>)
Yield to_yield(R&& record) {
  return Yield::record(py_record<R>, std::make_unique<detail::TypedRecord<R>>(std::move(record)));
}
template <json::Described R>
Yield to_yield(std::vector<R>&& records) {
  std::vector<std::unique_ptr<RecordData>> held;
  held.reserve(records.size());
  for (R& r : records) held.push_back(std::make_unique<detail::TypedRecord<R>>(std::move(r)));
  return Yield::records(py_record<R>, std::move(held));
}
// The rows become record data here, without the lock; the Page object is
// made when the result is handed to Python.
template <PageLike P>
Yield to_yield(P&& page) {
  using R = typename decltype(page.data)::value_type;
  using G = std::remove_cvref_t<decltype(page.pagination)>;
  std::vector<std::unique_ptr<RecordData>> rows;
  rows.reserve(page.data.size());
  for (R& r : page.data) rows.push_back(std::make_unique<detail::TypedRecord<R>>(std::move(r)));
  return page_yield(py_record<R>, std::move(rows), py_record<G>,
                    std::make_unique<detail::TypedRecord<G>>(std::move(page.pagination)));
}
template <json::Described R>
Yield to_yield(std::optional<R>&& record) {
  return record ? to_yield(std::move(*record)) : Yield::none();
}
// A timed call (the pings): float seconds.
inline Yield to_yield(std::chrono::nanoseconds elapsed) {
  auto ns = elapsed.count();
  return Yield::number(static_cast<double>(ns / 1'000'000'000) +
                       static_cast<double>(ns % 1'000'000'000) / 1e9);
}
inline Yield to_yield(json::Value&& v) { return Yield::json(std::move(v)); }

// A reply that is no written record (a bare value shown as a small object):
// specialise with `static Yield make(T&&)` next to the service's bindings.
template <class T>
struct ResultOf {};
template <class T>
  requires requires(T&& v) { ResultOf<T>::make(std::move(v)); }
Yield to_yield(T&& v) {
  return ResultOf<T>::make(std::move(v));
}

template <class T, class E>
Yield finish(Result<T, E>&& answer) {
  if (!answer) return Yield::error(ServiceError<E>::map(answer.error()));
  return to_yield(std::move(answer).value());
}

// ---- argument kinds --------------------------------------------------------------

// The words a Python enumeration argument accepts: every word of E's table,
// or only those of the values in *Only (an endpoint that takes fewer values
// than the service sends back).
template <class E, auto Only>
struct WordSet {
  static constexpr auto& table = json::enum_table<E>;
  static constexpr std::size_t N = [] {
    if constexpr (std::is_null_pointer_v<decltype(Only)>) return table.size;
    else return std::size(*Only);
  }();
  static constexpr std::array<E, N> values = [] {
    std::array<E, N> v{};
    for (std::size_t i = 0; i < N; ++i) {
      if constexpr (std::is_null_pointer_v<decltype(Only)>) v[i] = table.words[i].second;
      else v[i] = (*Only)[i];
    }
    return v;
  }();
  // Word tables are made of literals, so each word ends in a NUL.
  static constexpr std::array<const char*, N> texts = [] {
    std::array<const char*, N> t{};
    for (std::size_t i = 0; i < N; ++i) t[i] = table.text(values[i]).data();
    return t;
  }();
  static constexpr Words words{texts};
};

// The words of E's whole table in ASCII upper case, for a table of
// mixed-case words ("Event"): an argument's text is upper-cased before it is
// matched, so it is matched against upper-cased words. The value sent is
// still the table's own word.
template <class E>
struct UpperWordSet {
  static constexpr auto& table = json::enum_table<E>;
  static constexpr std::size_t N = table.size;
  static constexpr std::size_t kMaxWord = 48;
  static constexpr std::array<E, N> values = [] {
    std::array<E, N> v{};
    for (std::size_t i = 0; i < N; ++i) v[i] = table.words[i].second;
    return v;
  }();
  static constexpr std::array<std::array<char, kMaxWord>, N> upper = [] {
    std::array<std::array<char, kMaxWord>, N> u{};
    for (std::size_t i = 0; i < N; ++i) {
      std::string_view w = table.words[i].first;
      if (w.size() >= kMaxWord) throw "word too long for an upper-cased word set";
      for (std::size_t j = 0; j < w.size(); ++j) {
        char c = w[j];
        u[i][j] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      }
    }
    return u;
  }();
  static constexpr std::array<const char*, N> texts = [] {
    std::array<const char*, N> t{};
    for (std::size_t i = 0; i < N; ++i) t[i] = upper[i].data();
    return t;
  }();
  static constexpr Words words{texts};
};

template <class T>
struct is_span : std::false_type {};
template <class T>
struct is_span<std::span<const T>> : std::true_type {
  using element = T;
};

// What a C++ argument type is from Python, and how its value is read: the
// binder's kind and the Args reader that gives the converted value.
template <class A>
struct ArgOf;
template <class A, Kind K, auto Read>
struct ArgRow {
  static constexpr Kind kind = K;
  static A get(const Args& a, std::size_t i) { return A(*(a.*Read)(i)); }
};
template <> struct ArgOf<std::string_view> : ArgRow<std::string_view, Kind::Text, &Args::text> {};
template <> struct ArgOf<std::string> : ArgRow<std::string, Kind::Text, &Args::text> {};
template <> struct ArgOf<core::TextList> : ArgRow<core::TextList, Kind::TextList, &Args::texts> {};
template <> struct ArgOf<std::uint32_t> : ArgRow<std::uint32_t, Kind::U32, &Args::u32> {};
template <> struct ArgOf<std::uint64_t> : ArgRow<std::uint64_t, Kind::U64, &Args::u64> {};
template <> struct ArgOf<std::int32_t> : ArgRow<std::int32_t, Kind::I32, &Args::i32> {};
template <> struct ArgOf<std::int64_t> : ArgRow<std::int64_t, Kind::I64, &Args::i64> {};
template <> struct ArgOf<double> : ArgRow<double, Kind::F64, &Args::f64> {};
template <> struct ArgOf<bool> : ArgRow<bool, Kind::Bool, &Args::flag> {};
template <>
struct ArgOf<std::span<const std::int64_t>>
    : ArgRow<std::span<const std::int64_t>, Kind::I64List, &Args::ints> {};
// An enumeration: its table's words, refused at the call (a keyword row
// with .only() or .at_run() reads its own WordSet instead).
template <json::WordEnum E>
struct ArgOf<E> {
  static constexpr Kind kind = Kind::Word;
  static E get(const Args& a, std::size_t i) {
    return WordSet<E, nullptr>::values[static_cast<std::size_t>(*a.word(i))];
  }
};
template <json::WordEnum E>
struct ArgOf<std::span<const E>> {
  static constexpr Kind kind = Kind::WordList;
};
// A type made from any text without failing (an open enumeration): the
// caller's text, sent as given.
template <class T>
concept FromText = requires(std::string_view s) {
  { T::from_str(s) } -> std::same_as<T>;
};
template <FromText T>
struct ArgOf<T> {
  static constexpr Kind kind = Kind::Text;
  static T get(const Args& a, std::size_t i) { return T::from_str(*a.text(i)); }
};
// A list of them; the vector lives until the setter call has returned.
template <FromText T>
struct ArgOf<std::span<const T>> {
  static constexpr Kind kind = Kind::TextList;
  static std::vector<T> get(const Args& a, std::size_t i) {
    std::vector<T> out;
    out.reserve(a.texts(i)->size());
    for (const std::string& s : *a.texts(i)) out.push_back(T::from_str(s));
    return out;
  }
};
// An optional parameter of a checked factory's converter: nothing when the
// argument was not given (or None).
template <class T>
struct ArgOf<std::optional<T>> {
  static constexpr Kind kind = ArgOf<T>::kind;
  static std::optional<T> get(const Args& a, std::size_t i) {
    if (!a.given(i)) return std::nullopt;
    return ArgOf<T>::get(a, i);
  }
};

template <class A>
using arg_t = std::remove_cvref_t<A>;

template <class A>
constexpr bool is_word_arg = json::WordEnum<arg_t<A>>;
template <class A>
constexpr bool is_word_list_arg = [] {
  if constexpr (is_span<arg_t<A>>::value) return json::WordEnum<typename is_span<arg_t<A>>::element>;
  else return false;
}();
template <class A>
struct word_enum_of {
  using type = arg_t<A>;
};
template <class T>
struct word_enum_of<std::span<const T>> {
  using type = T;
};

// ---- rows --------------------------------------------------------------------------

// A required positional parameter: the group factory's next argument.
struct Pos {
  const char* name;
  bool optional = false;
  When when = When::Call;

  // An enumeration refused only when the request runs, before the factory
  // is called: nothing is made or sent.
  constexpr Pos at_run() const { return {name, optional, When::Run}; }
};
constexpr Pos arg(const char* name) { return {name}; }
// An optional keyword-only parameter feeding a checked factory's converter
// (an std::optional argument of it).
constexpr Pos opt(const char* name) { return {name, true}; }

// A setter returns its builder, which may be a class derived from the one
// declaring it (a setter every paged builder inherits).
template <class Setter>
struct setter_traits;
template <class B, class C, class A>
struct setter_traits<B& (C::*)(A) &> {
  using builder = B;
  using argument = A;
};

// An optional keyword-only parameter fed to a builder setter. Set: the
// WordSet of an enumeration parameter (void otherwise).
template <class Setter, class Set = void>
struct Kw {
  using argument = typename setter_traits<Setter>::argument;
  using set = Set;
  const char* name;
  Setter setter;
  When when = When::Call;
  bool exact_match = false;

  // An enumeration refused only when the request runs (through the
  // awaitable, or from the blocking call after the run), not at the call.
  constexpr Kw at_run() const {
    Kw k = *this;
    k.when = When::Run;
    return k;
  }
  // An enumeration parameter whose table's words are mixed-case: it accepts
  // their upper-case forms.
  constexpr auto upper_words() const {
    using E = arg_t<argument>;
    return Kw<Setter, UpperWordSet<E>>{name, setter, when};
  }
  // An enumeration parameter that accepts only these values' words.
  template <const auto& Values>
  constexpr auto only() const {
    using E = typename word_enum_of<arg_t<argument>>::type;
    return Kw<Setter, WordSet<E, &Values>>{name, setter, when, exact_match};
  }
  // An enumeration matched exactly, case included (each element of a list),
  // refused with "invalid {name} {quoted text}, expected one of: {words}"
  // when its setter is applied: still at the call, but after the factory's
  // checks and the setters before it.
  constexpr Kw exact() const {
    Kw k = *this;
    k.exact_match = true;
    k.when = When::Setter;
    return k;
  }
};

template <class B, class C, class A>
constexpr auto kw(const char* name, B& (C::*setter)(A) &) {
  using S = B& (C::*)(A) &;
  if constexpr (is_word_arg<A> || is_word_list_arg<A>) {
    return Kw<S, WordSet<typename word_enum_of<arg_t<A>>::type, nullptr>>{name, setter};
  } else {
    return Kw<S>{name, setter};
  }
}

template <class F>
struct factory_traits;
template <class R, class G, class... A>
struct factory_traits<R (G::*)(A...) const> {
  using group = G;
  using result = R;
  using arguments = std::tuple<A...>;
};
template <class R, class... A>
struct factory_traits<R (*)(A...)> {
  using result = R;
  using arguments = std::tuple<A...>;
};

// A factory whose one argument a converter makes from the row's first
// parameters (a check across several of them, such as "exactly one of"):
// the converter returns the argument, or the error raised at the call
// before any setter runs.
template <class F, class C>
struct Checked {
  F factory;
  C convert;
};
template <class F, class C>
constexpr Checked<F, C> checked(F factory, C convert) {
  return {factory, convert};
}
template <class F, class C>
struct factory_traits<Checked<F, C>> {
  using group = typename factory_traits<F>::group;
  using result = typename factory_traits<F>::result;
  using arguments = typename factory_traits<C>::arguments;
};

template <class F, class... P>
struct MethodRow {
  const char* name;
  F factory;
  std::tuple<P...> params;
  const char* docstring = "";
  // A paged route: the row also makes "iter_<name>", which walks every page.
  bool walks = false;

  constexpr MethodRow doc(const char* text) const {
    MethodRow r = *this;
    r.docstring = text;
    return r;
  }
};
// A method that makes its request with the group's factory.
template <class F, class... P>
constexpr MethodRow<F, P...> method(const char* name, F factory, P... params) {
  return {name, factory, std::tuple<P...>(params...)};
}
// A paged route: the method returns one page (from the starting cursor), and
// its twin "iter_<name>", with the same parameters and request, returns an
// iterator over every page from there.
template <class F, class... P>
constexpr MethodRow<F, P...> paged(const char* name, F factory, P... params) {
  return {name, factory, std::tuple<P...>(params...), "", true};
}

template <class G>
struct TypedShell {
  ShellClass cls;
};

template <class F, class G, class... P>
struct AccessorRow {
  const char* name;
  F factory;
  TypedShell<G>* target;
  std::tuple<P...> params;
  const char* docstring = "";

  constexpr AccessorRow doc(const char* text) const {
    AccessorRow r = *this;
    r.docstring = text;
    return r;
  }
};
// A method returning a new object of another shell, holding the group the
// factory makes (it shares the client's pool, limiter and cap).
template <class F, class G, class... P>
constexpr AccessorRow<F, G, P...> accessor(const char* name, F factory, TypedShell<G>& target,
                                           P... params) {
  static_assert(std::is_same_v<std::remove_cvref_t<typename factory_traits<F>::result>, G>,
                "the accessor's factory must make the target shell's group");
  return {name, factory, &target, std::tuple<P...>(params...)};
}

template <class MakeBuilder, class... P>
struct CtorRow {
  MakeBuilder make;
  std::tuple<P...> params;
};
// A root's constructor: the client's builder, its setters by keyword, then build().
template <class MakeBuilder, class... P>
constexpr CtorRow<MakeBuilder, P...> ctor(MakeBuilder make, P... params) {
  return {make, std::tuple<P...>(params...)};
}

// A root whose client is made by one call taking no arguments and returning
// Result<Client, Error> (no builder, no keywords). `failed` turns its error
// into the exception the constructor raises; by default the service's own.
template <class Make, class E>
struct FactoryCtorRow {
  Make make;
  PendingError (*failed)(const E&);
  std::tuple<> params{};
};
template <class C, class E>
constexpr FactoryCtorRow<Result<C, E> (*)(), E> ctor_from(
    Result<C, E> (*make)(), PendingError (*failed)(const E&) = &ServiceError<E>::map) {
  return {make, failed};
}

struct NoCtor {};

template <class G, class C, class... Rows>
struct ShellDecl {
  using group = G;
  const char* name;
  C ctor;
  std::tuple<Rows...> rows;
  const char* docs[2] = {nullptr, nullptr};

  // The class documentation of each twin.
  constexpr ShellDecl doc(const char* async_doc, const char* sync_doc) const {
    ShellDecl d = *this;
    d.docs[0] = async_doc;
    d.docs[1] = sync_doc;
    return d;
  }
};
template <class G, class... Rows>
constexpr ShellDecl<G, NoCtor, Rows...> shell(const char* name, Rows... rows) {
  return {name, NoCtor{}, std::tuple<Rows...>(rows...)};
}
template <class G, class C, class... Rows>
constexpr ShellDecl<G, C, Rows...> root(const char* name, C c, Rows... rows) {
  return {name, c, std::tuple<Rows...>(rows...)};
}

// ---- the generic bodies --------------------------------------------------------------

namespace detail {

// Row I of a declaration, reached through a type: a row inside the rows'
// tuple cannot itself be a template argument.
template <const auto& Decl, std::size_t I>
struct RowAt {
  static constexpr const auto& row = std::get<I>(Decl.rows);
};
template <const auto& Decl>
struct CtorAt {
  static constexpr const auto& row = Decl.ctor;
};

template <class P>
struct is_pos : std::false_type {};
template <>
struct is_pos<Pos> : std::true_type {};

template <class T>
struct is_std_optional : std::false_type {};
template <class T>
struct is_std_optional<std::optional<T>> : std::true_type {};

// The binder's row of parameter J, whose C++ argument type is A.
template <class A, class P>
constexpr Param param_row(const P& p) {
  if constexpr (is_pos<P>::value) {
    static_assert(!is_word_list_arg<A>, "positional enumeration lists are not supported");
    // A mismatch stops compilation here: a throw is not a constant expression.
    if (p.optional != is_std_optional<arg_t<A>>::value) throw "opt() parameters feed exactly the std::optional arguments";
    Param row{p.name, ArgOf<arg_t<A>>::kind, !p.optional, !p.optional};
    if constexpr (is_word_arg<A>) {
      row.words = &WordSet<arg_t<A>, nullptr>::words;
      row.when = p.when;
    }
    return row;
  } else {
    Param row{p.name, ArgOf<arg_t<A>>::kind, false, false};
    if constexpr (!std::is_void_v<typename P::set>) {
      row.words = &P::set::words;
      row.when = p.when;
      if (p.exact_match) row.kind = is_word_list_arg<A> ? Kind::ChoiceList : Kind::Choice;
    }
    return row;
  }
}

template <class Arguments, class Tuple, std::size_t... J>
constexpr auto param_rows(const Tuple& params, std::index_sequence<J...>) {
  constexpr std::size_t npos = std::tuple_size_v<Arguments>;
  return std::array<Param, sizeof...(J)>{[&] {
    using P = std::tuple_element_t<J, Tuple>;
    if constexpr (is_pos<P>::value) {
      static_assert(J < npos, "more positional parameters than the factory takes");
      return param_row<std::tuple_element_t<J, Arguments>>(std::get<J>(params));
    } else {
      return param_row<typename P::argument>(std::get<J>(params));
    }
  }()...};
}

template <class Tuple>
constexpr std::size_t count_pos() {
  return []<std::size_t... J>(std::index_sequence<J...>) {
    return (std::size_t{0} + ... + (is_pos<std::tuple_element_t<J, Tuple>>::value ? 1u : 0u));
  }(std::make_index_sequence<std::tuple_size_v<Tuple>>{});
}

template <class At>
using factory_t = std::remove_cvref_t<decltype(At::row.factory)>;
template <class At>
using factory_arguments = typename factory_traits<factory_t<At>>::arguments;

// The binder's table of one row: its parameters in signature order.
template <class At>
struct RowParams {
  using Tuple = std::remove_cvref_t<decltype(At::row.params)>;
  using Arguments = factory_arguments<At>;
  static_assert(count_pos<Tuple>() == std::tuple_size_v<Arguments>,
                "one positional parameter per factory argument, first in the row");
  static constexpr auto rows =
      param_rows<Arguments>(At::row.params, std::make_index_sequence<std::tuple_size_v<Tuple>>{});
};

template <class F>
struct is_checked : std::false_type {};
template <class F, class C>
struct is_checked<Checked<F, C>> : std::true_type {};

// Calls a function with the positional arguments (the first parameters).
template <class Arguments, class Fn>
auto with_positionals(const Args& a, Fn&& fn) {
  return [&]<std::size_t... J>(std::index_sequence<J...>) {
    return fn(ArgOf<arg_t<std::tuple_element_t<J, Arguments>>>::get(a, J)...);
  }(std::make_index_sequence<std::tuple_size_v<Arguments>>{});
}

// Calls the factory with the positional arguments.
template <class At, class Object>
auto call_factory(Object& object, const Args& a) {
  return with_positionals<factory_arguments<At>>(
      a, [&](auto&&... v) { return (object.*(At::row.factory))(std::forward<decltype(v)>(v)...); });
}

// The row's builder, or the refusal of its factory's converter.
template <class At, class Object>
auto make_builder(Object& object, const Args& a) {
  using F = factory_t<At>;
  using B = std::remove_cvref_t<typename factory_traits<F>::result>;
  if constexpr (is_checked<F>::value) {
    auto argument = with_positionals<factory_arguments<At>>(
        a, [](auto&&... v) { return (At::row.factory.convert)(std::forward<decltype(v)>(v)...); });
    if (!argument) return qv::Result<B, PendingError>(qv::Err{std::move(argument).error()});
    return qv::Result<B, PendingError>((object.*(At::row.factory.factory))(std::move(argument).value()));
  } else {
    return qv::Result<B, PendingError>(call_factory<At>(object, a));
  }
}

// A refused enumeration and when it is reported.
struct Refusal {
  PendingError error;
  When when;
};

// Feeds the given keyword arguments to their setters, in row order. A refused
// enumeration ends it: nothing is sent.
template <class Builder, class K>
std::optional<Refusal> apply_one(Builder& b, const K& k, const Args& a, std::size_t j) {
  using A = arg_t<typename K::argument>;
  if (!a.given(j)) return std::nullopt;
  if constexpr (is_word_arg<A>) {
    auto w = a.word(j);
    if (!w) return Refusal{std::move(w).error(), k.when};
    (b.*(k.setter))(K::set::values[static_cast<std::size_t>(*w)]);
  } else if constexpr (is_word_list_arg<A>) {
    auto w = a.word_list(j);
    if (!w) return Refusal{std::move(w).error(), k.when};
    std::vector<typename word_enum_of<A>::type> values;
    values.reserve(w->size());
    for (int i : *w) values.push_back(K::set::values[static_cast<std::size_t>(i)]);
    (b.*(k.setter))(A(values));
  } else {
    (b.*(k.setter))(ArgOf<A>::get(a, j));
  }
  return std::nullopt;
}

template <class At, class Builder>
std::optional<Refusal> apply_setters(Builder& b, const Args& a) {
  using Tuple = std::remove_cvref_t<decltype(At::row.params)>;
  std::optional<Refusal> refused;
  [&]<std::size_t... J>(std::index_sequence<J...>) {
    (void)((refused = [&]() -> std::optional<Refusal> {
              using P = std::tuple_element_t<J, Tuple>;
              if constexpr (is_pos<P>::value) {
                return std::nullopt;
              } else {
                return apply_one(b, std::get<J>(At::row.params), a, J);
              }
            }(),
            !refused) &&
           ...);
  }(std::make_index_sequence<std::tuple_size_v<Tuple>>{});
  return refused;
}

template <class T>
struct is_awaitable : std::false_type {};
template <class T>
struct is_awaitable<boost::asio::awaitable<T>> : std::true_type {};

// A factory that sends at once: the group stays alive with the task.
template <class At, class G>
Task run_awaitable(std::shared_ptr<const G> group, Args a) {
  co_return finish(co_await call_factory<At>(*group, a));
}

template <class B>
Task send_built(B builder, std::optional<PendingError> refused) {
  if (refused) co_return Yield::error(std::move(*refused));
  co_return finish(co_await std::move(builder).send());
}

// The first refused run-time enumeration among the positional arguments.
template <class At>
std::optional<PendingError> refused_positionals(const Args& a) {
  using Arguments = factory_arguments<At>;
  std::optional<PendingError> refused;
  [&]<std::size_t... J>(std::index_sequence<J...>) {
    (void)((refused = [&]() -> std::optional<PendingError> {
              if constexpr (is_word_arg<std::tuple_element_t<J, Arguments>>) {
                auto w = a.word(J);
                if (!w) return std::move(w).error();
              }
              return std::nullopt;
            }(),
            !refused) &&
           ...);
  }(std::make_index_sequence<std::tuple_size_v<Arguments>>{});
  return refused;
}

inline Task refuse_at_run(PendingError e) { co_return Yield::error(std::move(e)); }

// The builder is made and its setters applied at the call, with the lock
// held, so every refusal but the run-time ones is raised before any event
// loop is looked up or the lock is released; the task only sends. A refused
// run-time positional enumeration makes nothing: the factory needs its value.
template <class At, class G>
qv::Result<Task, PendingError> start_method(const Held& held, Args& a) {
  if (auto refused = refused_positionals<At>(a)) return refuse_at_run(std::move(*refused));
  auto group = std::static_pointer_cast<const G>(held);
  if constexpr (is_awaitable<typename factory_traits<factory_t<At>>::result>::value) {
    return run_awaitable<At>(std::move(group), std::move(a));
  } else {
    auto made = make_builder<At>(*group, a);
    if (!made) return qv::Err{std::move(made).error()};
    auto refused = apply_setters<At>(*made, a);
    if (refused && refused->when != When::Run) return qv::Err{std::move(refused->error)};
    std::optional<PendingError> later;
    if (refused) later = std::move(refused->error);
    return send_built(std::move(made).value(), std::move(later));
  }
}

// The pages of one walk, erased to what the page iterators need.
template <class Stream>
class StreamSource final : public PageSource {
 public:
  explicit StreamSource(Stream s) : s_(std::move(s)) {}
  boost::asio::awaitable<std::optional<Yield>> pull() override {
    auto item = co_await s_.next();
    if (!item) co_return std::nullopt;
    co_return finish(std::move(*item));
  }

 private:
  Stream s_;
};

// iter_<name>: the same conversions and request as the paged method; sends
// nothing and needs no event loop.
template <class At, class G>
PyObject* run_walk(PyObject*, const Held& held, Args& a, Twin twin) {
  const G& group = *static_cast<const G*>(held.get());
  auto made = make_builder<At>(group, a);
  if (!made) return raise_pending(made.error());
  if (auto refused = apply_setters<At>(*made, a)) return raise_pending(refused->error);
  auto stream = std::move(made).value().pages();
  return make_page_iterator(std::make_unique<StreamSource<decltype(stream)>>(std::move(stream)), twin);
}

template <class At, class G>
PyObject* run_accessor(PyObject*, const Held& held, Args& a, Twin twin) {
  const G& group = *static_cast<const G*>(held.get());
  using Made = std::remove_cvref_t<typename factory_traits<factory_t<At>>::result>;
  return make_shell(At::row.target->cls, twin, std::make_shared<Made>(call_factory<At>(group, a)));
}

template <class R>
struct is_accessor : std::false_type {};
template <class F, class G, class... P>
struct is_accessor<AccessorRow<F, G, P...>> : std::true_type {};

// "iter_<name>" and its docstring, made once per paged row.
template <class At>
struct WalkTexts {
  static constexpr std::string_view prefix = "iter_";
  static constexpr std::string_view head = "Walks every page of `";
  static constexpr std::string_view tail = "`, re-sending these filters on each one.";
  static constexpr std::size_t n = std::char_traits<char>::length(At::row.name);
  template <std::size_t L>
  static constexpr std::array<char, L> join(std::string_view a, std::string_view b, std::string_view c) {
    std::array<char, L> out{};
    std::size_t k = 0;
    for (char ch : a) out[k++] = ch;
    for (char ch : b) out[k++] = ch;
    for (char ch : c) out[k++] = ch;
    return out;
  }
  static constexpr auto name = join<prefix.size() + n + 1>(prefix, std::string_view(At::row.name, n), "");
  static constexpr auto doc =
      join<head.size() + n + tail.size() + 1>(head, std::string_view(At::row.name, n), tail);
};

template <const auto& Decl, std::size_t I>
constexpr std::size_t method_count() {
  using Row = std::remove_cvref_t<decltype(RowAt<Decl, I>::row)>;
  if constexpr (is_accessor<Row>::value) return 1;
  else return RowAt<Decl, I>::row.walks ? 2 : 1;
}

// The Python methods of row I: one, or a paged route and its walk.
template <const auto& Decl, std::size_t I>
constexpr auto method_entries() {
  using G = typename std::remove_cvref_t<decltype(Decl)>::group;
  using At = RowAt<Decl, I>;
  using Row = std::remove_cvref_t<decltype(At::row)>;
  constexpr const auto& params = RowParams<At>::rows;
  if constexpr (is_accessor<Row>::value) {
    return std::array<Method, 1>{Method{At::row.name, params, nullptr, &run_accessor<At, G>, At::row.docstring}};
  } else if constexpr (At::row.walks) {
    return std::array<Method, 2>{
        Method{At::row.name, params, &start_method<At, G>, nullptr, At::row.docstring},
        Method{WalkTexts<At>::name.data(), params, nullptr, &run_walk<At, G>, WalkTexts<At>::doc.data()}};
  } else {
    return std::array<Method, 1>{Method{At::row.name, params, &start_method<At, G>, nullptr, At::row.docstring}};
  }
}

// The root's constructor body: builder, setters, build().
template <const auto& Decl>
qv::Result<Held, PendingError> construct(Args& a) {
  using G = typename std::remove_cvref_t<decltype(Decl)>::group;
  using At = CtorAt<Decl>;
  auto builder = (At::row.make)();
  if (auto refused = apply_setters<At>(builder, a)) return qv::Err{std::move(refused->error)};
  auto built = builder.build();
  if (!built) return qv::Err{ServiceError<std::remove_cvref_t<decltype(built.error())>>::map(built.error())};
  return Held(std::make_shared<G>(std::move(built).value()));
}

template <class R>
struct is_factory_ctor : std::false_type {};
template <class M, class E>
struct is_factory_ctor<FactoryCtorRow<M, E>> : std::true_type {};

// The body of a root made by ctor_from: the one call, nothing else.
template <const auto& Decl>
qv::Result<Held, PendingError> construct_from(Args&) {
  using G = typename std::remove_cvref_t<decltype(Decl)>::group;
  auto built = (Decl.ctor.make)();
  if (!built) return qv::Err{Decl.ctor.failed(built.error())};
  return Held(std::make_shared<G>(std::move(built).value()));
}

template <const auto& Decl>
struct CtorParams {
  using Tuple = std::remove_cvref_t<decltype(Decl.ctor.params)>;
  static constexpr auto rows = param_rows<std::tuple<>>(Decl.ctor.params,
                                                        std::make_index_sequence<std::tuple_size_v<Tuple>>{});
};

}  // namespace detail

// Makes the client class of a declaration; its twin comes with it.
template <const auto& Decl>
TypedShell<typename std::remove_cvref_t<decltype(Decl)>::group> define() {
  using D = std::remove_cvref_t<decltype(Decl)>;
  constexpr std::size_t rows = std::tuple_size_v<std::remove_cvref_t<decltype(Decl.rows)>>;
  constexpr std::size_t n = []<std::size_t... I>(std::index_sequence<I...>) {
    return (std::size_t{0} + ... + detail::method_count<Decl, I>());
  }(std::make_index_sequence<rows>{});
  static_assert(n <= kMaxMethods, "too many methods in one class");
  static constexpr auto methods = []<std::size_t... I>(std::index_sequence<I...>) {
    std::array<Method, n> out{};
    std::size_t k = 0;
    auto append = [&](const auto& entries) {
      for (const Method& m : entries) out[k++] = m;
    };
    (append(detail::method_entries<Decl, I>()), ...);
    return out;
  }(std::make_index_sequence<rows>{});
  const Ctor* made_ctor = nullptr;
  if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(Decl.ctor)>, NoCtor>) {
    if constexpr (detail::is_factory_ctor<std::remove_cvref_t<decltype(Decl.ctor)>>::value) {
      static const Ctor c{detail::CtorParams<Decl>::rows, &detail::construct_from<Decl>};
      made_ctor = &c;
    } else {
      static const Ctor c{detail::CtorParams<Decl>::rows, &detail::construct<Decl>};
      made_ctor = &c;
    }
  }
  return TypedShell<typename D::group>{ShellClass{Decl.name, methods, made_ctor, {Decl.docs[0], Decl.docs[1]}}};
}

}  // namespace qv::py
