/*
 * Parses the built-in PEM bundle, plus optional extra PEM, once into an OpenSSL X509_STORE that
 * the object owns and frees. If no certificate was added, the store is freed and ok() stays false.
 * install() hands the store to an SSL_CTX through SSL_CTX_set1_cert_store, which takes its own
 * reference, so one parsed store serves every context. backend_supported() checks curl's TLS
 * version string for an "OpenSSL/" prefix.
 */
#include "core/transport/trust_store.hpp"

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <climits>
#include <string>

#include "core/transport/root_certificates.hpp"

namespace qv::core::detail {
namespace {

// Adds every certificate of a PEM text; returns how many were added.
int add_pem(X509_STORE* store, std::string_view pem) {
  // BIO_new_mem_buf takes an int length, so larger inputs are refused rather than truncated.
  if (pem.empty() || pem.size() > static_cast<std::size_t>(INT_MAX)) return 0;
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!bio) return 0;
  STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (!infos) return 0;
  int added = 0;
  for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
    X509_INFO* info = sk_X509_INFO_value(infos, i);
    // Entries that carry no certificate, such as keys or CRLs, are skipped.
    if (info->x509 && X509_STORE_add_cert(store, info->x509) == 1) ++added;
  }
  sk_X509_INFO_pop_free(infos, X509_INFO_free);
  return added;
}

}  // namespace

TrustStore::TrustStore(std::string_view extra_pem) {
  X509_STORE* store = X509_STORE_new();
  if (!store) return;
  const int added = add_pem(store, root_certificates()) + add_pem(store, extra_pem);
  if (added == 0) {
    X509_STORE_free(store);
    return;
  }
  store_ = store;
}

TrustStore::~TrustStore() {
  if (store_) X509_STORE_free(static_cast<X509_STORE*>(store_));
}

bool TrustStore::install(void* ssl_ctx) const noexcept {
  if (!store_ || !ssl_ctx) return false;
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), static_cast<X509_STORE*>(store_));
  return true;
}

bool TrustStore::backend_supported() noexcept {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  if (!info || !info->ssl_version) return false;
  return std::string_view(info->ssl_version).starts_with("OpenSSL/");
}

}  // namespace qv::core::detail
