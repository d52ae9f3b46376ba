// The order-book client's fixed settings. The base URL is build
// configuration (the CMake cache variable QV_CLOB_BASE_URL): an absolute http
// or https origin, no path and no trailing slash; the released default is an
// https origin.
#pragma once

#include <cstdint>

#include "core/client_defaults.hpp"

#ifndef QV_CLOB_BASE_URL
#define QV_CLOB_BASE_URL "https://clob.quorvane.example"
#endif

namespace qv::clob {

inline constexpr core::ClientDefaults kDefaults{
    .base_url = QV_CLOB_BASE_URL,
    .timeout_ms = 30000,
    .pool_size = 10,
    .max_concurrent = 8,
    .retry = {.max_retries = 3, .initial_backoff_ms = 500, .max_backoff_ms = 10000},
};

// The chain whose signatures the service checks.
inline constexpr std::uint64_t kDefaultChainId = 137;

}  // namespace qv::clob
