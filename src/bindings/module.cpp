// Entry point of the _quorvane extension module (multi-phase initialisation).
#include <Python.h>

namespace {

int exec_module(PyObject* /*module*/) { return 0; }

PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&exec_module)},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "_quorvane",
    nullptr,  // no module documentation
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
