// What every first-generation request builder shares: it owns one Request,
// each setter appends at most one pair behind the others (never replacing
// one), and send() consumes it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "core/http_client.hpp"
#include "core/query.hpp"
#include "core/request.hpp"
#include "data/error.hpp"
#include "util/result.hpp"

namespace qv::data {

// A list argument: its texts joined with "," as they are (empty elements
// kept); an empty list adds no pair at all.
using TextList = std::span<const std::string>;

namespace detail {

// "a,b,c"; the caller skips empty lists.
std::string join_texts(TextList items);

template <class T>
class RequestBuilder {
 public:
  using Output = T;

  // The path and the pairs in wire order, as built so far.
  const std::string& path() const noexcept { return req_.path(); }
  const core::QueryPairs& query_pairs() const noexcept { return req_.query_pairs(); }

  boost::asio::awaitable<Result<T, DataApiError>> send() && { return std::move(req_).send(); }

 protected:
  RequestBuilder(core::HttpClient client, std::string path)
      : req_(std::move(client), std::move(path)) {}

  template <class V>
  void add(std::string_view key, const V& value) {
    req_.query(key, value);
  }
  void add_joined(std::string_view key, TextList items) {
    if (!items.empty()) req_.query_pairs().emplace_back(std::string(key), join_texts(items));
  }

  core::Request<T, DataApiError> req_;
};

}  // namespace detail
}  // namespace qv::data

// One setter in both forms: on an lvalue it appends and returns the builder;
// on an rvalue it returns the builder by value, so `b = std::move(b).x(v)`
// is safe.
#define QV_DATA_SETTER(Self, name, Arg, key) \
  Self& name(Arg v) & {                      \
    this->add(key, v);                       \
    return *this;                            \
  }                                          \
  Self name(Arg v) && {                      \
    this->add(key, v);                       \
    return std::move(*this);                 \
  }

#define QV_DATA_LIST_SETTER(Self, name, key) \
  Self& name(::qv::data::TextList v) & {     \
    this->add_joined(key, v);                \
    return *this;                            \
  }                                          \
  Self name(::qv::data::TextList v) && {     \
    this->add_joined(key, v);                \
    return std::move(*this);                 \
  }
