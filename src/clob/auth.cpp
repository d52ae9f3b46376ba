/*
 * Produces a request's authentication headers according to its auth mode. None adds nothing. The
 * two wallet modes add four signature headers, either from a precomputed signature or from a
 * digest freshly signed by the signer. The API-key mode adds five headers carrying an HMAC
 * signature. The wall clock is read only for the signer and API-key modes, and only the signer
 * mode suspends, while it awaits the signature.
 */
#include "clob/auth.hpp"

#include <chrono>

#include "clob/core/hmac.hpp"

namespace qv::clob {

namespace {

class SystemWallClock final : public WallClock {
 public:
  std::optional<std::uint64_t> unix_seconds() const override {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // A negative count means the system clock stands before the epoch; it becomes nullopt instead
    // of wrapping into a huge unsigned value.
    if (since.count() < 0) return std::nullopt;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
  }
};

Result<std::uint64_t, ClobError> timestamp(const WallClock& clock) {
  if (auto t = clock.unix_seconds()) return *t;
  return Err{ClobError::internal(std::string(kBeforeEpochText))};
}

}  // namespace

std::shared_ptr<const WallClock> system_wall_clock() {
  // One instance is made on first use, and every caller shares it.
  static const auto clock = std::make_shared<const SystemWallClock>();
  return clock;
}

std::string signature_text(const Signature& sig) {
  std::string out;
  // 132 = 2 for "0x" plus 130 hex digits: 32 bytes of r, 32 of s and one byte of v.
  out.reserve(132);
  out += "0x";
  out += to_hex(sig.r);
  out += to_hex(sig.s);
  // v is written as 27 or 28, that is, parity plus 27, not the raw 0 or 1.
  const std::uint8_t v = sig.y_parity ? 28 : 27;
  out += to_hex(std::span<const std::uint8_t>(&v, 1));
  return out;
}

void l1_headers(std::vector<core::Header>& headers, const Address& address, std::string_view signature,
                std::uint64_t timestamp, std::uint32_t nonce) {
  headers.push_back({"QV_ADDRESS", eip55(address)});
  headers.push_back({"QV_SIGNATURE", std::string(signature)});
  headers.push_back({"QV_TIMESTAMP", std::to_string(timestamp)});
  headers.push_back({"QV_NONCE", std::to_string(nonce)});
}

boost::asio::awaitable<Result<Unit, ClobError>> add_auth_headers(
    std::vector<core::Header>& headers, const AuthMode& auth, std::string_view path,
    std::string_view method, std::string_view body_text, std::uint64_t chain_id,
    const WallClock& wall_clock) {
  if (std::holds_alternative<AuthMode::None>(auth.mode)) co_return Unit{};

  if (const auto* pre = std::get_if<AuthMode::L1Precomputed>(&auth.mode)) {
    l1_headers(headers, pre->address, pre->signature, pre->timestamp, pre->nonce);
    co_return Unit{};
  }

  // The clock is read before the signer is checked, so a clock before the epoch yields the
  // internal error even when the signer is null.
  auto t = timestamp(wall_clock);
  if (!t) co_return Err{std::move(t).error()};

  if (const auto* l1 = std::get_if<AuthMode::L1Signer>(&auth.mode)) {
    if (!l1->signer)
      co_return Err{ClobError(core::ApiError::validation(std::string(kNoSigningKeyText)))};
    // Keep the signer alive across the wait, whatever happens to the mode.
    const std::shared_ptr<const Signer> signer = l1->signer;
    const Address address = l1->address;
    const std::uint32_t nonce = l1->nonce;
    // The digest is made over the signer's own address, while the header carries the mode's
    // address field.
    const Hash32 digest = clob_auth_digest(signer->address(), *t, nonce, chain_id);
    auto signed_ = co_await signer->sign_hash(digest);
    if (!signed_) co_return Err{ClobError::signing(signed_.error().to_string())};
    l1_headers(headers, address, signature_text(signed_.value()), *t, nonce);
    co_return Unit{};
  }

  const auto& l2 = std::get<AuthMode::L2>(auth.mode);
  // The API-key mode sends the address in lower-case hex, whereas the wallet modes send the
  // checksummed form.
  headers.push_back({"QV_ADDRESS", lower_hex_address(l2.address)});
  headers.push_back({"QV_SIGNATURE", l2_signature(l2.hmac_key, *t, method, path, body_text)});
  headers.push_back({"QV_TIMESTAMP", std::to_string(*t)});
  headers.push_back({"QV_API_KEY", l2.credentials.api_key});
  headers.push_back({"QV_PASSPHRASE", l2.credentials.passphrase});
  co_return Unit{};
}

}  // namespace qv::clob
