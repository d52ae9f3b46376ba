/*
 * Runs curl_global_init once per process, even when first called from several threads at once;
 * every later call returns that first outcome.
 */
#include "core/transport/curl_global.hpp"

#include <curl/curl.h>

#include <mutex>

namespace qv::core::detail {

bool ensure_curl_global() noexcept {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ok;
}

}  // namespace qv::core::detail
