// The series group: GET /series and /series/{id}. No row of the rate table
// matches them; the global budget alone applies.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "gamma/api/request_builder.hpp"
#include "gamma/types/series.hpp"

namespace qv::gamma {

// GET /series
class ListSeries : public detail::RequestBuilder<std::vector<SeriesData>> {
 public:
  // Starts at "/series" with an empty query. Unlike the other list builders, it has ascending but
  // no order setter.
  explicit ListSeries(core::HttpClient client) : RequestBuilder(std::move(client), "/series") {}
  QV_SETTER(ListSeries, limit, std::uint32_t, "limit")
  QV_SETTER(ListSeries, offset, std::uint32_t, "offset")
  QV_SETTER(ListSeries, ascending, bool, "ascending")
  QV_SETTER(ListSeries, closed, bool, "closed")
  QV_EACH_SETTER(ListSeries, slug, std::string, "slug")
  QV_SETTER(ListSeries, include_chat, bool, "include_chat")
  QV_SETTER(ListSeries, recurrence, std::string_view, "recurrence")
};

// GET /series/{id}
class GetSeries : public detail::RequestBuilder<SeriesData> {
 public:
  // With a single path shape, the constructor builds "/series" plus the id segment directly. The
  // group has no slug lookup.
  GetSeries(core::HttpClient client, std::string_view id)
      : RequestBuilder(std::move(client), core::path_with_segment("/series", id)) {}
  // include_chat is also offered on ListSeries, so the list and the single lookup accept the same
  // flag.
  QV_SETTER(GetSeries, include_chat, bool, "include_chat")
};

// Holds one client for the group. list and get each copy client_ into their own builder.
class Series {
 public:
  explicit Series(core::HttpClient client) : client_(std::move(client)) {}

  ListSeries list() const { return ListSeries(client_); }
  GetSeries get(std::string_view id) const { return GetSeries(client_, id); }

 private:
  core::HttpClient client_;
};

}  // namespace qv::gamma
