// Rows of the module's registration table. Each row names one class object;
// the exec step adds the rows in table order, each under the class's own
// `__name__`, so an attribute's name cannot differ from its class's.
#pragma once

#include <Python.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

namespace qv::py {

// Where a class is registered: the module itself or its submodule v2.
enum class Target : std::uint8_t { Module, V2 };
// Every place, in registration order.
inline constexpr Target kTargets[] = {Target::Module, Target::V2};

struct Addition {
  PyObject* (*get)(const void* def);  // borrowed class object, made on first use
  const void* def;
};

// Consecutive rows that go to one target.
struct Section {
  Target target;
  std::span<const Addition> rows;
};

// The classes of one service by where they go, each list in registration
// order: its record lists as the service gives them, and its client classes
// as found from its root (one list per place, in kTargets' order).
struct ServiceAdditions {
  std::span<const Section> records;
  std::array<std::span<const Addition>, std::size(kTargets)> clients;

  std::span<const Addition> records_in(Target where) const {
    for (const Section& s : records) {
      if (s.target == where) return s.rows;
    }
    return {};
  }
  std::span<const Addition> clients_in(Target where) const { return clients[static_cast<std::size_t>(where)]; }
};

// Appends `name` to target.__all__ (made on first use) and sets the attribute.
// GIL held; returns false with a Python error set.
bool add_to_module(PyObject* target, const char* name, PyObject* object);

// Performs the additions in order; the submodule "v2" is made before the
// first V2 row and attached (as "v2") after the last row.
bool register_all(PyObject* module, std::span<const Section> sections);

}  // namespace qv::py
