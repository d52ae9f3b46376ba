// The markets group: GET /markets, /markets/{id}, /markets/slug/{slug} and
// the tags of one market, all under the "/markets" bucket.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "gamma/api/request_builder.hpp"
#include "gamma/types/market.hpp"
#include "gamma/types/tag.hpp"

namespace qv::gamma {

// GET /markets
class ListMarkets : public detail::RequestBuilder<std::vector<Market>> {
 public:
  // Starts at "/markets" with an empty query. clob_token_ids and condition_ids use QV_EACH_SETTER,
  // the same as id and slug.
  explicit ListMarkets(core::HttpClient client) : RequestBuilder(std::move(client), "/markets") {}
  QV_SETTER(ListMarkets, limit, std::uint32_t, "limit")
  QV_SETTER(ListMarkets, offset, std::uint32_t, "offset")
  QV_SETTER(ListMarkets, order, std::string_view, "order")
  QV_SETTER(ListMarkets, ascending, bool, "ascending")
  QV_EACH_SETTER(ListMarkets, id, std::int64_t, "id")
  QV_EACH_SETTER(ListMarkets, slug, std::string, "slug")
  QV_EACH_SETTER(ListMarkets, clob_token_ids, std::string, "clob_token_ids")
  QV_EACH_SETTER(ListMarkets, condition_ids, std::string, "condition_ids")
  QV_SETTER(ListMarkets, liquidity_num_min, double, "liquidity_num_min")
  QV_SETTER(ListMarkets, liquidity_num_max, double, "liquidity_num_max")
  QV_SETTER(ListMarkets, volume_num_min, double, "volume_num_min")
  QV_SETTER(ListMarkets, volume_num_max, double, "volume_num_max")
  QV_SETTER(ListMarkets, tag_id, std::int64_t, "tag_id")
  QV_SETTER(ListMarkets, related_tags, bool, "related_tags")
  QV_SETTER(ListMarkets, closed, bool, "closed")
  // The service has no "open" key: an open filter is sent as "closed" with
  // the negated value, after any pair of closed() itself.
  ListMarkets& open(bool v) & {
    // For example, open(true) adds the pair ("closed", false) and open(false) adds ("closed",
    // true).
    add("closed", !v);
    return *this;
  }
  // This twin is for chaining on a temporary: it moves the builder out instead of copying it.
  ListMarkets open(bool v) && {
    add("closed", !v);
    return std::move(*this);
  }
  QV_SETTER(ListMarkets, archived, bool, "archived")
};

// GET /markets/{id} and /markets/slug/{slug}
class GetMarket : public detail::RequestBuilder<Market> {
 public:
  // The id and slug forms decode the same Market and share include_tag. Only the prefix decides
  // which lookup is made, with "/markets/slug" reserved for slugs.
  static GetMarket by_id(core::HttpClient client, std::string_view id) {
    return GetMarket(std::move(client), core::path_with_segment("/markets", id));
  }
  static GetMarket by_slug(core::HttpClient client, std::string_view slug) {
    return GetMarket(std::move(client), core::path_with_segment("/markets/slug", slug));
  }
  QV_SETTER(GetMarket, include_tag, bool, "include_tag")

 private:
  using RequestBuilder::RequestBuilder;
};

// GET /markets/{id}/tags
class ListMarketTags : public detail::RequestBuilder<std::vector<Tag>> {
 public:
  // The path is "/markets", then the id segment, then "/tags". Only the id varies, so a public
  // constructor is enough.
  ListMarketTags(core::HttpClient client, std::string_view id)
      : RequestBuilder(std::move(client), core::path_with_segment("/markets", id, "/tags")) {}
};

// Holds one client for the group. Each accessor copies client_ into a new builder, so every
// request starts from an empty query.
class Markets {
 public:
  explicit Markets(core::HttpClient client) : client_(std::move(client)) {}

  ListMarkets list() const { return ListMarkets(client_); }
  GetMarket get(std::string_view id) const { return GetMarket::by_id(client_, id); }
  GetMarket get_by_slug(std::string_view slug) const { return GetMarket::by_slug(client_, slug); }
  // tags returns Tag entries, the same type that ListEventTags returns for an event.
  ListMarketTags tags(std::string_view id) const { return ListMarketTags(client_, id); }

 private:
  core::HttpClient client_;
};

}  // namespace qv::gamma
