// libcurl's process-wide initialisation, done once and only when the first
// connection pool is built (importing the module costs nothing).
#pragma once

namespace qv::core::detail {

// True when libcurl is ready for use; the result of the first call sticks.
bool ensure_curl_global() noexcept;

}  // namespace qv::core::detail
