// Client classes ("shells"): a Python object holding a shared reference to a
// native client, with methods declared as table rows. One ShellClass makes
// both twins: the asynchronous class (methods return asyncio futures) and
// its blocking twin, named after it with kSyncSuffix (methods block with the
// interpreter lock released).
#pragma once

#include <Python.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "bindings/binder.hpp"
#include "bindings/yield.hpp"
#include "util/result.hpp"

namespace qv::py {

// What a shell object holds: its native client, shared with every object
// and call made from it.
using Held = std::shared_ptr<void>;

enum class Twin : std::uint8_t { Async, Sync };

// What a blocking twin's name adds to its class's name.
inline constexpr std::string_view kSyncSuffix = "Sync";

// Builds the call's task from the held client and the converted arguments,
// GIL held. An error returned here (a call-time ValueError, say) is raised
// before any event loop is looked up or the lock is released.
using Start = qv::Result<Task, PendingError> (*)(const Held& self, Args& args);
// A method that needs no task (accessors, iterators): runs with the GIL and
// returns the Python result itself (new reference, or nullptr with an error).
using Direct = PyObject* (*)(PyObject* self, const Held& held, Args& args, Twin twin);

struct Method {
  const char* name;
  std::span<const Param> params;  // empty: METH_NOARGS, the host's own texts
  Start start = nullptr;
  Direct direct = nullptr;
  const char* doc = "";  // documentation after the text signature
};

struct Ctor {
  std::span<const Param> params;  // matched as "Class.__new__()"
  qv::Result<Held, PendingError> (*make)(Args& args);
};

// Declare each one once, as a non-const object with static storage.
struct ShellClass {
  const char* name;  // the asynchronous name; the twin adds kSyncSuffix
  std::span<const Method> methods;
  const Ctor* ctor = nullptr;  // none: calling the class raises the host's TypeError
  const char* docs[2] = {nullptr, nullptr};  // class documentation of each twin
  PyObject* types[2] = {nullptr, nullptr};
};

inline constexpr std::size_t kMaxMethods = 48;

// The class object of one twin (borrowed), made on first use.
PyObject* shell_type(ShellClass& cls, Twin twin);
// Registration-table forms.
PyObject* shell_type_async_row(const void* cls);
PyObject* shell_type_sync_row(const void* cls);
// A new object of the twin holding `held` (accessors use this).
PyObject* make_shell(ShellClass& cls, Twin twin, Held held);

// Adapts a coroutine `Task f(std::shared_ptr<T>, Args)` to a Start.
template <class T, Task (*F)(std::shared_ptr<T>, Args)>
qv::Result<Task, PendingError> coro(const Held& self, Args& args) {
  return F(std::static_pointer_cast<T>(self), std::move(args));
}

}  // namespace qv::py
