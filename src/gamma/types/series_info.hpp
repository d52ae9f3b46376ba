// The series summary an event carries under "series". Its dates, "createdBy",
// "updatedBy" and "competitive" are the service's text, never parsed.
#pragma once

#include "gamma/types/common.hpp"

namespace qv::gamma {

// id, slug and title are the only plain strings and so have no absent state; active, closed and
// archived are OptBool here but plain bools in SeriesData, so copying across needs a choice for
// nullopt.
struct SeriesInfo {
  std::string id;
  std::string slug;
  std::string title;
  OptText ticker;
  OptText series_type;
  OptText recurrence;
  OptText image;
  OptText icon;
  OptText layout;
  OptBool active;
  OptBool closed;
  OptBool archived;
  // Named new_ because new is a C++ keyword; the key stays "new".
  OptBool new_;
  OptBool featured;
  OptBool restricted;
  OptText published_at;
  OptText created_by;
  OptText updated_by;
  OptText created_at;
  OptText updated_at;
  OptBool comments_enabled;
  OptText competitive;
  // volume_24hr and comment_count are the only members read as numbers; apart from the OptBool
  // flags, every other member is kept as text.
  OptF64 volume_24hr;
  OptText start_date;
  OptI64 comment_count;
  OptBool requires_translation;

  // Member-wise, so one time sent in two spellings compares unequal, since the dates stay text.
  bool operator==(const SeriesInfo&) const = default;

  static constexpr auto json_record() {
    using S = SeriesInfo;
    return json::record(
        "SeriesInfo", QV_FIELD(S, "id", id), QV_FIELD(S, "slug", slug), QV_FIELD(S, "title", title),
        QV_FIELD(S, "ticker", ticker), QV_FIELD(S, "seriesType", series_type),
        QV_FIELD(S, "recurrence", recurrence), QV_FIELD(S, "image", image), QV_FIELD(S, "icon", icon),
        QV_FIELD(S, "layout", layout), QV_FIELD(S, "active", active), QV_FIELD(S, "closed", closed),
        QV_FIELD(S, "archived", archived), QV_FIELD(S, "new", new_), QV_FIELD(S, "featured", featured),
        QV_FIELD(S, "restricted", restricted), QV_FIELD(S, "publishedAt", published_at),
        QV_FIELD(S, "createdBy", created_by), QV_FIELD(S, "updatedBy", updated_by),
        QV_FIELD(S, "createdAt", created_at), QV_FIELD(S, "updatedAt", updated_at),
        QV_FIELD(S, "commentsEnabled", comments_enabled), QV_FIELD(S, "competitive", competitive),
        QV_FIELD(S, "volume24hr", volume_24hr), QV_FIELD(S, "startDate", start_date),
        QV_FIELD(S, "commentCount", comment_count), QV_FIELD(S, "requiresTranslation", requires_translation));
  }
};

}  // namespace qv::gamma
