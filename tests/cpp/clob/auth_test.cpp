// The authentication headers against vectors computed independently of this
// code (auth_vectors.inc, made by tests/vectors/clob_auth_vectors.py): the
// typed-data digest, checksummed addresses, the API-key signature; then the
// headers of each mode, their order, and the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clob/auth.hpp"
#include "clob/core/eip712.hpp"
#include "clob/core/hmac.hpp"
#include "clob/auth_support.hpp"
#include "support/async_runner.hpp"

namespace qv::clob {
namespace {

#include "clob/auth_vectors.inc"

using test::address_from_hex;
using test::CountingWallClock;
using test::from_hex;
using test::RecordingSigner;
using Headers = std::vector<core::Header>;

// Compares hashes as hex text, so a mismatch prints readably next to the vector.
std::string hex(const Hash32& h) { return to_hex(h); }

TEST(ClobAuthVectors, TypedDataDigest) {
  for (const DigestVector& v : kDigestVectors) {
    // The streamed inputs name the vector that failed.
    EXPECT_EQ(hex(clob_auth_digest(address_from_hex(v.address), v.timestamp, v.nonce, v.chain_id)), v.digest)
        << v.address << ' ' << v.timestamp << ' ' << v.nonce << ' ' << v.chain_id;
  }
  // Keccak-256 as wallets use it, not SHA3-256.
  EXPECT_EQ(hex(keccak256(std::string_view())), "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470");
}

TEST(ClobAuthVectors, ChecksummedAddresses) {
  for (const Eip55Vector& v : kEip55Vectors) {
    EXPECT_EQ(eip55(address_from_hex(v.address)), v.checksummed);
    // The same address must also print as 0x plus exactly the hex text the vector holds, with no
    // checksum casing.
    EXPECT_EQ(lower_hex_address(address_from_hex(v.address)), std::string("0x") + v.address);
  }
}

TEST(ClobAuthVectors, ApiKeySignature) {
  for (const L2Vector& v : kL2Vectors) {
    const auto key = from_hex(v.key_hex);
    const std::string sig = l2_signature(key, v.timestamp, v.method, v.path, v.body);
    EXPECT_EQ(sig, v.signature) << v.method << ' ' << v.path << " key of " << key.size() << " bytes";
    // 44 characters with one trailing '=' and neither '+' nor '/' fit URL-safe base64 of 32 bytes.
    EXPECT_EQ(sig.size(), 44u);
    EXPECT_EQ(sig.back(), '=');
    EXPECT_EQ(sig.find_first_of("+/"), std::string::npos);
  }
  // A lower-case method is signed in upper case.
  const auto& post = kL2Vectors[1];
  // kL2Vectors[1] is the POST vector; passing "post" must reproduce its signature.
  EXPECT_EQ(l2_signature(from_hex(post.key_hex), post.timestamp, "post", post.path, post.body), post.signature);
}

TEST(ClobAuth, SignatureText) {
  Signature s;
  // r counts up from 00 and s down from ff. The text therefore opens with 0x0001, and s starts at
  // offset 66 (2 for 0x plus 64 for r) with fffe.
  for (std::size_t i = 0; i < 32; ++i) {
    s.r[i] = static_cast<std::uint8_t>(i);
    s.s[i] = static_cast<std::uint8_t>(0xff - i);
  }
  std::string t = signature_text(s);
  // 132 = 2 for 0x + 64 for r + 64 for s + 2 for the trailing parity byte.
  ASSERT_EQ(t.size(), 132u);
  EXPECT_EQ(t.substr(0, 6), "0x0001");
  EXPECT_EQ(t.substr(66, 4), "fffe");
  EXPECT_EQ(t.substr(130), "1b");
  s.y_parity = true;
  EXPECT_EQ(signature_text(s).substr(130), "1c");
}

struct Fixture : ::testing::Test {
  qv::test::AsyncRunner rt;
  Result<Unit, ClobError> add(Headers& h, const AuthMode& mode, const WallClock& clock,
                              std::string_view method = "GET", std::string_view body = "",
                              std::uint64_t chain_id = 137) {
    // The request uses path /book, GET, an empty body and chain 137 unless other values are given;
    // rt.run drives the coroutine to its result.
    return rt.run(add_auth_headers(h, mode, "/book", method, body, chain_id, clock));
  }
};

std::vector<std::string> names(const Headers& h) {
  std::vector<std::string> out;
  for (const auto& x : h) out.push_back(x.name);
  return out;
}

using ClobAuthHeaders = Fixture;

TEST_F(ClobAuthHeaders, NoneAddsNothingAndNeverReadsTheClock) {
  // A clock with no time makes any read fail, so success with zero reads shows the None mode never
  // consults the time.
  CountingWallClock clock(std::nullopt);  // would fail if read
  Headers h{{"content-type", "application/json"}};
  EXPECT_TRUE(add(h, AuthMode{}, clock));
  // The existing header is left as it was and nothing is appended.
  EXPECT_EQ(h.size(), 1u);
  EXPECT_EQ(clock.reads(), 0u);
}

TEST_F(ClobAuthHeaders, PrecomputedSendsTheStoredValues) {
  CountingWallClock clock(std::nullopt);
  const auto& v = kEip55Vectors[0];
  Headers h;
  // The stored signature, timestamp 0 and nonce 0 are sent verbatim, without a clock read.
  AuthMode mode{AuthMode::L1Precomputed{"not-even-a-signature", 0, address_from_hex(v.address), 0}};
  EXPECT_TRUE(add(h, mode, clock));
  EXPECT_EQ(clock.reads(), 0u);
  ASSERT_EQ(names(h), (std::vector<std::string>{"QV_ADDRESS", "QV_SIGNATURE", "QV_TIMESTAMP", "QV_NONCE"}));
  EXPECT_EQ(h[0].value, v.checksummed);
  EXPECT_EQ(h[1].value, "not-even-a-signature");
  EXPECT_EQ(h[2].value, "0");
  EXPECT_EQ(h[3].value, "0");
  Headers h2;
  // The largest 32-bit value must print in full, with no wrap and no sign.
  std::get<AuthMode::L1Precomputed>(mode.mode).nonce = 4294967295u;
  EXPECT_TRUE(add(h2, mode, clock));
  EXPECT_EQ(h2[3].value, "4294967295");
}

TEST_F(ClobAuthHeaders, WalletSignatureOverTheVectorDigest) {
  for (const DigestVector& v : kDigestVectors) {
    const Address signer_address = address_from_hex(v.address);
    // The header carries the mode's address; the digest the signer's.
    const Address mode_address = address_from_hex(kEip55Vectors[1].address);
    // Odd nonces set the parity, so both trailing bytes, 1b and 1c, are exercised across the
    // vectors.
    auto signer = std::make_shared<RecordingSigner>(signer_address, v.nonce % 2 == 1);
    CountingWallClock clock(v.timestamp);
    Headers h;
    AuthMode mode{AuthMode::L1Signer{signer, mode_address, v.nonce}};
    auto r = add(h, mode, clock, "GET", "", v.chain_id);
    ASSERT_TRUE(r) << r.error().to_string();
    ASSERT_EQ(signer->digests().size(), 1u);
    EXPECT_EQ(hex(signer->digests()[0]), v.digest);
    ASSERT_EQ(names(h), (std::vector<std::string>{"QV_ADDRESS", "QV_SIGNATURE", "QV_TIMESTAMP", "QV_NONCE"}));
    EXPECT_EQ(h[0].value, kEip55Vectors[1].checksummed);
    std::string reversed(v.digest);
    // Rebuilds s as the digest with its 32 byte pairs in reverse order: pair i is read from hex
    // offset 62 - 2i, matching RecordingSigner's reversed copy.
    for (std::size_t i = 0; i < 32; ++i) reversed.replace(2 * i, 2, std::string(v.digest + 62 - 2 * i, 2));
    // The expected header is 0x, then r as the digest, then s reversed, then the parity byte.
    EXPECT_EQ(h[1].value, std::string("0x") + v.digest + reversed + (v.nonce % 2 == 1 ? "1c" : "1b"));
    EXPECT_EQ(h[2].value, std::to_string(v.timestamp));
    EXPECT_EQ(h[3].value, std::to_string(v.nonce));
    // Exactly one clock read is made per header set.
    EXPECT_EQ(clock.reads(), 1u);
  }
}

TEST_F(ClobAuthHeaders, ApiKeyHeadersInOrder) {
  const L2Vector& v = kL2Vectors[1];  // POST with a body
  CountingWallClock clock(v.timestamp);
  // The signature follows the key bytes from key_hex, as in ApiKeySignature; the credentials
  // supply the API key and passphrase headers.
  AuthMode mode{AuthMode::L2{Credentials{"key-123", "c2VjcmV0", "pass-phrase"}, from_hex(v.key_hex),
                             address_from_hex(kEip55Vectors[0].address)}};
  Headers h;
  auto r = rt.run(add_auth_headers(h, mode, v.path, v.method, v.body, 137, clock));
  ASSERT_TRUE(r);
  ASSERT_EQ(names(h),
            (std::vector<std::string>{"QV_ADDRESS", "QV_SIGNATURE", "QV_TIMESTAMP", "QV_API_KEY", "QV_PASSPHRASE"}));
  // In this mode the address is plain lower-case hex, unlike the checksummed form of the wallet
  // modes.
  EXPECT_EQ(h[0].value, std::string("0x") + kEip55Vectors[0].address);  // lower case, no checksum
  EXPECT_EQ(h[1].value, v.signature);
  EXPECT_EQ(h[2].value, std::to_string(v.timestamp));
  EXPECT_EQ(h[3].value, "key-123");
  EXPECT_EQ(h[4].value, "pass-phrase");
}

TEST_F(ClobAuthHeaders, Failures) {
  const Address a = address_from_hex(kEip55Vectors[0].address);
  CountingWallClock now(1700000000);
  CountingWallClock before_epoch(std::nullopt);
  struct Case {
    const char* name;
    AuthMode mode;
    const WallClock* clock;
    ClobError::Kind kind;
    std::string text;
  };
  // A missing signer is an Api error and a failing signer is a Signing error carrying its text. A
  // clock before the epoch is an Internal error in both the wallet and the API-key modes.
  const std::vector<Case> cases = {
      {"no signer", AuthMode{AuthMode::L1Signer{nullptr, a, 1}}, &now, ClobError::Kind::Api,
       "Validation error: this account is L2-only (no signing key): it can read, cancel and post signed "
       "orders, but cannot sign orders or the L1 auth message"},
      {"signer fails", AuthMode{AuthMode::L1Signer{std::make_shared<RecordingSigner>(a, false, "device locked"), a, 1}},
       &now, ClobError::Kind::Signing, "Signer error: device locked"},
      {"wallet, before the epoch", AuthMode{AuthMode::L1Signer{std::make_shared<RecordingSigner>(a), a, 1}},
       &before_epoch, ClobError::Kind::Internal, "system time must not be before Unix epoch"},
      {"api key, before the epoch",
       AuthMode{AuthMode::L2{Credentials{"k", "top-secret", "hidden-pass"}, {1, 2, 3}, a}}, &before_epoch,
       ClobError::Kind::Internal, "system time must not be before Unix epoch"},
  };
  for (const Case& c : cases) {
    Headers h;
    auto r = add(h, c.mode, *c.clock);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().kind(), c.kind) << c.name;
    EXPECT_EQ(r.error().to_string(), c.text) << c.name;
    // No header is added when any step fails, so a caller never sends a partial set.
    EXPECT_TRUE(h.empty()) << c.name;
    // Neither the display text nor the debug text may reveal the secret or the passphrase.
    for (const std::string& s : {r.error().to_string(), r.error().debug_string()}) {
      EXPECT_EQ(s.find("top-secret"), std::string::npos);
      EXPECT_EQ(s.find("hidden-pass"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace qv::clob
