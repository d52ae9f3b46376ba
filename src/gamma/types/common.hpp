// What every Gamma record header shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"

namespace qv::gamma {

using OptText = std::optional<std::string>;
using OptBool = std::optional<bool>;
using OptF64 = std::optional<double>;
using OptI64 = std::optional<std::int64_t>;
using OptU64 = std::optional<std::uint64_t>;
using OptJson = std::optional<json::Value>;

namespace detail {

// The codec of a large record whose table is instantiated in one translation
// unit only: its header declares `extern template struct OutOfLineCodec<T>;`
// and its .cpp `template struct OutOfLineCodec<T>;`, so the 143- and 81-field
// tables are not compiled again by every user.
template <class T>
struct OutOfLineCodec {
  static bool read(json::Reader& r, T& out);
  static json::Value write(const T& v);
  static json::Value write_owned(T& v);
};
// Defined out of the class so they are not inline: the extern template then
// keeps every other translation unit from instantiating them.
template <class T>
bool OutOfLineCodec<T>::read(json::Reader& r, T& out) {
  return json::RecordInfo<T>::read(r, out);
}
template <class T>
json::Value OutOfLineCodec<T>::write(const T& v) {
  return json::RecordInfo<T>::write(v);
}
template <class T>
json::Value OutOfLineCodec<T>::write_owned(T& v) {
  return json::RecordInfo<T>::write_owned(v);
}

}  // namespace detail
}  // namespace qv::gamma
