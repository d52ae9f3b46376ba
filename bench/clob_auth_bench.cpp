// Cost per call of the order-book authentication step, which runs on every
// attempt of an authenticated request: no authentication, the API-key
// headers (message, HMAC, base64, five headers) with a small and a 2 KB body,
// and the wallet-signature headers with an instant in-memory signer (one
// typed-data digest, a checksummed address, the signature text).
//
//   clob_auth_bench [iterations] [pipeline_us_per_request]
//
// Give the per-request figure that pipeline_bench prints for the
// Request::send pipeline to see the share each mode adds to a request.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "clob/auth.hpp"

namespace asio = boost::asio;
using namespace qv::clob;
using Clock = std::chrono::steady_clock;

namespace {

class InstantSigner final : public Signer {
 public:
  Address address() const override { return Address{0x9f, 0x8e, 0x7d}; }
  asio::awaitable<qv::Result<Signature, SignerError>> sign_hash(Hash32 digest) const override {
    Signature s;
    s.r = digest;
    s.s = digest;
    co_return s;
  }
};

class FixedWallClock final : public WallClock {
 public:
  std::optional<std::uint64_t> unix_seconds() const override { return 1700000000; }
};

double ns_per_call(asio::io_context& io, int iterations, const AuthMode& mode, const std::string& body,
                   std::string_view method) {
  FixedWallClock clock;
  double result = 0;
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        std::vector<qv::core::Header> headers;
        headers.reserve(8);
        const auto start = Clock::now();
        for (int i = 0; i < iterations; ++i) {
          headers.clear();
          auto r = co_await add_auth_headers(headers, mode, "/calculate-price", method, body, 137, clock);
          if (!r) std::abort();
        }
        result = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / iterations;
      },
      asio::detached);
  io.run();
  io.restart();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int iterations = argc > 1 ? std::atoi(argv[1]) : 200000;
  const double pipeline_us = argc > 2 ? std::atof(argv[2]) : 0;
  asio::io_context io;

  const std::string small = R"({"amount":"10","side":"BUY","token_id":"123"})";
  std::string large = R"({"orders":[)";
  while (large.size() < 2048) large += R"({"price":"0.51","size":"10","side":"BUY","token_id":"7104"},)";
  large.back() = ']';
  large += '}';

  const Address address{0x9f, 0x8e, 0x7d};
  const AuthMode none{};
  const AuthMode l2{AuthMode::L2{Credentials{"api-key", "secret", "passphrase"},
                                 std::vector<std::uint8_t>(32, 0x5a), address}};
  const AuthMode l1{AuthMode::L1Signer{std::make_shared<InstantSigner>(), address, 0}};

  struct Row {
    const char* name;
    double ns;
  };
  const Row rows[] = {
      {"none", ns_per_call(io, iterations, none, "", "GET")},
      {"api key, 45-byte body", ns_per_call(io, iterations, l2, small, "POST")},
      {"api key, 2 KB body", ns_per_call(io, iterations, l2, large, "POST")},
      {"wallet, instant signer", ns_per_call(io, iterations / 4, l1, "", "GET")},
  };
  std::printf("authentication step, %d iterations\n", iterations);
  std::printf("                              ns/call%s\n", pipeline_us > 0 ? "   share of a request" : "");
  for (const Row& r : rows) {
    if (pipeline_us > 0) {
      std::printf("%-28s %9.0f   %6.1f %%\n", r.name, r.ns, 100.0 * r.ns / (r.ns + pipeline_us * 1000.0));
    } else {
      std::printf("%-28s %9.0f\n", r.name, r.ns);
    }
  }
  if (pipeline_us > 0) std::printf("pipeline per request (given): %.2f us\n", pipeline_us);
  return 0;
}
