// The libcurl share handle of one client's pools: what the per-thread pools
// made from one pool have in common. Not for use outside src/core/transport.
#pragma once

#include <curl/curl.h>

#include <mutex>

namespace qv::core::detail {

// What the pools made from one client's pool share across threads: TLS
// sessions and resolved names (connections stay with their pool). Every
// easy handle of those pools is attached to it; it outlives them all.
class CurlShare {
 public:
  CurlShare();
  ~CurlShare();
  CurlShare(const CurlShare&) = delete;
  CurlShare& operator=(const CurlShare&) = delete;
  CURLSH* get() const noexcept { return share_; }

 private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user);
  static void unlock(CURL*, curl_lock_data data, void* user);
  CURLSH* share_ = nullptr;
  std::mutex locks_[CURL_LOCK_DATA_LAST];
};

}  // namespace qv::core::detail
