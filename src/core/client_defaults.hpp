// What a service client is built with when its caller sets nothing: one
// record per service, in that service's defaults.hpp. Settings a service
// leaves to the foundation have one home each: PoolConfig (time-out, idle
// connections) and RetryConfig (retries and back-off).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/retry.hpp"

namespace qv::core {

struct ClientDefaults {
  const char* base_url;          // absolute origin, no path, no trailing slash
  std::uint64_t timeout_ms;      // whole request, body included
  std::size_t pool_size;         // idle connections kept
  std::size_t max_concurrent;    // requests in flight
  RetryConfig retry;
};

}  // namespace qv::core
