// Test doubles for the authentication step: a deterministic signer that
// records what it was asked to sign, and wall clocks that count their reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clob/auth.hpp"

namespace qv::clob::test {

inline std::vector<std::uint8_t> from_hex(std::string_view hex) {
  auto nibble = [](char c) -> std::uint8_t {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    return static_cast<std::uint8_t>((c | 0x20) - 'a' + 10);
  };
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  return out;
}

inline Address address_from_hex(std::string_view hex) {
  Address a{};
  const auto bytes = from_hex(hex);
  std::copy(bytes.begin(), bytes.end(), a.begin());
  return a;
}

// Signs by formula: r is the digest, s the digest reversed, parity as set.
class RecordingSigner final : public Signer {
 public:
  explicit RecordingSigner(Address address, bool parity = false, std::optional<std::string> failure = {})
      : address_(address), parity_(parity), failure_(std::move(failure)) {}

  Address address() const override { return address_; }
  boost::asio::awaitable<Result<Signature, SignerError>> sign_hash(Hash32 digest) const override {
    {
      std::lock_guard lock(mu_);
      digests_.push_back(digest);
    }
    if (failure_) co_return Err{SignerError{*failure_}};
    Signature s;
    s.r = digest;
    std::copy(digest.rbegin(), digest.rend(), s.s.begin());
    s.y_parity = parity_;
    co_return s;
  }

  std::vector<Hash32> digests() const {
    std::lock_guard lock(mu_);
    return digests_;
  }

 private:
  Address address_;
  bool parity_;
  std::optional<std::string> failure_;
  mutable std::mutex mu_;
  mutable std::vector<Hash32> digests_;
};

// Starts at `start` and moves `step` seconds on after every read; nullopt
// start stands for a clock before the epoch.
class CountingWallClock final : public WallClock {
 public:
  explicit CountingWallClock(std::optional<std::uint64_t> start, std::uint64_t step = 0)
      : start_(start), step_(step) {}
  std::optional<std::uint64_t> unix_seconds() const override {
    const std::uint64_t n = reads_++;
    if (!start_) return std::nullopt;
    return *start_ + n * step_;
  }
  std::uint64_t reads() const { return reads_; }

 private:
  std::optional<std::uint64_t> start_;
  std::uint64_t step_;
  mutable std::atomic<std::uint64_t> reads_{0};
};

}  // namespace qv::clob::test
