// The per-thread pools behind ThreadPools (declared in connection_pool.hpp):
// the pools a thread with its own execution context makes from shared ones,
// and the thread's open Scope. ConnectionPool::send reads both on every
// request, so they are defined here, inline. Not for use outside
// src/core/transport.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/execution_context.hpp>

#include "core/transport/connection_pool.hpp"
#include "core/transport/transfer.hpp"

namespace qv::core {

namespace detail {
// The ThreadPools of the innermost Scope open on this thread; null when none.
inline thread_local ThreadPools* t_thread_pools = nullptr;
}  // namespace detail

struct ThreadPools::Impl {
  boost::asio::any_io_executor executor;
  boost::asio::execution_context* context = nullptr;
  struct Entry {
    std::weak_ptr<detail::PoolCore> shared;  // also tells a reused address apart
    std::shared_ptr<detail::PoolCore> own;
  };
  std::unordered_map<const detail::PoolCore*, Entry> pools;
  std::size_t prune_at = 8;

  std::shared_ptr<detail::PoolCore> own_for(const std::shared_ptr<detail::PoolCore>& shared) {
    auto it = pools.find(shared.get());
    if (it != pools.end() && !it->second.shared.expired()) return it->second.own;
    if (pools.size() >= prune_at) {
      // Pools of clients that are gone close their connections here.
      std::erase_if(pools, [](const auto& kv) { return kv.second.shared.expired(); });
      prune_at = pools.size() * 2 + 8;
    }
    auto own = std::make_shared<detail::PoolCore>(shared->config(), shared->share());
    if (!own->ok()) return nullptr;
    own->bind(executor);
    pools[shared.get()] = Entry{shared, own};
    return own;
  }
};

}  // namespace qv::core
