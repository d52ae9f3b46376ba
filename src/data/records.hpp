// The first-generation records, each with the one table that drives both its
// reader (keys as the service sends them, fields in the order of the array
// form) and its writer (the object the Python record classes hold; keys come
// out sorted).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/types.hpp"
#include "json/record.hpp"

namespace qv::data {

using OptText = std::optional<std::string>;

// No field here uses write_as, so the writer reuses every service key as read, camelCase included;
// for example, "avgPrice" is written back as "avgPrice".
struct Position {
  std::string proxy_wallet;
  std::string asset;
  std::string condition_id;
  double size = 0;
  double avg_price = 0;
  double initial_value = 0;
  // gross_initial_value and entry_fees_usdc are the only optional numbers in Position. They can
  // hold no value, while every plain double always holds a number, zero by default.
  std::optional<double> gross_initial_value;
  std::optional<double> entry_fees_usdc;
  double current_value = 0;
  double cash_pnl = 0;
  double percent_pnl = 0;
  double total_bought = 0;
  double realized_pnl = 0;
  double percent_realized_pnl = 0;
  double cur_price = 0;
  bool redeemable = false;
  bool mergeable = false;
  std::string title;
  std::string slug;
  OptText icon;
  OptText event_slug;
  std::string outcome;
  std::uint32_t outcome_index = 0;
  std::string opposite_outcome;
  std::string opposite_asset;
  OptText end_date;
  bool negative_risk = false;

  // Each QV_FIELD pairs a service key with a member. The order of these arguments fixes each
  // member's slot in the array form, so moving one changes which slot fills which member.
  static constexpr auto json_record() {
    using P = Position;
    return json::record(
        "Position", QV_FIELD(P, "proxyWallet", proxy_wallet), QV_FIELD(P, "asset", asset),
        QV_FIELD(P, "conditionId", condition_id), QV_FIELD(P, "size", size),
        QV_FIELD(P, "avgPrice", avg_price), QV_FIELD(P, "initialValue", initial_value),
        QV_FIELD(P, "grossInitialValue", gross_initial_value),
        QV_FIELD(P, "entryFeesUsdc", entry_fees_usdc), QV_FIELD(P, "currentValue", current_value),
        QV_FIELD(P, "cashPnl", cash_pnl), QV_FIELD(P, "percentPnl", percent_pnl),
        QV_FIELD(P, "totalBought", total_bought), QV_FIELD(P, "realizedPnl", realized_pnl),
        QV_FIELD(P, "percentRealizedPnl", percent_realized_pnl), QV_FIELD(P, "curPrice", cur_price),
        QV_FIELD(P, "redeemable", redeemable), QV_FIELD(P, "mergeable", mergeable),
        QV_FIELD(P, "title", title), QV_FIELD(P, "slug", slug), QV_FIELD(P, "icon", icon),
        QV_FIELD(P, "eventSlug", event_slug), QV_FIELD(P, "outcome", outcome),
        QV_FIELD(P, "outcomeIndex", outcome_index), QV_FIELD(P, "oppositeOutcome", opposite_outcome),
        QV_FIELD(P, "oppositeAsset", opposite_asset), QV_FIELD(P, "endDate", end_date),
        QV_FIELD(P, "negativeRisk", negative_risk));
  }
};

// Both keys, "user" and "value", are single words, so they read and write the same and already
// come out in sorted order.
struct UserValue {
  std::string user;
  double value = 0;

  static constexpr auto json_record() {
    return json::record("UserValue", QV_FIELD(UserValue, "user", user),
                        QV_FIELD(UserValue, "value", value));
  }
};

// Uses the same key spellings as Position for the fields both carry. It drops size and the value
// and percent fields, and adds an int64 timestamp.
struct ClosedPosition {
  std::string proxy_wallet;
  std::string asset;
  std::string condition_id;
  double avg_price = 0;
  double total_bought = 0;
  double realized_pnl = 0;
  double cur_price = 0;
  std::int64_t timestamp = 0;
  std::string title;
  std::string slug;
  OptText icon;
  OptText event_slug;
  std::string outcome;
  std::uint32_t outcome_index = 0;
  std::string opposite_outcome;
  std::string opposite_asset;
  OptText end_date;

  // As in Position, array slots follow this argument order: proxyWallet is first, and timestamp is
  // the eighth slot.
  static constexpr auto json_record() {
    using C = ClosedPosition;
    return json::record(
        "ClosedPosition", QV_FIELD(C, "proxyWallet", proxy_wallet), QV_FIELD(C, "asset", asset),
        QV_FIELD(C, "conditionId", condition_id), QV_FIELD(C, "avgPrice", avg_price),
        QV_FIELD(C, "totalBought", total_bought), QV_FIELD(C, "realizedPnl", realized_pnl),
        QV_FIELD(C, "curPrice", cur_price), QV_FIELD(C, "timestamp", timestamp),
        QV_FIELD(C, "title", title), QV_FIELD(C, "slug", slug), QV_FIELD(C, "icon", icon),
        QV_FIELD(C, "eventSlug", event_slug), QV_FIELD(C, "outcome", outcome),
        QV_FIELD(C, "outcomeIndex", outcome_index), QV_FIELD(C, "oppositeOutcome", opposite_outcome),
        QV_FIELD(C, "oppositeAsset", opposite_asset), QV_FIELD(C, "endDate", end_date));
  }
};

// traded is unsigned 64-bit, so it holds only whole, non-negative numbers.
struct UserTraded {
  std::string user;
  std::uint64_t traded = 0;

  static constexpr auto json_record() {
    return json::record("UserTraded", QV_FIELD(UserTraded, "user", user),
                        QV_FIELD(UserTraded, "traded", traded));
  }
};

// side is a TradeSide, so any text other than "BUY" or "SELL" reads as Unknown and is written back
// as "UNKNOWN", which loses the text that was sent. Activity keeps its side as plain text instead.
struct Trade {
  std::string proxy_wallet;
  TradeSide side = TradeSide::Unknown;
  std::string asset;
  std::string condition_id;
  double size = 0;
  double price = 0;
  std::int64_t timestamp = 0;
  std::string title;
  std::string slug;
  OptText icon;
  OptText event_slug;
  std::string outcome;
  std::uint32_t outcome_index = 0;
  OptText name;
  OptText pseudonym;
  OptText bio;
  OptText profile_image;
  OptText profile_image_optimized;
  OptText transaction_hash;

  static constexpr auto json_record() {
    using T = Trade;
    // In the array form, side is the second slot, right after proxyWallet.
    return json::record(
        "Trade", QV_FIELD(T, "proxyWallet", proxy_wallet), QV_FIELD(T, "side", side),
        QV_FIELD(T, "asset", asset), QV_FIELD(T, "conditionId", condition_id),
        QV_FIELD(T, "size", size), QV_FIELD(T, "price", price), QV_FIELD(T, "timestamp", timestamp),
        QV_FIELD(T, "title", title), QV_FIELD(T, "slug", slug), QV_FIELD(T, "icon", icon),
        QV_FIELD(T, "eventSlug", event_slug), QV_FIELD(T, "outcome", outcome),
        QV_FIELD(T, "outcomeIndex", outcome_index), QV_FIELD(T, "name", name),
        QV_FIELD(T, "pseudonym", pseudonym), QV_FIELD(T, "bio", bio),
        QV_FIELD(T, "profileImage", profile_image),
        QV_FIELD(T, "profileImageOptimized", profile_image_optimized),
        QV_FIELD(T, "transactionHash", transaction_hash));
  }
};

// Only proxy_wallet, timestamp, condition_id, activity_type, size and usdc_size are non-optional.
// Every other member may be empty.
struct Activity {
  std::string proxy_wallet;
  std::int64_t timestamp = 0;
  std::string condition_id;
  // Read from the key "type", not "activityType". Any text outside ActivityType's word table lands
  // on Unknown.
  ActivityType activity_type = ActivityType::Unknown;
  double size = 0;
  double usdc_size = 0;
  OptText transaction_hash;
  std::optional<double> price;
  OptText asset;
  OptText side;  // plain text, kept as sent
  // Optional here, unlike outcome_index in Trade and Position, which always hold a number.
  std::optional<std::uint32_t> outcome_index;
  OptText title;
  OptText slug;
  OptText icon;
  OptText outcome;
  OptText name;
  OptText pseudonym;
  OptText bio;
  OptText profile_image;
  OptText profile_image_optimized;

  static constexpr auto json_record() {
    using A = Activity;
    // In the array form, "type" is the fourth slot, after conditionId.
    return json::record(
        "Activity", QV_FIELD(A, "proxyWallet", proxy_wallet), QV_FIELD(A, "timestamp", timestamp),
        QV_FIELD(A, "conditionId", condition_id), QV_FIELD(A, "type", activity_type),
        QV_FIELD(A, "size", size), QV_FIELD(A, "usdcSize", usdc_size),
        QV_FIELD(A, "transactionHash", transaction_hash), QV_FIELD(A, "price", price),
        QV_FIELD(A, "asset", asset), QV_FIELD(A, "side", side),
        QV_FIELD(A, "outcomeIndex", outcome_index), QV_FIELD(A, "title", title),
        QV_FIELD(A, "slug", slug), QV_FIELD(A, "icon", icon), QV_FIELD(A, "outcome", outcome),
        QV_FIELD(A, "name", name), QV_FIELD(A, "pseudonym", pseudonym), QV_FIELD(A, "bio", bio),
        QV_FIELD(A, "profileImage", profile_image),
        QV_FIELD(A, "profileImageOptimized", profile_image_optimized));
  }
};

// Read from camelCase keys, written under snake_case ones.
struct Holder {
  std::string proxy_wallet;
  OptText bio;
  OptText asset;
  OptText pseudonym;
  double amount = 0;
  // An optional bool has three states: none, true or false. None is distinct from false.
  std::optional<bool> display_username_public;
  std::uint32_t outcome_index = 0;
  OptText name;
  OptText profile_image;
  OptText profile_image_optimized;
  std::optional<bool> verified;

  // The keys left without write_as (bio, asset, pseudonym, amount, name, verified) are single
  // words, where camelCase and snake_case agree. So every key Holder writes is snake_case.
  static constexpr auto json_record() {
    using H = Holder;
    return json::record(
        "Holder", QV_FIELD(H, "proxyWallet", proxy_wallet).write_as("proxy_wallet"),
        QV_FIELD(H, "bio", bio), QV_FIELD(H, "asset", asset), QV_FIELD(H, "pseudonym", pseudonym),
        QV_FIELD(H, "amount", amount),
        QV_FIELD(H, "displayUsernamePublic", display_username_public)
            .write_as("display_username_public"),
        QV_FIELD(H, "outcomeIndex", outcome_index).write_as("outcome_index"),
        QV_FIELD(H, "name", name), QV_FIELD(H, "profileImage", profile_image).write_as("profile_image"),
        QV_FIELD(H, "profileImageOptimized", profile_image_optimized)
            .write_as("profile_image_optimized"),
        QV_FIELD(H, "verified", verified));
  }
};

// holders goes through Holder's own table. A written MarketHolders therefore keeps "token" and
// "holders" as keys, while each nested holder carries snake_case keys.
struct MarketHolders {
  std::string token;
  std::vector<Holder> holders;

  static constexpr auto json_record() {
    return json::record("MarketHolders", QV_FIELD(MarketHolders, "token", token),
                        QV_FIELD(MarketHolders, "holders", holders));
  }
};

// No write_as here, so the writer keeps camelCase keys such as "proxyWallet" and "verifiedBadge",
// unlike BuilderRanking.
struct TraderRanking {
  std::string rank;  // text as sent, not a number
  std::string proxy_wallet;
  OptText user_name;
  double vol = 0;
  double pnl = 0;
  OptText profile_image;
  OptText x_username;
  std::optional<bool> verified_badge;

  static constexpr auto json_record() {
    using T = TraderRanking;
    return json::record("TraderRanking", QV_FIELD(T, "rank", rank),
                        QV_FIELD(T, "proxyWallet", proxy_wallet), QV_FIELD(T, "userName", user_name),
                        QV_FIELD(T, "vol", vol), QV_FIELD(T, "pnl", pnl),
                        QV_FIELD(T, "profileImage", profile_image),
                        QV_FIELD(T, "xUsername", x_username),
                        QV_FIELD(T, "verifiedBadge", verified_badge));
  }
};

struct BuilderRanking {
  std::string rank;
  std::string builder;
  double volume = 0;
  std::uint64_t active_users = 0;
  bool verified = false;
  OptText builder_logo;

  static constexpr auto json_record() {
    using B = BuilderRanking;
    // As in Holder, only the two-word keys get write_as. "rank", "builder", "volume" and
    // "verified" are the same in both cases.
    return json::record("BuilderRanking", QV_FIELD(B, "rank", rank), QV_FIELD(B, "builder", builder),
                        QV_FIELD(B, "volume", volume),
                        QV_FIELD(B, "activeUsers", active_users).write_as("active_users"),
                        QV_FIELD(B, "verified", verified),
                        QV_FIELD(B, "builderLogo", builder_logo).write_as("builder_logo"));
  }
};

// Holds the same fields as BuilderRanking plus dt, but in a different order. Its array form
// therefore differs: dt comes first and rank comes last.
struct BuilderVolume {
  std::string dt;
  std::string builder;
  OptText builder_logo;
  bool verified = false;
  double volume = 0;
  std::uint64_t active_users = 0;
  std::string rank;

  static constexpr auto json_record() {
    using B = BuilderVolume;
    // "activeUsers" and "builderLogo" are renamed on write, giving written keys active_users and
    // builder_logo, which sort after "builder".
    return json::record("BuilderVolume", QV_FIELD(B, "dt", dt), QV_FIELD(B, "builder", builder),
                        QV_FIELD(B, "builderLogo", builder_logo).write_as("builder_logo"),
                        QV_FIELD(B, "verified", verified), QV_FIELD(B, "volume", volume),
                        QV_FIELD(B, "activeUsers", active_users).write_as("active_users"),
                        QV_FIELD(B, "rank", rank));
  }
};

struct MarketVolume {
  std::string market;
  double value = 0;

  static constexpr auto json_record() {
    return json::record("MarketVolume", QV_FIELD(MarketVolume, "market", market),
                        QV_FIELD(MarketVolume, "value", value));
  }
};

// markets is read and written through MarketVolume's table. No code here ties total to the values
// in markets.
struct LiveVolume {
  double total = 0;
  std::vector<MarketVolume> markets;

  static constexpr auto json_record() {
    return json::record("LiveVolume", QV_FIELD(LiveVolume, "total", total),
                        QV_FIELD(LiveVolume, "markets", markets));
  }
};

// Same shape as MarketVolume (market text and value number), but a separate type with its own
// record name, "OpenInterest".
struct OpenInterest {
  std::string market;
  double value = 0;

  static constexpr auto json_record() {
    return json::record("OpenInterest", QV_FIELD(OpenInterest, "market", market),
                        QV_FIELD(OpenInterest, "value", value));
  }
};

}  // namespace qv::data
