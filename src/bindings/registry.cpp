/*
 * Adds class objects to the module or its v2 submodule, each under its own name and listed in
 * __all__. Sections are walked in order, and v2 is made on the first V2 section with rows and
 * attached to the module last, made then if no row needed it.
 */
#include "bindings/registry.hpp"

#include <string>

#include "bindings/exceptions.hpp"
#include "bindings/py.hpp"

namespace qv::py {

bool add_to_module(PyObject* target, const char* name, PyObject* object) {
  Ref all = Ref::steal(PyObject_GetAttrString(target, "__all__"));
  if (!all) {
    // Only a missing attribute means no __all__ yet; any other error is passed on.
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return false;
    PyErr_Clear();
    all = Ref::steal(PyList_New(0));
    if (!all || PyObject_SetAttrString(target, "__all__", all.get()) != 0) return false;
  }
  // An existing __all__ that is not a list is refused, not replaced.
  if (!PyList_Check(all.get())) {
    raise(PyExc_TypeError, "'" + type_qualname(all.get()) + "' object cannot be converted to 'PyList'");
    return false;
  }
  Ref n = str(name);
  if (!n) return false;
  if (PyList_Append(all.get(), n.get()) != 0) {
    PyErr_Clear();
    raise_panic("could not append __name__ to __all__");
    return false;
  }
  // The name is listed before the attribute is set, so a failed set leaves it in __all__.
  return PyObject_SetAttrString(target, name, object) == 0;
}

namespace {

// The submodule: its own name is "v2" alone, it starts with an empty
// `__all__`, and it is never entered in sys.modules.
Ref new_v2() {
  Ref v2 = Ref::steal(PyModule_New("v2"));
  Ref all = Ref::steal(PyList_New(0));
  if (!v2 || !all || PyObject_SetAttrString(v2.get(), "__all__", all.get()) != 0) return Ref();
  return v2;
}

}  // namespace

bool register_all(PyObject* module, std::span<const Section> sections) {
  Ref v2;
  for (const Section& section : sections) {
    PyObject* target = module;
    if (section.target == Target::V2 && !section.rows.empty()) {
      // An empty V2 section makes nothing.
      if (!v2 && !(v2 = new_v2())) return false;
      target = v2.get();
    }
    for (const Addition& row : section.rows) {
      PyObject* cls = row.get(row.def);
      if (!cls) return false;
      Ref name = Ref::steal(PyObject_GetAttrString(cls, "__name__"));
      std::string text;
      if (!name || !utf8(name.get(), text) || !add_to_module(target, text.c_str(), cls)) return false;
    }
  }
  if (!v2 && !(v2 = new_v2())) return false;
  return add_to_module(module, "v2", v2.get());
}

}  // namespace qv::py
