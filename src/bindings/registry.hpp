// Rows of the module's registration table. Each row names one class object
// and where it goes; the exec step adds the rows in table order.
#pragma once

#include <Python.h>

#include <cstdint>
#include <span>

namespace qv::py {

enum class Target : std::uint8_t { Module, V2 };

struct Addition {
  Target target;
  const char* name;                  // attribute name and `__all__` entry
  PyObject* (*get)(const void* def); // borrowed class object, made on first use
  const void* def;
};

// Appends `name` to target.__all__ (made on first use) and sets the attribute.
// GIL held; returns false with a Python error set.
bool add_to_module(PyObject* target, const char* name, PyObject* object);

// Performs the additions in order; the submodule "v2" is made before the
// first V2 row and attached (as "v2") after the last row.
bool register_all(PyObject* module, std::span<const Addition> rows);

}  // namespace qv::py
