// GET /oi: open interest, optionally of some markets.
#pragma once

#include <vector>

#include "data/api/request_builder.hpp"
#include "data/records.hpp"

namespace qv::data {

// Markets are an optional filter set through the joined setter under the key "market".
class GetOpenInterest : public detail::RequestBuilder<std::vector<OpenInterest>> {
 public:
  explicit GetOpenInterest(core::HttpClient client) : RequestBuilder(std::move(client), "/oi") {}
  QV_JOINED_SETTER(GetOpenInterest, market, "market")
};

// get() hands out a new builder over a copy of client_ for each query.
class OpenInterestApi {
 public:
  explicit OpenInterestApi(core::HttpClient client) : client_(std::move(client)) {}
  GetOpenInterest get() const { return GetOpenInterest(client_); }

 private:
  core::HttpClient client_;
};

}  // namespace qv::data
