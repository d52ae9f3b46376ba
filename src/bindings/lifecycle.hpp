// Interpreter shutdown. Native threads may finish work after the interpreter
// has begun to shut down; a thread that takes the interpreter lock then is
// terminated in the middle of its C++ frames. An atexit hook, registered at
// the first use of a runtime, closes the door: after it has run no native
// thread takes the lock again, and their results are dropped (their Python
// references leak, which is harmless at exit).
#pragma once

#include "bindings/py.hpp"

namespace qv::py {

// Registers the hook once per process. GIL held; false with an error set.
bool install_exit_hook();
// True once the hook has run.
bool shutting_down() noexcept;

// Takes the interpreter lock from a native thread unless the interpreter is
// shutting down; check entered() before touching any Python object.
class PythonSection {
 public:
  PythonSection();
  ~PythonSection();
  PythonSection(const PythonSection&) = delete;
  PythonSection& operator=(const PythonSection&) = delete;
  bool entered() const noexcept { return entered_; }

 private:
  bool entered_ = false;
  PyGILState_STATE state_{};
};

// For a blocking caller that released the lock: takes it back, or, when the
// interpreter is shutting down, never returns (the thread sleeps until the
// process ends; it cannot run Python code any more).
void restore_or_park(AllowThreads& released);

}  // namespace qv::py
