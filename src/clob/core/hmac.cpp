/*
 * Signs API-key requests. The message joins the decimal timestamp, the upper-cased method, the
 * path and the body text with no separator. Its HMAC-SHA-256 is base64-encoded and then moved to
 * the URL-safe alphabet.
 */
#include "clob/core/hmac.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace qv::clob {

std::array<std::uint8_t, 32> hmac_sha256(std::span<const std::uint8_t> key, std::string_view message) {
  std::array<std::uint8_t, 32> mac{};
  unsigned int len = 0;
  // An empty span may have a null data pointer, so the address of a one-byte dummy is passed
  // instead, with length 0.
  static constexpr std::uint8_t kEmptyKey = 0;
  HMAC(EVP_sha256(), key.empty() ? &kEmptyKey : key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac.data(), &len);
  return mac;
}

std::string base64(std::span<const std::uint8_t> bytes) {
  // Four characters per started group of three bytes, plus one for the terminator EVP_EncodeBlock
  // writes, which the resize then drops; for 32 bytes that is 4*11+1 = 45, with n = 44.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                static_cast<int>(bytes.size()));
  out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return out;
}

std::string l2_signature(std::span<const std::uint8_t> hmac_key, std::uint64_t timestamp,
                         std::string_view method, std::string_view path, std::string_view body_text) {
  std::string message = std::to_string(timestamp);
  message.reserve(message.size() + method.size() + path.size() + body_text.size());
  // Only ASCII lower-case letters change, so "post" becomes "POST".
  for (char c : method) message.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  message += path;
  message += body_text;
  std::string sig = base64(hmac_sha256(hmac_key, message));
  for (char& c : sig) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  return sig;
}

}  // namespace qv::clob
