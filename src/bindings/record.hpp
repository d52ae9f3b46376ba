// Record objects: read-only Python objects with attributes declared as table
// rows, to_dict(), str() and repr(). A service record's object holds the
// decoded C++ record itself: attributes convert one member each, and
// to_dict(), str() and repr() render the record as its writer writes it.
// Hand-made classes hold a JSON object instead.
#pragma once

#include <Python.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace qv::py {

// One attribute. A class made from a field table reads field `index` of the
// held record. A hand-made class reads `key` of the held JSON object, or,
// without a key, goes through get_field with the attribute's own name.
struct Attr {
  const char* name;
  const char* key = nullptr;
  int index = -1;
};

// What a record object holds.
class RecordData {
 public:
  virtual ~RecordData() = default;
  // The record as its writer writes it (a JSON object); `scratch` may hold it.
  virtual const json::Value& value(json::Value& scratch) const = 0;
  // Field `index` as a Python object (new reference, nullptr with an error).
  virtual PyObject* field(std::size_t index) const = 0;
  // to_dict(): the written object as a dict (new reference).
  virtual PyObject* to_dict() const;
  // An independent copy (a page hands out a new pagination object each time).
  virtual std::unique_ptr<RecordData> clone() const;
};

// A record class: its name and attributes. Service records get theirs from
// their field table (bindings/declare.hpp). Declare each one once, as a
// non-const object with static storage (its class object is cached in it).
struct RecordClass {
  const char* name;
  std::vector<Attr> attrs;
  PyObject* type = nullptr;  // made on first use, kept for the process
};

// The class object (borrowed), made on first use; nullptr with an error set.
PyObject* record_type(RecordClass& cls);
// Registration-table form of record_type.
PyObject* record_type_row(const void* cls);
// A new record object holding `data` / the JSON object `value`; nullptr with
// an error set.
PyObject* make_record(RecordClass& cls, std::unique_ptr<RecordData> data);
PyObject* make_record(RecordClass& cls, json::Value value);
// A hand-made class's record: the JSON object itself.
std::unique_ptr<RecordData> value_data(json::Value value);

// JSON -> Python: new objects every time; integral floats stay floats.
PyObject* to_python(const json::Value& v);
// The member under the camelCase key if present (null included), else the
// one under the name itself; absent from both, or a non-object -> None.
// Lock held.
PyObject* get_field(const json::Value& v, std::string_view name);
// "condition_id" -> "conditionId": underscores go, and the character after
// one takes its full Unicode upper-case form ("a_ß" -> "aSS"). Lock held.
std::string camel_key(std::string_view name);

}  // namespace qv::py
