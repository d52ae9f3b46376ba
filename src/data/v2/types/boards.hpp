// The records of the board routes: trader and builder boards, builder
// volume, biggest winners.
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

// One row of the trader board.
struct LeaderboardEntry {
  // Fields stay in the byte order of their keys, because that order is also the array form's
  // element order and the written order; a new field goes where its key sorts.
  double pnl = 0;
  std::string profile_image;
  // rank follows profile_image since 'p' sorts before 'r'; it is held as an unsigned 32-bit value.
  std::uint32_t rank = 0;
  // user_id precedes user_name because 'i' sorts before 'n' at their first differing byte.
  std::string user_id;
  std::string user_name;
  // verified precedes volume since 'e' sorts before 'o'.
  bool verified = false;
  double volume = 0;
  std::string x_username;

  static constexpr auto json_record() {
    using M = LeaderboardEntry;
    // The argument order repeats the declaration order, so both change together when a key is
    // added.
    return json::record("LeaderboardEntry",
                        QV_FIELD(M, "pnl", pnl),
                        QV_FIELD(M, "profile_image", profile_image),
                        QV_FIELD(M, "rank", rank),
                        QV_FIELD(M, "user_id", user_id),
                        QV_FIELD(M, "user_name", user_name),
                        QV_FIELD(M, "verified", verified),
                        QV_FIELD(M, "volume", volume),
                        QV_FIELD(M, "x_username", x_username));
  }
};

// One wallet's standing on both trader boards.
struct LeaderboardUserEntry {
  double pnl = 0;
  std::string profile_image;
  // Optional, unlike LeaderboardEntry::rank, so a row may carry no pnl rank; none is written back
  // as null.
  std::optional<std::uint32_t> rank_pnl;
  // rank_pnl precedes rank_volume because 'p' sorts before 'v'.
  std::optional<std::uint32_t> rank_volume;
  std::string user_id;
  std::string user_name;
  bool verified = false;
  double volume = 0;
  std::string x_username;

  static constexpr auto json_record() {
    using M = LeaderboardUserEntry;
    return json::record("LeaderboardUserEntry",
                        QV_FIELD(M, "pnl", pnl),
                        QV_FIELD(M, "profile_image", profile_image),
                        QV_FIELD(M, "rank_pnl", rank_pnl),
                        QV_FIELD(M, "rank_volume", rank_volume),
                        QV_FIELD(M, "user_id", user_id),
                        QV_FIELD(M, "user_name", user_name),
                        QV_FIELD(M, "verified", verified),
                        QV_FIELD(M, "volume", volume),
                        QV_FIELD(M, "x_username", x_username));
  }
};

// One of the largest single winning positions of a window.
struct BiggestWinner {
  std::string condition_id;
  // event_id, event_slug and event_title keep this order, their bytes after "event_" being 'i',
  // 's' and 't'; the id is signed, unlike the ranks.
  std::int32_t event_id = 0;
  std::string event_slug;
  std::string event_title;
  // final_value precedes initial_value as 'f' sorts before 'i'.
  double final_value = 0;
  double initial_value = 0;
  // Plain text rather than an open enumeration, so any word sent is stored unchanged.
  std::string kind;
  double pnl = 0;
  // position_id precedes profile_image: after the shared 'p', 'o' sorts before 'r'.
  std::string position_id;
  std::string profile_image;
  // A signed 64-bit integer held as sent, with no unit conversion here.
  std::int64_t resolved_at = 0;
  std::string user_id;
  std::string user_name;
  // win_rank comes last, its 'w' sorting after every other key's first byte.
  std::uint32_t win_rank = 0;

  static constexpr auto json_record() {
    using M = BiggestWinner;
    return json::record("BiggestWinner",
                        QV_FIELD(M, "condition_id", condition_id),
                        QV_FIELD(M, "event_id", event_id),
                        QV_FIELD(M, "event_slug", event_slug),
                        QV_FIELD(M, "event_title", event_title),
                        QV_FIELD(M, "final_value", final_value),
                        QV_FIELD(M, "initial_value", initial_value),
                        QV_FIELD(M, "kind", kind),
                        QV_FIELD(M, "pnl", pnl),
                        QV_FIELD(M, "position_id", position_id),
                        QV_FIELD(M, "profile_image", profile_image),
                        QV_FIELD(M, "resolved_at", resolved_at),
                        QV_FIELD(M, "user_id", user_id),
                        QV_FIELD(M, "user_name", user_name),
                        QV_FIELD(M, "win_rank", win_rank));
  }
};

// One row of the builders board.
struct BuilderStanding {
  // active_users and rank are unsigned 64-bit here, wider than the trader boards' 32-bit ranks.
  std::uint64_t active_users = 0;
  // builder_code precedes builder_name because 'c' sorts before 'n'.
  std::string builder_code;
  std::string builder_name;
  std::string profile_image;
  std::uint64_t rank = 0;
  bool verified = false;
  double volume = 0;

  static constexpr auto json_record() {
    using M = BuilderStanding;
    return json::record("BuilderStanding",
                        QV_FIELD(M, "active_users", active_users),
                        QV_FIELD(M, "builder_code", builder_code),
                        QV_FIELD(M, "builder_name", builder_name),
                        QV_FIELD(M, "profile_image", profile_image),
                        QV_FIELD(M, "rank", rank),
                        QV_FIELD(M, "verified", verified),
                        QV_FIELD(M, "volume", volume));
  }
};

// A builder's volume in one time bucket.
struct BuilderVolumePoint {
  std::uint64_t active_users = 0;
  std::string builder_code;
  std::string builder_name;
  // date sorts between builder_name and profile_image, 'b' before 'd' before 'p', and is kept as
  // the sent text without parsing.
  std::string date;
  std::string profile_image;
  std::uint64_t rank = 0;
  bool verified = false;
  double volume = 0;

  static constexpr auto json_record() {
    using M = BuilderVolumePoint;
    return json::record("BuilderVolumePoint",
                        QV_FIELD(M, "active_users", active_users),
                        QV_FIELD(M, "builder_code", builder_code),
                        QV_FIELD(M, "builder_name", builder_name),
                        QV_FIELD(M, "date", date),
                        QV_FIELD(M, "profile_image", profile_image),
                        QV_FIELD(M, "rank", rank),
                        QV_FIELD(M, "verified", verified),
                        QV_FIELD(M, "volume", volume));
  }
};


}  // namespace qv::data::v2
