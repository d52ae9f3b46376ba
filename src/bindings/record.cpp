#include "bindings/record.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bindings/py.hpp"
#include "json/writer.hpp"

namespace qv::py {
namespace {

struct RecordObject {
  PyObject_HEAD
  RecordData* data;
};

const RecordData& held(PyObject* self) { return *reinterpret_cast<RecordObject*>(self)->data; }

// A hand-made class's record: the JSON object itself.
class ValueData final : public RecordData {
 public:
  explicit ValueData(json::Value v) : v_(std::move(v)) {}
  const json::Value& value(json::Value&) const override { return v_; }
  PyObject* field(std::size_t) const override { return Ref::borrow(Py_None).release(); }

 private:
  json::Value v_;
};

void record_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  delete reinterpret_cast<RecordObject*>(self)->data;
  auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free_fn(self);
  Py_DECREF(type);
}

PyObject* record_str(PyObject* self) {
  json::Value scratch;
  std::string text = json::to_compact(held(self).value(scratch));
  return str(text).release();
}

PyObject* record_repr(PyObject* self) {
  Ref name = Ref::steal(PyType_GetName(Py_TYPE(self)));
  std::string text;
  if (!name || !utf8(name.get(), text)) return nullptr;
  text += '(';
  json::Value scratch;
  json::write_compact(held(self).value(scratch), text);
  text += ')';
  return str(text).release();
}

PyObject* record_to_dict(PyObject* self, PyObject*) { return held(self).to_dict(); }

// What an attribute getter needs, worked out once when its class is made:
// the held record's field index, or the key it reads first (the camelCase
// form of its name, or its fixed key) and the name it falls back to (none
// for a fixed key).
struct AttrLookup {
  int index;
  std::string first;
  std::string_view fallback;  // empty: none
};

// The member under `first`, else the one under `fallback` (when not empty),
// else None. A member that is present wins even when it holds null: the
// fallback is read only when the first key is absent.
PyObject* read_member(const json::Value& v, std::string_view first, std::string_view fallback) {
  if (const json::Value* m = v.find(first)) return to_python(*m);
  if (!fallback.empty()) {
    if (const json::Value* m = v.find(fallback)) return to_python(*m);
  }
  return Ref::borrow(Py_None).release();
}

PyObject* record_attr(PyObject* self, void* closure) {
  const auto* lookup = static_cast<const AttrLookup*>(closure);
  if (lookup->index >= 0) return held(self).field(static_cast<std::size_t>(lookup->index));
  json::Value scratch;
  return read_member(held(self).value(scratch), lookup->first, lookup->fallback);
}

PyMethodDef kRecordMethods[] = {
    {"to_dict", &record_to_dict, METH_NOARGS, "to_dict($self)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

PyObject* RecordData::to_dict() const {
  json::Value scratch;
  return to_python(value(scratch));
}

std::unique_ptr<RecordData> RecordData::clone() const {
  json::Value scratch;
  return value_data(value(scratch));
}

namespace {

// The full Unicode upper-case mapping of one UTF-8 character (which may be
// longer than the character, as "SS" for the German sharp s), through str's
// own upper(); the character unchanged if Python cannot map it.
std::string upper_char(std::string_view ch) {
  if (ch.size() == 1) {
    char c = ch[0];
    return std::string(1, (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  }
  Ref s = Ref::steal(PyUnicode_DecodeUTF8(ch.data(), static_cast<Py_ssize_t>(ch.size()), "strict"));
  Ref up = s ? upper_str(s.get()) : Ref();
  std::string out;
  if (!up || !utf8(up.get(), out)) {
    PyErr_Clear();
    return std::string(ch);
  }
  return out;
}

// Bytes of the UTF-8 character that starts with `lead`.
std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::string camel_key(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  bool raise_next = false;
  for (std::size_t i = 0; i < name.size();) {
    std::size_t n = std::min(utf8_length(static_cast<unsigned char>(name[i])), name.size() - i);
    std::string_view ch = name.substr(i, n);
    i += n;
    if (ch == "_") {
      raise_next = true;
    } else if (raise_next) {
      key += upper_char(ch);
      raise_next = false;
    } else {
      key += ch;
    }
  }
  return key;
}

PyObject* to_python(const json::Value& v) {
  switch (v.kind()) {
    case json::Kind::Null: return Ref::borrow(Py_None).release();
    case json::Kind::Bool: return Ref::borrow(v.as_bool() ? Py_True : Py_False).release();
    case json::Kind::U64: return PyLong_FromUnsignedLongLong(v.as_u64());
    case json::Kind::I64: return PyLong_FromLongLong(v.as_i64());
    case json::Kind::F64: return PyFloat_FromDouble(v.as_f64());
    case json::Kind::String: return str(v.as_string()).release();
    case json::Kind::Array: {
      const json::Array& a = v.as_array();
      Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(a.size())));
      if (!list) return nullptr;
      for (std::size_t i = 0; i < a.size(); ++i) {
        PyObject* item = to_python(a[i]);
        if (!item) return nullptr;
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item);  // steals
      }
      return list.release();
    }
    case json::Kind::Object: {
      Ref dict = Ref::steal(PyDict_New());
      if (!dict) return nullptr;
      for (const json::Member& m : v.as_object()) {
        Ref key = str(m.key);
        Ref value = Ref::steal(to_python(m.value));
        if (!key || !value || PyDict_SetItem(dict.get(), key.get(), value.get()) != 0) return nullptr;
      }
      return dict.release();
    }
  }
  return Ref::borrow(Py_None).release();
}

PyObject* get_field(const json::Value& v, std::string_view name) {
  return read_member(v, camel_key(name), name);
}

PyObject* record_type(RecordClass& cls) {
  if (cls.type) return cls.type;
  // Type names, getset and method tables must outlive the class: they are
  // made once per process and never freed.
  std::string full = std::string("builtins.") + cls.name;
  char* name = new char[full.size() + 1];
  std::memcpy(name, full.c_str(), full.size() + 1);
  auto* getset = new PyGetSetDef[cls.attrs.size() + 1]();
  auto* lookups = new AttrLookup[cls.attrs.size()];
  for (std::size_t i = 0; i < cls.attrs.size(); ++i) {
    const Attr& a = cls.attrs[i];
    if (a.index >= 0) {
      lookups[i] = AttrLookup{a.index, {}, {}};
    } else if (a.key) {
      lookups[i] = AttrLookup{-1, a.key, {}};
    } else {
      std::string camel = camel_key(a.name);
      // A name without underscores is its own camelCase form: one lookup does.
      std::string_view fallback = camel == a.name ? std::string_view() : std::string_view(a.name);
      lookups[i] = AttrLookup{-1, std::move(camel), fallback};
    }
    getset[i].name = a.name;
    getset[i].get = &record_attr;
    getset[i].closure = &lookups[i];
  }
  PyType_Slot slots[] = {
      {Py_tp_dealloc, reinterpret_cast<void*>(&record_dealloc)},
      {Py_tp_str, reinterpret_cast<void*>(&record_str)},
      {Py_tp_repr, reinterpret_cast<void*>(&record_repr)},
      {Py_tp_methods, kRecordMethods},
      {Py_tp_getset, getset},
      {0, nullptr},
  };
  PyType_Spec spec = {name, static_cast<int>(sizeof(RecordObject)), 0,
                      Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, slots};
  cls.type = PyType_FromSpec(&spec);
  return cls.type;
}

PyObject* record_type_row(const void* cls) {
  return record_type(*static_cast<RecordClass*>(const_cast<void*>(cls)));
}

PyObject* make_record(RecordClass& cls, std::unique_ptr<RecordData> data) {
  PyObject* type = record_type(cls);
  if (!type) return nullptr;
  auto* tp = reinterpret_cast<PyTypeObject*>(type);
  auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(tp, Py_tp_alloc));
  PyObject* obj = alloc(tp, 0);
  if (!obj) return nullptr;
  reinterpret_cast<RecordObject*>(obj)->data = data.release();
  return obj;
}

std::unique_ptr<RecordData> value_data(json::Value value) {
  return std::make_unique<ValueData>(std::move(value));
}

PyObject* make_record(RecordClass& cls, json::Value value) { return make_record(cls, value_data(std::move(value))); }

}  // namespace qv::py
