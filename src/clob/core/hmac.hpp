// The API-key signature: HMAC-SHA-256 in base64 with the URL-safe alphabet,
// padding kept.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv::clob {

// A key longer than the hash's block (64 bytes) is hashed first.
std::array<std::uint8_t, 32> hmac_sha256(std::span<const std::uint8_t> key, std::string_view message);

// Standard base64 with "=" padding and no line breaks.
std::string base64(std::span<const std::uint8_t> bytes);

// base64 of the MAC over timestamp + method + path + body text, then "+" -> "-"
// and "/" -> "_" (44 characters, ending in "=").
std::string l2_signature(std::span<const std::uint8_t> hmac_key, std::uint64_t timestamp,
                         std::string_view method, std::string_view path, std::string_view body_text);

}  // namespace qv::clob
