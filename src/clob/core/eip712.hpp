// The wallet-signature hashing: Keccak-256 (the 0x01-padded Keccak, not
// SHA3-256), the typed-data digest of the authentication message, checksummed
// addresses and lower-case hex.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv::clob {

using Address = std::array<std::uint8_t, 20>;
using Hash32 = std::array<std::uint8_t, 32>;

inline constexpr std::string_view kClobAuthMessage = "This message attests that I control the given wallet";

Hash32 keccak256(std::string_view text) noexcept;

// The digest a wallet signs for the authentication message {address,
// timestamp as decimal text, nonce, the fixed message} in the domain
// {name "ClobAuthDomain", version "1", chain_id}.
Hash32 clob_auth_digest(const Address& address, std::uint64_t timestamp, std::uint32_t nonce,
                        std::uint64_t chain_id) noexcept;

// Lower-case hex, no prefix.
std::string to_hex(std::span<const std::uint8_t> bytes);
// "0x" + 40 hex digits, letters upper-cased where the checksum says so.
std::string eip55(const Address& address);
// "0x" + 40 lower-case hex digits.
std::string lower_hex_address(const Address& address);

}  // namespace qv::clob
