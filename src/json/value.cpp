/*
 * Implements Value. Accessors that meet another alternative return references to shared empty
 * statics, so they never throw or dangle. Objects stay sorted by key with unique keys: the Object
 * constructor stable-sorts and deduplicates, and find and insert rely on that order to binary
 * search with lower_bound. insert and push_back first turn a value of another kind into an empty
 * container.
 */
#include "json/value.hpp"

#include <algorithm>

namespace qv::json {

std::string Error::to_string() const {
  if (line == 0) return message;
  std::string s = message;
  s += " at line ";
  s += std::to_string(line);
  s += " column ";
  s += std::to_string(column);
  return s;
}

namespace {
const std::string kEmptyString;
const Array kEmptyArray;
const Object kEmptyObject;

bool key_less(const Member& a, const Member& b) noexcept { return a.key < b.key; }
}  // namespace

Value::Value(Object members) {
  // Stable sort keeps occurrences of one key in input order; keep the last.
  std::stable_sort(members.begin(), members.end(), key_less);
  if (!members.empty()) {
    std::size_t w = 0;
    // w is the last kept member and r scans ahead. A repeated key overwrites w's value, so sorted
    // a:1, a:2, b:3 ends as a:2, b:3 after resize(w + 1).
    for (std::size_t r = 1; r < members.size(); ++r) {
      if (members[r].key == members[w].key) {
        members[w].value = std::move(members[r].value);
      } else if (++w != r) {
        members[w] = std::move(members[r]);
      }
    }
    members.resize(w + 1);
  }
  v_ = std::move(members);
}

Value Value::object() noexcept {
  Value v;
  v.v_.emplace<Object>();
  return v;
}

bool Value::as_bool() const noexcept {
  auto p = std::get_if<bool>(&v_);
  return p ? *p : false;
}

uint64_t Value::as_u64() const noexcept {
  auto p = std::get_if<uint64_t>(&v_);
  return p ? *p : 0;
}

int64_t Value::as_i64() const noexcept {
  if (auto p = std::get_if<int64_t>(&v_)) return *p;
  // A U64 above INT64_MAX reads as 0 instead of wrapping negative.
  if (auto p = std::get_if<uint64_t>(&v_); p && *p <= uint64_t(INT64_MAX)) return int64_t(*p);
  return 0;
}

double Value::as_f64() const noexcept {
  switch (kind()) {
    case Kind::U64: return double(std::get<uint64_t>(v_));
    case Kind::I64: return double(std::get<int64_t>(v_));
    case Kind::F64: return std::get<double>(v_);
    default: return 0.0;
  }
}

const std::string& Value::as_string() const noexcept {
  auto p = std::get_if<std::string>(&v_);
  return p ? *p : kEmptyString;
}

const Array& Value::as_array() const noexcept {
  auto p = std::get_if<Array>(&v_);
  return p ? *p : kEmptyArray;
}

const Object& Value::as_object() const noexcept {
  auto p = std::get_if<Object>(&v_);
  return p ? *p : kEmptyObject;
}

const Value* Value::find(std::string_view key) const noexcept {
  auto obj = std::get_if<Object>(&v_);
  if (!obj) return nullptr;
  auto it = std::lower_bound(obj->begin(), obj->end(), key,
                             [](const Member& m, std::string_view k) { return std::string_view(m.key) < k; });
  if (it != obj->end() && it->key == key) return &it->value;
  return nullptr;
}

Value& Value::insert(std::string key, Value v) {
  auto obj = std::get_if<Object>(&v_);
  if (!obj) obj = &v_.emplace<Object>();
  auto it = std::lower_bound(obj->begin(), obj->end(), key,
                             [](const Member& m, const std::string& k) { return m.key < k; });
  if (it != obj->end() && it->key == key) {
    it->value = std::move(v);
    return it->value;
  }
  // Inserting at the lower_bound position keeps the order. Later members shift, so each insert
  // costs time linear in the object size.
  it = obj->insert(it, Member{std::move(key), std::move(v)});
  return it->value;
}

Value& Value::push_back(Value v) {
  auto arr = std::get_if<Array>(&v_);
  if (!arr) arr = &v_.emplace<Array>();
  arr->push_back(std::move(v));
  return arr->back();
}

bool Value::operator==(const Value& o) const { return v_ == o.v_; }

}  // namespace qv::json
