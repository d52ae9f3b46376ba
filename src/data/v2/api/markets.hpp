// The market routes: holders and price histories (paged), live volume, open
// interest and resolutions (envelopes).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "data/v2/envelope.hpp"
#include "data/v2/page_stream.hpp"
#include "data/v2/types/common.hpp"
#include "data/v2/types/markets.hpp"

namespace qv::data::v2 {

// GET /v2/holders
class ListHolders : public Paged<ListHolders, MetaHolder> {
 public:
  // The conditions are required and passed to add_csv at construction. The path is charged to the
  // "/v2/holders" row, 400 per 10 s.
  ListHolders(core::HttpClient client, TextList conditions) : Paged(std::move(client), "/v2/holders") {
    add_csv("condition", conditions);
  }
  QV_SETTER(ListHolders, min_balance, double, "min_balance")
  QV_SETTER(ListHolders, include_pnl, bool, "include_pnl")
  QV_SETTER(ListHolders, limit, std::uint32_t, "limit")
};

// GET /v2/prices-history
class ListPricesHistory : public Paged<ListPricesHistory, PricePoint> {
 public:
  // "/v2/prices-history" begins no row's path, since "/" is followed by "v" there. It is held only
  // by the global budget of 1000 per 10 s, as are live volume, open interest and resolutions.
  ListPricesHistory(core::HttpClient client, std::string_view token_id)
      : Paged(std::move(client), "/v2/prices-history") {
    add("token_id", token_id);
  }
  QV_SETTER(ListPricesHistory, start, std::int64_t, "start")
  QV_SETTER(ListPricesHistory, end, std::int64_t, "end")
  QV_SETTER(ListPricesHistory, interval, PricesInterval, "interval")
  QV_SETTER(ListPricesHistory, bucket_seconds, std::uint32_t, "bucket_seconds")
  QV_SETTER(ListPricesHistory, as_of, std::int64_t, "as_of")
  QV_SETTER(ListPricesHistory, limit, std::uint32_t, "limit")
};

// GET /v2/live-volume
class GetLiveVolume : public EnvelopeRequest<GetLiveVolume, LiveVolume> {
 public:
  // The event ids are required here, unlike the optional conditions of GetOpenInterest.
  GetLiveVolume(core::HttpClient client, TextList event_ids)
      : EnvelopeRequest(std::move(client), "/v2/live-volume") {
    add_csv("event_id", event_ids);
  }
};

// GET /v2/oi: without conditions, one all-markets row.
class GetOpenInterest : public EnvelopeRequest<GetOpenInterest, std::vector<OpenInterest>> {
 public:
  // No required argument: conditions are optional and come only from the setter.
  explicit GetOpenInterest(core::HttpClient client) : EnvelopeRequest(std::move(client), "/v2/oi") {}
  QV_CSV_SETTER(GetOpenInterest, conditions, "condition")
};

// GET /v2/resolutions, by exactly one selector.
class GetResolutions : public EnvelopeRequest<GetResolutions, std::vector<Resolution>> {
 public:
  // Defined in routes.cpp, where the key's variant alternative picks which selector becomes the
  // query.
  GetResolutions(core::HttpClient client, const ResolutionKey& key);
};

}  // namespace qv::data::v2
