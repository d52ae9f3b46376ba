#include "bindings/lifecycle.hpp"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace qv::py {
namespace {

std::mutex g_mutex;
std::condition_variable g_idle;
bool g_closing = false;      // guarded by g_mutex
int g_inside = 0;            // native threads holding or taking the lock
std::atomic<bool> g_closed{false};
bool g_installed = false;    // GIL-guarded

// atexit: bar new entries, then let the threads already on their way in
// finish their Python work before finalisation starts.
PyObject* on_exit(PyObject*, PyObject*) {
  {
    std::lock_guard lock(g_mutex);
    g_closing = true;
    g_closed.store(true);
  }
  Py_BEGIN_ALLOW_THREADS
  std::unique_lock lock(g_mutex);
  g_idle.wait(lock, [] { return g_inside == 0; });
  Py_END_ALLOW_THREADS
  Py_RETURN_NONE;
}

PyMethodDef kExitHook = {"_quorvane_exit_hook", &on_exit, METH_NOARGS, nullptr};

bool enter() {
  std::lock_guard lock(g_mutex);
  if (g_closing) return false;
  ++g_inside;
  return true;
}

void leave() {
  std::lock_guard lock(g_mutex);
  if (--g_inside == 0) g_idle.notify_all();
}

[[noreturn]] void park() {
  for (;;) pause();
}

}  // namespace

bool install_exit_hook() {
  if (g_installed) return true;
  Ref fn = Ref::steal(PyCFunction_NewEx(&kExitHook, nullptr, nullptr));
  Ref atexit = Ref::steal(PyImport_ImportModule("atexit"));
  if (!fn || !atexit) return false;
  Ref r = Ref::steal(PyObject_CallMethod(atexit.get(), "register", "O", fn.get()));
  if (!r) return false;
  g_installed = true;
  return true;
}

bool shutting_down() noexcept { return g_closed.load(); }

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
