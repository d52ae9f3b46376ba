// The two process-wide runtimes: the blocking runtime of the Sync classes
// (their calls are driven on the calling threads; it keeps one worker), and
// the asyncio bridge's runtime behind every asynchronous class (one worker).
// They share nothing, are built on first use and never destroyed (a child
// process after fork forgets them and builds its own).
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

#include <string>

namespace qv::py {

class Runtime {
 public:
  explicit Runtime(unsigned workers);
  boost::asio::io_context& io() noexcept { return io_; }
  boost::asio::any_io_executor executor() { return io_.get_executor(); }
  // Threads that may take the interpreter lock to hand results over, so
  // the I/O workers never wait for it.
  boost::asio::thread_pool& handoff() noexcept { return handoff_; }

 private:
  boost::asio::io_context io_;
  boost::asio::thread_pool handoff_;
};

// True on a worker thread of either runtime.
bool on_runtime_thread() noexcept;

// CPUs available to this process: the affinity mask, capped by a cgroup CPU
// quota (v2 cpu.max, or v1 cfs quota/period); at least 1.
unsigned available_cpus();

// The runtimes. Call without the interpreter lock (the blocking one) or
// with it (the bridge's; building starts threads, nothing more). On failure
// nullptr and `error` set; a later call tries again.
Runtime* blocking_runtime(std::string& error);
Runtime* bridge_runtime(std::string& error);

// In a child process after fork, with only the forking thread: the next call
// builds fresh runtimes.
void forget_runtimes_after_fork() noexcept;

enum class RuntimeKind { Blocking, Bridge };
// Whether a runtime has been built yet (for tests).
bool runtime_built(RuntimeKind kind) noexcept;

}  // namespace qv::py
