// The Gamma client's fixed settings, in one place. The base URL is build
// configuration: a packager overrides it with -DQV_GAMMA_BASE_URL=... (the
// CMake cache variable of the same name); it must be an absolute https URL of
// scheme and host only, no path and no trailing slash.
#pragma once

#include "core/client_defaults.hpp"

#ifndef QV_GAMMA_BASE_URL
#define QV_GAMMA_BASE_URL "https://gamma-api.quorvane.example"
#endif

namespace qv::gamma {

inline constexpr core::ClientDefaults kDefaults{
    .base_url = QV_GAMMA_BASE_URL,
    .timeout_ms = 30000,
    .pool_size = 10,
    .max_concurrent = 4,
    .retry = {.max_retries = 3, .initial_backoff_ms = 500, .max_backoff_ms = 10000},
};

}  // namespace qv::gamma
