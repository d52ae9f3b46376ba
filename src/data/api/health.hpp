// The data host's ping: one timed GET of the base URL as parsed, counted by
// the limiter as the path "/", never retried and never pausing the client.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "core/async/deadline.hpp"
#include "core/http_client.hpp"
#include "data/error.hpp"
#include "util/result.hpp"

namespace qv::data {

class Health {
 public:
  explicit Health(core::HttpClient client) : client_(std::move(client)) {}
  // The time from sending to the arrival of the answer's head.
  boost::asio::awaitable<Result<core::Duration, DataApiError>> ping() const;

 private:
  core::HttpClient client_;
};

}  // namespace qv::data
