// Rows of the module's registration table. Each row names one class object;
// the exec step adds the rows in table order, each under the class's own
// `__name__`, so an attribute's name cannot differ from its class's.
#pragma once

#include <Python.h>

#include <cstdint>
#include <span>

namespace qv::py {

enum class Target : std::uint8_t { Module, V2 };

struct Addition {
  PyObject* (*get)(const void* def);  // borrowed class object, made on first use
  const void* def;
};

// Consecutive rows that go to one target.
struct Section {
  Target target;
  std::span<const Addition> rows;
};

// The classes of one service: its record classes, then its client classes,
// both in registration order, and where they go. The module adds every
// service's records before any service's clients.
struct ServiceAdditions {
  Target home;
  std::span<const Addition> records;
  std::span<const Addition> clients;

  constexpr Section record_section() const { return {home, records}; }
  constexpr Section client_section() const { return {home, clients}; }
};

// Appends `name` to target.__all__ (made on first use) and sets the attribute.
// GIL held; returns false with a Python error set.
bool add_to_module(PyObject* target, const char* name, PyObject* object);

// Performs the additions in order; the submodule "v2" is made before the
// first V2 row and attached (as "v2") after the last row.
bool register_all(PyObject* module, std::span<const Section> sections);

}  // namespace qv::py
