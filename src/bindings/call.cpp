#include "bindings/call.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <sys/eventfd.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bindings/boundary.hpp"
#include "bindings/lifecycle.hpp"
#include "bindings/py.hpp"
#include "bindings/runtime.hpp"
#include "core/async/spawn.hpp"
#include "core/transport/connection_pool.hpp"

namespace qv::py {
namespace asio = boost::asio;

namespace {

constexpr const char* kTaskFault = "native task failed: ";

Yield settle(std::exception_ptr e, Yield y) {
  if (e) return Yield::error(panic(kTaskFault + describe(e)));
  return y;
}

}  // namespace

namespace {

// What a thread needs to drive its blocking calls itself: a context run only
// while one of its calls is in flight, and its own connection pools. Made on
// the thread's first blocking call, destroyed when the thread ends (pools
// before the context). At interpreter exit, or in a child process after fork
// (the parent's registrations live in a shared epoll instance), it is left
// alone instead.
struct Driver {
  Driver() : pools(io.get_executor()) {}
  asio::io_context io{1};
  core::ThreadPools pools;
  pid_t pid = ::getpid();
};

struct DriverSlot {
  Driver* driver = nullptr;
  ~DriverSlot() {
    if (driver && !shutting_down() && driver->pid == ::getpid()) delete driver;
  }
};

thread_local DriverSlot t_driver;
thread_local bool t_driving = false;  // a blocking call is being driven on this thread

Driver& this_thread_driver() {
  if (t_driver.driver && t_driver.driver->pid != ::getpid()) t_driver.driver = nullptr;  // the parent's
  if (!t_driver.driver) t_driver.driver = new Driver();
  return *t_driver.driver;
}

}  // namespace

PyObject* run_blocking(Task task) {
  if (on_runtime_thread() || t_driving) {
    return raise_panic("a blocking call cannot be made from a thread of the module's runtime");
  }
  if (shutting_down()) return raise_shutting_down();
  std::optional<Yield> out;
  std::string error;
  bool built = true;
  {
    AllowThreads released;
    // The runtime's single worker stays for work that no call drives.
    if (blocking_runtime(error)) {
      Driver& d = this_thread_driver();
      t_driving = true;
      core::ThreadPools::Scope scope(d.pools);
      asio::co_spawn(d.io, std::move(task), [&out](std::exception_ptr e, Yield y) {
        out = settle(e, std::move(y));
      });
      d.io.restart();
      // Handlers of earlier calls may still be queued (cancelled waits, an
      // armed timer), so run until this call's own completion, not until idle.
      while (!out) {
        if (d.io.run_one() == 0) d.io.restart();
      }
      t_driving = false;
    } else {
      built = false;
    }
    restore_or_park(released);
  }
  if (!built) return raise_panic("failed to build the blocking runtime: " + error);
  return std::move(*out).to_python();
}

namespace {

// One asynchronous call. The future reference is raw on purpose: it is given
// up only with the interpreter lock held (or leaked at shutdown), never by a
// destructor running on a native thread.
struct AsyncCall {
  explicit AsyncCall(Runtime& rt) : runtime(rt) {}
  Runtime& runtime;
  core::SpawnedTask task;  // set before the future is handed out
  PyObject* future = nullptr;
};
using CallPtr = std::shared_ptr<AsyncCall>;

void give_up_future(AsyncCall& c);

// Results on their way to one event loop. Native threads push; the loop
// drains on its own thread when the eventfd, registered once with
// loop.add_reader, becomes readable. Pushing takes no interpreter lock.
class LoopQueue {
 public:
  struct Done {
    CallPtr call;
    Yield y;
  };

  LoopQueue() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~LoopQueue() {
    if (fd_ >= 0) ::close(fd_);
  }
  LoopQueue(const LoopQueue&) = delete;
  LoopQueue& operator=(const LoopQueue&) = delete;
  int fd() const noexcept { return fd_; }

  // Any thread.
  void push(CallPtr call, Yield y) {
    bool wake = false;
    {
      std::lock_guard lock(m_);
      if (!orphaned_) {
        wake = items_.empty();
        items_.push_back(Done{std::move(call), std::move(y)});
        call = nullptr;
      }
    }
    if (call) {
      // The loop is gone: only the future reference is left to give up,
      // which needs the interpreter lock.
      asio::post(call->runtime.handoff(), [call] {
        PythonSection python;
        if (python.entered()) give_up_future(*call);
      });
      return;
    }
    if (wake) {
      const std::uint64_t one = 1;
      (void)!::write(fd_, &one, sizeof one);
    }
  }

  // Loop thread, lock held: what has arrived since the last drain.
  std::vector<Done>& take() {
    std::uint64_t n = 0;
    (void)!::read(fd_, &n, sizeof n);
    batch_.clear();
    std::lock_guard lock(m_);
    batch_.swap(items_);
    return batch_;
  }

  // Lock held, when the loop has dropped the reader (closed or collected):
  // later results are only released.
  std::vector<Done> orphan() {
    std::lock_guard lock(m_);
    orphaned_ = true;
    return std::move(items_);
  }

 private:
  int fd_;
  std::mutex m_;
  std::vector<Done> items_;  // guarded by m_
  bool orphaned_ = false;    // guarded by m_
  std::vector<Done> batch_;  // loop thread only; kept for its capacity
};
using QueuePtr = std::shared_ptr<LoopQueue>;

// Interpreter-lock-guarded state, never freed (a child after fork gets
// fresh maps: the parent's loops are not running there).
struct BridgeState {
  // Calls whose future has not been completed by us, by future: the shared
  // done-callback finds a cancelled call here.
  std::unordered_map<PyObject*, CallPtr> inflight;
  // Each loop's queue, with the weak reference that removes it.
  struct LoopEntry {
    QueuePtr queue;
    PyObject* weak = nullptr;  // owned; nullptr when the loop takes none (then the loop is kept)
  };
  std::unordered_map<PyObject*, LoopEntry> loops;
};
BridgeState* g_bridge = new BridgeState();

void give_up_future(AsyncCall& c) {
  PyObject* f = std::exchange(c.future, nullptr);
  if (!f) return;
  g_bridge->inflight.erase(f);
  Py_DECREF(f);
}

// Names and functions looked up once per process (main interpreter only).
struct Names {
  PyObject* get_running_loop = nullptr;
  PyObject* create_future = nullptr;
  PyObject* add_done_callback = nullptr;
  PyObject* add_reader = nullptr;
  PyObject* cancelled = nullptr;
  PyObject* set_result = nullptr;
  PyObject* set_exception = nullptr;
  PyObject* on_done = nullptr;       // the shared done-callback
  PyObject* on_loop_gone = nullptr;  // the shared weak-reference callback
};

bool is_true_result(PyObject* obj, PyObject* method) {
  Ref r = Ref::steal(PyObject_CallMethodObjArgs(obj, method, nullptr));
  if (!r) {
    PyErr_Clear();
    return false;
  }
  return r.get() == Py_True;
}

// The future's done-callback, shared by every call, on the loop's thread. A
// call still in the map was not completed by us: it was cancelled.
PyObject* on_future_done(PyObject*, PyObject* future) {
  auto it = g_bridge->inflight.find(future);
  if (it == g_bridge->inflight.end()) Py_RETURN_NONE;
  CallPtr c = std::move(it->second);
  g_bridge->inflight.erase(it);
  c->task.cancel();
  Py_RETURN_NONE;
}
PyMethodDef kOnFutureDone = {"_cancel_native_task", &on_future_done, METH_O, nullptr};

PyObject* on_loop_gone(PyObject*, PyObject* weak) {
  auto& loops = g_bridge->loops;
  for (auto it = loops.begin(); it != loops.end(); ++it) {
    if (it->second.weak == weak) {
      Py_DECREF(weak);
      loops.erase(it);
      break;
    }
  }
  Py_RETURN_NONE;
}
PyMethodDef kOnLoopGone = {"_forget_loop", &on_loop_gone, METH_O, nullptr};

const Names* names() {
  static Names* n = [] {
    auto* made = new Names();  // never freed
    Ref asyncio = Ref::steal(PyImport_ImportModule("asyncio"));
    if (!asyncio) return static_cast<Names*>(nullptr);
    made->get_running_loop = PyObject_GetAttrString(asyncio.get(), "get_running_loop");
    made->create_future = PyUnicode_InternFromString("create_future");
    made->add_done_callback = PyUnicode_InternFromString("add_done_callback");
    made->add_reader = PyUnicode_InternFromString("add_reader");
    made->cancelled = PyUnicode_InternFromString("cancelled");
    made->set_result = PyUnicode_InternFromString("set_result");
    made->set_exception = PyUnicode_InternFromString("set_exception");
    made->on_done = PyCFunction_NewEx(&kOnFutureDone, nullptr, nullptr);
    made->on_loop_gone = PyCFunction_NewEx(&kOnLoopGone, nullptr, nullptr);
    if (!made->get_running_loop || !made->create_future || !made->add_done_callback ||
        !made->add_reader || !made->cancelled || !made->set_result || !made->set_exception ||
        !made->on_done || !made->on_loop_gone)
      return static_cast<Names*>(nullptr);
    return made;
  }();
  if (!n && !PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "the asyncio bridge could not start");
  return n;
}

// One finished call, on the loop's thread with the lock: convert the result
// and complete the future unless it was cancelled meanwhile.
void complete(const Names& n, LoopQueue::Done& d) {
  Ref future = Ref::steal(std::exchange(d.call->future, nullptr));
  if (!future) return;
  g_bridge->inflight.erase(future.get());
  if (is_true_result(future.get(), n.cancelled)) return;
  Ref payload = Ref::steal(std::move(d.y).to_python());
  PyObject* method = n.set_result;
  if (!payload) {
    PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    if (value && tb) PyException_SetTraceback(value, tb);
    Py_XDECREF(type);
    Py_XDECREF(tb);
    payload = Ref::steal(value);
    if (!payload) return;
    method = n.set_exception;
  }
  Ref r = Ref::steal(PyObject_CallMethodObjArgs(future.get(), method, payload.get(), nullptr));
  if (!r) PyErr_Print();
}

constexpr const char* kQueueCapsule = "quorvane.loop_queue";

void queue_capsule_free(PyObject* capsule) {
  auto* q = static_cast<QueuePtr*>(PyCapsule_GetPointer(capsule, kQueueCapsule));
  if (!q) {
    PyErr_Clear();
    return;
  }
  // The loop dropped our reader (closed or collected), with the lock held:
  // what is waiting is released here, what comes later on a hand-off thread.
  for (auto& d : (*q)->orphan()) give_up_future(*d.call);
  delete q;
}

// The reader registered on each loop: drains its queue.
PyObject* drain(PyObject* capsule, PyObject*) {
  const Names* n = names();
  auto* q = static_cast<QueuePtr*>(PyCapsule_GetPointer(capsule, kQueueCapsule));
  if (!n || !q) return nullptr;
  auto& batch = (*q)->take();
  for (auto& d : batch) complete(*n, d);
  batch.clear();
  Py_RETURN_NONE;
}
PyMethodDef kDrain = {"_drain_native_results", &drain, METH_NOARGS, nullptr};

// The queue of a running loop, made and registered on its first call.
QueuePtr loop_queue(const Names& n, PyObject* loop) {
  auto& loops = g_bridge->loops;
  if (auto it = loops.find(loop); it != loops.end()) return it->second.queue;
  auto queue = std::make_shared<LoopQueue>();
  if (queue->fd() < 0) {
    PyErr_SetFromErrno(PyExc_OSError);
    return nullptr;
  }
  Ref capsule = Ref::steal(PyCapsule_New(new QueuePtr(queue), kQueueCapsule, &queue_capsule_free));
  if (!capsule) return nullptr;
  Ref reader = Ref::steal(PyCFunction_NewEx(&kDrain, capsule.get(), nullptr));
  Ref fd = Ref::steal(PyLong_FromLong(queue->fd()));
  if (!reader || !fd) return nullptr;
  Ref added = Ref::steal(PyObject_CallMethodObjArgs(loop, n.add_reader, fd.get(), reader.get(), nullptr));
  if (!added) return nullptr;
  PyObject* weak = PyWeakref_NewRef(loop, n.on_loop_gone);
  if (!weak) {
    // A loop that takes no weak reference is kept alive instead, so its
    // address is never reused by another loop.
    PyErr_Clear();
    Py_INCREF(loop);
  }
  loops.emplace(loop, BridgeState::LoopEntry{queue, weak});
  return queue;
}

}  // namespace

void forget_loop_queues_after_fork() noexcept {
  g_bridge = new BridgeState();  // the parent's is leaked with its references
}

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
  const Names* n = names();
  if (!n) return nullptr;
  Ref loop = Ref::steal(PyObject_CallNoArgs(n->get_running_loop));
  if (!loop) return nullptr;
  std::string error;
  Runtime* rt = bridge_runtime(error);
  if (!rt) return raise_panic("failed to build the asyncio bridge's runtime: " + error);
  QueuePtr queue = loop_queue(*n, loop.get());
  if (!queue) return nullptr;
  Ref future = Ref::steal(PyObject_CallMethodObjArgs(loop.get(), n->create_future, nullptr));
  if (!future) return nullptr;
  Ref added = Ref::steal(PyObject_CallMethodObjArgs(future.get(), n->add_done_callback, n->on_done, nullptr));
  if (!added) return nullptr;
  auto call = std::make_shared<AsyncCall>(*rt);
  call->future = Ref(future).release();
  g_bridge->inflight.emplace(future.get(), call);
  auto done = [call, queue = std::move(queue)](std::exception_ptr e, Yield y) mutable {
    queue->push(std::move(call), settle(e, std::move(y)));
  };
  // The bridge has one worker, so calls start in the order they were made;
  // a strand keeps that order for the steps that share it.
  if (strand)
    call->task = core::spawn_cancellable(*strand, std::move(task), std::move(done));
  else
    call->task = core::spawn_cancellable(rt->executor(), std::move(task), std::move(done));
  return future.release();
}

}  // namespace qv::py
