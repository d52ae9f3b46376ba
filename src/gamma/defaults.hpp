// The Gamma client's fixed settings, in one place. The base URL is build
// configuration: a packager overrides it with -DQV_GAMMA_BASE_URL=... (the
// CMake cache variable of the same name); it must be an absolute https URL of
// scheme and host only, no path and no trailing slash.
#pragma once

#include <cstddef>
#include <cstdint>

#ifndef QV_GAMMA_BASE_URL
#define QV_GAMMA_BASE_URL "https://gamma-api.quorvane.example"
#endif

namespace qv::gamma {

inline constexpr const char* kDefaultBaseUrl = QV_GAMMA_BASE_URL;

inline constexpr std::uint64_t kDefaultTimeoutMs = 30000;
inline constexpr std::size_t kDefaultPoolSize = 10;
inline constexpr std::size_t kDefaultMaxConcurrent = 4;
inline constexpr std::uint32_t kDefaultMaxRetries = 3;
inline constexpr std::uint64_t kDefaultInitialBackoffMs = 500;
inline constexpr std::uint64_t kDefaultMaxBackoffMs = 10000;

}  // namespace qv::gamma
