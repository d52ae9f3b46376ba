// The comments group: GET /comments, /comments/{id} and
// /comments/user_address/{address}, all answered with lists of comments and
// all under the "/comments" bucket.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "gamma/api/request_builder.hpp"
#include "gamma/types/comment.hpp"

namespace qv::gamma {

// GET /comments
class ListComments : public detail::RequestBuilder<std::vector<Comment>> {
 public:
  // Starts from the fixed "/comments" path with an empty query. Every pair comes from a setter
  // called afterwards.
  explicit ListComments(core::HttpClient client) : RequestBuilder(std::move(client), "/comments") {}
  QV_SETTER(ListComments, limit, std::uint32_t, "limit")
  QV_SETTER(ListComments, offset, std::uint32_t, "offset")
  QV_SETTER(ListComments, order, std::string_view, "order")
  QV_SETTER(ListComments, ascending, bool, "ascending")
  // Unknown, the catch-all of reading, is never sent: it adds no pair.
  ListComments& parent_entity_type(ParentEntityType t) & {
    // Both overloads go through add_entity_type, so the Unknown filter acts the same on a named
    // builder and on a temporary in a chain.
    add_entity_type(t);
    return *this;
  }
  // This overload moves the builder out rather than copying it, so a chain like
  // list().parent_entity_type(t).limit(5) stays cheap.
  ListComments parent_entity_type(ParentEntityType t) && {
    add_entity_type(t);
    return std::move(*this);
  }
  QV_SETTER(ListComments, parent_entity_id, std::int64_t, "parent_entity_id")
  QV_SETTER(ListComments, get_positions, bool, "get_positions")
  QV_SETTER(ListComments, holders_only, bool, "holders_only")

 private:
  void add_entity_type(ParentEntityType t) {
    if (t != ParentEntityType::Unknown) add("parent_entity_type", t);
  }
};

// GET /comments/{id} and /comments/user_address/{address}
class ListCommentsOf : public detail::RequestBuilder<std::vector<Comment>> {
 public:
  // by_id and by_user decode the same list of comments and differ only in the prefix placed before
  // the segment. The text is added through path_with_segment, not by plain concatenation.
  static ListCommentsOf by_id(core::HttpClient client, std::string_view id) {
    return ListCommentsOf(std::move(client), core::path_with_segment("/comments", id));
  }
  static ListCommentsOf by_user(core::HttpClient client, std::string_view address) {
    return ListCommentsOf(std::move(client), core::path_with_segment("/comments/user_address", address));
  }

 private:
  using RequestBuilder::RequestBuilder;
};

// Holds one client for the group. Each accessor copies client_ into the builder it returns, so
// each builder owns its own HttpClient value.
class Comments {
 public:
  explicit Comments(core::HttpClient client) : client_(std::move(client)) {}

  ListComments list() const { return ListComments(client_); }
  ListCommentsOf get(std::string_view id) const { return ListCommentsOf::by_id(client_, id); }
  // by_user takes the address as text and turns it into a path segment, whereas ListComments
  // filters by parent_entity_id as a number.
  ListCommentsOf by_user(std::string_view address) const { return ListCommentsOf::by_user(client_, address); }

 private:
  core::HttpClient client_;
};

}  // namespace qv::gamma
