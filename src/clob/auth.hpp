// Authentication headers of one order-book request, made anew on every
// attempt: the wallet-signature headers (a typed-data digest signed by the
// caller's signer, or a signature made earlier) and the API-key headers (an
// HMAC over timestamp, method, path and the body actually sent).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "clob/account/credentials.hpp"
#include "clob/core/eip712.hpp"
#include "clob/error.hpp"
#include "core/transport/header.hpp"
#include "util/result.hpp"

namespace qv::clob {

// r and s big-endian.
struct Signature {
  std::array<std::uint8_t, 32> r{};
  std::array<std::uint8_t, 32> s{};
  bool y_parity = false;
};

// A signer's failure; only its text is kept.
struct SignerError {
  std::string message;
  const std::string& to_string() const noexcept { return message; }
};

// The caller's wallet signer. Shared between requests and called from several
// threads at once, so implementations must allow concurrent calls.
class Signer {
 public:
  virtual ~Signer() = default;
  virtual Address address() const = 0;
  virtual boost::asio::awaitable<Result<Signature, SignerError>> sign_hash(Hash32 digest) const = 0;
};

// Whole Unix seconds; nullopt when the clock stands before the epoch.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual std::optional<std::uint64_t> unix_seconds() const = 0;
};
// The system clock, shared.
std::shared_ptr<const WallClock> system_wall_clock();

inline constexpr std::string_view kBeforeEpochText = "system time must not be before Unix epoch";
inline constexpr std::string_view kNoSigningKeyText =
    "this account is L2-only (no signing key): it can read, cancel and post signed orders, but "
    "cannot sign orders or the L1 auth message";

struct AuthMode {
  struct None {};
  struct L1Signer {
    std::shared_ptr<const Signer> signer;  // may be null: the call then fails
    Address address{};
    std::uint32_t nonce = 0;
  };
  struct L1Precomputed {
    std::string signature;
    std::uint64_t timestamp = 0;
    Address address{};
    std::uint32_t nonce = 0;
  };
  struct L2 {
    Credentials credentials;
    std::vector<std::uint8_t> hmac_key;  // the secret in decoded form
    Address address{};
  };

  std::variant<None, L1Signer, L1Precomputed, L2> mode;
};

// "0x" + 130 lower-case hex digits: r, s, then 27 + parity.
std::string signature_text(const Signature& sig);

// Appends the four wallet-signature headers; cannot fail (a bad byte in the
// signature text is refused by the transport before sending).
void l1_headers(std::vector<core::Header>& headers, const Address& address, std::string_view signature,
                std::uint64_t timestamp, std::uint32_t nonce);

// Appends the mode's headers. `body_text` is the body exactly as sent ("" when
// none is). Reads `wall_clock` once, except for None and L1Precomputed, which
// never read it.
boost::asio::awaitable<Result<Unit, ClobError>> add_auth_headers(
    std::vector<core::Header>& headers, const AuthMode& auth, std::string_view path,
    std::string_view method, std::string_view body_text, std::uint64_t chain_id,
    const WallClock& wall_clock);

}  // namespace qv::clob
