// The data client's fixed settings and the default base URLs of its three
// hosts. The URLs are build configuration: a packager overrides them with -D
// definitions (the CMake cache variables of the same names); each must be an
// absolute https URL of scheme and host only, no path and no trailing slash.
#pragma once

#include "core/client_defaults.hpp"

#ifndef QV_DATA_API_BASE_URL
#define QV_DATA_API_BASE_URL "https://data-api.quorvane.example"
#endif

#ifndef QV_DATA_PNL_BASE_URL
#define QV_DATA_PNL_BASE_URL "https://pnl-api.quorvane.example"
#endif

#ifndef QV_DATA_LEADERBOARD_BASE_URL
#define QV_DATA_LEADERBOARD_BASE_URL "https://lb-api.quorvane.example"
#endif

namespace qv::data {

// The data host's client; the other two hosts share its settings.
inline constexpr core::ClientDefaults kDefaults{
    .base_url = QV_DATA_API_BASE_URL,
    .timeout_ms = 30000,
    .pool_size = 10,
    .max_concurrent = 4,
    .retry = {.max_retries = 3, .initial_backoff_ms = 500, .max_backoff_ms = 10000},
};
inline constexpr const char* kDefaultPnlUrl = QV_DATA_PNL_BASE_URL;
inline constexpr const char* kDefaultLeaderboardUrl = QV_DATA_LEADERBOARD_BASE_URL;

}  // namespace qv::data
