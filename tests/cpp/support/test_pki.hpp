// A throwaway certificate authority and a server certificate for 127.0.0.1,
// generated at run time, for TLS tests.
#pragma once

#include <string>

namespace qv::test {

struct TestPki {
  std::string ca_cert_pem;
  std::string server_cert_pem;  // subjectAltName IP:127.0.0.1, signed by the CA
  std::string server_key_pem;
};

// Fresh keys every call (P-256). Empty strings if OpenSSL fails.
TestPki make_test_pki();

}  // namespace qv::test
