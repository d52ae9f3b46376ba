// An asynchronous, FIFO, cancellable mutex for coroutines: a Semaphore of one.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "core/async/semaphore.hpp"

namespace qv::core {

class AsyncMutex {
 public:
  // Unlocks on destruction or release(); empty when the wait was cancelled.
  using Guard = Permit;

  AsyncMutex() : sem_(1) {}

  boost::asio::awaitable<Guard> lock() { return sem_.acquire(); }
  Guard try_lock() { return sem_.try_acquire(); }
  bool locked() const { return sem_.available() == 0; }

 private:
  Semaphore sem_;
};

}  // namespace qv::core
