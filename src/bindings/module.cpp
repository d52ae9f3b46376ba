// Entry point of the _quorvane extension module (multi-phase initialisation,
// one exec step that adds every class in the fixed order below).
#include <Python.h>

#include <cstdint>
#include <exception>
#include <vector>

#include "bindings/clients/clob.hpp"
#include "bindings/clients/data.hpp"
#include "bindings/clients/gamma.hpp"
#include "bindings/exceptions.hpp"
#include "bindings/lifecycle.hpp"
#include "bindings/registry.hpp"

namespace {

using qv::py::Addition;
using qv::py::ExcClass;
using qv::py::Section;
using qv::py::Target;

PyObject* exception_row(const void* def) {
  return qv::py::exception_class(static_cast<ExcClass>(reinterpret_cast<std::uintptr_t>(def)));
}
Addition exc(ExcClass c) {
  return {&exception_row, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(c))};
}

const Addition kExceptions[] = {
    exc(ExcClass::QuorvaneError), exc(ExcClass::ApiError),     exc(ExcClass::AuthenticationError),
    exc(ExcClass::ValidationError), exc(ExcClass::RateLimitError), exc(ExcClass::NetworkError),
    exc(ExcClass::TimeoutError),
};

// The order of additions: the exceptions; then in the module, and then in
// the submodule, every service's records (Gamma, data, order book) followed
// by every service's client classes in the same order. The submodule itself
// comes last.
bool register_classes(PyObject* module) {
  const qv::py::ServiceAdditions services[] = {
      qv::py::gamma_clients::gamma_additions(),
      qv::py::data_clients::data_additions(),
      qv::py::clob_clients::clob_additions(),
  };
  std::vector<Section> order{{Target::Module, kExceptions}};
  for (Target where : qv::py::kTargets) {
    for (const auto& service : services) order.push_back({where, service.records_in(where)});
    for (const auto& service : services) order.push_back({where, service.clients_in(where)});
  }
  return qv::py::register_all(module, order);
}

int exec_module(PyObject* module) {
  try {
    if (!PyModule_Check(module)) {
      PyErr_SetString(PyExc_TypeError, "the exec step needs a module object");
      return -1;
    }
    if (!qv::py::prepare_process()) return -1;
    return register_classes(module) ? 0 : -1;
  } catch (const std::exception& e) {
    qv::py::raise_panic(e.what());
  } catch (...) {
    qv::py::raise_panic("unknown fault in the module's exec step");
  }
  return -1;
}

PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&exec_module)},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "_quorvane",
    "",  // documentation: present and empty
    0,
    nullptr,
    module_slots,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) PyObject* PyInit__quorvane() {
  return PyModuleDef_Init(&module_def);
}
