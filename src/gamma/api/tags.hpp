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
  RelatedTags(core::HttpClient client, std::string path) : RequestBuilder(std::move(client), std::move(path)) {}
  QV_SETTER(RelatedTags, omit_empty, bool, "omit_empty")
  QV_SETTER(RelatedTags, status, std::string_view, "status")
};

// GET /tags/{id} and /tags/slug/{slug}
using GetTag = Request<Tag>;

class Tags {
 public:
  explicit Tags(core::HttpClient client) : client_(std::move(client)) {}

  ListTags list() const { return ListTags(client_); }
  GetTag get(std::string_view id) const { return GetTag(client_, detail::param_path("/tags", id)); }
  GetTag get_by_slug(std::string_view slug) const {
    return GetTag(client_, detail::param_path("/tags/slug", slug));
  }
  RelatedTags get_related(std::string_view id) const {
    return RelatedTags(client_, detail::param_path("/tags", id, "/related-tags"));
  }
  RelatedTags get_related_by_slug(std::string_view slug) const {
    return RelatedTags(client_, detail::param_path("/tags/slug", slug, "/related-tags"));
  }

 private:
  core::HttpClient client_;
};

}  // namespace qv::gamma
