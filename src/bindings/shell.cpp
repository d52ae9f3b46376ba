/*
 * Builds the Python classes of each ShellClass twin and routes their method calls into native
 * code. shell_type makes a class once per twin through create_type, which shares one method table
 * per ShellClass and records a TypeInfo in the process-wide infos() list; shell_new and make_shell
 * look that TypeInfo up again to fill a new object. Each method slot is a template instance fixed
 * to one index, so invoke knows which Method row to run: it binds the arguments, copies the held
 * client, then either answers directly or starts a task and hands it to run_blocking (Sync twin)
 * or run_async.
 */
#include "bindings/shell.hpp"

#include <array>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "bindings/boundary.hpp"
#include "bindings/call.hpp"
#include "bindings/lifecycle.hpp"
#include "bindings/py.hpp"

namespace qv::py {
namespace {

// One per created twin, never freed; full_names is parallel to cls->methods, so full_names[i]
// names methods[i] in argument-binding errors.
struct TypeInfo {
  ShellClass* cls;
  Twin twin;
  PyTypeObject* type = nullptr;
  std::string class_name;               // the twin's own name
  std::vector<std::string> full_names;  // "{class_name}.trades()"
  std::string ctor_name;                // "{class_name}.__new__()"
};

std::vector<TypeInfo*>& infos() {
  static auto* v = new std::vector<TypeInfo*>();  // GIL-guarded, never freed
  return *v;
}

// The instance layout given to PyType_Spec as its basic size; CPython's allocator runs no C++
// constructors, so held is placement-constructed in alloc_shell and destroyed by hand in
// shell_dealloc.
struct ShellObject {
  PyObject_HEAD
  TypeInfo* info;
  Held held;
  std::uint64_t generation;  // process_generation() when made
};

ShellObject* as_shell(PyObject* o) { return reinterpret_cast<ShellObject*>(o); }

// The type is read before the memory is freed; held is destroyed first, dropping this object's
// share of the client, and the final decref releases the reference each heap-type instance keeps
// to its type.
void shell_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  as_shell(self)->held.~Held();
  auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free_fn(self);
  Py_DECREF(type);
}

// info and generation are written before held is constructed; if allocation fails, held is dropped
// with the argument and nullptr is returned.
PyObject* alloc_shell(PyTypeObject* type, TypeInfo* info, Held held) {
  auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
  PyObject* obj = alloc(type, 0);
  if (!obj) return nullptr;
  as_shell(obj)->info = info;
  as_shell(obj)->generation = process_generation();
  new (&as_shell(obj)->held) Held(std::move(held));
  return obj;
}

PyObject* invoke(PyObject* self, std::size_t index, PyObject* const* args, Py_ssize_t nargs,
                 PyObject* kwnames) {
  return boundary<PyObject*>(nullptr, [&]() -> PyObject* {
    // Its pool is bound to threads and connections of the process that made
    // it; in a child after fork it is refused rather than shared.
    if (as_shell(self)->generation != process_generation()) return raise_inherited_client();
    TypeInfo* info = as_shell(self)->info;
    const Method& m = info->cls->methods[index];
    // A method without params was registered as METH_NOARGS and gets an empty Args without
    // binding; otherwise bind_fast matches the arguments against params, and an empty result means
    // the Python error is already set.
    std::optional<Args> bound = m.params.empty()
                                    ? std::optional<Args>(Args())
                                    : bind_fast(info->full_names[index], m.params, args, nargs, kwnames);
    if (!bound) return nullptr;
    // Copying the shared pointer keeps the client alive for the whole call even if the Python
    // object is released meanwhile.
    Held held = as_shell(self)->held;  // the call's own reference
    // When a row sets both, direct wins and start is never called.
    if (m.direct) return m.direct(self, held, *bound, info->twin);
    if (!m.start) return raise_panic("method without a body");
    auto task = m.start(held, *bound);
    if (!task) return raise_pending(task.error());
    return info->twin == Twin::Sync ? run_blocking(std::move(*task)) : run_async(std::move(*task));
  });
}

// CPython passes a method only self and its arguments, so each function has its method index baked
// in as a template argument.
template <std::size_t I>
PyObject* fast_method(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return invoke(self, I, args, nargs, kwnames);
}
template <std::size_t I>
PyObject* noargs_method(PyObject* self, PyObject*) {
  return invoke(self, I, nullptr, 0, nullptr);
}

using Fast = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);
using NoArgs = PyObject* (*)(PyObject*, PyObject*);
template <std::size_t... I>
constexpr std::array<Fast, sizeof...(I)> fast_table(std::index_sequence<I...>) {
  return {&fast_method<I>...};
}
template <std::size_t... I>
constexpr std::array<NoArgs, sizeof...(I)> noargs_table(std::index_sequence<I...>) {
  return {&noargs_method<I>...};
}
// kMaxMethods (48) functions of each form are made at compile time; create_type refuses a class
// with more methods, since kFast[i] would be out of range.
constexpr auto kFast = fast_table(std::make_index_sequence<kMaxMethods>{});
constexpr auto kNoArgs = noargs_table(std::make_index_sequence<kMaxMethods>{});

// Linear scan over every TypeInfo that create_type has registered; nullptr for a type it never
// registered.
TypeInfo* info_of_type(PyTypeObject* type) {
  for (TypeInfo* i : infos()) {
    if (i->type == type) return i;
  }
  return nullptr;
}

// Installed as tp_new only for classes with a Ctor: binds the positional tuple and keyword dict
// under "Class.__new__()", builds the native client with ctor.make, and wraps it in a new object.
PyObject* shell_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  return boundary<PyObject*>(nullptr, [&]() -> PyObject* {
    TypeInfo* info = info_of_type(type);
    if (!info || !info->cls->ctor) return raise_panic("class without a constructor");
    const Ctor& ctor = *info->cls->ctor;
    std::optional<Args> bound = bind_tuple(info->ctor_name, ctor.params, args, kwargs);
    if (!bound) return nullptr;
    auto held = ctor.make(*bound);
    if (!held) return raise_pending(held.error());
    return alloc_shell(type, info, std::move(*held));
  });
}

// Heap copy that is never freed, for the names and documentation strings handed to CPython as
// long-lived char pointers.
char* leak_string(const std::string& s) {
  char* p = new char[s.size() + 1];
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

// The method table is the same for both twins; made once per class.
PyMethodDef* method_table(ShellClass& cls) {
  // Value-initialized, so the extra last entry stays all zeros and ends the table.
  auto* defs = new PyMethodDef[cls.methods.size() + 1]();
  for (std::size_t i = 0; i < cls.methods.size(); ++i) {
    const Method& m = cls.methods[i];
    // The "name(signature)\n--\n\n" prefix is the form CPython reads as __text_signature__,
    // leaving m.doc as the docstring.
    std::string doc = signature(m.name, m.params) + "\n--\n\n" + m.doc;
    defs[i].ml_name = m.name;
    defs[i].ml_doc = leak_string(doc);
    if (m.params.empty()) {
      defs[i].ml_meth = reinterpret_cast<PyCFunction>(kNoArgs[i]);
      defs[i].ml_flags = METH_NOARGS;
    } else {
      // A fastcall function has a different signature from PyCFunction, so the cast goes through a
      // generic function pointer.
      defs[i].ml_meth = reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(kFast[i]));
      defs[i].ml_flags = METH_FASTCALL | METH_KEYWORDS;
    }
  }
  return defs;
}

PyObject* create_type(ShellClass& cls, Twin twin) {
  if (cls.methods.size() > kMaxMethods) return raise_panic("too many methods in one class");
  // One table per ShellClass, kept for the process: the second twin's call finds the table made by
  // the first and reuses it.
  static std::vector<std::pair<ShellClass*, PyMethodDef*>> tables;
  PyMethodDef* defs = nullptr;
  for (auto& [c, d] : tables) {
    if (c == &cls) defs = d;
  }
  if (!defs) {
    defs = method_table(cls);
    tables.emplace_back(&cls, defs);
  }
  auto* info = new TypeInfo();
  info->cls = &cls;
  info->twin = twin;
  info->class_name = cls.name;
  // A class named "Foo" makes "Foo" and "FooSync"; the blocking twin's methods are then named
  // "FooSync.bar()" in errors.
  if (twin == Twin::Sync) info->class_name += kSyncSuffix;
  for (const Method& m : cls.methods) info->full_names.push_back(info->class_name + "." + m.name + "()");
  info->ctor_name = info->class_name + ".__new__()";
  std::vector<PyType_Slot> slots = {
      {Py_tp_dealloc, reinterpret_cast<void*>(&shell_dealloc)},
      {Py_tp_methods, defs},
  };
  unsigned long flags = Py_TPFLAGS_DEFAULT;
  if (cls.ctor) {
    slots.push_back({Py_tp_new, reinterpret_cast<void*>(&shell_new)});
    std::string doc = signature(info->class_name, cls.ctor->params, false) + "\n--\n\n";
    slots.push_back({Py_tp_doc, leak_string(doc)});
  } else {
    // With no tp_new the class cannot be called from Python; its instances come from make_shell.
    flags |= Py_TPFLAGS_DISALLOW_INSTANTIATION;
    // docs is indexed by twin: Async is 0, Sync is 1.
    if (const char* doc = cls.docs[static_cast<int>(twin)]) slots.push_back({Py_tp_doc, const_cast<char*>(doc)});
  }
  slots.push_back({0, nullptr});
  // The dotted "builtins." prefix sets the class's __module__ to builtins.
  PyType_Spec spec = {leak_string("builtins." + info->class_name), static_cast<int>(sizeof(ShellObject)), 0,
                      static_cast<unsigned int>(flags), slots.data()};
  PyObject* type = PyType_FromSpec(&spec);
  // Only info is dropped; the method table stays in tables for the next attempt.
  if (!type) {
    delete info;
    return nullptr;
  }
  // A class whose only documentation is its text signature reads as None.
  if (cls.ctor && PyObject_SetAttrString(type, "__doc__", Py_None) != 0) {
    Py_DECREF(type);
    delete info;
    return nullptr;
  }
  // Registered only after every step has succeeded, so info_of_type never finds a half-made class.
  info->type = reinterpret_cast<PyTypeObject*>(type);
  infos().push_back(info);
  return type;
}

}  // namespace

// The class is cached in cls.types; a failed build leaves the cell null with the error set, so a
// later call tries again.
PyObject* shell_type(ShellClass& cls, Twin twin) {
  PyObject*& cell = cls.types[static_cast<int>(twin)];
  if (!cell) {
    cell = boundary<PyObject*>(nullptr, [&] { return create_type(cls, twin); });
  }
  return cell;
}

// Registration rows carry the class as const void*; const is cast away because shell_type writes
// its cache into cls.types.
PyObject* shell_type_async_row(const void* cls) {
  return shell_type(*static_cast<ShellClass*>(const_cast<void*>(cls)), Twin::Async);
}
PyObject* shell_type_sync_row(const void* cls) {
  return shell_type(*static_cast<ShellClass*>(const_cast<void*>(cls)), Twin::Sync);
}

// shell_type builds the class if needed, and info_of_type then finds the entry create_type pushed
// for it.
PyObject* make_shell(ShellClass& cls, Twin twin, Held held) {
  PyObject* type = shell_type(cls, twin);
  if (!type) return nullptr;
  TypeInfo* info = info_of_type(reinterpret_cast<PyTypeObject*>(type));
  return alloc_shell(reinterpret_cast<PyTypeObject*>(type), info, std::move(held));
}

}  // namespace qv::py
