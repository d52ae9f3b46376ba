/*
 * Builds the share handle through which pools made from one client's pool share TLS sessions and
 * resolved names, with one mutex per lock kind, taken and released through the callbacks libcurl
 * invokes.
 */
#include "core/transport/curl_share.hpp"

namespace qv::core::detail {

CurlShare::CurlShare() {
  share_ = curl_share_init();
  // A failed init leaves share_ null, so get() returns null and no options are set.
  if (!share_) return;
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CurlShare::lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CurlShare::unlock);
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

CurlShare::~CurlShare() {
  if (share_) curl_share_cleanup(share_);
}

void CurlShare::lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<CurlShare*>(user)->locks_[data].lock();
}

void CurlShare::unlock(CURL*, curl_lock_data data, void* user) {
  static_cast<CurlShare*>(user)->locks_[data].unlock();
}

}  // namespace qv::core::detail
