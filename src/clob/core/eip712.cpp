/*
 * Computes the typed-data digest a wallet signs for the authentication message, plus the hex forms
 * of addresses. A small Keccak wrapper chains its inputs. The constant type, message and domain
 * hashes are computed once, in function-local statics. The domain separator is cached per thread
 * for the last chain id seen.
 */
#include "clob/core/eip712.hpp"

#include <cryptopp/keccak.h>

namespace qv::clob {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// A 256-bit big-endian word holding `v`.
Hash32 word(std::uint64_t v) noexcept {
  Hash32 w{};
  // Byte i of v goes to position 31 - i, so v sits right-aligned; e.g. v = 137 (0x89) gives 31
  // zero bytes followed by 0x89.
  for (int i = 0; i < 8; ++i) w[31 - i] = static_cast<std::uint8_t>(v >> (8 * i));
  return w;
}

class Keccak {
 public:
  Keccak& add(std::span<const std::uint8_t> bytes) {
    h_.Update(bytes.data(), bytes.size());
    return *this;
  }
  Keccak& add(std::string_view text) {
    h_.Update(reinterpret_cast<const CryptoPP::byte*>(text.data()), text.size());
    return *this;
  }
  Hash32 done() {
    Hash32 out{};
    h_.Final(out.data());
    return out;
  }

 private:
  CryptoPP::Keccak_256 h_;
};

// Constants of the message's type and domain, worked out once.
const Hash32& clob_auth_type_hash() {
  static const Hash32 h =
      keccak256(std::string_view("ClobAuth(address address,string timestamp,uint256 nonce,string message)"));
  return h;
}
const Hash32& message_hash() {
  static const Hash32 h = keccak256(kClobAuthMessage);
  return h;
}

Hash32 domain_separator(std::uint64_t chain_id) {
  static const Hash32 type_hash =
      keccak256(std::string_view("EIP712Domain(string name,string version,uint256 chainId)"));
  static const Hash32 name_hash = keccak256(std::string_view("ClobAuthDomain"));
  static const Hash32 version_hash = keccak256(std::string_view("1"));
  // Almost every caller uses one chain; keep the last separator per thread.
  thread_local std::uint64_t cached_chain = 0;
  thread_local Hash32 cached{};
  thread_local bool have = false;
  // The have flag stops a first call with chain id 0 from returning the zero-filled cache.
  if (have && cached_chain == chain_id) return cached;
  // The separator hashes the three constant hashes and the chain id as one 32-byte word; each
  // string field enters as its own hash.
  cached = Keccak().add(type_hash).add(name_hash).add(version_hash).add(word(chain_id)).done();
  cached_chain = chain_id;
  have = true;
  return cached;
}

}  // namespace

Hash32 keccak256(std::string_view text) noexcept { return Keccak().add(text).done(); }

Hash32 clob_auth_digest(const Address& address, std::uint64_t timestamp, std::uint32_t nonce,
                        std::uint64_t chain_id) noexcept {
  std::array<std::uint8_t, 32> padded_address{};
  // The 20-byte address is left-padded into a 32-byte word: bytes 12 to 31 hold it, and bytes 0 to
  // 11 stay zero.
  std::copy(address.begin(), address.end(), padded_address.begin() + 12);
  const Hash32 struct_hash = Keccak()
                                 .add(clob_auth_type_hash())
                                 .add(padded_address)
                                 .add(keccak256(std::to_string(timestamp)))
                                 .add(word(nonce))
                                 .add(message_hash())
                                 .done();
  // The final digest is the hash of 0x19 0x01, the domain separator and the struct hash, in that
  // order.
  static constexpr std::uint8_t kPrefix[2] = {0x19, 0x01};
  return Keccak().add(kPrefix).add(domain_separator(chain_id)).add(struct_hash).done();
}

std::string to_hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

std::string lower_hex_address(const Address& address) { return "0x" + to_hex(address); }

std::string eip55(const Address& address) {
  std::string hex = to_hex(address);
  // The checksum hashes the 40 lower-case hex characters as text, not the 20 address bytes.
  const Hash32 h = keccak256(std::string_view(hex));
  for (std::size_t i = 0; i < hex.size(); ++i) {
    // Hex digit i pairs with nibble i of the hash: the high nibble of byte i/2 for even i, the low
    // nibble for odd i. A letter is upper-cased when its nibble is 8 or more; digits stay as they
    // are.
    const std::uint8_t nibble = (i % 2 == 0) ? (h[i / 2] >> 4) : (h[i / 2] & 15);
    if (nibble >= 8 && hex[i] >= 'a' && hex[i] <= 'f') hex[i] = static_cast<char>(hex[i] - 'a' + 'A');
  }
  return "0x" + hex;
}

}  // namespace qv::clob
