// Record classes made from a record's field table: one attribute per
// written field, named after the member and reading the key the writer
// writes it under.
//
//   QV_PY_RECORD(data::Trade, {"bio", "profile_image", "profile_image_optimized"});
//
// The class takes the record's own name from its field table; a class
// renamed for Python says so once, next to its record class:
//
//   template <>
//   inline constexpr std::string_view py_name<clob::Market> = "ClobMarket";
#pragma once

#include <Python.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "bindings/py.hpp"
#include "bindings/record.hpp"
#include "json/record.hpp"
#include "json/words.hpp"

namespace qv::py {

// The Python class of record type T, declared with QV_PY_RECORD.
template <class T>
extern RecordClass py_record;

// The name of that class: the record's name in its field table, unless
// specialised. Table names are literals, so each ends in a NUL.
template <json::Described T>
inline constexpr std::string_view py_name = json::RecordInfo<T>::desc.name;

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
    for (std::size_t slot = 0; slot < Info::N; ++slot) {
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
    return member_to_py(r.*(std::get<I>(Info::desc.fields).member));
  }
  static constexpr auto getters = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<PyObject* (*)(const T&), Info::N>{&get<I>...};
  }(std::make_index_sequence<Info::N>{});
  static constexpr auto field_at_slot = [] {
    std::array<std::size_t, Info::N == 0 ? 1 : Info::N> at{};
    for (std::size_t i = 0; i < Info::N; ++i) at[Info::out_slot[i]] = i;
    return at;
  }();
  // GIL held; made on first use and kept for the process.
  static PyObject** key_objects() {
    static PyObject** keys = [] {
      auto** k = new PyObject*[Info::N == 0 ? 1 : Info::N]();
      for (std::size_t slot = 0; slot < Info::N; ++slot) {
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
  if (f.name.empty()) return;
  for (std::string_view o : omit) {
    if (o == f.name) return;
  }
  // Both texts are literals of the field table, so they end in a NUL.
  out.push_back(Attr{f.name.data(), f.out_key().data(), static_cast<int>(I)});
}

}  // namespace detail

// The attributes of T's class: its written fields in declaration order, less
// the members named in `omit` (their keys still show in to_dict(), str()
// and repr()).
template <json::Described T>
RecordClass record_class(std::initializer_list<std::string_view> omit = {}) {
  std::vector<Attr> attrs;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (detail::add_attr<std::tuple_element_t<I, std::remove_cvref_t<decltype(json::RecordInfo<T>::desc.fields)>>, I>(
         attrs, std::get<I>(json::RecordInfo<T>::desc.fields), omit),
     ...);
  }(std::make_index_sequence<json::RecordInfo<T>::N>{});
  return RecordClass{py_name<T>.data(), std::move(attrs)};
}

#define QV_PY_RECORD(Type, ...) \
  template <>                   \
  inline ::qv::py::RecordClass py_record<Type> = ::qv::py::record_class<Type>(__VA_ARGS__)

// A class whose attributes follow the byte order of the keys they read, which
// is the order of its to_dict() (the second generation's rule), whatever the
// order of the record's fields.
template <json::Described T>
RecordClass record_class_in_key_order() {
  RecordClass cls = record_class<T>();
  std::stable_sort(cls.attrs.begin(), cls.attrs.end(), [](const Attr& a, const Attr& b) {
    return std::string_view(a.key) < std::string_view(b.key);
  });
  return cls;
}

#define QV_PY_RECORD_IN_KEY_ORDER(Type) \
  template <>                            \
  inline ::qv::py::RecordClass py_record<Type> = ::qv::py::record_class_in_key_order<Type>()

// A class whose attributes are exactly the members named in `only`, in that
// order: a record with many keys of which few are attributes. Every other
// written key shows only in to_dict(), str() and repr().
template <json::Described T>
RecordClass record_class_only(std::initializer_list<std::string_view> only) {
  RecordClass all = record_class<T>();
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
  return RecordClass{all.name, std::move(attrs)};
}

namespace detail {
// Whether every name is a written member of T (a misspelt attribute fails
// to compile instead of vanishing from its class).
template <json::Described T>
consteval bool names_written_members(std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    bool found = std::apply([&](const auto&... f) { return ((f.name == n) || ...); },
                            json::RecordInfo<T>::desc.fields);
    if (!found) return false;
  }
  return true;
}
}  // namespace detail

#define QV_PY_RECORD_ONLY(Type, ...)                                                 \
  static_assert(::qv::py::detail::names_written_members<Type>({__VA_ARGS__}),        \
                "an attribute of " #Type " names no written member");              \
  template <>                                                                        \
  inline ::qv::py::RecordClass py_record<Type> = ::qv::py::record_class_only<Type>({__VA_ARGS__})

}  // namespace qv::py
