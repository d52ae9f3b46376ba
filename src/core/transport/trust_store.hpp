// The trusted roots, parsed once into an OpenSSL certificate store and shared
// by every TLS context libcurl makes.
//
// Why not CURLOPT_CAINFO_BLOB alone: libcurl 7.88 copies the whole blob into
// every transfer's connection settings (about 220 KB per request, even when a
// pooled connection is reused) and parses it again for every new TLS
// connection. Installing one parsed store through the SSL context callback
// costs a reference count per connection instead. The OS store is never read
// either way: the store we install replaces whatever libcurl set up.
#pragma once

#include <string_view>

namespace qv::core::detail {

class TrustStore {
 public:
  // The built-in bundle plus `extra_pem` (tests only). Invalid when nothing
  // could be parsed.
  explicit TrustStore(std::string_view extra_pem = {});
  ~TrustStore();
  TrustStore(const TrustStore&) = delete;
  TrustStore& operator=(const TrustStore&) = delete;

  bool ok() const noexcept { return store_ != nullptr; }
  // Makes `ssl_ctx` (an OpenSSL SSL_CTX*) verify against this store.
  bool install(void* ssl_ctx) const noexcept;

  // True when libcurl's TLS backend is OpenSSL, so install() applies.
  static bool backend_supported() noexcept;

 private:
  void* store_ = nullptr;  // X509_STORE*, owned
};

}  // namespace qv::core::detail
