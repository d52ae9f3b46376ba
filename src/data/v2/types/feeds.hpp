// The records of the feeds routes: trades, activity and combo activity.
//
// Every record follows the second generation's record rules: fields declared
// in the byte order of their keys (the array-form order and the written
// order), undeclared keys skipped, absent optionals written as null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "data/v2/types/common.hpp"
#include "data/v2/types/legs.hpp"

namespace qv::data::v2 {

// One entry of the trade feed.
struct Trade {
  // Trade declares no std::optional member, and every key matches its member's name. Its members
  // and its field list therefore line up one for one, in the byte order of the keys, from bio to
  // transaction_hash.
  std::string bio;
  std::string condition_id;
  std::string event_slug;
  std::string icon;
  std::string name;
  std::string outcome;
  OutcomeIndex outcome_index = 0;
  double price = 0;
  // profile_image comes before profile_image_optimized because a key that is a prefix of a longer
  // key sorts first in byte order.
  std::string profile_image;
  std::string profile_image_optimized;
  std::string proxy_wallet;
  std::string pseudonym;
  TradeSide side;
  double size = 0;
  std::string slug;
  std::int64_t timestamp = 0;
  std::string title;
  std::string token_id;
  std::string transaction_hash;

  // Builds the record's field list at compile time, where each QV_FIELD pairs a key with a member
  // of M. A new field must go at its key's sorted place both here and among the members, or the
  // array-form and written orders drift apart.
  static constexpr auto json_record() {
    using M = Trade;
    return json::record("Trade",
                        QV_FIELD(M, "bio", bio),
                        QV_FIELD(M, "condition_id", condition_id),
                        QV_FIELD(M, "event_slug", event_slug),
                        QV_FIELD(M, "icon", icon),
                        QV_FIELD(M, "name", name),
                        QV_FIELD(M, "outcome", outcome),
                        QV_FIELD(M, "outcome_index", outcome_index),
                        QV_FIELD(M, "price", price),
                        QV_FIELD(M, "profile_image", profile_image),
                        QV_FIELD(M, "profile_image_optimized", profile_image_optimized),
                        QV_FIELD(M, "proxy_wallet", proxy_wallet),
                        QV_FIELD(M, "pseudonym", pseudonym),
                        QV_FIELD(M, "side", side),
                        QV_FIELD(M, "size", size),
                        QV_FIELD(M, "slug", slug),
                        QV_FIELD(M, "timestamp", timestamp),
                        QV_FIELD(M, "title", title),
                        QV_FIELD(M, "token_id", token_id),
                        QV_FIELD(M, "transaction_hash", transaction_hash));
  }
};

// One event of a wallet's activity feed; its kind is read and written under "type".
struct Activity {
  std::string bio;
  std::string condition_id;
  std::string event_slug;
  std::string icon;
  // is_combo is optional, so an activity that leaves it empty writes null under its key rather
  // than false. It follows icon because 'c' sorts before 's' in their second byte.
  std::optional<bool> is_combo;
  std::string name;
  std::string outcome;
  OutcomeIndex outcome_index = 0;
  double price = 0;
  std::string profile_image;
  std::string profile_image_optimized;
  std::string proxy_wallet;
  std::string pseudonym;
  ActivitySide side;
  double size = 0;
  std::string slug;
  std::int64_t timestamp = 0;
  std::string title;
  std::string token_id;
  std::string transaction_hash;
  // The member is activity_type but the key is "type", so it is placed by the key. It comes after
  // transaction_hash, since "tr" sorts before "ty", and before usdc_size, since 't' sorts before
  // 'u'.
  ActivityType activity_type;
  double usdc_size = 0;

  // Same rule as Trade's list, with "type" as the one key that differs from its member's name.
  static constexpr auto json_record() {
    using M = Activity;
    return json::record("Activity",
                        QV_FIELD(M, "bio", bio),
                        QV_FIELD(M, "condition_id", condition_id),
                        QV_FIELD(M, "event_slug", event_slug),
                        QV_FIELD(M, "icon", icon),
                        QV_FIELD(M, "is_combo", is_combo),
                        QV_FIELD(M, "name", name),
                        QV_FIELD(M, "outcome", outcome),
                        QV_FIELD(M, "outcome_index", outcome_index),
                        QV_FIELD(M, "price", price),
                        QV_FIELD(M, "profile_image", profile_image),
                        QV_FIELD(M, "profile_image_optimized", profile_image_optimized),
                        QV_FIELD(M, "proxy_wallet", proxy_wallet),
                        QV_FIELD(M, "pseudonym", pseudonym),
                        QV_FIELD(M, "side", side),
                        QV_FIELD(M, "size", size),
                        QV_FIELD(M, "slug", slug),
                        QV_FIELD(M, "timestamp", timestamp),
                        QV_FIELD(M, "title", title),
                        QV_FIELD(M, "token_id", token_id),
                        QV_FIELD(M, "transaction_hash", transaction_hash),
                        QV_FIELD(M, "type", activity_type),
                        QV_FIELD(M, "usdc_size", usdc_size));
  }
};

// One lifecycle event of a wallet's combo; its kind is read and written under "type".
struct ComboActivity {
  // amount_usdc and payout_usdc are optional, so an event that lacks either one writes null for it
  // instead of 0.
  std::optional<double> amount_usdc;
  std::int64_t block_number = 0;
  std::string combo_condition_id;
  std::string combo_position_id;
  std::string id;
  // Each element is a full ComboLeg with its nested market and event, the same leg type that
  // ComboPosition uses.
  std::vector<ComboLeg> legs;
  std::optional<double> payout_usdc;
  std::string proxy_wallet;
  std::int64_t timestamp = 0;
  std::string transaction_hash;
  // A plain string, unlike Activity's typed kind. It is read and written under "type", which sorts
  // after "transaction_hash" and so is declared last.
  std::string combo_activity_type;

  static constexpr auto json_record() {
    using M = ComboActivity;
    return json::record("ComboActivity",
                        QV_FIELD(M, "amount_usdc", amount_usdc),
                        QV_FIELD(M, "block_number", block_number),
                        QV_FIELD(M, "combo_condition_id", combo_condition_id),
                        QV_FIELD(M, "combo_position_id", combo_position_id),
                        QV_FIELD(M, "id", id),
                        QV_FIELD(M, "legs", legs),
                        QV_FIELD(M, "payout_usdc", payout_usdc),
                        QV_FIELD(M, "proxy_wallet", proxy_wallet),
                        QV_FIELD(M, "timestamp", timestamp),
                        QV_FIELD(M, "transaction_hash", transaction_hash),
                        QV_FIELD(M, "type", combo_activity_type));
  }
};


}  // namespace qv::data::v2
