// The order-book client's fixed settings. The base URL is build
// configuration (the CMake cache variable QV_CLOB_BASE_URL): an absolute http
// or https origin, no path and no trailing slash; the released default is an
// https origin.
#pragma once

#include <cstddef>
#include <cstdint>

#ifndef QV_CLOB_BASE_URL
#define QV_CLOB_BASE_URL "https://clob.quorvane.example"
#endif

namespace qv::clob {

inline constexpr const char* kDefaultBaseUrl = QV_CLOB_BASE_URL;

inline constexpr std::uint64_t kDefaultTimeoutMs = 30000;
inline constexpr std::size_t kDefaultPoolSize = 10;
inline constexpr std::size_t kDefaultMaxConcurrent = 8;
inline constexpr std::uint32_t kDefaultMaxRetries = 3;
inline constexpr std::uint64_t kDefaultInitialBackoffMs = 500;
inline constexpr std::uint64_t kDefaultMaxBackoffMs = 10000;

// The chain whose signatures the service checks.
inline constexpr std::uint64_t kDefaultChainId = 137;

}  // namespace qv::clob
