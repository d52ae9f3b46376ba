// The records of the wallet routes: positions, combo positions, portfolio
// value, profit and loss, statistics, volume and approvals.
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
#include "data/allowance.hpp"
#include "data/v2/types/common.hpp"
#include "data/v2/types/legs.hpp"

namespace qv::data::v2 {

// One position of a wallet in one outcome of a market.
struct Position {
  // Position declares no std::optional member. Each number, flag and text starts at zero, false or
  // empty in a default-constructed Position, and archived leads because its key sorts first.
  bool archived = false;
  // avg_price is carried as sent; nothing here derives it from total_cost_usdc and total_size.
  double avg_price = 0;
  std::string condition_id;
  double current_price = 0;
  double current_size = 0;
  double current_value = 0;
  std::string end_date;
  // entry_cost_usdc precedes entry_fees_usdc because 'c' sorts before 'f' after the shared
  // "entry_" prefix.
  double entry_cost_usdc = 0;
  double entry_fees_usdc = 0;
  std::string event_id;
  std::string event_slug;
  std::string icon;
  std::int64_t last_event_at = 0;
  bool mergeable = false;
  std::string name;
  bool negative_risk = false;
  std::string opposite_outcome;
  std::string opposite_token_id;
  std::string outcome;
  OutcomeIndex outcome_index = 0;
  // percent_pnl and percent_realized_pnl are separate inputs; neither is computed here from the
  // pnl figures.
  double percent_pnl = 0;
  double percent_realized_pnl = 0;
  // Position has profile_image but no profile_image_optimized, unlike Trade and Activity. Its key
  // falls between percent_realized_pnl and proxy_wallet.
  std::string profile_image;
  std::string proxy_wallet;
  double realized_pnl = 0;
  bool redeemable = false;
  std::string slug;
  // status uses the PositionStatus type, while ComboPosition's status below is a plain string.
  PositionStatus status;
  std::string title;
  std::string token_id;
  // total_cost_usdc, total_pnl and total_size follow each other by the byte after "total_", which
  // is 'c', then 'p', then 's'.
  double total_cost_usdc = 0;
  double total_pnl = 0;
  double total_size = 0;
  double unrealized_pnl = 0;
  bool verified = false;

  // Lists all the members in the same key order. A new field of Position must go at its sorted
  // place both here and above.
  static constexpr auto json_record() {
    using M = Position;
    return json::record("Position",
                        QV_FIELD(M, "archived", archived),
                        QV_FIELD(M, "avg_price", avg_price),
                        QV_FIELD(M, "condition_id", condition_id),
                        QV_FIELD(M, "current_price", current_price),
                        QV_FIELD(M, "current_size", current_size),
                        QV_FIELD(M, "current_value", current_value),
                        QV_FIELD(M, "end_date", end_date),
                        QV_FIELD(M, "entry_cost_usdc", entry_cost_usdc),
                        QV_FIELD(M, "entry_fees_usdc", entry_fees_usdc),
                        QV_FIELD(M, "event_id", event_id),
                        QV_FIELD(M, "event_slug", event_slug),
                        QV_FIELD(M, "icon", icon),
                        QV_FIELD(M, "last_event_at", last_event_at),
                        QV_FIELD(M, "mergeable", mergeable),
                        QV_FIELD(M, "name", name),
                        QV_FIELD(M, "negative_risk", negative_risk),
                        QV_FIELD(M, "opposite_outcome", opposite_outcome),
                        QV_FIELD(M, "opposite_token_id", opposite_token_id),
                        QV_FIELD(M, "outcome", outcome),
                        QV_FIELD(M, "outcome_index", outcome_index),
                        QV_FIELD(M, "percent_pnl", percent_pnl),
                        QV_FIELD(M, "percent_realized_pnl", percent_realized_pnl),
                        QV_FIELD(M, "profile_image", profile_image),
                        QV_FIELD(M, "proxy_wallet", proxy_wallet),
                        QV_FIELD(M, "realized_pnl", realized_pnl),
                        QV_FIELD(M, "redeemable", redeemable),
                        QV_FIELD(M, "slug", slug),
                        QV_FIELD(M, "status", status),
                        QV_FIELD(M, "title", title),
                        QV_FIELD(M, "token_id", token_id),
                        QV_FIELD(M, "total_cost_usdc", total_cost_usdc),
                        QV_FIELD(M, "total_pnl", total_pnl),
                        QV_FIELD(M, "total_size", total_size),
                        QV_FIELD(M, "unrealized_pnl", unrealized_pnl),
                        QV_FIELD(M, "verified", verified));
  }
};

// One combo position of a wallet, with its legs.
struct ComboPosition {
  // ComboPosition carries both a legs vector and three separate leg counts, and both come from the
  // record as sent.
  std::string combo_condition_id;
  std::string combo_position_id;
  double current_size = 0;
  double entry_avg_price_usdc = 0;
  double entry_cost_usdc = 0;
  double entry_fees_usdc = 0;
  std::string first_entry_at;
  // first_entry_at comes before first_entry_at_micros because it is a prefix of that key. The
  // micros form is optional, so it may be null while the text form is present.
  std::optional<std::int64_t> first_entry_at_micros;
  double gross_entry_cost_usdc = 0;
  // legs precedes legs_pending for the same prefix reason.
  std::vector<ComboLeg> legs;
  // legs_pending, legs_resolved and legs_total are counts carried as sent. Nothing here checks
  // that they match each other or the size of legs.
  std::int32_t legs_pending = 0;
  std::int32_t legs_resolved = 0;
  std::int32_t legs_total = 0;
  OutcomeIndex outcome_index = 0;
  std::string outcome_label;
  std::string proxy_wallet;
  double realized_payout_usdc = 0;
  bool redeemable = false;
  // Optional, so a combo position without a resolution time writes null here, while status is
  // always some string, possibly empty.
  std::optional<std::string> resolved_at;
  std::string status;
  std::string updated_at;
  // Unlike first_entry_at_micros, this micros value is not optional, so a default-constructed
  // ComboPosition has 0 here.
  std::int64_t updated_at_micros = 0;

  static constexpr auto json_record() {
    using M = ComboPosition;
    return json::record("ComboPosition",
                        QV_FIELD(M, "combo_condition_id", combo_condition_id),
                        QV_FIELD(M, "combo_position_id", combo_position_id),
                        QV_FIELD(M, "current_size", current_size),
                        QV_FIELD(M, "entry_avg_price_usdc", entry_avg_price_usdc),
                        QV_FIELD(M, "entry_cost_usdc", entry_cost_usdc),
                        QV_FIELD(M, "entry_fees_usdc", entry_fees_usdc),
                        QV_FIELD(M, "first_entry_at", first_entry_at),
                        QV_FIELD(M, "first_entry_at_micros", first_entry_at_micros),
                        QV_FIELD(M, "gross_entry_cost_usdc", gross_entry_cost_usdc),
                        QV_FIELD(M, "legs", legs),
                        QV_FIELD(M, "legs_pending", legs_pending),
                        QV_FIELD(M, "legs_resolved", legs_resolved),
                        QV_FIELD(M, "legs_total", legs_total),
                        QV_FIELD(M, "outcome_index", outcome_index),
                        QV_FIELD(M, "outcome_label", outcome_label),
                        QV_FIELD(M, "proxy_wallet", proxy_wallet),
                        QV_FIELD(M, "realized_payout_usdc", realized_payout_usdc),
                        QV_FIELD(M, "redeemable", redeemable),
                        QV_FIELD(M, "resolved_at", resolved_at),
                        QV_FIELD(M, "status", status),
                        QV_FIELD(M, "updated_at", updated_at),
                        QV_FIELD(M, "updated_at_micros", updated_at_micros));
  }
};

// A wallet's portfolio value in USDC.
struct PortfolioValue {
  std::string proxy_wallet;
  // value is one double per wallet. The wallet it belongs to is named by proxy_wallet, which sorts
  // first.
  double value = 0;

  static constexpr auto json_record() {
    using M = PortfolioValue;
    return json::record("PortfolioValue",
                        QV_FIELD(M, "proxy_wallet", proxy_wallet),
                        QV_FIELD(M, "value", value));
  }
};

// A wallet's traded volume over a window of whole days.
struct UserVolume {
  // trade_count is unsigned 64-bit, so it cannot hold a negative count. volume and volume_usdc are
  // two separate figures, and neither is converted from the other here.
  std::uint64_t trade_count = 0;
  double volume = 0;
  double volume_usdc = 0;

  static constexpr auto json_record() {
    using M = UserVolume;
    return json::record("UserVolume",
                        QV_FIELD(M, "trade_count", trade_count),
                        QV_FIELD(M, "volume", volume),
                        QV_FIELD(M, "volume_usdc", volume_usdc));
  }
};

// One point of a profit-and-loss series (also a wallet's all-time figures).
struct UserPnlPoint {
  // Only the four realized figures, source_block, timestamp, trade_count, volume and volume_usdc
  // are plain. Every other figure is optional and is written as null when empty, so a point can
  // carry a subset of the breakdown.
  std::optional<double> cashflow_net;
  std::optional<double> deposits;
  std::optional<double> economic_pnl;
  // fees, fees_paid and fees_refunded follow the prefix rule: the bare key comes first, then the
  // longer keys by their next bytes.
  std::optional<double> fees;
  std::optional<double> fees_paid;
  std::optional<double> fees_refunded;
  std::optional<double> maker_rebate;
  std::optional<double> position_pnl;
  // The realized figures sort by the byte after "realized_": combo, lp, market, then the bare pnl.
  // realized_pnl is its own field and is not summed here from the other three.
  double realized_combo_pnl = 0;
  double realized_lp_pnl = 0;
  double realized_market_pnl = 0;
  double realized_pnl = 0;
  std::optional<double> referral_income;
  std::optional<double> reward_income;
  std::optional<double> settled_pnl;
  // source_block sits between settled_pnl and sponsored_income by key order, since "se" < "so" and
  // "sou" < "spo".
  std::int64_t source_block = 0;
  std::optional<double> sponsored_income;
  std::optional<double> taker_rebate;
  std::int64_t timestamp = 0;
  std::uint64_t trade_count = 0;
  std::optional<double> trade_pnl;
  std::optional<double> unrealized_pnl;
  double volume = 0;
  double volume_usdc = 0;
  // wallet_income, withdrawals and yield_income close the list by key: "wa" before "wi", then 'y'.
  std::optional<double> wallet_income;
  std::optional<double> withdrawals;
  std::optional<double> yield_income;

  // Lists the twenty-seven members in key order. The same record serves series points and
  // UserStats's all-time figures.
  static constexpr auto json_record() {
    using M = UserPnlPoint;
    return json::record("UserPnlPoint",
                        QV_FIELD(M, "cashflow_net", cashflow_net),
                        QV_FIELD(M, "deposits", deposits),
                        QV_FIELD(M, "economic_pnl", economic_pnl),
                        QV_FIELD(M, "fees", fees),
                        QV_FIELD(M, "fees_paid", fees_paid),
                        QV_FIELD(M, "fees_refunded", fees_refunded),
                        QV_FIELD(M, "maker_rebate", maker_rebate),
                        QV_FIELD(M, "position_pnl", position_pnl),
                        QV_FIELD(M, "realized_combo_pnl", realized_combo_pnl),
                        QV_FIELD(M, "realized_lp_pnl", realized_lp_pnl),
                        QV_FIELD(M, "realized_market_pnl", realized_market_pnl),
                        QV_FIELD(M, "realized_pnl", realized_pnl),
                        QV_FIELD(M, "referral_income", referral_income),
                        QV_FIELD(M, "reward_income", reward_income),
                        QV_FIELD(M, "settled_pnl", settled_pnl),
                        QV_FIELD(M, "source_block", source_block),
                        QV_FIELD(M, "sponsored_income", sponsored_income),
                        QV_FIELD(M, "taker_rebate", taker_rebate),
                        QV_FIELD(M, "timestamp", timestamp),
                        QV_FIELD(M, "trade_count", trade_count),
                        QV_FIELD(M, "trade_pnl", trade_pnl),
                        QV_FIELD(M, "unrealized_pnl", unrealized_pnl),
                        QV_FIELD(M, "volume", volume),
                        QV_FIELD(M, "volume_usdc", volume_usdc),
                        QV_FIELD(M, "wallet_income", wallet_income),
                        QV_FIELD(M, "withdrawals", withdrawals),
                        QV_FIELD(M, "yield_income", yield_income));
  }
};

// A wallet's cumulative profit-and-loss series.
struct UserPnlSeries {
  // fidelity and source_fidelity are both free text. source_fidelity is declared after
  // proxy_wallet, not beside fidelity, because 'p' sorts before 's'.
  std::string fidelity;
  std::string interval;
  // Each point is a full UserPnlPoint, so each can have its own set of empty optionals.
  std::vector<UserPnlPoint> points;
  std::string proxy_wallet;
  std::string source_fidelity;

  static constexpr auto json_record() {
    using M = UserPnlSeries;
    return json::record("UserPnlSeries",
                        QV_FIELD(M, "fidelity", fidelity),
                        QV_FIELD(M, "interval", interval),
                        QV_FIELD(M, "points", points),
                        QV_FIELD(M, "proxy_wallet", proxy_wallet),
                        QV_FIELD(M, "source_fidelity", source_fidelity));
  }
};

// A wallet's profile card of statistics.
struct UserStats {
  // Optional as a whole, so a wallet without all-time figures writes null for the object rather
  // than a point of zeros.
  std::optional<UserPnlPoint> all_time_pnl;
  double biggest_win = 0;
  // join_date is an optional integer, so an unknown join date writes null instead of 0.
  std::optional<std::int64_t> join_date;
  std::string proxy_wallet;
  // trades and views are unsigned 64-bit counts and start at 0.
  std::uint64_t trades = 0;
  std::uint64_t views = 0;

  static constexpr auto json_record() {
    using M = UserStats;
    return json::record("UserStats",
                        QV_FIELD(M, "all_time_pnl", all_time_pnl),
                        QV_FIELD(M, "biggest_win", biggest_win),
                        QV_FIELD(M, "join_date", join_date),
                        QV_FIELD(M, "proxy_wallet", proxy_wallet),
                        QV_FIELD(M, "trades", trades),
                        QV_FIELD(M, "views", views));
  }
};

// The allowance is declared with the first generation's types; this module
// names it too, as v2::Allowance, beside the record that carries it.
using data::Allowance;

// One token or operator approval; "amount" is the allowance granted.
struct ApprovalContract {
  // Optional, so an approval with no allowance writes null under "amount". approved is a separate
  // flag and is not derived from amount here.
  std::optional<Allowance> amount;
  bool approved = false;
  std::string feature;
  std::string id;
  std::string spender;
  std::string standard;
  std::string token;

  static constexpr auto json_record() {
    using M = ApprovalContract;
    return json::record("ApprovalContract",
                        QV_FIELD(M, "amount", amount),
                        QV_FIELD(M, "approved", approved),
                        QV_FIELD(M, "feature", feature),
                        QV_FIELD(M, "id", id),
                        QV_FIELD(M, "spender", spender),
                        QV_FIELD(M, "standard", standard),
                        QV_FIELD(M, "token", token));
  }
};

// The approvals one wallet has granted on the chain.
struct Approvals {
  std::string address;
  // A 32-bit chain id, narrower than the 64-bit chain_id of IngestionFreshness, so a value copied
  // from that record into this one has to fit in 32 bits.
  std::int32_t chain_id = 0;
  // checked_at is kept as text; no time parsing happens in this record.
  std::string checked_at;
  // Each contract carries its own spender, token and standard, and the vector keeps the order its
  // elements are given in.
  std::vector<ApprovalContract> contracts;

  // Keys are in byte order: address, chain_id, checked_at, contracts. "chain_id" precedes
  // "checked_at" since 'a' sorts before 'e'.
  static constexpr auto json_record() {
    using M = Approvals;
    return json::record("Approvals",
                        QV_FIELD(M, "address", address),
                        QV_FIELD(M, "chain_id", chain_id),
                        QV_FIELD(M, "checked_at", checked_at),
                        QV_FIELD(M, "contracts", contracts));
  }
};


}  // namespace qv::data::v2
