// The events group: GET /events, /events/{id}, /events/slug/{slug} and the
// tags, tweet count and comment count of one event. Every path begins with
// "/events", so all of them meet the "/events" bucket.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "gamma/api/request_builder.hpp"
#include "gamma/types/count.hpp"
#include "gamma/types/event.hpp"
#include "gamma/types/tag.hpp"

namespace qv::gamma {

// GET /events
class ListEvents : public detail::RequestBuilder<std::vector<Event>> {
 public:
  // Starts at "/events" with an empty query. id and slug use QV_EACH_SETTER, while every other
  // filter here uses QV_SETTER.
  explicit ListEvents(core::HttpClient client) : RequestBuilder(std::move(client), "/events") {}
  QV_SETTER(ListEvents, limit, std::uint32_t, "limit")
  QV_SETTER(ListEvents, offset, std::uint32_t, "offset")
  QV_SETTER(ListEvents, order, std::string_view, "order")
  QV_SETTER(ListEvents, ascending, bool, "ascending")
  QV_EACH_SETTER(ListEvents, id, std::int64_t, "id")
  QV_EACH_SETTER(ListEvents, slug, std::string, "slug")
  QV_SETTER(ListEvents, tag_id, std::int64_t, "tag_id")
  QV_SETTER(ListEvents, tag_slug, std::string_view, "tag_slug")
  QV_SETTER(ListEvents, active, bool, "active")
  QV_SETTER(ListEvents, archived, bool, "archived")
  QV_SETTER(ListEvents, featured, bool, "featured")
  QV_SETTER(ListEvents, closed, bool, "closed")
  QV_SETTER(ListEvents, liquidity_min, double, "liquidity_min")
  QV_SETTER(ListEvents, liquidity_max, double, "liquidity_max")
  QV_SETTER(ListEvents, volume_min, double, "volume_min")
  QV_SETTER(ListEvents, volume_max, double, "volume_max")
};

// GET /events/{id} and /events/slug/{slug}
class GetEvent : public detail::RequestBuilder<Event> {
 public:
  // by_id and by_slug share the Event result type and the two include flags, and differ only in
  // the prefix. "/events/slug" keeps a slug from being taken as an id under "/events".
  static GetEvent by_id(core::HttpClient client, std::string_view id) {
    return GetEvent(std::move(client), core::path_with_segment("/events", id));
  }
  static GetEvent by_slug(core::HttpClient client, std::string_view slug) {
    return GetEvent(std::move(client), core::path_with_segment("/events/slug", slug));
  }
  // These flags apply to both the id and the slug forms, because the factories fix the path before
  // any setter runs.
  QV_SETTER(GetEvent, include_chat, bool, "include_chat")
  QV_SETTER(GetEvent, include_template, bool, "include_template")

 private:
  using RequestBuilder::RequestBuilder;
};

// GET /events/{id}/tags
class ListEventTags : public detail::RequestBuilder<std::vector<Tag>> {
 public:
  // There is only one path shape, so this builder uses a public constructor instead of named
  // factories. The path is "/events", then the id segment, then "/tags".
  ListEventTags(core::HttpClient client, std::string_view id)
      : RequestBuilder(std::move(client), core::path_with_segment("/events", id, "/tags")) {}
};

// GET /events/{id}/tweet-count and /events/{id}/comments/count
class GetEventCount : public detail::RequestBuilder<CountResponse> {
 public:
  // Both counts decode into CountResponse. The factories only choose what follows the id segment:
  // "/tweet-count" for tweets, or "/comments/count" for comments.
  static GetEventCount tweets(core::HttpClient client, std::string_view id) {
    return GetEventCount(std::move(client), core::path_with_segment("/events", id, "/tweet-count"));
  }
  static GetEventCount comments(core::HttpClient client, std::string_view id) {
    return GetEventCount(std::move(client), core::path_with_segment("/events", id, "/comments/count"));
  }

 private:
  using RequestBuilder::RequestBuilder;
};

// Holds one client for the group. Each accessor copies client_ into a fresh builder, so builders
// made from one Events object never share a query.
class Events {
 public:
  explicit Events(core::HttpClient client) : client_(std::move(client)) {}

  ListEvents list() const { return ListEvents(client_); }
  // get takes the id as text because it becomes a path segment, whereas ListEvents filters ids as
  // std::int64_t.
  GetEvent get(std::string_view id) const { return GetEvent::by_id(client_, id); }
  GetEvent get_by_slug(std::string_view slug) const { return GetEvent::by_slug(client_, slug); }
  ListEventTags tags(std::string_view id) const { return ListEventTags(client_, id); }
  GetEventCount tweet_count(std::string_view id) const { return GetEventCount::tweets(client_, id); }
  GetEventCount comment_count(std::string_view id) const { return GetEventCount::comments(client_, id); }

 private:
  core::HttpClient client_;
};

}  // namespace qv::gamma
