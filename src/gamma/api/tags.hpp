// The tags group: GET /tags, one tag by id or slug, and the tags related to
// one. Every path meets the "/tags" bucket.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "gamma/api/request_builder.hpp"
#include "gamma/types/tag.hpp"

namespace qv::gamma {

// GET /tags
class ListTags : public detail::RequestBuilder<std::vector<Tag>> {
 public:
  // Starts at "/tags" with an empty query. Every filter here is a single-value QV_SETTER; there is
  // no id or slug list.
  explicit ListTags(core::HttpClient client) : RequestBuilder(std::move(client), "/tags") {}
  QV_SETTER(ListTags, limit, std::uint32_t, "limit")
  QV_SETTER(ListTags, offset, std::uint32_t, "offset")
  QV_SETTER(ListTags, order, std::string_view, "order")
  QV_SETTER(ListTags, ascending, bool, "ascending")
  QV_SETTER(ListTags, include_template, bool, "include_template")
  QV_SETTER(ListTags, is_carousel, bool, "is_carousel")
};

// GET /tags/{id}/related-tags and /tags/slug/{slug}/related-tags
class RelatedTags : public detail::RequestBuilder<std::vector<RelatedTag>> {
 public:
  // Both forms end in "/related-tags" after the id or slug segment, and they decode RelatedTag
  // entries rather than Tag.
  static RelatedTags by_id(core::HttpClient client, std::string_view id) {
    return RelatedTags(std::move(client), core::path_with_segment("/tags", id, "/related-tags"));
  }
  // The "/tags/slug" prefix keeps a slug from being read as an id under "/tags".
  static RelatedTags by_slug(core::HttpClient client, std::string_view slug) {
    return RelatedTags(std::move(client), core::path_with_segment("/tags/slug", slug, "/related-tags"));
  }
  // These filters apply to either form, because the factory has fixed the path before they are
  // called.
  QV_SETTER(RelatedTags, omit_empty, bool, "omit_empty")
  QV_SETTER(RelatedTags, status, std::string_view, "status")

 private:
  using RequestBuilder::RequestBuilder;
};

// GET /tags/{id} and /tags/slug/{slug}
class GetTag : public detail::RequestBuilder<Tag> {
 public:
  // These use the same prefixes as RelatedTags without the suffix, and decode a single Tag.
  static GetTag by_id(core::HttpClient client, std::string_view id) {
    return GetTag(std::move(client), core::path_with_segment("/tags", id));
  }
  static GetTag by_slug(core::HttpClient client, std::string_view slug) {
    return GetTag(std::move(client), core::path_with_segment("/tags/slug", slug));
  }

 private:
  using RequestBuilder::RequestBuilder;
};

// Holds one client for the group. Each accessor copies client_ into a new builder.
class Tags {
 public:
  explicit Tags(core::HttpClient client) : client_(std::move(client)) {}

  ListTags list() const { return ListTags(client_); }
  GetTag get(std::string_view id) const { return GetTag::by_id(client_, id); }
  GetTag get_by_slug(std::string_view slug) const { return GetTag::by_slug(client_, slug); }
  // get_related and get_related_by_slug mirror get and get_by_slug, but return the related-tags
  // builder.
  RelatedTags get_related(std::string_view id) const { return RelatedTags::by_id(client_, id); }
  RelatedTags get_related_by_slug(std::string_view slug) const { return RelatedTags::by_slug(client_, slug); }

 private:
  core::HttpClient client_;
};

}  // namespace qv::gamma
