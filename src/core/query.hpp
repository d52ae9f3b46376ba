// Query pairs: the text form of each value type, the ordered pair list with
// its three builder operations, and the form-encoding of the query string.
#pragma once

#include <concepts>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/words.hpp"

namespace qv::core {

// Keys may repeat; the wire order is the order the pairs were added.
using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// ---- text forms ------------------------------------------------------------

std::string query_text(std::string_view v);
inline std::string query_text(const std::string& v) { return v; }
inline std::string query_text(const char* v) { return std::string(v); }
std::string query_text(bool v);
std::string query_text(long long v);
std::string query_text(unsigned long long v);
// Shortest round-trip digits in plain positional form; "-0", "NaN", "inf",
// "-inf" for the special values.
std::string query_text(double v);

template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, char>)
std::string query_text(I v) {
  if constexpr (std::is_signed_v<I>) return query_text(static_cast<long long>(v));
  else return query_text(static_cast<unsigned long long>(v));
}

// An enumeration is sent as its word (its word table, json/words.hpp).
template <json::WordEnum E>
std::string query_text(E e) {
  return std::string(json::enum_text(e));
}

template <class T>
concept QueryValue = requires(const T& v) {
  requires std::constructible_from<std::string, decltype(query_text(v))>;
};

// ---- form-encoding ---------------------------------------------------------

// ASCII letters, digits and "*-._" unchanged, space as "+", every other
// byte as %XX (upper-case hex). Note "~" is encoded.
void append_form_encoded(std::string& out, std::string_view text);
// "k=v&k=v..." in list order; empty for an empty list (no "?" is added).
void append_form_encoded(std::string& out, const QueryPairs& pairs);
std::string form_encode(const QueryPairs& pairs);

// ---- the builder operations ------------------------------------------------

// Mixin for anything holding a pair list: Derived provides
// `QueryPairs& query_pairs()`. Each operation returns the object itself, so
// calls chain on lvalues and rvalues alike:
//   auto r = Request(...).query("limit", 10).query_opt("offset", off);
template <class Derived>
class QueryBuilder {
 public:
  template <QueryValue V>
  Derived& query(std::string_view key, const V& value) & {
    push(key, value);
    return self();
  }
  template <QueryValue V>
  Derived&& query(std::string_view key, const V& value) && {
    push(key, value);
    return std::move(self());
  }

  template <QueryValue V>
  Derived& query_opt(std::string_view key, const std::optional<V>& value) & {
    if (value) push(key, *value);
    return self();
  }
  template <QueryValue V>
  Derived&& query_opt(std::string_view key, const std::optional<V>& value) && {
    if (value) push(key, *value);
    return std::move(self());
  }

  template <std::ranges::input_range R>
    requires QueryValue<std::ranges::range_value_t<R>>
  Derived& query_many(std::string_view key, R&& values) & {
    for (auto&& v : values) push(key, v);
    return self();
  }
  template <std::ranges::input_range R>
    requires QueryValue<std::ranges::range_value_t<R>>
  Derived&& query_many(std::string_view key, R&& values) && {
    for (auto&& v : values) push(key, v);
    return std::move(self());
  }

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
  template <class V>
  void push(std::string_view key, const V& value) {
    self().query_pairs().emplace_back(std::string(key), std::string(query_text(value)));
  }
};

// A bare pair list with the builder operations.
class QueryList : public QueryBuilder<QueryList> {
 public:
  QueryPairs& query_pairs() noexcept { return pairs_; }
  std::string encoded() const { return form_encode(pairs_); }

 private:
  QueryPairs pairs_;
};

}  // namespace qv::core
