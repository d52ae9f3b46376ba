// The Gamma ping: one timed GET of "/status" at the root of the base URL's
// host, with a permit and the "/status" bucket; never retried, never pausing
// the client.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "core/async/clock.hpp"
#include "core/http_client.hpp"
#include "gamma/error.hpp"
#include "util/result.hpp"

namespace qv::gamma {

class Health {
 public:
  explicit Health(core::HttpClient client) : client_(std::move(client)) {}
  // The time from sending to the arrival of the answer's head.
  boost::asio::awaitable<Result<core::Duration, GammaError>> ping() const;

 private:
  core::HttpClient client_;
};

}  // namespace qv::gamma
