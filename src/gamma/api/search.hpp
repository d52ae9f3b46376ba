// The search group: GET /public-search, under its own bucket.
#pragma once

#include <cstdint>
#include <string_view>

#include "gamma/api/request_builder.hpp"
#include "gamma/types/search.hpp"

namespace qv::gamma {

// The search text is always the first pair, even when empty.
class PublicSearch : public detail::RequestBuilder<SearchResponse> {
 public:
  // q is added in the constructor, before any setter can run on the built object, and that is what
  // keeps it first.
  PublicSearch(core::HttpClient client, std::string_view q) : RequestBuilder(std::move(client), "/public-search") {
    add("q", q);
  }
  QV_SETTER(PublicSearch, limit_per_type, std::uint32_t, "limit_per_type")
  QV_SETTER(PublicSearch, page, std::uint32_t, "page")
  QV_SETTER(PublicSearch, cache, bool, "cache")
  QV_SETTER(PublicSearch, events_status, std::string_view, "events_status")
  QV_EACH_SETTER(PublicSearch, events_tag, std::int64_t, "events_tag")
  QV_SETTER(PublicSearch, keep_closed_markets, std::int32_t, "keep_closed_markets")
  QV_SETTER(PublicSearch, sort, std::string_view, "sort")
  QV_SETTER(PublicSearch, search_tags, bool, "search_tags")
  QV_SETTER(PublicSearch, search_profiles, bool, "search_profiles")
};

// Holds one client. Each public_search call copies client_ into a new builder seeded with its own
// text.
class Search {
 public:
  explicit Search(core::HttpClient client) : client_(std::move(client)) {}

  PublicSearch public_search(std::string_view q) const { return PublicSearch(client_, q); }

 private:
  core::HttpClient client_;
};

}  // namespace qv::gamma
