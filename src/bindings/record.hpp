// Record objects: read-only Python objects holding one JSON value, with
// attributes declared as table rows, to_dict(), str() and repr().
#pragma once

#include <Python.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace qv::py {

// One attribute: read straight from `key`, the key the record's writer
// writes it under. Without a key (hand-made classes only) it is read
// through get_field with its own name.
struct Attr {
  const char* name;
  const char* key = nullptr;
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
// A new record object holding `value`; nullptr with an error set.
PyObject* make_record(RecordClass& cls, json::Value value);
// The held value of a record object of any record class (nullptr if `o` is not one).
const json::Value* record_value(PyObject* o);

// JSON -> Python: new objects every time; integral floats stay floats.
PyObject* to_python(const json::Value& v);
// camelCase key first, then the name; absent, null or a non-object -> None.
PyObject* get_field(const json::Value& v, std::string_view name);
// "condition_id" -> "conditionId" (the characters after an underscore are
// upper-cased; attribute names are ASCII identifiers).
std::string camel_key(std::string_view name);

}  // namespace qv::py
