// The user group: GET /public-profile?address=..., the address sent as
// given. No row of the rate table matches; the global budget alone applies.
#pragma once

#include <string_view>

#include "gamma/api/request_builder.hpp"
#include "gamma/types/user.hpp"

namespace qv::gamma {

using GetPublicProfile = Request<UserResponse>;

class User {
 public:
  explicit User(core::HttpClient client) : client_(std::move(client)) {}

  GetPublicProfile get(std::string_view address) const {
    GetPublicProfile req(client_, "/public-profile");
    req.query("address", address);
    return req;
  }

 private:
  core::HttpClient client_;
};

}  // namespace qv::gamma
