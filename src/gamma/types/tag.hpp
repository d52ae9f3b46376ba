// Tags: the tag record (nested in markets, events and search answers) and
// the link from a tag to a related one.
#pragma once

#include "gamma/types/common.hpp"

namespace qv::gamma {

struct Tag {
  std::string id;
  std::string slug;
  std::string label;
  OptBool force_show;
  OptText published_at;
  OptU64 created_by;
  OptU64 updated_by;
  OptText created_at;
  OptText updated_at;
  OptBool force_hide;
  OptBool is_carousel;

  bool operator==(const Tag&) const = default;

  static constexpr auto json_record() {
    using T = Tag;
    return json::record("Tag", QV_FIELD(T, "id", id), QV_FIELD(T, "slug", slug), QV_FIELD(T, "label", label),
                        QV_FIELD(T, "forceShow", force_show), QV_FIELD(T, "publishedAt", published_at),
                        QV_FIELD(T, "createdBy", created_by), QV_FIELD(T, "updatedBy", updated_by),
                        QV_FIELD(T, "createdAt", created_at), QV_FIELD(T, "updatedAt", updated_at),
                        QV_FIELD(T, "forceHide", force_hide), QV_FIELD(T, "isCarousel", is_carousel));
  }
};

// The array form takes one to four values: missing trailing values leave
// their fields absent, only the id is needed.
struct RelatedTag {
  std::string id;
  OptU64 tag_id;
  OptU64 related_tag_id;
  OptI64 rank;

  bool operator==(const RelatedTag&) const = default;

  static constexpr auto json_record() {
    using T = RelatedTag;
    return json::record("RelatedTag", QV_FIELD(T, "id", id), QV_FIELD(T, "tagID", tag_id).or_default(),
                        QV_FIELD(T, "relatedTagID", related_tag_id).or_default(),
                        QV_FIELD(T, "rank", rank).or_default());
  }
};

}  // namespace qv::gamma
