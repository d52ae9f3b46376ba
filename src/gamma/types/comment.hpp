// Comments, the profiles of their authors (with positions) and the
// reactions to them. Three fields are RFC 3339 timestamps held in UTC and
// written back in the normalised form.
#pragma once

#include <cstdint>

#include "gamma/timestamp.hpp"
#include "gamma/types/common.hpp"
#include "json/words.hpp"

namespace qv::gamma {

// The kind of entity a comment belongs to. Words compare exactly; any other
// text reads as Unknown, which is written "Unknown" and never sent.
enum class ParentEntityType : std::uint8_t { Event, Series, PerpsAsset, Unknown };
// The json layer finds this by the enum type. The three words map to their values; Unknown is the
// fallback and its written word.
constexpr auto json_enum(ParentEntityType) {
  using P = ParentEntityType;
  return json::enum_words<P>({{"Event", P::Event}, {"Series", P::Series}, {"PerpsAsset", P::PerpsAsset}},
                             P::Unknown, "Unknown");
}

using OptTimestamp = std::optional<Timestamp>;

struct CommentPosition {
  OptText token_id;
  OptText position_size;  // text, never a number

  bool operator==(const CommentPosition&) const = default;

  static constexpr auto json_record() {
    using P = CommentPosition;
    return json::record("CommentPosition", QV_FIELD(P, "tokenId", token_id),
                        QV_FIELD(P, "positionSize", position_size));
  }
};

// Nested as an optional in both Comment and CommentReaction.
struct CommentProfile {
  OptText name;
  OptText pseudonym;
  OptBool display_username_public;
  OptText bio;
  OptBool is_mod;
  OptBool is_creator;
  OptText proxy_wallet;
  OptText base_address;
  OptText profile_image;
  OptJson profile_image_optimized;  // any JSON value, kept as read
  // A plain vector marked or_empty() in the table, so callers test emptiness, not presence.
  std::vector<CommentPosition> positions;

  bool operator==(const CommentProfile&) const = default;

  static constexpr auto json_record() {
    using P = CommentProfile;
    return json::record("CommentProfile", QV_FIELD(P, "name", name), QV_FIELD(P, "pseudonym", pseudonym),
                        QV_FIELD(P, "displayUsernamePublic", display_username_public), QV_FIELD(P, "bio", bio),
                        QV_FIELD(P, "isMod", is_mod), QV_FIELD(P, "isCreator", is_creator),
                        QV_FIELD(P, "proxyWallet", proxy_wallet), QV_FIELD(P, "baseAddress", base_address),
                        QV_FIELD(P, "profileImage", profile_image),
                        QV_FIELD(P, "profileImageOptimized", profile_image_optimized),
                        QV_FIELD(P, "positions", positions).or_empty());
  }
};

// id is a plain string rather than optional, so every reaction holds one, possibly empty.
struct CommentReaction {
  std::string id;
  // The key ends in upper-case ID ("commentID"), as do Comment's parentEntityID and
  // parentCommentID, unlike "tokenId" in CommentPosition; the table text is what must be kept.
  OptI64 comment_id;
  OptText reaction_type;
  OptText icon;
  OptText user_address;
  // Goes through the Timestamp codec: a malformed text fails the read with a parse_rfc3339 text,
  // and an offset such as +02:00 is folded into UTC, so the written form can differ from the text
  // read.
  OptTimestamp created_at;
  std::optional<CommentProfile> profile;

  bool operator==(const CommentReaction&) const = default;

  static constexpr auto json_record() {
    using R = CommentReaction;
    return json::record("CommentReaction", QV_FIELD(R, "id", id), QV_FIELD(R, "commentID", comment_id),
                        QV_FIELD(R, "reactionType", reaction_type), QV_FIELD(R, "icon", icon),
                        QV_FIELD(R, "userAddress", user_address), QV_FIELD(R, "createdAt", created_at),
                        QV_FIELD(R, "profile", profile));
  }
};

// Equality compares every field, including the nested profile and each reaction.
struct Comment {
  std::string id;
  OptText body;
  // The optional lets a missing value be told apart from an unrecognised word, which reads as
  // Unknown.
  std::optional<ParentEntityType> parent_entity_type;
  OptI64 parent_entity_id;
  // Text, while parent_entity_id is an integer; the two IDs are held differently.
  OptText parent_comment_id;
  OptText user_address;
  OptText reply_address;
  OptTimestamp created_at;
  OptTimestamp updated_at;
  std::optional<CommentProfile> profile;
  // Marked or_empty() in the table, like positions.
  std::vector<CommentReaction> reactions;
  OptI64 report_count;
  OptI64 reaction_count;

  bool operator==(const Comment&) const = default;

  static constexpr auto json_record() {
    using C = Comment;
    return json::record("Comment", QV_FIELD(C, "id", id), QV_FIELD(C, "body", body),
                        QV_FIELD(C, "parentEntityType", parent_entity_type),
                        QV_FIELD(C, "parentEntityID", parent_entity_id),
                        QV_FIELD(C, "parentCommentID", parent_comment_id),
                        QV_FIELD(C, "userAddress", user_address), QV_FIELD(C, "replyAddress", reply_address),
                        QV_FIELD(C, "createdAt", created_at), QV_FIELD(C, "updatedAt", updated_at),
                        QV_FIELD(C, "profile", profile), QV_FIELD(C, "reactions", reactions).or_empty(),
                        QV_FIELD(C, "reportCount", report_count), QV_FIELD(C, "reactionCount", reaction_count));
  }
};

}  // namespace qv::gamma
