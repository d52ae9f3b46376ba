// The public search answer. Its three lists may be absent (empty then) and
// its array form may end early; a profile entry may be null, kept as an
// empty entry at its place.
#pragma once

#include "gamma/types/common.hpp"
#include "gamma/types/event.hpp"
#include "gamma/types/tag.hpp"

namespace qv::gamma {

struct SearchProfile {
  OptText name;
  OptBool display_username_public;
  OptText profile_image;
  OptText pseudonym;
  OptText bio;
  OptText proxy_wallet;

  bool operator==(const SearchProfile&) const = default;

  static constexpr auto json_record() {
    using P = SearchProfile;
    return json::record("SearchProfile", QV_FIELD(P, "name", name),
                        QV_FIELD(P, "displayUsernamePublic", display_username_public),
                        QV_FIELD(P, "profileImage", profile_image), QV_FIELD(P, "pseudonym", pseudonym),
                        QV_FIELD(P, "bio", bio), QV_FIELD(P, "proxyWallet", proxy_wallet));
  }
};

struct SearchResponse {
  std::vector<std::optional<SearchProfile>> profiles;
  std::vector<Event> events;
  std::vector<Tag> tags;

  bool operator==(const SearchResponse&) const = default;

  static constexpr auto json_record() {
    using S = SearchResponse;
    return json::record("SearchResponse", QV_FIELD(S, "profiles", profiles).or_empty(),
                        QV_FIELD(S, "events", events).or_empty(), QV_FIELD(S, "tags", tags).or_empty());
  }
};

}  // namespace qv::gamma
