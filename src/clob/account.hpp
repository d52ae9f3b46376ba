// An account of the order-book client: its API credentials and, when it can
// sign with its wallet, a signer. The client keeps one only for later use.
#pragma once

#include <memory>

#include "clob/account/credentials.hpp"
#include "clob/auth.hpp"

namespace qv::clob {

struct Account {
  Credentials credentials;
  std::shared_ptr<const Signer> signer;  // null: the account cannot sign
};

}  // namespace qv::clob
