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

struct Position {
  std::string proxy_wallet;
  std::string asset;
  std::string condition_id;
  double size = 0;
  double avg_price = 0;
  double initial_value = 0;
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

  static constexpr auto json_record() {
    using json::field;
    using P = Position;
    return json::record(
        "Position", field("proxyWallet", &P::proxy_wallet), field("asset", &P::asset),
        field("conditionId", &P::condition_id), field("size", &P::size),
        field("avgPrice", &P::avg_price), field("initialValue", &P::initial_value),
        field("grossInitialValue", &P::gross_initial_value),
        field("entryFeesUsdc", &P::entry_fees_usdc), field("currentValue", &P::current_value),
        field("cashPnl", &P::cash_pnl), field("percentPnl", &P::percent_pnl),
        field("totalBought", &P::total_bought), field("realizedPnl", &P::realized_pnl),
        field("percentRealizedPnl", &P::percent_realized_pnl), field("curPrice", &P::cur_price),
        field("redeemable", &P::redeemable), field("mergeable", &P::mergeable),
        field("title", &P::title), field("slug", &P::slug), field("icon", &P::icon),
        field("eventSlug", &P::event_slug), field("outcome", &P::outcome),
        field("outcomeIndex", &P::outcome_index), field("oppositeOutcome", &P::opposite_outcome),
        field("oppositeAsset", &P::opposite_asset), field("endDate", &P::end_date),
        field("negativeRisk", &P::negative_risk));
  }
};

struct UserValue {
  std::string user;
  double value = 0;

  static constexpr auto json_record() {
    using json::field;
    return json::record("UserValue", field("user", &UserValue::user),
                        field("value", &UserValue::value));
  }
};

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

  static constexpr auto json_record() {
    using json::field;
    using C = ClosedPosition;
    return json::record(
        "ClosedPosition", field("proxyWallet", &C::proxy_wallet), field("asset", &C::asset),
        field("conditionId", &C::condition_id), field("avgPrice", &C::avg_price),
        field("totalBought", &C::total_bought), field("realizedPnl", &C::realized_pnl),
        field("curPrice", &C::cur_price), field("timestamp", &C::timestamp),
        field("title", &C::title), field("slug", &C::slug), field("icon", &C::icon),
        field("eventSlug", &C::event_slug), field("outcome", &C::outcome),
        field("outcomeIndex", &C::outcome_index), field("oppositeOutcome", &C::opposite_outcome),
        field("oppositeAsset", &C::opposite_asset), field("endDate", &C::end_date));
  }
};

struct UserTraded {
  std::string user;
  std::uint64_t traded = 0;

  static constexpr auto json_record() {
    using json::field;
    return json::record("UserTraded", field("user", &UserTraded::user),
                        field("traded", &UserTraded::traded));
  }
};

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
    using json::field;
    using T = Trade;
    return json::record(
        "Trade", field("proxyWallet", &T::proxy_wallet), field("side", &T::side),
        field("asset", &T::asset), field("conditionId", &T::condition_id),
        field("size", &T::size), field("price", &T::price), field("timestamp", &T::timestamp),
        field("title", &T::title), field("slug", &T::slug), field("icon", &T::icon),
        field("eventSlug", &T::event_slug), field("outcome", &T::outcome),
        field("outcomeIndex", &T::outcome_index), field("name", &T::name),
        field("pseudonym", &T::pseudonym), field("bio", &T::bio),
        field("profileImage", &T::profile_image),
        field("profileImageOptimized", &T::profile_image_optimized),
        field("transactionHash", &T::transaction_hash));
  }
};

struct Activity {
  std::string proxy_wallet;
  std::int64_t timestamp = 0;
  std::string condition_id;
  ActivityType activity_type = ActivityType::Unknown;
  double size = 0;
  double usdc_size = 0;
  OptText transaction_hash;
  std::optional<double> price;
  OptText asset;
  OptText side;  // plain text, kept as sent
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
    using json::field;
    using A = Activity;
    return json::record(
        "Activity", field("proxyWallet", &A::proxy_wallet), field("timestamp", &A::timestamp),
        field("conditionId", &A::condition_id), field("type", &A::activity_type),
        field("size", &A::size), field("usdcSize", &A::usdc_size),
        field("transactionHash", &A::transaction_hash), field("price", &A::price),
        field("asset", &A::asset), field("side", &A::side),
        field("outcomeIndex", &A::outcome_index), field("title", &A::title),
        field("slug", &A::slug), field("icon", &A::icon), field("outcome", &A::outcome),
        field("name", &A::name), field("pseudonym", &A::pseudonym), field("bio", &A::bio),
        field("profileImage", &A::profile_image),
        field("profileImageOptimized", &A::profile_image_optimized));
  }
};

// Read from camelCase keys, written under snake_case ones.
struct Holder {
  std::string proxy_wallet;
  OptText bio;
  OptText asset;
  OptText pseudonym;
  double amount = 0;
  std::optional<bool> display_username_public;
  std::uint32_t outcome_index = 0;
  OptText name;
  OptText profile_image;
  OptText profile_image_optimized;
  std::optional<bool> verified;

  static constexpr auto json_record() {
    using json::field;
    using H = Holder;
    return json::record(
        "Holder", field("proxyWallet", &H::proxy_wallet).write_as("proxy_wallet"),
        field("bio", &H::bio), field("asset", &H::asset), field("pseudonym", &H::pseudonym),
        field("amount", &H::amount),
        field("displayUsernamePublic", &H::display_username_public)
            .write_as("display_username_public"),
        field("outcomeIndex", &H::outcome_index).write_as("outcome_index"),
        field("name", &H::name), field("profileImage", &H::profile_image).write_as("profile_image"),
        field("profileImageOptimized", &H::profile_image_optimized)
            .write_as("profile_image_optimized"),
        field("verified", &H::verified));
  }
};

struct MarketHolders {
  std::string token;
  std::vector<Holder> holders;

  static constexpr auto json_record() {
    using json::field;
    return json::record("MarketHolders", field("token", &MarketHolders::token),
                        field("holders", &MarketHolders::holders));
  }
};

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
    using json::field;
    using T = TraderRanking;
    return json::record("TraderRanking", field("rank", &T::rank),
                        field("proxyWallet", &T::proxy_wallet), field("userName", &T::user_name),
                        field("vol", &T::vol), field("pnl", &T::pnl),
                        field("profileImage", &T::profile_image),
                        field("xUsername", &T::x_username),
                        field("verifiedBadge", &T::verified_badge));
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
    using json::field;
    using B = BuilderRanking;
    return json::record("BuilderRanking", field("rank", &B::rank), field("builder", &B::builder),
                        field("volume", &B::volume),
                        field("activeUsers", &B::active_users).write_as("active_users"),
                        field("verified", &B::verified),
                        field("builderLogo", &B::builder_logo).write_as("builder_logo"));
  }
};

struct BuilderVolume {
  std::string dt;
  std::string builder;
  OptText builder_logo;
  bool verified = false;
  double volume = 0;
  std::uint64_t active_users = 0;
  std::string rank;

  static constexpr auto json_record() {
    using json::field;
    using B = BuilderVolume;
    return json::record("BuilderVolume", field("dt", &B::dt), field("builder", &B::builder),
                        field("builderLogo", &B::builder_logo).write_as("builder_logo"),
                        field("verified", &B::verified), field("volume", &B::volume),
                        field("activeUsers", &B::active_users).write_as("active_users"),
                        field("rank", &B::rank));
  }
};

struct MarketVolume {
  std::string market;
  double value = 0;

  static constexpr auto json_record() {
    using json::field;
    return json::record("MarketVolume", field("market", &MarketVolume::market),
                        field("value", &MarketVolume::value));
  }
};

struct LiveVolume {
  double total = 0;
  std::vector<MarketVolume> markets;

  static constexpr auto json_record() {
    using json::field;
    return json::record("LiveVolume", field("total", &LiveVolume::total),
                        field("markets", &LiveVolume::markets));
  }
};

struct OpenInterest {
  std::string market;
  double value = 0;

  static constexpr auto json_record() {
    using json::field;
    return json::record("OpenInterest", field("market", &OpenInterest::market),
                        field("value", &OpenInterest::value));
  }
};

}  // namespace qv::data
