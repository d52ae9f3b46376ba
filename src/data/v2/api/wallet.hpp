// The wallet routes: positions and combo positions (paged), and the five
// summaries of one wallet (envelopes).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "data/v2/envelope.hpp"
#include "data/v2/page_stream.hpp"
#include "data/v2/types/common.hpp"
#include "data/v2/types/wallet.hpp"

namespace qv::data::v2 {

// GET /v2/positions, anchored to a wallet, a market or both.
class ListPositions : public Paged<ListPositions, Position> {
 public:
  ListPositions(core::HttpClient client, const PositionAnchor& anchor);
  // Appended on every call, a status of any text included.
  QV_SETTER(ListPositions, status, PositionStatus, "status")
  QV_CSV_SETTER(ListPositions, event_ids, "event_id")
  QV_SETTER(ListPositions, title, std::string_view, "title")
  QV_SETTER(ListPositions, filter_type, FilterType, "filter_type")
  QV_SETTER(ListPositions, filter_amount, double, "filter_amount")
  QV_SETTER(ListPositions, include_archived, bool, "include_archived")
  QV_SETTER(ListPositions, sort_by, PositionSortBy, "sort_by")
  QV_SETTER(ListPositions, sort_direction, SortDirection, "sort_direction")
  QV_SETTER(ListPositions, start, std::int64_t, "start")
  QV_SETTER(ListPositions, end, std::int64_t, "end")
  QV_SETTER(ListPositions, limit, std::uint32_t, "limit")
};

// GET /v2/positions/combos
class ListComboPositions : public Paged<ListComboPositions, ComboPosition> {
 public:
  ListComboPositions(core::HttpClient client, std::string_view user)
      : Paged(std::move(client), "/v2/positions/combos") {
    add("user", user);
  }
  QV_CSV_SETTER(ListComboPositions, conditions, "condition")
  QV_CSV_ENUM_SETTER(ListComboPositions, statuses, ComboPositionStatus, "status")
  QV_SETTER(ListComboPositions, sort_by, ComboPositionSortBy, "sort_by")
  QV_SETTER(ListComboPositions, sort_direction, SortDirection, "sort_direction")
  QV_SETTER(ListComboPositions, updated_after, std::int64_t, "updated_after")
  QV_SETTER(ListComboPositions, updated_before, std::int64_t, "updated_before")
  QV_SETTER(ListComboPositions, limit, std::uint32_t, "limit")
};

// GET /v2/value
class GetValue : public EnvelopeRequest<GetValue, PortfolioValue> {
 public:
  GetValue(core::HttpClient client, std::string_view user) : EnvelopeRequest(std::move(client), "/v2/value") {
    add("user", user);
  }
  // One "condition" pair, only when csv gives a text.
  QV_CSV_SETTER(GetValue, conditions, "condition")
};

// GET /v2/user-pnl
class GetUserPnl : public EnvelopeRequest<GetUserPnl, UserPnlSeries> {
 public:
  GetUserPnl(core::HttpClient client, std::string_view user)
      : EnvelopeRequest(std::move(client), "/v2/user-pnl") {
    add("user", user);
  }
  QV_SETTER(GetUserPnl, interval, PnlInterval, "interval")
  QV_SETTER(GetUserPnl, fidelity, PnlFidelity, "fidelity")
};

// GET /v2/user-stats: none for a wallet the service does not know.
class GetUserStats : public EnvelopeRequest<GetUserStats, std::optional<UserStats>> {
 public:
  GetUserStats(core::HttpClient client, std::string_view user)
      : EnvelopeRequest(std::move(client), "/v2/user-stats") {
    add("user", user);
  }
};

// GET /v2/user-volume
class GetUserVolume : public EnvelopeRequest<GetUserVolume, UserVolume> {
 public:
  GetUserVolume(core::HttpClient client, std::string_view user)
      : EnvelopeRequest(std::move(client), "/v2/user-volume") {
    add("user", user);
  }
  QV_SETTER(GetUserVolume, start, std::int64_t, "start")
  QV_SETTER(GetUserVolume, end, std::int64_t, "end")
};

// GET /v2/approvals
class GetApprovals : public EnvelopeRequest<GetApprovals, Approvals> {
 public:
  GetApprovals(core::HttpClient client, std::string_view user)
      : EnvelopeRequest(std::move(client), "/v2/approvals") {
    add("user", user);
  }
};

}  // namespace qv::data::v2
