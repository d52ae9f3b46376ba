#include "bindings/call.hpp"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "bindings/boundary.hpp"
#include "bindings/lifecycle.hpp"
#include "bindings/py.hpp"
#include "bindings/runtime.hpp"

namespace qv::py {
namespace asio = boost::asio;

namespace {

constexpr const char* kTaskFault = "native task failed: ";

Yield settle(std::exception_ptr e, Yield y) {
  if (e) return Yield::error(panic(kTaskFault + describe(e)));
  return y;
}

}  // namespace

PyObject* run_blocking(Task task) {
  if (on_runtime_thread()) {
    return raise_panic("a blocking call cannot be made from a thread of the module's runtime");
  }
  if (shutting_down()) return raise_shutting_down();
  struct Done {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    Yield y;
  };
  auto done = std::make_shared<Done>();
  std::string error;
  bool built = true;
  {
    AllowThreads released;
    if (Runtime* rt = blocking_runtime(error)) {
      asio::co_spawn(rt->executor(), std::move(task), [done](std::exception_ptr e, Yield y) {
        Yield out = settle(e, std::move(y));
        std::lock_guard lock(done->m);
        done->y = std::move(out);
        done->done = true;
        done->cv.notify_one();
      });
      std::unique_lock lock(done->m);
      done->cv.wait(lock, [&] { return done->done; });
    } else {
      built = false;
    }
    restore_or_park(released);
  }
  if (!built) return raise_panic("failed to build the blocking runtime: " + error);
  return std::move(done->y).to_python();
}

namespace {

// One asynchronous call. The Python references are raw on purpose: they
// are given up only with the interpreter lock held (or leaked at shutdown),
// never by a destructor running on a native thread.
struct AsyncCall {
  AsyncCall(Runtime& rt, const BridgeStrand* s) : runtime(rt), strand(s ? *s : asio::make_strand(rt.io())) {}
  Runtime& runtime;
  asio::strand<asio::io_context::executor_type> strand;
  asio::cancellation_signal signal;
  bool finished = false;  // on the strand
  PyObject* loop = nullptr;
  PyObject* future = nullptr;
  PyObject* context = nullptr;
};
using CallPtr = std::shared_ptr<AsyncCall>;

constexpr const char* kCapsule = "quorvane.async_call";

void capsule_free(PyObject* capsule) {
  delete static_cast<CallPtr*>(PyCapsule_GetPointer(capsule, kCapsule));
}

bool is_true_result(PyObject* obj, const char* method) {
  Ref r = Ref::steal(PyObject_CallMethod(obj, method, nullptr));
  if (!r) {
    PyErr_Clear();
    return false;
  }
  return r.get() == Py_True;
}

// The future's done-callback, on the loop's thread.
PyObject* on_future_done(PyObject* capsule, PyObject* future) {
  if (!is_true_result(future, "cancelled")) Py_RETURN_NONE;
  auto* call = static_cast<CallPtr*>(PyCapsule_GetPointer(capsule, kCapsule));
  if (!call) return nullptr;
  CallPtr c = *call;
  // The signal is not thread-safe: emit on the task's strand.
  asio::post(c->strand, [c] {
    if (!c->finished) c->signal.emit(asio::cancellation_type::terminal);
  });
  Py_RETURN_NONE;
}
PyMethodDef kOnFutureDone = {"_cancel_native_task", &on_future_done, METH_O, nullptr};

// Runs on the loop's thread via call_soon_threadsafe: (future, ok, payload).
PyObject* complete(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
  if (nargs != 3) Py_RETURN_NONE;
  if (is_true_result(args[0], "cancelled")) Py_RETURN_NONE;
  const char* method = args[1] == Py_True ? "set_result" : "set_exception";
  return PyObject_CallMethod(args[0], method, "O", args[2]);
}
PyMethodDef kComplete = {"_complete_future", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&complete)),
                         METH_FASTCALL, nullptr};

// On a hand-off thread: with the lock, build the result and hand it to the loop.
void deliver(const CallPtr& c, Yield y) {
  PythonSection python;
  if (!python.entered()) return;  // shutting down: drop, leak the references
  Ref loop = Ref::steal(std::exchange(c->loop, nullptr));
  Ref future = Ref::steal(std::exchange(c->future, nullptr));
  Ref context = Ref::steal(std::exchange(c->context, nullptr));
  if (is_true_result(future.get(), "cancelled")) return;
  Ref payload = Ref::steal(std::move(y).to_python());
  bool ok = static_cast<bool>(payload);
  if (!ok) {
    PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    if (value && tb) PyException_SetTraceback(value, tb);
    Py_XDECREF(type);
    Py_XDECREF(tb);
    payload = Ref::steal(value);
    if (!payload) return;
  }
  if (is_true_result(loop.get(), "is_closed")) return;
  static PyObject* complete_fn = PyCFunction_NewEx(&kComplete, nullptr, nullptr);  // kept
  Ref method = Ref::steal(PyObject_GetAttrString(loop.get(), "call_soon_threadsafe"));
  Ref args = Ref::steal(PyTuple_Pack(4, complete_fn, future.get(), ok ? Py_True : Py_False, payload.get()));
  Ref kwargs = Ref::steal(PyDict_New());
  if (!method || !args || !kwargs || !complete_fn ||
      PyDict_SetItemString(kwargs.get(), "context", context.get()) != 0) {
    PyErr_Print();
    return;
  }
  Ref r = Ref::steal(PyObject_Call(method.get(), args.get(), kwargs.get()));
  if (!r) {
    if (is_true_result(loop.get(), "is_closed")) PyErr_Clear();
    else PyErr_Print();
  }
}

Ref call_function(const char* module, const char* name) {
  Ref m = Ref::steal(PyImport_ImportModule(module));
  if (!m) return Ref();
  return Ref::steal(PyObject_CallMethod(m.get(), name, nullptr));
}

}  // namespace

std::optional<BridgeStrand> bridge_strand() {
  std::string error;
  Runtime* rt = bridge_runtime(error);
  if (!rt) {
    raise_panic("failed to build the asyncio bridge's runtime: " + error);
    return std::nullopt;
  }
  return asio::make_strand(rt->io());
}

PyObject* run_async(Task task, const BridgeStrand* strand) {
  if (shutting_down()) return raise_shutting_down();
  Ref loop = call_function("asyncio", "get_running_loop");
  if (!loop) return nullptr;
  Ref context = call_function("contextvars", "copy_context");
  if (!context) return nullptr;
  std::string error;
  Runtime* rt = bridge_runtime(error);
  if (!rt) return raise_panic("failed to build the asyncio bridge's runtime: " + error);
  Ref future = Ref::steal(PyObject_CallMethod(loop.get(), "create_future", nullptr));
  if (!future) return nullptr;
  auto call = std::make_shared<AsyncCall>(*rt, strand);
  Ref capsule = Ref::steal(PyCapsule_New(new CallPtr(call), kCapsule, &capsule_free));
  if (!capsule) return nullptr;
  Ref callback = Ref::steal(PyCFunction_NewEx(&kOnFutureDone, capsule.get(), nullptr));
  if (!callback) return nullptr;
  Ref added = Ref::steal(PyObject_CallMethod(future.get(), "add_done_callback", "O", callback.get()));
  if (!added) return nullptr;
  call->loop = Ref(loop).release();
  call->future = Ref(future).release();
  call->context = context.release();
  asio::co_spawn(call->strand, std::move(task),
                 asio::bind_cancellation_slot(
                     call->signal.slot(),
                     asio::bind_executor(call->strand, [call](std::exception_ptr e, Yield y) {
                       call->finished = true;
                       asio::post(call->runtime.handoff(),
                                  [call, y = settle(e, std::move(y))]() mutable {
                                    deliver(call, std::move(y));
                                  });
                     })));
  return future.release();
}

}  // namespace qv::py
