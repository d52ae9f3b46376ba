// The user group: GET /public-profile?address=..., the address sent as
// given. No row of the rate table matches; the global budget alone applies.
#pragma once

#include <string_view>

#include "gamma/api/request_builder.hpp"
#include "gamma/types/user.hpp"

namespace qv::gamma {

// GET /public-profile
class GetPublicProfile : public detail::RequestBuilder<UserResponse> {
 public:
  GetPublicProfile(core::HttpClient client, std::string_view address)
      : RequestBuilder(std::move(client), "/public-profile") {
    add("address", address);
  }
};

class User {
 public:
  explicit User(core::HttpClient client) : client_(std::move(client)) {}

  GetPublicProfile get(std::string_view address) const { return GetPublicProfile(client_, address); }

 private:
  core::HttpClient client_;
};

}  // namespace qv::gamma
