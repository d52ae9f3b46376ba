// Market data of the order-book service. A view is made per call from the
// client: a copy of its HttpClient (sharing pool, limiter and cap), its chain
// id and its wall clock. Every request here is unauthenticated, carries no
// trading cost, and is a GET without body except the price calculation (a
// POST with a JSON body). Arguments are sent as given, never checked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "clob/auth.hpp"
#include "clob/error.hpp"
#include "clob/request.hpp"
#include "clob/types.hpp"
#include "core/http_client.hpp"
#include "core/request_builder.hpp"
#include "util/result.hpp"

namespace qv::clob {

class Markets {
 public:
  Markets(core::HttpClient http, std::uint64_t chain_id, std::shared_ptr<const WallClock> wall_clock = nullptr)
      : http_(std::move(http)), chain_id_(chain_id), wall_clock_(std::move(wall_clock)) {}

  // GET /book?token_id=
  Request<OrderBook> order_book(std::string token_id) const;
  // GET /price?token_id=&side=BUY|SELL
  Request<PriceResponse> price(std::string token_id, OrderSide side) const;
  // GET /midpoint?token_id=
  Request<MidpointResponse> midpoint(std::string token_id) const;
  // GET /spread?token_id=
  Request<SpreadResponse> spread(std::string token_id) const;
  // GET /tick-size?token_id=
  Request<TickSizeResponse> tick_size(std::string token_id) const;
  // GET /neg-risk?token_id=
  Request<NegRiskResponse> neg_risk(std::string token_id) const;
  // GET /fee-rate?token_id=
  Request<FeeRateResponse> fee_rate(std::string token_id) const;
  // GET /last-trade-price?token_id=
  Request<LastTradePriceResponse> last_trade_price(std::string token_id) const;
  // GET /prices-history?market=<token id>
  Request<PricesHistoryResponse> prices_history(std::string token_id) const;
  // GET /markets/<condition id as one encoded segment>
  Request<Market> get(std::string condition_id) const;
  // GET /markets with one clob_token_ids pair per id, in order (none for an
  // empty list); the ids are copied at once.
  Request<ListMarketsResponse> get_by_token_ids(core::TextList token_ids) const;
  // GET /markets, /simplified-markets, /sampling-markets, /sampling-simplified-markets
  ListClobMarkets list() const;
  ListClobMarkets simplified() const;
  ListClobMarkets sampling() const;
  ListClobMarkets sampling_simplified() const;

  // POST /calculate-price with {"amount":…,"side":…,"token_id":…}; sends at once.
  boost::asio::awaitable<Result<CalculatePriceResponse, ClobError>> calculate_price(
      std::string token_id, OrderSide side, std::string amount) const;

  const core::HttpClient& http() const noexcept { return http_; }
  std::uint64_t chain_id() const noexcept { return chain_id_; }

 private:
  template <class T>
  Request<T> make(std::string path, HttpMethod method = HttpMethod::get()) const {
    return Request<T>(http_.clone(), std::move(path), chain_id_, wall_clock_, std::move(method));
  }
  template <class T>
  Request<T> by_token(std::string path, std::string_view key, const std::string& token_id) const {
    Request<T> r = make<T>(std::move(path));
    r.query(key, token_id);
    return r;
  }

  core::HttpClient http_;
  std::uint64_t chain_id_;
  std::shared_ptr<const WallClock> wall_clock_;
};

}  // namespace qv::clob
