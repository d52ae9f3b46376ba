// The answer formats of the second generation and the builders that read
// them: an Envelope carries one value under "data"; a Page carries a list
// under "data" and a Pagination naming the next cursor. Envelope routes
// build on EnvelopeRequest, paged routes on Paged, whose starting cursor is
// kept apart from the pairs and goes out last; Paged::pages() walks a route
// by cursor (page_stream.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "core/request_builder.hpp"
#include "data/error.hpp"
#include "json/record.hpp"
#include "util/result.hpp"

namespace qv::data::v2 {

using core::TextList;

// ---------------------------------------------------------------- formats

struct Pagination {
  std::uint32_t limit = 0;
  std::uint32_t offset = 0;
  bool has_more = false;
  std::optional<std::string> next_cursor;

  static constexpr auto json_record() {
    using M = Pagination;
    return json::record("Pagination", QV_FIELD(M, "limit", limit), QV_FIELD(M, "offset", offset),
                        QV_FIELD(M, "has_more", has_more), QV_FIELD(M, "next_cursor", next_cursor));
  }
  bool operator==(const Pagination&) const = default;
};

template <class T>
struct Page {
  std::vector<T> data;
  Pagination pagination;

  static constexpr auto json_record() {
    using M = Page;
    return json::record("Page", QV_FIELD(M, "data", data), QV_FIELD(M, "pagination", pagination));
  }
};

// T: a record, std::optional of one ("data" absent or null gives none), or
// std::vector of one.
template <class T>
struct Envelope {
  T data{};

  static constexpr auto json_record() {
    using M = Envelope;
    return json::record("Envelope", QV_FIELD(M, "data", data));
  }
};

// ---------------------------------------------------------------- lists in queries

// The texts joined with ",", each unchanged (a comma inside one is not
// escaped); nothing exactly when the joined text is empty, so [] and [""]
// send no pair while ["", ""] sends ",".
std::optional<std::string> csv(TextList items);

// The same rule over the text forms of enumeration values.
template <class E>
std::optional<std::string> csv_of(std::span<const E> items) {
  using core::query_text;
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out.push_back(',');
    out += query_text(items[i]);
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// ---------------------------------------------------------------- builders

namespace detail {

// What every second-generation builder shares: the foundation's builder
// base with the data service's error, the generic append and the csv rule.
// It has no send(): the envelope and paged builders each send in their own
// way, and only that way.
template <class Self, class Read>
class Builder : public core::BuilderBase<Read, DataApiError> {
  using Base = core::BuilderBase<Read, DataApiError>;

 public:
  // Appends (key, the value's text) behind every pair, for the pairs a route
  // takes without a setter of its own.
  template <core::QueryValue V>
  Self& query(std::string_view key, const V& value) & {
    this->add(key, value);
    return self();
  }
  template <core::QueryValue V>
  Self query(std::string_view key, const V& value) && {
    this->add(key, value);
    return std::move(self());
  }

 protected:
  Builder(core::HttpClient client, std::string path) : Base(std::move(client), std::move(path)) {}

  // One pair holding the joined texts, only when csv gives a text.
  void add_csv(std::string_view key, TextList items) {
    if (auto joined = csv(items)) this->req_.query_pairs().emplace_back(std::string(key), std::move(*joined));
  }
  template <class E>
  void add_csv_of(std::string_view key, std::span<const E> items) {
    if (auto joined = csv_of(items)) this->req_.query_pairs().emplace_back(std::string(key), std::move(*joined));
  }

  Self& self() noexcept { return static_cast<Self&>(*this); }
};

template <class T>
boost::asio::awaitable<Result<T, DataApiError>> send_envelope(core::Request<Envelope<T>, DataApiError> req) {
  auto r = co_await std::move(req).send();
  if (!r) co_return Err{std::move(r).error()};
  co_return std::move(r.value().data);
}

}  // namespace detail

template <class T>
class PageStream;

// An envelope route: send() gives the value under "data".
template <class Self, class T>
class EnvelopeRequest : public detail::Builder<Self, Envelope<T>> {
 public:
  boost::asio::awaitable<Result<T, DataApiError>> send() && {
    return detail::send_envelope<T>(std::move(this->req_));
  }

 protected:
  EnvelopeRequest(core::HttpClient client, std::string path)
      : detail::Builder<Self, Envelope<T>>(std::move(client), std::move(path)) {}
};

// A paged route over records T: its request plus an optional starting
// cursor, which is never one of the stored pairs. send() appends it as
// ("cursor", c) after every other pair; pages() walks the route from it.
template <class Self, class T>
class Paged : public detail::Builder<Self, Page<T>> {
 public:
  // Replaces an earlier cursor; appends nothing.
  Self& cursor(std::string_view c) & {
    cursor_.emplace(c);
    return this->self();
  }
  Self cursor(std::string_view c) && {
    cursor_.emplace(c);
    return std::move(this->self());
  }

  boost::asio::awaitable<Result<Page<T>, DataApiError>> send() && {
    if (cursor_) this->req_.query("cursor", *cursor_);
    return std::move(this->req_).send();
  }

  // The page stream of this request from the starting cursor; sends nothing.
  PageStream<T> pages() &&;

 protected:
  Paged(core::HttpClient client, std::string path)
      : detail::Builder<Self, Page<T>>(std::move(client), std::move(path)) {}

 private:
  std::optional<std::string> cursor_;
};

}  // namespace qv::data::v2

// The csv setters: one pair holding the list joined by the csv rule.
#define QV_CSV_SETTER(Self, name, key) QV_BUILDER_SETTER_(Self, name, ::qv::core::TextList, add_csv, key)
// The same over enumeration values, each sent as its text.
#define QV_CSV_ENUM_SETTER(Self, name, Elem, key) \
  QV_BUILDER_SETTER_(Self, name, std::span<const Elem>, add_csv_of, key)
