/*
 * Turns the holders answer into a plain list: a JSON null body becomes an empty vector, and errors
 * pass through unchanged.
 */
#include "data/api/holders.hpp"

namespace qv::data {

namespace {
using Answer = std::optional<std::vector<MarketHolders>>;

boost::asio::awaitable<Result<std::vector<MarketHolders>, DataApiError>> send_holders(
    core::Request<Answer, DataApiError> req) {
  auto r = co_await std::move(req).send();
  if (!r) co_return Err{std::move(r).error()};
  Answer& lists = r.value();
  if (!lists) co_return std::vector<MarketHolders>{};
  co_return std::move(*lists);
}
}  // namespace

boost::asio::awaitable<Result<std::vector<MarketHolders>, DataApiError>> ListHolders::send() && {
  return send_holders(std::move(req_));
}

}  // namespace qv::data
