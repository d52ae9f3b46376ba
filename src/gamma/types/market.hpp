// The market record, its outcome tokens, and the one entry point other
// translation units use for them: the 143-field table is instantiated once,
// in market.cpp.
#pragma once

#include "gamma/types/common.hpp"
#include "gamma/types/tag.hpp"

namespace qv::gamma {

// One outcome of a market as nested under "tokens"; token_id and outcome are plain strings, so
// unlike price and winner they have no absent state.
struct MarketToken {
  std::string token_id;
  std::string outcome;
  OptText price;  // the service's text, never a number
  // Absent and false stay distinct here, so a caller must test has_value before reading the flag.
  OptBool winner;

  // Member-wise, so two tokens whose prices were sent as "0.5" and "0.50" compare unequal, since
  // price is kept as text.
  bool operator==(const MarketToken&) const = default;

  // The keys are the JSON names and differ from the member names ("tokenId" for token_id); the
  // entry order is also each value's slot in the array form.
  static constexpr auto json_record() {
    using T = MarketToken;
    return json::record("MarketToken", QV_FIELD(T, "tokenId", token_id), QV_FIELD(T, "outcome", outcome),
                        QV_FIELD(T, "price", price), QV_FIELD(T, "winner", winner));
  }
};

// Figures the service sends as text ("liquidity", "volume", "fee",
// "outcomePrices", ...) stay text; "rewards" is held as free JSON (an object).
struct Market {
  // id, condition_id, question and market_maker_address are the only plain strings in Market; they
  // carry no or_default in the table, so unlike the Opt members they have no absent state.
  std::string id;
  std::string condition_id;
  OptText question_id;
  OptText slug;
  // Read with or_empty, so a record without "tokens" gives an empty vector, which afterwards looks
  // the same as an explicit [].
  std::vector<MarketToken> tokens;
  OptJson rewards;
  OptText minimum_order_size;
  OptText minimum_tick_size;
  OptText description;
  OptText category;
  // Each date-like member here (endDateIso, createdAt, closedTime, readyTimestamp, eventStartTime
  // and the rest) is OptText, unlike Team's Timestamp members, so ordering markets by time needs
  // the caller to parse the text.
  OptText end_date_iso;
  OptText start_date_iso;
  std::string question;
  OptText min_incentive_size;
  OptText max_incentive_spread;
  OptText submitted_by;
  // The rolling volumes are OptF64 while the plain "volume" and "liquidity" stay OptText; the AMM
  // and CLOB splits further down are OptF64 too, and nothing here checks that parts and totals
  // agree.
  OptF64 volume_24hr;
  OptF64 volume_1wk;
  OptF64 volume_1mo;
  OptF64 volume_1yr;
  OptText liquidity;
  // Read with or_empty like tokens; each entry goes through Tag's own record table.
  std::vector<Tag> tags;
  OptBool neg_risk;
  OptText neg_risk_market_id;
  OptText neg_risk_request_id;
  OptI64 comment_count;
  OptText twitter_card_image;
  OptText resolution_source;
  OptText amm_type;
  OptText sponsor_name;
  OptText sponsor_image;
  OptText x_axis_value;
  OptText y_axis_value;
  OptText denomination_token;
  OptText fee;
  OptText image;
  OptText icon;
  OptText lower_bound;
  OptText upper_bound;
  // outcomes, outcome_prices and short_outcomes are each one text as sent; nothing here splits
  // them or checks that they line up with the tokens vector.
  OptText outcomes;
  OptText outcome_prices;
  OptText volume;
  OptBool active;
  OptText market_type;
  OptText format_type;
  OptText lower_bound_date;
  OptText upper_bound_date;
  OptBool closed;
  std::string market_maker_address;
  // OptI64 here, while SeriesInfo keeps createdBy and updatedBy as text and Tag as OptU64, so
  // copying these values between records needs a conversion.
  OptI64 created_by;
  OptI64 updated_by;
  OptText created_at;
  OptText updated_at;
  OptText closed_time;
  OptBool wide_format;
  // Named new_ because new is a C++ keyword; the JSON key is still "new".
  OptBool new_;
  OptText mailchimp_tag;
  OptBool featured;
  OptBool archived;
  OptText resolved_by;
  OptBool restricted;
  OptI64 market_group;
  OptText group_item_title;
  OptText group_item_threshold;
  OptText uma_end_date;
  OptText uma_resolution_status;
  OptText uma_end_date_iso;
  OptText uma_resolution_statuses;
  OptBool enable_order_book;
  OptF64 order_price_min_tick_size;
  OptF64 order_min_size;
  OptI64 curation_order;
  // volumeNum and liquidityNum are separate members read from their own keys, apart from the text
  // "volume" and "liquidity", so either form may be present without the other.
  OptF64 volume_num;
  OptF64 liquidity_num;
  OptBool has_reviewed_dates;
  OptBool ready_for_cron;
  OptBool comments_enabled;
  OptText game_start_time;
  OptI64 seconds_delay;
  // Kept as one text; whatever list it holds is not split here, and nothing ties it to the
  // token_id values in tokens.
  OptText clob_token_ids;
  OptText disqus_thread;
  OptText short_outcomes;
  OptText team_aid;
  OptText team_bid;
  OptText uma_bond;
  OptText uma_reward;
  OptBool fpmm_live;
  OptF64 volume_24hr_amm;
  OptF64 volume_1wk_amm;
  OptF64 volume_1mo_amm;
  OptF64 volume_1yr_amm;
  OptF64 volume_24hr_clob;
  OptF64 volume_1wk_clob;
  OptF64 volume_1mo_clob;
  OptF64 volume_1yr_clob;
  OptF64 volume_amm;
  OptF64 volume_clob;
  OptF64 liquidity_amm;
  OptF64 liquidity_clob;
  // The base fees are integers while "fee" is text; they come from different keys and are never
  // reconciled here.
  OptI64 maker_base_fee;
  OptI64 taker_base_fee;
  OptI64 custom_liveness;
  OptBool accepting_orders;
  OptBool notifications_enabled;
  OptI64 score;
  OptText creator;
  OptBool ready;
  OptBool funded;
  OptText past_slugs;
  OptText ready_timestamp;
  OptText funded_timestamp;
  OptText accepting_orders_timestamp;
  OptF64 competitive;
  OptF64 rewards_min_size;
  OptF64 rewards_max_spread;
  OptF64 spread;
  OptBool automatically_resolved;
  OptBool automatically_active;
  OptF64 one_day_price_change;
  OptF64 one_hour_price_change;
  OptF64 one_week_price_change;
  OptF64 one_month_price_change;
  OptF64 one_year_price_change;
  OptF64 last_trade_price;
  OptF64 best_bid;
  OptF64 best_ask;
  OptBool clear_book_on_start;
  OptText chart_color;
  OptText series_color;
  OptBool show_gmp_series;
  OptBool show_gmp_outcome;
  OptBool manual_activation;
  OptBool neg_risk_other;
  OptText game_id;
  OptText group_item_range;
  OptText sports_market_type;
  OptF64 line;
  OptBool pending_deployment;
  OptBool deploying;
  OptText deploying_timestamp;
  OptText schedule_deployment_timestamp;
  OptBool rfq_enabled;
  OptText event_start_time;

  // Compares every member, nested tokens and tags included, so two reads of one market differ if
  // any text figure was sent with other digits.
  bool operator==(const Market&) const = default;

  // Supplies the field table OutOfLineCodec works from; each QV_FIELD pairs a JSON key with a
  // member, and the entry order is also the slot order of the array form, so inserting an entry
  // anywhere but the end shifts every later slot.
  static constexpr auto json_record() {
    using M = Market;
    // tokens and tags take or_empty, and rewards takes read_with(json::read_map_value) in place of
    // its type's own reader; every other entry uses its member type's codec with no modifier.
    return json::record(
        "Market",
        QV_FIELD(M, "id", id),
        QV_FIELD(M, "conditionId", condition_id),
        QV_FIELD(M, "questionID", question_id),
        QV_FIELD(M, "slug", slug),
        QV_FIELD(M, "tokens", tokens).or_empty(),
        QV_FIELD(M, "rewards", rewards).read_with(json::read_map_value),
        QV_FIELD(M, "minimumOrderSize", minimum_order_size),
        QV_FIELD(M, "minimumTickSize", minimum_tick_size),
        QV_FIELD(M, "description", description),
        QV_FIELD(M, "category", category),
        QV_FIELD(M, "endDateIso", end_date_iso),
        QV_FIELD(M, "startDateIso", start_date_iso),
        QV_FIELD(M, "question", question),
        QV_FIELD(M, "minIncentiveSize", min_incentive_size),
        QV_FIELD(M, "maxIncentiveSpread", max_incentive_spread),
        QV_FIELD(M, "submitted_by", submitted_by),
        QV_FIELD(M, "volume24hr", volume_24hr),
        QV_FIELD(M, "volume1wk", volume_1wk),
        QV_FIELD(M, "volume1mo", volume_1mo),
        QV_FIELD(M, "volume1yr", volume_1yr),
        QV_FIELD(M, "liquidity", liquidity),
        QV_FIELD(M, "tags", tags).or_empty(),
        QV_FIELD(M, "negRisk", neg_risk),
        QV_FIELD(M, "negRiskMarketId", neg_risk_market_id),
        QV_FIELD(M, "negRiskRequestId", neg_risk_request_id),
        QV_FIELD(M, "commentCount", comment_count),
        QV_FIELD(M, "twitterCardImage", twitter_card_image),
        QV_FIELD(M, "resolutionSource", resolution_source),
        QV_FIELD(M, "ammType", amm_type),
        QV_FIELD(M, "sponsorName", sponsor_name),
        QV_FIELD(M, "sponsorImage", sponsor_image),
        QV_FIELD(M, "xAxisValue", x_axis_value),
        QV_FIELD(M, "yAxisValue", y_axis_value),
        QV_FIELD(M, "denomationToken", denomination_token),
        QV_FIELD(M, "fee", fee),
        QV_FIELD(M, "image", image),
        QV_FIELD(M, "icon", icon),
        QV_FIELD(M, "lowerBound", lower_bound),
        QV_FIELD(M, "upperBound", upper_bound),
        QV_FIELD(M, "outcomes", outcomes),
        QV_FIELD(M, "outcomePrices", outcome_prices),
        QV_FIELD(M, "volume", volume),
        QV_FIELD(M, "active", active),
        QV_FIELD(M, "marketType", market_type),
        QV_FIELD(M, "formatType", format_type),
        QV_FIELD(M, "lowerBoundDate", lower_bound_date),
        QV_FIELD(M, "upperBoundDate", upper_bound_date),
        QV_FIELD(M, "closed", closed),
        QV_FIELD(M, "marketMakerAddress", market_maker_address),
        QV_FIELD(M, "createdBy", created_by),
        QV_FIELD(M, "updatedBy", updated_by),
        QV_FIELD(M, "createdAt", created_at),
        QV_FIELD(M, "updatedAt", updated_at),
        QV_FIELD(M, "closedTime", closed_time),
        QV_FIELD(M, "wideFormat", wide_format),
        QV_FIELD(M, "new", new_),
        QV_FIELD(M, "mailchimpTag", mailchimp_tag),
        QV_FIELD(M, "featured", featured),
        QV_FIELD(M, "archived", archived),
        QV_FIELD(M, "resolvedBy", resolved_by),
        QV_FIELD(M, "restricted", restricted),
        QV_FIELD(M, "marketGroup", market_group),
        QV_FIELD(M, "groupItemTitle", group_item_title),
        QV_FIELD(M, "groupItemThreshold", group_item_threshold),
        QV_FIELD(M, "umaEndDate", uma_end_date),
        QV_FIELD(M, "umaResolutionStatus", uma_resolution_status),
        QV_FIELD(M, "umaEndDateIso", uma_end_date_iso),
        QV_FIELD(M, "umaResolutionStatuses", uma_resolution_statuses),
        QV_FIELD(M, "enableOrderBook", enable_order_book),
        QV_FIELD(M, "orderPriceMinTickSize", order_price_min_tick_size),
        QV_FIELD(M, "orderMinSize", order_min_size),
        QV_FIELD(M, "curationOrder", curation_order),
        QV_FIELD(M, "volumeNum", volume_num),
        QV_FIELD(M, "liquidityNum", liquidity_num),
        QV_FIELD(M, "hasReviewedDates", has_reviewed_dates),
        QV_FIELD(M, "readyForCron", ready_for_cron),
        QV_FIELD(M, "commentsEnabled", comments_enabled),
        QV_FIELD(M, "gameStartTime", game_start_time),
        QV_FIELD(M, "secondsDelay", seconds_delay),
        QV_FIELD(M, "clobTokenIds", clob_token_ids),
        QV_FIELD(M, "disqusThread", disqus_thread),
        QV_FIELD(M, "shortOutcomes", short_outcomes),
        QV_FIELD(M, "teamAid", team_aid),
        QV_FIELD(M, "teamBid", team_bid),
        QV_FIELD(M, "umaBond", uma_bond),
        QV_FIELD(M, "umaReward", uma_reward),
        QV_FIELD(M, "fpmmLive", fpmm_live),
        QV_FIELD(M, "volume24hrAmm", volume_24hr_amm),
        QV_FIELD(M, "volume1wkAmm", volume_1wk_amm),
        QV_FIELD(M, "volume1moAmm", volume_1mo_amm),
        QV_FIELD(M, "volume1yrAmm", volume_1yr_amm),
        QV_FIELD(M, "volume24hrClob", volume_24hr_clob),
        QV_FIELD(M, "volume1wkClob", volume_1wk_clob),
        QV_FIELD(M, "volume1moClob", volume_1mo_clob),
        QV_FIELD(M, "volume1yrClob", volume_1yr_clob),
        QV_FIELD(M, "volumeAmm", volume_amm),
        QV_FIELD(M, "volumeClob", volume_clob),
        QV_FIELD(M, "liquidityAmm", liquidity_amm),
        QV_FIELD(M, "liquidityClob", liquidity_clob),
        QV_FIELD(M, "makerBaseFee", maker_base_fee),
        QV_FIELD(M, "takerBaseFee", taker_base_fee),
        QV_FIELD(M, "customLiveness", custom_liveness),
        QV_FIELD(M, "acceptingOrders", accepting_orders),
        QV_FIELD(M, "notificationsEnabled", notifications_enabled),
        QV_FIELD(M, "score", score),
        QV_FIELD(M, "creator", creator),
        QV_FIELD(M, "ready", ready),
        QV_FIELD(M, "funded", funded),
        QV_FIELD(M, "pastSlugs", past_slugs),
        QV_FIELD(M, "readyTimestamp", ready_timestamp),
        QV_FIELD(M, "fundedTimestamp", funded_timestamp),
        QV_FIELD(M, "acceptingOrdersTimestamp", accepting_orders_timestamp),
        QV_FIELD(M, "competitive", competitive),
        QV_FIELD(M, "rewardsMinSize", rewards_min_size),
        QV_FIELD(M, "rewardsMaxSpread", rewards_max_spread),
        QV_FIELD(M, "spread", spread),
        QV_FIELD(M, "automaticallyResolved", automatically_resolved),
        QV_FIELD(M, "automaticallyActive", automatically_active),
        QV_FIELD(M, "oneDayPriceChange", one_day_price_change),
        QV_FIELD(M, "oneHourPriceChange", one_hour_price_change),
        QV_FIELD(M, "oneWeekPriceChange", one_week_price_change),
        QV_FIELD(M, "oneMonthPriceChange", one_month_price_change),
        QV_FIELD(M, "oneYearPriceChange", one_year_price_change),
        QV_FIELD(M, "lastTradePrice", last_trade_price),
        QV_FIELD(M, "bestBid", best_bid),
        QV_FIELD(M, "bestAsk", best_ask),
        QV_FIELD(M, "clearBookOnStart", clear_book_on_start),
        QV_FIELD(M, "chartColor", chart_color),
        QV_FIELD(M, "seriesColor", series_color),
        QV_FIELD(M, "showGmpSeries", show_gmp_series),
        QV_FIELD(M, "showGmpOutcome", show_gmp_outcome),
        QV_FIELD(M, "manualActivation", manual_activation),
        QV_FIELD(M, "negRiskOther", neg_risk_other),
        QV_FIELD(M, "gameId", game_id),
        QV_FIELD(M, "groupItemRange", group_item_range),
        QV_FIELD(M, "sportsMarketType", sports_market_type),
        QV_FIELD(M, "line", line),
        QV_FIELD(M, "pendingDeployment", pending_deployment),
        QV_FIELD(M, "deploying", deploying),
        QV_FIELD(M, "deployingTimestamp", deploying_timestamp),
        QV_FIELD(M, "scheduleDeploymentTimestamp", schedule_deployment_timestamp),
        QV_FIELD(M, "rfqEnabled", rfq_enabled),
        QV_FIELD(M, "eventStartTime", event_start_time));
  }
};

}  // namespace qv::gamma

namespace qv::json {

// Routes every use of json::Codec<gamma::Market> to OutOfLineCodec, whose code is compiled only
// where it is explicitly instantiated.
template <>
struct Codec<gamma::Market> : gamma::detail::OutOfLineCodec<gamma::Market> {};

}  // namespace qv::json

// Stops each includer from instantiating the codec itself; a program using it must link the object
// built from market.cpp, or the codec's symbols stay unresolved.
extern template struct qv::gamma::detail::OutOfLineCodec<qv::gamma::Market>;
