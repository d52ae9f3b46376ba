// The public profile of an address and its role entries.
#pragma once

#include "gamma/types/common.hpp"

namespace qv::gamma {

// The three flags always hold a value: false when the key is absent (or the
// array form ended before them); null is refused.
struct UserInfo {
  std::string id;
  bool creator = false;
  bool moderator = false;
  bool community_mod = false;

  bool operator==(const UserInfo&) const = default;

  static constexpr auto json_record() {
    using U = UserInfo;
    return json::record("UserInfo", QV_FIELD(U, "id", id), QV_FIELD(U, "creator", creator).or_default(),
                        QV_FIELD(U, "mod", moderator).or_default(),
                        QV_FIELD(U, "communityMod", community_mod).or_default());
  }
};

// "users": null, an absent key and an array form without a 14th value all
// give the empty list.
bool deserialize_users(json::Reader& r, std::vector<UserInfo>& out);

struct UserResponse {
  OptText proxy;
  OptText name;
  OptText created_at;  // the service's text, never parsed
  OptText profile_image;
  OptBool display_username_public;
  OptText bio;
  OptText pseudonym;
  OptText x_username;
  OptText discord_username;
  OptBool verified_badge;
  std::int64_t taker_tier = 0;
  std::string taker_tier_name;
  double weighted_volume = 0;
  std::vector<UserInfo> users;

  bool operator==(const UserResponse&) const = default;

  static constexpr auto json_record() {
    using U = UserResponse;
    return json::record("UserResponse", QV_FIELD(U, "proxyWallet", proxy), QV_FIELD(U, "name", name),
                        QV_FIELD(U, "createdAt", created_at), QV_FIELD(U, "profileImage", profile_image),
                        QV_FIELD(U, "displayUsernamePublic", display_username_public), QV_FIELD(U, "bio", bio),
                        QV_FIELD(U, "pseudonym", pseudonym), QV_FIELD(U, "xUsername", x_username),
                        QV_FIELD(U, "discordUsername", discord_username),
                        QV_FIELD(U, "verifiedBadge", verified_badge), QV_FIELD(U, "takerTier", taker_tier),
                        QV_FIELD(U, "takerTierName", taker_tier_name),
                        QV_FIELD(U, "weightedVolume", weighted_volume),
                        QV_FIELD(U, "users", users).or_default().read_with(deserialize_users));
  }
};

}  // namespace qv::gamma
