// Declarative records: one table per record type drives both its reader and
// its writer.
//
//   struct PortfolioValue {
//     std::string proxy_wallet;
//     double value = 0;
//     static constexpr auto json_record() {
//       using qv::json::field;
//       return qv::json::record("PortfolioValue",
//                               field("proxy_wallet", &PortfolioValue::proxy_wallet),
//                               field("value", &PortfolioValue::value));
//     }
//   };
//
// The member's C++ type picks its reader: std::string (text), double (f64),
// uint32_t, uint64_t, int32_t, int64_t, bool, qv::json::Value (any JSON
// value), a record, std::vector<X> (list), std::optional<X> (null or absent
// gives no value), and enumerations with a word table (json_enum, below).
// A field is required unless its type is std::optional or it is marked
// or_empty(). Field modifiers, chained:
//   .or_empty()          a list that may be absent (empty then), also when an
//                        array-form record ends before it
//   .or_default()        the same for any member type: an absent key, or an
//                        array form that ended before the field, leaves the
//                        member as default-constructed (null still goes to
//                        the member's reader, which may refuse it)
//   .write_as("key")     written under another key than the one read
//   .read_with(fn)       bool fn(Reader&, X&) reads the value instead of X's
//                        codec (X: the member type without std::optional)
// Other leaf types plug in by specializing qv::json::Codec<T> with
//   static bool read(Reader&, T& out);   // out is default-constructed
//   static Value write(const T&);
//
// Reading follows the record rules: object form with undeclared keys skipped
// (validated), a declared key twice -> "duplicate field `k`", the first
// missing required key in declaration order -> "missing field `k`"; array
// form with one element per field in declaration order; anything else ->
// "invalid type: ..., expected struct Name".
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/reader.hpp"
#include "json/value.hpp"
#include "json/words.hpp"
#include "util/result.hpp"

namespace qv::json {

// How a C++ type is read from and written to JSON. Specialized below for the
// built-in kinds; records and word-table enums are found automatically.
template <class T>
struct Codec;

namespace detail {
// "unknown variant `X`, expected `A`" / "... expected `A` or `B`" /
// "... expected one of `A`, `B`, `C`".
std::string unknown_variant_text(std::string_view given, const std::string_view* words,
                                 std::size_t n);
}  // namespace detail

namespace detail {
// Writes a value the caller no longer needs, moving its texts and lists into
// the result where the codec can; a plain copy otherwise.
template <class M>
Value write_owned(M& m) {
  if constexpr (requires { Codec<M>::write_owned(m); }) {
    return Codec<M>::write_owned(m);
  } else {
    return Codec<M>::write(m);
  }
}
}  // namespace detail

namespace detail {
template <class T>
struct optional_of {
  static constexpr bool value = false;
  using type = T;
};
template <class T>
struct optional_of<std::optional<T>> {
  static constexpr bool value = true;
  using type = T;
};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
}  // namespace detail

// ---------------------------------------------------------------- fields

template <class R, class M>
struct Field {
  using record_type = R;
  using member_type = M;
  using inner_type = typename detail::optional_of<M>::type;
  static constexpr bool is_optional = detail::optional_of<M>::value;
  using ReadHook = bool (*)(Reader&, inner_type&);

  std::string_view key;
  M R::*member;
  std::string_view name{};  // the member's own name (the Python attribute)
  std::string_view written_key{};
  bool empty_when_absent = false;
  ReadHook read_hook = nullptr;

  constexpr Field or_empty() const {
    static_assert(detail::is_vector<M>::value, "or_empty() is for list fields");
    Field f = *this;
    f.empty_when_absent = true;
    return f;
  }
  constexpr Field or_default() const {
    Field f = *this;
    f.empty_when_absent = true;
    return f;
  }
  constexpr Field write_as(std::string_view k) const {
    Field f = *this;
    f.written_key = k;
    return f;
  }
  constexpr Field read_with(ReadHook h) const {
    Field f = *this;
    f.read_hook = h;
    return f;
  }
  constexpr std::string_view out_key() const { return written_key.empty() ? key : written_key; }
  constexpr bool required() const { return !is_optional && !empty_when_absent; }
};

template <class R, class M>
constexpr Field<R, M> field(std::string_view key, M R::*member, std::string_view name = {}) {
  return Field<R, M>{key, member, name};
}

// A field with its member's name attached, the form every service record
// uses: the name becomes the attribute of the record's Python class.
//   QV_FIELD(Position, "proxyWallet", proxy_wallet)
#define QV_FIELD(Rec, key, member) ::qv::json::field(key, &Rec::member, #member)

template <class R, class... F>
struct RecordDesc {
  std::string_view name;
  std::tuple<F...> fields;
  static constexpr std::size_t size = sizeof...(F);
};

// The record's name (for "struct Name") and its fields in declaration order.
template <class F0, class... F>
constexpr RecordDesc<typename F0::record_type, F0, F...> record(std::string_view name, F0 f0, F... f) {
  return {name, std::tuple<F0, F...>(f0, f...)};
}

template <class T>
concept Described = requires { T::json_record(); };

// ---------------------------------------------------------------- codecs

template <>
struct Codec<std::string> {
  static bool read(Reader& r, std::string& out) { return r.read_string(out); }
  static Value write(const std::string& v) { return Value(v); }
  static Value write_owned(std::string& v) { return Value(std::move(v)); }
};
template <>
struct Codec<double> {
  static bool read(Reader& r, double& out) { return r.read_f64(out); }
  static Value write(double v) { return std::isfinite(v) ? Value(v) : Value(); }
};
template <>
struct Codec<bool> {
  static bool read(Reader& r, bool& out) { return r.read_bool(out); }
  static Value write(bool v) { return Value::boolean(v); }
};
template <>
struct Codec<uint64_t> {
  static bool read(Reader& r, uint64_t& out) { return r.read_u64(out); }
  static Value write(uint64_t v) { return Value::u64(v); }
};
template <>
struct Codec<uint32_t> {
  static bool read(Reader& r, uint32_t& out) { return r.read_u32(out); }
  static Value write(uint32_t v) { return Value::u64(v); }
};
template <>
struct Codec<int64_t> {
  static bool read(Reader& r, int64_t& out) { return r.read_i64(out); }
  static Value write(int64_t v) { return Value::i64(v); }
};
template <>
struct Codec<int32_t> {
  static bool read(Reader& r, int32_t& out) { return r.read_i32(out); }
  static Value write(int32_t v) { return Value::i64(v); }
};
template <>
struct Codec<Value> {
  static bool read(Reader& r, Value& out) { return r.read_value(out, DuplicateKeys::LastWins); }
  static Value write(const Value& v) { return v; }
  static Value write_owned(Value& v) { return std::move(v); }
};

template <class T>
struct Codec<std::optional<T>> {
  static bool read(Reader& r, std::optional<T>& out) {
    bool was_null;
    if (!r.read_null(was_null)) return false;
    if (was_null) {
      out.reset();
      return true;
    }
    return Codec<T>::read(r, out.emplace());
  }
  static Value write(const std::optional<T>& v) { return v ? Codec<T>::write(*v) : Value(); }
  static Value write_owned(std::optional<T>& v) { return v ? detail::write_owned(*v) : Value(); }
};

template <class T>
struct Codec<std::vector<T>> {
  static bool read(Reader& r, std::vector<T>& out) {
    if (!r.at_top()) {
      return r.read_array([&out](Reader& rr) {
        out.emplace_back();
        return Codec<T>::read(rr, out.back());
      });
    }
    // The document's own list is most of the body: once a few elements are
    // read, room for the rest is reserved from their average length, so the
    // list does not regrow and move every element as it goes.
    std::size_t first = 0;
    return r.read_array([&](Reader& rr) {
      if (out.empty()) {
        first = rr.index();
      } else if (out.size() == kSample) {
        reserve_rest(out, rr.index() - first, rr.text().size() - rr.index());
      }
      out.emplace_back();
      return Codec<T>::read(rr, out.back());
    });
  }
  static Value write(const std::vector<T>& v) {
    Array a;
    a.reserve(v.size());
    for (const T& e : v) a.push_back(Codec<T>::write(e));
    return Value(std::move(a));
  }
  static Value write_owned(std::vector<T>& v) {
    Array a;
    a.reserve(v.size());
    for (T& e : v) a.push_back(detail::write_owned(e));
    return Value(std::move(a));
  }

 private:
  static constexpr std::size_t kSample = 8;
  // `used` text bytes held the first kSample elements; `rest` bytes remain.
  // The reservation never takes more than twice the remaining text, so a
  // body whose first elements are short and whose last one is huge cannot
  // make it reserve an outsized block.
  static void reserve_rest(std::vector<T>& out, std::size_t used, std::size_t rest) {
    const std::size_t per = std::max<std::size_t>(used / kSample, 1);
    std::size_t more = rest / per;
    more += more / 16 + 1;
    more = std::min(more, 2 * rest / sizeof(T) + 1);
    if (more > kSample) out.reserve(out.size() + more);
  }
};

// A word-table enumeration: a string (never refused for its content), or the
// one-key object form {"BUY":null}; any other value is "expected value".
template <WordEnum E>
struct Codec<E> {
  static bool read(Reader& r, E& out) {
    int c = r.peek();
    if (c == '"') {
      std::string_view s;
      if (!r.read_string_view(s)) return false;
      return pick(r, s, out);
    }
    if (c == '{') return read_keyed(r, out);
    if (c < 0) return r.fail_at_peek("EOF while parsing a value");
    return r.fail_at_peek("expected value");
  }
  static Value write(E e) { return Value(std::string(enum_text(e))); }

 private:
  static bool pick(Reader& r, std::string_view s, E& out) {
    constexpr const auto& t = enum_table<E>;
    if (auto e = t.find(s)) {
      out = *e;
      return true;
    }
    if (t.catch_all) {
      out = *t.catch_all;
      return true;
    }
    std::array<std::string_view, t.size> words{};
    for (std::size_t i = 0; i < t.size; ++i) words[i] = t.words[i].first;
    return r.fail_pending(detail::unknown_variant_text(s, words.data(), words.size()));
  }
  static bool read_keyed(Reader& r, E& out) {
    if (!r.enter()) return false;
    r.bump();
    int c = r.peek();
    if (c < 0) return r.fail_at_peek("EOF while parsing an object");
    if (c != '"') return r.invalid_type("variant identifier");
    std::string_view s;
    if (!r.read_string_view(s)) return false;
    E e{};
    if (!pick(r, s, e)) return false;
    bool was_null;
    if (!r.object_colon() || !r.read_null(was_null)) return false;
    if (!was_null) return r.invalid_type("unit");
    c = r.peek();
    if (c < 0) return r.fail_at_index("EOF while parsing an object");
    if (c != '}') return r.fail_at_index("expected value");
    r.bump();
    r.leave();
    out = e;
    return true;
  }
};

// ---------------------------------------------------------------- records

namespace detail {

template <class F, class M>
bool read_member(const F& f, Reader& r, M& m) {
  using Inner = typename F::inner_type;
  if constexpr (F::is_optional) {
    bool was_null;
    if (!r.read_null(was_null)) return false;
    if (was_null) {
      m.reset();
      return true;
    }
    Inner& in = m.emplace();
    return f.read_hook ? f.read_hook(r, in) : Codec<Inner>::read(r, in);
  } else {
    return f.read_hook ? f.read_hook(r, m) : Codec<M>::read(r, m);
  }
}

// Writes one field into its slot of the object; `Owned` moves out of the
// record (which the caller drops afterwards) instead of copying.
template <bool Owned, class F, class R>
void write_member(const F& f, R& rec, Member& slot) {
  auto& m = rec.*(f.member);
  Value v;
  if constexpr (F::is_optional) {
    if (m) {
      if constexpr (Owned) v = write_owned(*m);
      else v = Codec<typename F::inner_type>::write(*m);
    }
  } else {
    if constexpr (Owned) v = write_owned(m);
    else v = Codec<typename F::member_type>::write(m);
  }
  slot = Member{std::string(f.out_key()), std::move(v)};
}

inline bool same_key(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && same_bytes(a.data(), b.data(), a.size());
}

constexpr bool key_before(std::string_view a, std::string_view b) noexcept {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

std::string struct_text(std::string_view name);
std::string length_text(std::string_view name, std::size_t n);
std::string field_message(std::string_view what, std::string_view key);

}  // namespace detail

template <Described T>
struct RecordInfo {
  static constexpr auto desc = T::json_record();
  static constexpr std::size_t N = decltype(desc)::size;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  using ReadFn = bool (*)(Reader&, T&);

  static constexpr std::array<std::string_view, N> keys =
      std::apply([](const auto&... f) { return std::array<std::string_view, N>{f.key...}; }, desc.fields);
  static_assert([] {
    for (std::string_view k : keys)
      for (char c : k)
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
  }(), "a record key is matched in place, so it must need no escape");
  static constexpr std::array<bool, N> required =
      std::apply([](const auto&... f) { return std::array<bool, N>{f.required()...}; }, desc.fields);
  static constexpr std::array<bool, N> or_empty =
      std::apply([](const auto&... f) { return std::array<bool, N>{f.empty_when_absent...}; }, desc.fields);
  // Field indices ordered by (key length, key bytes), for the lookup.
  static constexpr std::array<std::size_t, N> by_key = [] {
    std::array<std::size_t, N> idx{};
    for (std::size_t i = 0; i < N; ++i) idx[i] = i;
    std::sort(idx.begin(), idx.end(), [](std::size_t a, std::size_t b) { return detail::key_before(keys[a], keys[b]); });
    return idx;
  }();

  template <std::size_t I>
  static bool read_field(Reader& r, T& out) {
    constexpr const auto& f = std::get<I>(desc.fields);
    return detail::read_member(f, r, out.*(f.member));
  }
  template <std::size_t... I>
  static constexpr std::array<ReadFn, N> make_readers(std::index_sequence<I...>) {
    return {&read_field<I>...};
  }
  static constexpr std::array<ReadFn, N> readers = make_readers(std::make_index_sequence<N>{});

  // Keys are matched by length first, then bytes; the field after the last
  // one matched is tried first, since answers tend to keep one key order.
  static std::size_t find(std::string_view key, std::size_t hint) noexcept {
    if (hint < N && detail::same_key(keys[hint], key)) return hint;
    std::size_t lo = 0, hi = N;
    while (lo < hi) {
      std::size_t mid = (lo + hi) / 2;
      if (detail::key_before(keys[by_key[mid]], key))
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo < N && detail::same_key(keys[by_key[lo]], key)) return by_key[lo];
    return npos;
  }

  static const std::string& type_text() {
    // Never destroyed: runtime threads may still read it while the process exits.
    static const std::string& s = *new std::string(detail::struct_text(desc.name));
    return s;
  }

  static bool read_object(Reader& r, T& out) {
    std::bitset<N == 0 ? 1 : N> seen;
    bool first = true;
    std::size_t hint = 0;
    for (;;) {
      std::string_view key;
      // Answers tend to keep one key order: the key after the last one
      // matched is tried in place first.
      int s = r.object_next(first, key, hint < N ? keys[hint] : std::string_view());
      if (s < 0) return false;
      if (s == 0) break;
      std::size_t i = s == 2 ? hint : find(key, hint);
      if (i == npos) {
        if (!r.object_colon() || !r.skip_value()) return false;
        continue;
      }
      if (seen[i]) return r.fail_pending(detail::field_message("duplicate field", key));
      seen[i] = true;
      hint = i + 1;
      if (!r.object_colon() || !readers[i](r, out)) return false;
    }
    r.bump();
    for (std::size_t i = 0; i < N; ++i)
      if (required[i] && !seen[i]) return r.fail_at_index(detail::field_message("missing field", keys[i]));
    return true;
  }

  static bool read_array(Reader& r, T& out) {
    bool first = true;
    bool ended = false;
    for (std::size_t i = 0; i < N; ++i) {
      if (!ended) {
        int s = r.array_next(first);
        if (s < 0) return false;
        ended = s == 0;
      }
      if (ended) {
        if (or_empty[i]) continue;
        return r.fail_pending("invalid length " + std::to_string(i) + ", expected " +
                              detail::length_text(desc.name, N));
      }
      if (!readers[i](r, out)) return false;
    }
    int c = r.peek();
    if (c == ']') {
      r.bump();
      return true;
    }
    if (c < 0) return r.fail_at_peek("EOF while parsing a list");
    if (c == ',') {
      r.bump();
      if (r.peek() == ']') return r.fail_at_peek("trailing comma");
    }
    return r.fail_at_peek("trailing characters");
  }

  static bool read(Reader& r, T& out) {
    int c = r.peek();
    if (c == '{' || c == '[') {
      if (!r.enter()) return false;
      r.bump();
      bool ok = c == '{' ? read_object(r, out) : read_array(r, out);
      if (!ok) r.settle(c == '{' ? '}' : ']');
      r.leave();
      return ok;
    }
    if (c < 0) return r.fail_at_peek("EOF while parsing a value");
    return r.invalid_type(type_text());
  }

  // The written object's members in key order: each field goes straight to
  // its slot, so writing a record never sorts.
  static constexpr std::array<std::string_view, N> out_keys =
      std::apply([](const auto&... f) { return std::array<std::string_view, N>{f.out_key()...}; }, desc.fields);
  // Fields sorted by the key they are written under; sorting keeps the
  // compile-time work small for records with a hundred fields and more.
  static constexpr std::array<std::size_t, N> by_out_key = [] {
    std::array<std::size_t, N> idx{};
    for (std::size_t i = 0; i < N; ++i) idx[i] = i;
    std::sort(idx.begin(), idx.end(), [](std::size_t a, std::size_t b) { return out_keys[a] < out_keys[b]; });
    return idx;
  }();
  static constexpr std::array<std::size_t, N> out_slot = [] {
    std::array<std::size_t, N> slot{};
    for (std::size_t k = 0; k < N; ++k) slot[by_out_key[k]] = k;
    return slot;
  }();
  static_assert([] {
    for (std::size_t k = 1; k < N; ++k)
      if (out_keys[by_out_key[k - 1]] == out_keys[by_out_key[k]]) return false;
    return true;
  }(), "two fields of a record are written under one key");

  template <bool Owned, class R>
  static Value write_impl(R& rec) {
    Object members(N);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (detail::write_member<Owned>(std::get<I>(desc.fields), rec, members[out_slot[I]]), ...);
    }(std::make_index_sequence<N>{});
    return Value::sorted_object(std::move(members));
  }
  static Value write(const T& rec) { return write_impl<false>(rec); }
  static Value write_owned(T& rec) { return write_impl<true>(rec); }
};

template <Described T>
struct Codec<T> {
  static bool read(Reader& r, T& out) { return RecordInfo<T>::read(r, out); }
  static Value write(const T& v) { return RecordInfo<T>::write(v); }
  static Value write_owned(T& v) { return RecordInfo<T>::write_owned(v); }
};

// Reads free-form JSON that must be an object ("invalid type: ..., expected
// a map" otherwise); for use with read_with().
bool read_map_value(Reader& r, Value& out);

// ---------------------------------------------------------------- entry points

// Exactly one value of T with optional whitespace around it; anything after
// it fails with "trailing characters", an empty body with "EOF while parsing
// a value". T: a record, std::vector / std::optional of one, Value, or a
// scalar.
template <class T>
Result<T, Error> read_document(std::string_view text) {
  Reader r(text);
  T out{};
  if (!Codec<T>::read(r, out) || !r.finish()) {
    r.settle('\0');
    return Err{r.take_error()};
  }
  return out;
}

// A record (or any codec type) written as a free-form value: every declared
// key, absent optionals as null, floats as floats (non-finite as null).
template <class T>
Value to_value(const T& v) {
  return Codec<T>::write(v);
}
// The same from a value the caller is done with: its texts and lists are
// moved into the result rather than copied.
template <class T>
  requires(!std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>)
Value to_value(T&& v) {
  return detail::write_owned(v);
}

}  // namespace qv::json
