// The legs of a combo, shared by combo positions and combo activity.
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

namespace qv::data::v2 {

// The event a combo leg's market belongs to.
struct ComboLegEvent {
  std::string event_id;
  std::string event_image;
  std::string event_slug;
  std::string event_title;

  static constexpr auto json_record() {
    using M = ComboLegEvent;
    return json::record("ComboLegEvent",
                        QV_FIELD(M, "event_id", event_id),
                        QV_FIELD(M, "event_image", event_image),
                        QV_FIELD(M, "event_slug", event_slug),
                        QV_FIELD(M, "event_title", event_title));
  }
};

// The market of one combo leg.
struct ComboLegMarket {
  std::string category;
  std::string end_date;
  ComboLegEvent event;
  std::optional<std::string> group_item_title;
  std::string icon_url;
  std::string image_url;
  std::optional<double> line;
  std::string market_id;
  std::string outcome;
  std::optional<std::vector<std::string>> outcomes;
  std::optional<std::string> question;
  std::string slug;
  std::optional<std::string> sports_market_type;
  std::string subcategory;
  std::vector<std::string> tags;
  std::string title;

  static constexpr auto json_record() {
    using M = ComboLegMarket;
    return json::record("ComboLegMarket",
                        QV_FIELD(M, "category", category),
                        QV_FIELD(M, "end_date", end_date),
                        QV_FIELD(M, "event", event),
                        QV_FIELD(M, "group_item_title", group_item_title),
                        QV_FIELD(M, "icon_url", icon_url),
                        QV_FIELD(M, "image_url", image_url),
                        QV_FIELD(M, "line", line),
                        QV_FIELD(M, "market_id", market_id),
                        QV_FIELD(M, "outcome", outcome),
                        QV_FIELD(M, "outcomes", outcomes),
                        QV_FIELD(M, "question", question),
                        QV_FIELD(M, "slug", slug),
                        QV_FIELD(M, "sports_market_type", sports_market_type),
                        QV_FIELD(M, "subcategory", subcategory),
                        QV_FIELD(M, "tags", tags),
                        QV_FIELD(M, "title", title));
  }
};

// One leg of a combo; the legs of combo positions and combo activity alike.
struct ComboLeg {
  std::string leg_condition_id;
  double leg_current_price = 0;
  std::int32_t leg_index = 0;
  std::int32_t leg_outcome_index = 0;
  std::string leg_outcome_label;
  std::string leg_position_id;
  std::optional<std::string> leg_resolved_at;
  std::string leg_status;
  ComboLegMarket market;

  static constexpr auto json_record() {
    using M = ComboLeg;
    return json::record("ComboLeg",
                        QV_FIELD(M, "leg_condition_id", leg_condition_id),
                        QV_FIELD(M, "leg_current_price", leg_current_price),
                        QV_FIELD(M, "leg_index", leg_index),
                        QV_FIELD(M, "leg_outcome_index", leg_outcome_index),
                        QV_FIELD(M, "leg_outcome_label", leg_outcome_label),
                        QV_FIELD(M, "leg_position_id", leg_position_id),
                        QV_FIELD(M, "leg_resolved_at", leg_resolved_at),
                        QV_FIELD(M, "leg_status", leg_status),
                        QV_FIELD(M, "market", market));
  }
};


}  // namespace qv::data::v2
