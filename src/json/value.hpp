// The free-form JSON value and the JSON layer's error.
//
// A Value is what record objects hold and what the compact writer prints.
// Numbers keep the kind they were made from: a non-negative integer is U64, a
// negative one I64, anything with a fraction or exponent (and -0) is F64, so a
// written 5.0 reads back as the float 5.0, never as the integer 5.
// Object members are kept sorted by the bytes of their keys, whatever the
// order of insertion; a key occurs at most once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace qv::json {

// A reader error: the message and, once attached, its 1-based line and the
// column in bytes. line == 0 means no position is attached.
struct Error {
  std::string message;
  uint32_t line = 0;
  uint32_t column = 0;

  // "message" while line is 0, else "message at line L column C".
  std::string to_string() const;

  bool operator==(const Error&) const = default;
};

enum class Kind : uint8_t { Null, Bool, U64, I64, F64, String, Array, Object };

class Value;
struct Member;
using Array = std::vector<Value>;
using Object = std::vector<Member>;  // sorted by key bytes, unique keys

class Value {
 public:
  Value() noexcept;  // null
  Value(std::nullptr_t) noexcept;
  Value(double f) noexcept;  // float kind, also when integral
  Value(std::string s) noexcept;
  Value(std::string_view s);
  Value(const char* s);
  Value(Array a) noexcept;
  Value(Object members);  // sorts; on a repeated key the last one wins
  // Integers and bool go through the named factories below.
  template <class I, class = std::enable_if_t<std::is_integral_v<I>>>
  Value(I) = delete;

  // Explicit factories: no implicit conversion from integers or bool, so an
  // integer never turns into a float by accident, nor a pointer into a bool.
  static Value boolean(bool b) noexcept;
  static Value u64(uint64_t u) noexcept;
  // Negative values are I64; non-negative ones are stored as U64, the one
  // form a non-negative integer has in this layer.
  static Value i64(int64_t i) noexcept;
  static Value f64(double f) noexcept;
  static Value array() noexcept;
  static Value object() noexcept;

  Kind kind() const noexcept { return static_cast<Kind>(v_.index()); }
  bool is_null() const noexcept { return kind() == Kind::Null; }

  // Accessors never throw. On a value of another kind they return a neutral
  // result: false, 0, an empty string, array or object.
  bool as_bool() const noexcept;
  uint64_t as_u64() const noexcept;  // U64 only
  int64_t as_i64() const noexcept;   // I64, or U64 up to INT64_MAX
  double as_f64() const noexcept;    // any number kind, converted
  const std::string& as_string() const noexcept;
  const Array& as_array() const noexcept;
  const Object& as_object() const noexcept;

  // Mutable access, null when the value is of another kind.
  std::string* if_string() noexcept { return std::get_if<std::string>(&v_); }
  Object* if_object() noexcept { return std::get_if<Object>(&v_); }

  // Object member lookup by exact key bytes; null when absent or not an object.
  const Value* find(std::string_view key) const noexcept;

  // An object from members whose keys are already strictly ascending (the
  // record writers place members by a precomputed order); skips the sort.
  static Value sorted_object(Object members) noexcept;

  // Object building. A value that is not an object becomes an empty object
  // first. Inserting an existing key replaces its value. Returns the stored
  // value.
  Value& insert(std::string key, Value v);
  // Array building; a value that is not an array becomes an empty array first.
  Value& push_back(Value v);

  bool operator==(const Value& o) const;

 private:
  struct Tag {};
  Value(Tag, bool b) noexcept;
  Value(Tag, uint64_t u) noexcept;
  Value(Tag, int64_t i) noexcept;

  // Alternative order matches Kind.
  std::variant<std::monostate, bool, uint64_t, int64_t, double, std::string, Array, Object> v_;
};

struct Member {
  std::string key;
  Value value;
  bool operator==(const Member&) const = default;
};

// Defined here, where Member is complete: the variant's special members
// need every alternative's element type complete, and a vector's element
// type may only be incomplete until one of its members is used.
inline Value::Value() noexcept = default;
inline Value::Value(std::nullptr_t) noexcept {}
inline Value::Value(double f) noexcept : v_(f) {}
inline Value::Value(std::string s) noexcept : v_(std::move(s)) {}
inline Value::Value(std::string_view s) : v_(std::string(s)) {}
inline Value::Value(const char* s) : v_(std::string(s)) {}
inline Value::Value(Array a) noexcept : v_(std::move(a)) {}
inline Value::Value(Tag, bool b) noexcept : v_(b) {}
inline Value::Value(Tag, uint64_t u) noexcept : v_(u) {}
inline Value::Value(Tag, int64_t i) noexcept : v_(i) {}
inline Value Value::boolean(bool b) noexcept { return Value(Tag{}, b); }
inline Value Value::u64(uint64_t u) noexcept { return Value(Tag{}, u); }
inline Value Value::i64(int64_t i) noexcept {
  return i < 0 ? Value(Tag{}, i) : Value(Tag{}, static_cast<uint64_t>(i));
}
inline Value Value::f64(double f) noexcept { return Value(f); }
inline Value Value::array() noexcept { return Value(Array{}); }
inline Value Value::sorted_object(Object members) noexcept {
  Value v;
  v.v_ = std::move(members);
  return v;
}

// Reading a free-form value: what a key that occurs twice in one object does.
enum class DuplicateKeys : uint8_t {
  LastWins,   // the last occurrence counts
  FirstWins,  // the first occurrence counts; later ones are validated and dropped
};

}  // namespace qv::json
