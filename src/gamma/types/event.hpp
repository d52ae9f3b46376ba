// The event record: its markets, tags and series summaries in full. Its
// date and time fields hold the service's text unparsed; "createdBy" and
// "updatedBy" are text and "liquidity" a float here, unlike in the records
// it nests. The 81-field table is instantiated once, in event.cpp.
#pragma once

#include "gamma/types/common.hpp"
#include "gamma/types/market.hpp"
#include "gamma/types/series_info.hpp"
#include "gamma/types/tag.hpp"

namespace qv::gamma {

// Members follow the same order as the keys in json_record. All are optional except id and the
// four vectors.
struct Event {
  std::string id;
  OptText ticker;
  OptText slug;
  OptText title;
  OptText subtitle;
  OptText description;
  OptText resolution_source;
  // Held as text, like the other date fields, so two texts for one instant compare unequal, and
  // nothing here rejects a malformed date.
  OptText start_date;
  OptText creation_date;
  OptText end_date;
  OptText image;
  OptText icon;
  OptText start_date_iso;
  OptText end_date_iso;
  OptBool active;
  OptBool closed;
  OptBool archived;
  // The trailing underscore only avoids the keyword; the JSON key stays "new".
  OptBool new_;
  OptBool featured;
  OptBool restricted;
  OptF64 liquidity;
  OptF64 open_interest;
  OptText sort_by;
  OptText category;
  OptText subcategory;
  OptBool is_template;
  OptText template_variables;
  // The key is "published_at" in snake case, unlike its camelCase neighbours; the table has to
  // keep it as written.
  OptText published_at;
  OptText created_by;
  OptText updated_by;
  OptText created_at;
  OptText updated_at;
  OptBool comments_enabled;
  OptF64 competitive;
  OptF64 volume_24hr;
  OptF64 volume_1wk;
  OptF64 volume_1mo;
  OptF64 volume_1yr;
  OptText featured_image;
  OptText disqus_thread;
  OptText parent_event;
  OptBool enable_order_book;
  OptF64 liquidity_amm;
  OptF64 liquidity_clob;
  OptBool neg_risk;
  OptText neg_risk_market_id;
  // An integer count of basis points, unlike the float fields around it.
  OptI64 neg_risk_fee_bips;
  // Plain strings, not nested records.
  std::vector<std::string> sub_events;
  // Full Market records, each read with Market's own codec, so an Event read also applies every
  // Market field's rules.
  std::vector<Market> markets;
  std::vector<Tag> tags;
  // SeriesInfo summaries, not full series records.
  std::vector<SeriesInfo> series;
  OptBool cyom;
  OptText closed_time;
  OptBool show_all_outcomes;
  OptBool show_market_images;
  OptBool automatically_resolved;
  OptBool enable_neg_risk;
  OptBool automatically_active;
  OptText event_date;
  OptText start_time;
  OptI64 event_week;
  OptText series_slug;
  OptText score;
  OptText elapsed;
  OptText period;
  OptBool live;
  OptBool ended;
  OptText finished_timestamp;
  OptText gmp_chart_mode;
  OptI64 tweet_count;
  OptI64 featured_order;
  OptBool estimate_value;
  OptBool cant_estimate;
  OptF64 spreads_main_line;
  OptF64 totals_main_line;
  OptText carousel_map;
  OptBool pending_deployment;
  OptBool deploying;
  OptText deploying_timestamp;
  OptText schedule_deployment_timestamp;
  OptText game_status;

  // Defaulted: it walks all fields and compares the nested markets, tags and series element by
  // element.
  bool operator==(const Event&) const = default;

  // Each QV_FIELD pairs a JSON key with a member; only the four vectors carry or_empty().
  static constexpr auto json_record() {
    using E = Event;
    return json::record(
        "Event",
        QV_FIELD(E, "id", id),
        QV_FIELD(E, "ticker", ticker),
        QV_FIELD(E, "slug", slug),
        QV_FIELD(E, "title", title),
        QV_FIELD(E, "subtitle", subtitle),
        QV_FIELD(E, "description", description),
        QV_FIELD(E, "resolutionSource", resolution_source),
        QV_FIELD(E, "startDate", start_date),
        QV_FIELD(E, "creationDate", creation_date),
        QV_FIELD(E, "endDate", end_date),
        QV_FIELD(E, "image", image),
        QV_FIELD(E, "icon", icon),
        QV_FIELD(E, "startDateIso", start_date_iso),
        QV_FIELD(E, "endDateIso", end_date_iso),
        QV_FIELD(E, "active", active),
        QV_FIELD(E, "closed", closed),
        QV_FIELD(E, "archived", archived),
        QV_FIELD(E, "new", new_),
        QV_FIELD(E, "featured", featured),
        QV_FIELD(E, "restricted", restricted),
        QV_FIELD(E, "liquidity", liquidity),
        QV_FIELD(E, "openInterest", open_interest),
        QV_FIELD(E, "sortBy", sort_by),
        QV_FIELD(E, "category", category),
        QV_FIELD(E, "subcategory", subcategory),
        QV_FIELD(E, "isTemplate", is_template),
        QV_FIELD(E, "templateVariables", template_variables),
        QV_FIELD(E, "published_at", published_at),
        QV_FIELD(E, "createdBy", created_by),
        QV_FIELD(E, "updatedBy", updated_by),
        QV_FIELD(E, "createdAt", created_at),
        QV_FIELD(E, "updatedAt", updated_at),
        QV_FIELD(E, "commentsEnabled", comments_enabled),
        QV_FIELD(E, "competitive", competitive),
        QV_FIELD(E, "volume24hr", volume_24hr),
        QV_FIELD(E, "volume1wk", volume_1wk),
        QV_FIELD(E, "volume1mo", volume_1mo),
        QV_FIELD(E, "volume1yr", volume_1yr),
        QV_FIELD(E, "featuredImage", featured_image),
        QV_FIELD(E, "disqusThread", disqus_thread),
        QV_FIELD(E, "parentEvent", parent_event),
        QV_FIELD(E, "enableOrderBook", enable_order_book),
        QV_FIELD(E, "liquidityAmm", liquidity_amm),
        QV_FIELD(E, "liquidityClob", liquidity_clob),
        QV_FIELD(E, "negRisk", neg_risk),
        QV_FIELD(E, "negRiskMarketId", neg_risk_market_id),
        QV_FIELD(E, "negRiskFeeBips", neg_risk_fee_bips),
        QV_FIELD(E, "subEvents", sub_events).or_empty(),
        QV_FIELD(E, "markets", markets).or_empty(),
        QV_FIELD(E, "tags", tags).or_empty(),
        QV_FIELD(E, "series", series).or_empty(),
        QV_FIELD(E, "cyom", cyom),
        QV_FIELD(E, "closedTime", closed_time),
        QV_FIELD(E, "showAllOutcomes", show_all_outcomes),
        QV_FIELD(E, "showMarketImages", show_market_images),
        QV_FIELD(E, "automaticallyResolved", automatically_resolved),
        QV_FIELD(E, "enableNegRisk", enable_neg_risk),
        QV_FIELD(E, "automaticallyActive", automatically_active),
        QV_FIELD(E, "eventDate", event_date),
        QV_FIELD(E, "startTime", start_time),
        QV_FIELD(E, "eventWeek", event_week),
        QV_FIELD(E, "seriesSlug", series_slug),
        QV_FIELD(E, "score", score),
        QV_FIELD(E, "elapsed", elapsed),
        QV_FIELD(E, "period", period),
        QV_FIELD(E, "live", live),
        QV_FIELD(E, "ended", ended),
        QV_FIELD(E, "finishedTimestamp", finished_timestamp),
        QV_FIELD(E, "gmpChartMode", gmp_chart_mode),
        QV_FIELD(E, "tweetCount", tweet_count),
        QV_FIELD(E, "featuredOrder", featured_order),
        QV_FIELD(E, "estimateValue", estimate_value),
        QV_FIELD(E, "cantEstimate", cant_estimate),
        QV_FIELD(E, "spreadsMainLine", spreads_main_line),
        QV_FIELD(E, "totalsMainLine", totals_main_line),
        QV_FIELD(E, "carouselMap", carousel_map),
        QV_FIELD(E, "pendingDeployment", pending_deployment),
        QV_FIELD(E, "deploying", deploying),
        QV_FIELD(E, "deployingTimestamp", deploying_timestamp),
        QV_FIELD(E, "scheduleDeploymentTimestamp", schedule_deployment_timestamp),
        QV_FIELD(E, "gameStatus", game_status));
  }
};

}  // namespace qv::gamma

namespace qv::json {

// Takes read, write and write_owned from OutOfLineCodec, so code that includes this header sees
// only their declarations.
template <>
struct Codec<gamma::Event> : gamma::detail::OutOfLineCodec<gamma::Event> {};

}  // namespace qv::json

// Once Event and its codec are complete, this stops each includer from instantiating the three
// members; they link to the single instantiation in event.cpp.
extern template struct qv::gamma::detail::OutOfLineCodec<qv::gamma::Event>;
