// The records of the market routes: holders, price points, live volume,
// open interest, resolutions.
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

namespace qv::data::v2 {

// One holder of an outcome token.
struct Holder {
  // amount is the one double in Holder that is not optional. Every price, value, cost and profit
  // figure after it may be left empty and is then written as null.
  double amount = 0;
  std::optional<double> avg_price;
  std::string bio;
  std::optional<double> current_price;
  std::optional<double> current_value;
  // Defaults to false, as verified does, so a default-constructed Holder is marked neither public
  // nor verified.
  bool display_username_public = false;
  std::optional<double> entry_cost_usdc;
  std::string name;
  OutcomeIndex outcome_index = 0;
  std::string profile_image;
  std::string profile_image_optimized;
  std::string proxy_wallet;
  std::string pseudonym;
  std::optional<double> realized_pnl;
  std::string token_id;
  std::optional<double> total_pnl;
  std::optional<double> unrealized_pnl;
  bool verified = false;

  // Key order puts display_username_public after current_value, since 'c' sorts before 'd', and
  // puts verified last.
  static constexpr auto json_record() {
    using M = Holder;
    return json::record("Holder",
                        QV_FIELD(M, "amount", amount),
                        QV_FIELD(M, "avg_price", avg_price),
                        QV_FIELD(M, "bio", bio),
                        QV_FIELD(M, "current_price", current_price),
                        QV_FIELD(M, "current_value", current_value),
                        QV_FIELD(M, "display_username_public", display_username_public),
                        QV_FIELD(M, "entry_cost_usdc", entry_cost_usdc),
                        QV_FIELD(M, "name", name),
                        QV_FIELD(M, "outcome_index", outcome_index),
                        QV_FIELD(M, "profile_image", profile_image),
                        QV_FIELD(M, "profile_image_optimized", profile_image_optimized),
                        QV_FIELD(M, "proxy_wallet", proxy_wallet),
                        QV_FIELD(M, "pseudonym", pseudonym),
                        QV_FIELD(M, "realized_pnl", realized_pnl),
                        QV_FIELD(M, "token_id", token_id),
                        QV_FIELD(M, "total_pnl", total_pnl),
                        QV_FIELD(M, "unrealized_pnl", unrealized_pnl),
                        QV_FIELD(M, "verified", verified));
  }
};

// The top holders of one outcome token.
struct MetaHolder {
  // Each Holder carries its own token_id besides the outer one. Nothing here checks that they
  // agree, and the vector keeps the order its elements are given in.
  std::vector<Holder> holders;
  std::string token_id;

  static constexpr auto json_record() {
    using M = MetaHolder;
    return json::record("MetaHolder",
                        QV_FIELD(M, "holders", holders),
                        QV_FIELD(M, "token_id", token_id));
  }
};

// One point of an outcome token's price series.
struct PricePoint {
  double price = 0;
  // resolution_seconds sits between price and timestamp only because 'r' falls between 'p' and
  // 't'.
  std::int64_t resolution_seconds = 0;
  std::int64_t timestamp = 0;

  static constexpr auto json_record() {
    using M = PricePoint;
    return json::record("PricePoint",
                        QV_FIELD(M, "price", price),
                        QV_FIELD(M, "resolution_seconds", resolution_seconds),
                        QV_FIELD(M, "timestamp", timestamp));
  }
};

// The taker volume of one market.
struct ConditionVolume {
  std::string condition_id;
  double taker_volume = 0;

  static constexpr auto json_record() {
    using M = ConditionVolume;
    return json::record("ConditionVolume",
                        QV_FIELD(M, "condition_id", condition_id),
                        QV_FIELD(M, "taker_volume", taker_volume));
  }
};

// Taker volume per market under a set of events.
struct LiveVolume {
  std::vector<ConditionVolume> conditions;
  // taker_volume_total is a field of its own; nothing here sums it from the taker_volume of each
  // entry in conditions.
  double taker_volume_total = 0;

  static constexpr auto json_record() {
    using M = LiveVolume;
    return json::record("LiveVolume",
                        QV_FIELD(M, "conditions", conditions),
                        QV_FIELD(M, "taker_volume_total", taker_volume_total));
  }
};

// The open interest of one market (or of the single all-markets row).
struct OpenInterest {
  std::string condition_id;
  double value = 0;

  static constexpr auto json_record() {
    using M = OpenInterest;
    return json::record("OpenInterest",
                        QV_FIELD(M, "condition_id", condition_id),
                        QV_FIELD(M, "value", value));
  }
};

// The resolution state of one market; prices and times are kept as the texts sent.
struct Resolution {
  // Optional, so a resolution without a condition id writes null under the key rather than an
  // empty string. OpenInterest's condition_id, by contrast, is a plain string.
  std::optional<std::string> condition_id;
  bool extended_review = false;
  // Kept as text, so comparing two of these compares characters: "10" sorts before "9", and a
  // numeric order needs a conversion first. log_index below works the same way.
  std::string last_update_timestamp;
  std::string log_index;
  std::optional<std::string> market_type;
  // new_version_q sits between market_type and payouts by its key's first byte, 'n'.
  bool new_version_q = false;
  // Optional, so an empty optional and an engaged but empty vector are two distinct states for a
  // caller to tell apart.
  std::optional<std::vector<std::int64_t>> payouts;
  // price, proposed_price and reproposed_price are texts as sent, each optional and each written
  // as null when empty.
  std::optional<std::string> price;
  std::optional<std::string> proposed_price;
  std::optional<std::string> question_id;
  std::optional<std::string> reporter;
  std::optional<std::string> reproposed_price;
  std::optional<std::string> resolution_source;
  std::optional<std::string> resolved_at;
  // resolved_block is a number while resolved_at is text. Both are optional, so either can be
  // empty independently of the other.
  std::optional<std::int64_t> resolved_block;
  std::string status;
  std::string transaction_hash;
  // was_arbitrated may be empty and written as null. was_disputed, like extended_review, always
  // holds true or false and defaults to false.
  std::optional<bool> was_arbitrated;
  bool was_disputed = false;

  // Keys are listed in the same byte order as the members, from condition_id to was_disputed.
  static constexpr auto json_record() {
    using M = Resolution;
    return json::record("Resolution",
                        QV_FIELD(M, "condition_id", condition_id),
                        QV_FIELD(M, "extended_review", extended_review),
                        QV_FIELD(M, "last_update_timestamp", last_update_timestamp),
                        QV_FIELD(M, "log_index", log_index),
                        QV_FIELD(M, "market_type", market_type),
                        QV_FIELD(M, "new_version_q", new_version_q),
                        QV_FIELD(M, "payouts", payouts),
                        QV_FIELD(M, "price", price),
                        QV_FIELD(M, "proposed_price", proposed_price),
                        QV_FIELD(M, "question_id", question_id),
                        QV_FIELD(M, "reporter", reporter),
                        QV_FIELD(M, "reproposed_price", reproposed_price),
                        QV_FIELD(M, "resolution_source", resolution_source),
                        QV_FIELD(M, "resolved_at", resolved_at),
                        QV_FIELD(M, "resolved_block", resolved_block),
                        QV_FIELD(M, "status", status),
                        QV_FIELD(M, "transaction_hash", transaction_hash),
                        QV_FIELD(M, "was_arbitrated", was_arbitrated),
                        QV_FIELD(M, "was_disputed", was_disputed));
  }
};


}  // namespace qv::data::v2
