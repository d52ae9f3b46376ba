// What every service's request builder shares: it owns one Request, each
// setter appends its pairs behind the others (never replacing one), and
// send() consumes it. A service builder derives from RequestBuilder<T, E>,
// puts its path and required pairs in the constructor and declares one
// setter per optional parameter:
//
//   // GET /positions
//   class ListPositions : public core::RequestBuilder<std::vector<Position>, DataApiError> {
//    public:
//     ListPositions(core::HttpClient client, std::string_view user)
//         : RequestBuilder(std::move(client), "/positions") { add("user", user); }
//     QV_JOINED_SETTER(ListPositions, market, "market")            // "a,b"
//     QV_SETTER(ListPositions, limit, std::uint32_t, "limit")
//     QV_SETTER(ListPositions, sort_by, PositionSortBy, "sortBy")  // its word
//   };
//
// A kind of builder that sends in its own way (a method and body, a cursor
// sent last, an answer unwrapped) derives from BuilderBase instead, which
// has no send() at all: its own send() is then the only one, and a builder
// moved into its base cannot go out as a plain GET.
//
// A setter takes exactly one argument, so the Python bindings can read the
// parameter's kind from its type: std::string_view, TextList, an integer,
// double, bool, a word-table enumeration, or a span of those (QV_EACH_SETTER).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "core/http_client.hpp"
#include "core/query.hpp"
#include "core/request.hpp"
#include "util/result.hpp"

namespace qv::core {

// A list argument sent as one pair: its texts joined with "," as they are
// (empty elements kept); an empty list adds no pair at all.
using TextList = std::span<const std::string>;

// "a,b,c"; the caller skips empty lists.
std::string join_texts(TextList items);

// The request being built and the setters' ways of appending to it; sends
// nothing.
template <class T, RequestError E>
class BuilderBase {
 public:
  // The path and the pairs in wire order, as built so far.
  const std::string& path() const noexcept { return req_.path(); }
  const QueryPairs& query_pairs() const noexcept { return req_.query_pairs(); }

 protected:
  BuilderBase(HttpClient client, std::string path) : req_(std::move(client), std::move(path)) {}

  template <class V>
  void add(std::string_view key, const V& value) {
    req_.query(key, value);
  }
  void add_joined(std::string_view key, TextList items) {
    if (!items.empty()) req_.query_pairs().emplace_back(std::string(key), join_texts(items));
  }
  template <class V>
  void add_each(std::string_view key, std::span<const V> items) {
    req_.query_many(key, items);
  }

  Request<T, E> req_;
};

// A GET sent exactly as built: T on a 2xx answer whose body is one JSON
// value of T, else E.
template <class T, RequestError E>
class RequestBuilder : public BuilderBase<T, E> {
 public:
  // Consumes the builder: the returned awaitable owns the request.
  boost::asio::awaitable<Result<T, E>> send() && { return std::move(this->req_).send(); }

 protected:
  RequestBuilder(HttpClient client, std::string path) : BuilderBase<T, E>(std::move(client), std::move(path)) {}
};

}  // namespace qv::core

// One setter in both forms: on an lvalue it appends and returns the builder;
// on an rvalue it returns the builder by value, so `b = std::move(b).x(v)`
// is safe. `how` is the BuilderBase operation that appends the pairs.
#define QV_BUILDER_SETTER_(Self, name, Arg, how, key) \
  Self& name(Arg v) & {                               \
    this->how(key, v);                                \
    return *this;                                     \
  }                                                   \
  Self name(Arg v) && {                               \
    this->how(key, v);                                \
    return std::move(*this);                          \
  }

// One pair (key, the value's query text).
#define QV_SETTER(Self, name, Arg, key) QV_BUILDER_SETTER_(Self, name, Arg, add, key)
// One pair: the texts joined with ","; nothing for an empty list.
#define QV_JOINED_SETTER(Self, name, key) \
  QV_BUILDER_SETTER_(Self, name, ::qv::core::TextList, add_joined, key)
// One pair per element, the key repeated.
#define QV_EACH_SETTER(Self, name, Elem, key) \
  QV_BUILDER_SETTER_(Self, name, std::span<const Elem>, add_each, key)
