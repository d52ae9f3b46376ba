// The full series record the series endpoints answer with, its events in
// full. Unlike the summary, "active", "closed" and "archived" are required,
// and "tags" are plain texts.
#pragma once

#include "gamma/types/common.hpp"
#include "gamma/types/event.hpp"
#include "gamma/types/series_info.hpp"

namespace qv::gamma {

struct SeriesData {
  std::string id;
  std::string slug;
  std::string title;
  OptText description;
  OptText image;
  OptText icon;
  bool active = false;
  bool closed = false;
  bool archived = false;
  std::vector<std::string> tags;
  OptF64 volume;
  OptF64 liquidity;
  std::vector<Event> events;
  OptText competitive;

  bool operator==(const SeriesData&) const = default;

  static constexpr auto json_record() {
    using S = SeriesData;
    return json::record("SeriesData", QV_FIELD(S, "id", id), QV_FIELD(S, "slug", slug),
                        QV_FIELD(S, "title", title), QV_FIELD(S, "description", description),
                        QV_FIELD(S, "image", image), QV_FIELD(S, "icon", icon), QV_FIELD(S, "active", active),
                        QV_FIELD(S, "closed", closed), QV_FIELD(S, "archived", archived),
                        QV_FIELD(S, "tags", tags).or_empty(), QV_FIELD(S, "volume", volume),
                        QV_FIELD(S, "liquidity", liquidity), QV_FIELD(S, "events", events).or_empty(),
                        QV_FIELD(S, "competitive", competitive));
  }
};

}  // namespace qv::gamma
