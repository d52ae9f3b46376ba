/*
 * Turns a finished task's Yield into a Python object under the GIL, choosing the conversion by the
 * variant's alternative.
 */
#include "bindings/yield.hpp"

#include "bindings/py.hpp"

namespace qv::py {

Yield Yield::record(RecordClass& cls, json::Value v) { return record(cls, value_data(std::move(v))); }

PyObject* Yield::to_python() && {
  struct Visit {
    // None is returned as a new reference, since every caller owns the result.
    PyObject* operator()(std::monostate) { return Ref::borrow(Py_None).release(); }
    PyObject* operator()(double d) { return PyFloat_FromDouble(d); }
    PyObject* operator()(One& one) { return make_record(*one.cls, std::move(one.data)); }
    PyObject* operator()(Many& many) {
      Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(many.data.size())));
      if (!list) return nullptr;
      for (std::size_t i = 0; i < many.data.size(); ++i) {
        // On a failed item the partly filled list is released by Ref together with the items
        // already set.
        PyObject* item = make_record(*many.cls, std::move(many.data[i]));
        if (!item) return nullptr;
        // PyList_SetItem steals item, so no decref follows.
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item);
      }
      return list.release();
    }
    PyObject* operator()(Free& f) { return py::to_python(f.value); }
    PyObject* operator()(PendingError& e) { return raise_pending(e); }
    PyObject* operator()(std::unique_ptr<CustomYield>& c) {
      // A null pointer yields None.
      return c ? c->make() : Ref::borrow(Py_None).release();
    }
  };
  return std::visit(Visit{}, v_);
}

}  // namespace qv::py
