#include "bindings/lifecycle.hpp"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "bindings/call.hpp"
#include "bindings/runtime.hpp"

namespace qv::py {
namespace {

// The gate's state. The mutex and condition are never destroyed: runtime
// threads may still use them while exit() runs the destructors of statics.
// A child process after fork replaces them, as a thread that no longer
// exists may have held the parent's.
std::mutex* g_mutex = new std::mutex();
std::condition_variable* g_idle = new std::condition_variable();
bool g_closing = false;      // guarded by *g_mutex
int g_inside = 0;            // native threads holding or taking the lock
std::atomic<bool> g_closed{false};
bool g_prepared = false;     // GIL-guarded
std::atomic<std::uint64_t> g_generation{0};

// atexit: bar new entries, then let the threads already on their way in
// finish their Python work before finalisation starts.
PyObject* on_exit(PyObject*, PyObject*) {
  {
    std::lock_guard lock(*g_mutex);
    g_closing = true;
    g_closed.store(true);
  }
  Py_BEGIN_ALLOW_THREADS
  std::unique_lock lock(*g_mutex);
  g_idle->wait(lock, [] { return g_inside == 0; });
  Py_END_ALLOW_THREADS
  Py_RETURN_NONE;
}
PyMethodDef kExitHook = {"_quorvane_exit_hook", &on_exit, METH_NOARGS, nullptr};

// os.register_at_fork(after_in_child=...): runs in the child with only the
// forking thread, which holds the interpreter lock.
PyObject* after_fork_in_child(PyObject*, PyObject*) {
  forget_runtimes_after_fork();
  forget_loop_queues_after_fork();
  g_mutex = new std::mutex();
  g_idle = new std::condition_variable();
  g_closing = false;
  g_inside = 0;
  g_closed.store(false);
  g_generation.fetch_add(1);
  Py_RETURN_NONE;
}
PyMethodDef kAfterFork = {"_quorvane_after_fork_in_child", &after_fork_in_child, METH_NOARGS,
                          nullptr};

bool is_main_interpreter() {
  return PyInterpreterState_GetID(PyInterpreterState_Get()) == 0;
}

bool register_hooks() {
  Ref exit_fn = Ref::steal(PyCFunction_NewEx(&kExitHook, nullptr, nullptr));
  Ref fork_fn = Ref::steal(PyCFunction_NewEx(&kAfterFork, nullptr, nullptr));
  Ref atexit = Ref::steal(PyImport_ImportModule("atexit"));
  Ref os = Ref::steal(PyImport_ImportModule("os"));
  if (!exit_fn || !fork_fn || !atexit || !os) return false;
  Ref r = Ref::steal(PyObject_CallMethod(atexit.get(), "register", "O", exit_fn.get()));
  if (!r) return false;
  Ref register_at_fork = Ref::steal(PyObject_GetAttrString(os.get(), "register_at_fork"));
  Ref args = Ref::steal(PyTuple_New(0));
  Ref kwargs = Ref::steal(PyDict_New());
  if (!register_at_fork || !args || !kwargs ||
      PyDict_SetItemString(kwargs.get(), "after_in_child", fork_fn.get()) != 0)
    return false;
  r = Ref::steal(PyObject_Call(register_at_fork.get(), args.get(), kwargs.get()));
  return static_cast<bool>(r);
}

bool enter() {
  std::lock_guard lock(*g_mutex);
  if (g_closing) return false;
  ++g_inside;
  return true;
}

void leave() {
  std::lock_guard lock(*g_mutex);
  if (--g_inside == 0) g_idle->notify_all();
}

[[noreturn]] void park() {
  for (;;) pause();
}

}  // namespace

bool prepare_process() {
  if (!is_main_interpreter()) {
    PyErr_SetString(PyExc_ImportError,
                    "quorvane works in the main interpreter only; it cannot be imported in a "
                    "subinterpreter");
    return false;
  }
  if (g_prepared) return true;
  if (!register_hooks()) return false;
  g_prepared = true;
  return true;
}

bool shutting_down() noexcept { return g_closed.load(); }

PyObject* raise_shutting_down() {
  PyErr_SetString(PyExc_RuntimeError, "cannot start a call after interpreter shutdown has begun");
  return nullptr;
}

std::uint64_t process_generation() noexcept { return g_generation.load(std::memory_order_relaxed); }

PyObject* raise_inherited_client() {
  PyErr_SetString(PyExc_RuntimeError,
                  "this client was created in another process (before a fork) and cannot be "
                  "used here; create a new client in this process");
  return nullptr;
}

PythonSection::PythonSection() {
  if (!enter()) return;
  state_ = PyGILState_Ensure();
  entered_ = true;
  // The count drops only when the lock is given back (destructor).
}

PythonSection::~PythonSection() {
  if (!entered_) return;
  PyGILState_Release(state_);
  leave();
}

void restore_or_park(AllowThreads& released) {
  if (!enter()) {
    released.abandon();
    park();
  }
  released.restore();
  leave();
}

}  // namespace qv::py
