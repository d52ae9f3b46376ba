// Sports and teams. A sport's "tags", "series" and "createdAt" are single
// texts held as sent; a team's "createdAt" and "updatedAt" are timestamps.
#pragma once

#include "gamma/timestamp.hpp"
#include "gamma/types/common.hpp"

namespace qv::gamma {

// id is a plain unsigned integer defaulting to 0, so a default-constructed record cannot be told
// apart by id from a sport whose id really is 0.
struct SportMetadata {
  std::uint64_t id = 0;
  std::string sport;
  OptText image;
  OptText resolution;
  OptText ordering;
  OptText tags;
  OptText series;
  OptText created_at;

  bool operator==(const SportMetadata&) const = default;

  // The entry order, from id through createdAt, also fixes each value's slot in the array form.
  static constexpr auto json_record() {
    using S = SportMetadata;
    return json::record("SportMetadata", QV_FIELD(S, "id", id), QV_FIELD(S, "sport", sport),
                        QV_FIELD(S, "image", image), QV_FIELD(S, "resolution", resolution),
                        QV_FIELD(S, "ordering", ordering), QV_FIELD(S, "tags", tags),
                        QV_FIELD(S, "series", series), QV_FIELD(S, "createdAt", created_at));
  }
};

struct Team {
  // Signed here but unsigned in SportMetadata; both default to 0.
  std::int64_t id = 0;
  OptText name;
  OptText league;
  OptText record;
  OptText logo;
  OptText abbreviation;
  OptText alias;
  std::optional<Timestamp> created_at;
  std::optional<Timestamp> updated_at;

  bool operator==(const Team&) const = default;

  // The entry order, from id through updatedAt, fixes each value's slot in the array form.
  static constexpr auto json_record() {
    using T = Team;
    return json::record("Team", QV_FIELD(T, "id", id), QV_FIELD(T, "name", name), QV_FIELD(T, "league", league),
                        QV_FIELD(T, "record", record), QV_FIELD(T, "logo", logo),
                        QV_FIELD(T, "abbreviation", abbreviation), QV_FIELD(T, "alias", alias),
                        QV_FIELD(T, "createdAt", created_at), QV_FIELD(T, "updatedAt", updated_at));
  }
};

}  // namespace qv::gamma
