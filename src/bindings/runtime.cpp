#include "bindings/runtime.hpp"

#include <sched.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <atomic>
#include <cmath>
#include <exception>
#include <fstream>
#include <mutex>
#include <new>
#include <thread>

namespace qv::py {
namespace {

thread_local bool t_runtime_worker = false;

// A cgroup CPU quota as a CPU count, or 0 when there is none.
unsigned cgroup_cpus() {
  std::ifstream v2("/sys/fs/cgroup/cpu.max");
  std::string quota;
  double period = 0;
  if (v2 >> quota >> period) {
    if (quota == "max" || period <= 0) return 0;
    return static_cast<unsigned>(std::ceil(std::stod(quota) / period));
  }
  std::ifstream q1("/sys/fs/cgroup/cpu/cpu.cfs_quota_us");
  std::ifstream p1("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
  long long q = 0, p = 0;
  if (q1 >> q && p1 >> p && q > 0 && p > 0) return static_cast<unsigned>((q + p - 1) / p);
  return 0;
}

Runtime* build(std::atomic<Runtime*>& cell, std::mutex* const& m, unsigned workers,
               std::string& error) {
  std::lock_guard lock(*m);
  if (Runtime* r = cell.load()) return r;
  try {
    cell.store(new Runtime(workers));  // never destroyed
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unknown error";
  }
  return cell.load();
}

std::atomic<Runtime*> g_blocking{nullptr};
std::atomic<Runtime*> g_bridge{nullptr};
// Pointers, never freed: a child process after fork gets fresh ones, as the
// parent's may have been held by a thread that does not exist there.
std::mutex* g_blocking_mutex = new std::mutex();
std::mutex* g_bridge_mutex = new std::mutex();

}  // namespace

Runtime::Runtime(unsigned workers)
    : handoff_(workers < 2 ? 1 : 2) {
  auto* guard = new boost::asio::executor_work_guard<boost::asio::io_context::executor_type>(
      io_.get_executor());  // keeps the workers alive for the process; never freed
  (void)guard;
  for (unsigned i = 0; i < workers; ++i) {
    std::thread([this] {
      t_runtime_worker = true;
      for (;;) {
        try {
          io_.run();
          return;
        } catch (...) {
          // A handler that throws must not take the worker down.
        }
      }
    }).detach();
  }
}

bool on_runtime_thread() noexcept { return t_runtime_worker; }

unsigned available_cpus() {
  unsigned n = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) n = static_cast<unsigned>(CPU_COUNT(&set));
  if (n == 0) n = std::thread::hardware_concurrency();
  try {
    unsigned quota = cgroup_cpus();
    if (quota > 0 && quota < n) n = quota;
  } catch (...) {
  }
  return n == 0 ? 1 : n;
}

Runtime* blocking_runtime(std::string& error) {
  if (Runtime* r = g_blocking.load()) return r;
  // Blocking calls are driven on their callers' threads; the runtime keeps
  // one worker for work no call drives.
  return build(g_blocking, g_blocking_mutex, 1, error);
}

bool runtime_built(RuntimeKind kind) noexcept {
  return (kind == RuntimeKind::Blocking ? g_blocking : g_bridge).load() != nullptr;
}

Runtime* bridge_runtime(std::string& error) {
  if (Runtime* r = g_bridge.load()) return r;
  // One I/O worker: each call's work is a few reactor events, and a single
  // thread needs no strand per call nor wakes idle siblings.
  return build(g_bridge, g_bridge_mutex, 1, error);
}

void forget_runtimes_after_fork() noexcept {
  // The parent's runtimes are left as they are: their threads do not exist
  // in this process, so they are neither joined nor destroyed.
  g_blocking.store(nullptr);
  g_bridge.store(nullptr);
  g_blocking_mutex = new std::mutex();
  g_bridge_mutex = new std::mutex();
}

}  // namespace qv::py
