// The API credentials of an account. They have no printed form: nothing in
// the client shows the secret, the passphrase or the key.
#pragma once

#include <string>

namespace qv::clob {

struct Credentials {
  std::string api_key;
  std::string secret;
  std::string passphrase;
};

}  // namespace qv::clob
