/*
 * Records a ThreadPools' executor and its execution context, and lets a Scope make it the thread's
 * current pools while the Scope is open.
 */
#include "core/transport/thread_pools.hpp"

namespace qv::core {
namespace asio = boost::asio;

ThreadPools::ThreadPools(asio::any_io_executor ex) : impl_(std::make_unique<Impl>()) {
  impl_->context = &asio::query(ex, asio::execution::context);
  impl_->executor = std::move(ex);
}
ThreadPools::~ThreadPools() = default;

// Scopes nest: each keeps the previous innermost pools and restores them when it closes, so they
// must close in reverse order of opening.
ThreadPools::Scope::Scope(ThreadPools& pools) noexcept : previous_(detail::t_thread_pools) {
  detail::t_thread_pools = &pools;
}
ThreadPools::Scope::~Scope() { detail::t_thread_pools = previous_; }

}  // namespace qv::core
