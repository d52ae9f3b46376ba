// Argument kinds: what a C++ setter or factory argument type is from
// Python (the binder's kind, the words an enumeration accepts) and how its
// converted value is read back.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "bindings/binder.hpp"
#include "core/request_builder.hpp"
#include "json/words.hpp"

namespace qv::py {

// The values a Python enumeration argument accepts: every value of E's
// table, or only those in *Only (an endpoint that takes fewer values than
// the service sends back).
template <class E, auto Only>
struct WordValues {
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
};

// Those values' words as the argument's rule matches them: the table's own
// words (Exact), or their ASCII upper-case forms (Upper: the caller's text
// is upper-cased before it is matched, so a table of mixed-case words such
// as "Event" still matches). The value sent is the table's own word either
// way.
template <class E, auto Only, Match M>
struct WordSet : WordValues<E, Only> {
  using WordValues<E, Only>::N;
  using WordValues<E, Only>::table;
  using WordValues<E, Only>::values;
  static constexpr std::size_t kMaxWord = 48;
  static constexpr std::array<std::array<char, kMaxWord>, N> upper = [] {
    std::array<std::array<char, kMaxWord>, N> u{};
    if constexpr (M == Match::Upper) {
      for (std::size_t i = 0; i < N; ++i) {
        std::string_view w = table.text(values[i]);
        if (w.size() >= kMaxWord) throw "word too long for an upper-cased word set";
        for (std::size_t j = 0; j < w.size(); ++j) {
          char c = w[j];
          u[i][j] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
      }
    }
    return u;
  }();
  // Word tables are made of literals, so each word ends in a NUL.
  static constexpr std::array<const char*, N> texts = [] {
    std::array<const char*, N> t{};
    for (std::size_t i = 0; i < N; ++i) t[i] = M == Match::Upper ? upper[i].data() : table.text(values[i]).data();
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
// An enumeration: the index of the matched word picks the value (a
// positional one takes its table's every value).
template <json::WordEnum E>
struct ArgOf<E> {
  static constexpr Kind kind = Kind::Word;
  static E get(const Args& a, std::size_t i) {
    return WordValues<E, nullptr>::values[static_cast<std::size_t>(*a.word(i))];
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

}  // namespace qv::py
