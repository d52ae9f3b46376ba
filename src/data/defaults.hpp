// Default base URLs of the data client's three hosts. They are build
// configuration: a packager overrides them with -D definitions (the CMake
// cache variables of the same names); each must be an absolute https URL of
// scheme and host only, no path and no trailing slash.
#pragma once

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

inline constexpr const char* kDefaultBaseUrl = QV_DATA_API_BASE_URL;
inline constexpr const char* kDefaultPnlUrl = QV_DATA_PNL_BASE_URL;
inline constexpr const char* kDefaultLeaderboardUrl = QV_DATA_LEADERBOARD_BASE_URL;

inline constexpr unsigned long long kDefaultTimeoutMs = 30000;
inline constexpr unsigned long kDefaultPoolSize = 10;
inline constexpr unsigned long kDefaultMaxConcurrent = 4;
inline constexpr unsigned kDefaultMaxRetries = 3;
inline constexpr unsigned long long kDefaultInitialBackoffMs = 500;
inline constexpr unsigned long long kDefaultMaxBackoffMs = 10000;

}  // namespace qv::data
