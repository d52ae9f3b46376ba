// GET /holders. The one list whose body may be JSON null (an empty list).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "data/api/request_builder.hpp"
#include "data/records.hpp"

namespace qv::data {

// The answer type is optional so that a JSON null body still decodes; send() flattens it to a
// plain vector.
class ListHolders : public detail::RequestBuilder<std::optional<std::vector<MarketHolders>>> {
 public:
  // The markets are required, so their "market" pair is added in the constructor, ahead of limit
  // and minBalance.
  ListHolders(core::HttpClient client, TextList markets)
      : RequestBuilder(std::move(client), "/holders") {
    add_joined("market", markets);
  }
  QV_SETTER(ListHolders, limit, std::uint32_t, "limit")
  QV_SETTER(ListHolders, min_balance, std::uint32_t, "minBalance")

  boost::asio::awaitable<Result<std::vector<MarketHolders>, DataApiError>> send() &&;
};

class Holders {
 public:
  explicit Holders(core::HttpClient client) : client_(std::move(client)) {}
  // The markets go to the builder unchanged; each call makes a new builder over a copy of client_.
  ListHolders list(TextList markets) const { return ListHolders(client_, markets); }

 private:
  core::HttpClient client_;
};

}  // namespace qv::data
