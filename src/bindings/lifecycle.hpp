// The process around the interpreter: exit, fork and subinterpreters.
//
// Exit. Native threads may finish work after the interpreter has begun to
// shut down; a thread that takes the interpreter lock then is terminated in
// the middle of its C++ frames. An atexit hook, registered when the module is
// executed, closes the door: after it has run no native thread takes the lock
// again, their results are dropped (their Python references leak, which is
// harmless at exit) and a new call raises at once. Being registered at import,
// it runs after every atexit handler registered later, so their calls work.
//
// Fork. The runtimes' threads do not exist in a child process. A handler run
// in the child forgets the runtimes and this file's state, so the first call
// there builds fresh ones; clients made before the fork refuse to be used
// (process_generation()).
#pragma once

#include <cstdint>

#include "bindings/py.hpp"

namespace qv::py {

// From the exec step of a module, GIL held; false with an error set. Refuses
// any interpreter but the main one (ImportError), then registers the exit
// hook and the fork handler once per process.
bool prepare_process();
// True once the exit hook has run.
bool shutting_down() noexcept;
// Raises the error of a call started after the exit hook ran; nullptr.
PyObject* raise_shutting_down();

// Changes in every child process made by os.fork(). A client records it when
// made and refuses calls in another process.
std::uint64_t process_generation() noexcept;
// RuntimeError for a client made in another process; nullptr.
PyObject* raise_inherited_client();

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
