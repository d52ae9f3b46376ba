/*
 * Builds the market-data requests of the order-book service. Each method picks a path and, for
 * per-token figures, puts the token id under a query key, then returns the request for the caller
 * to send. calculate_price is the exception: it sends at once, as a POST with a JSON body, and
 * returns the awaitable result.
 */
#include "clob/api/markets.hpp"

#include "core/url.hpp"
#include "json/record.hpp"

namespace qv::clob {

Request<OrderBook> Markets::order_book(std::string token_id) const {
  return by_token<OrderBook>("/book", "token_id", token_id);
}

Request<PriceResponse> Markets::price(std::string token_id, OrderSide side) const {
  // The side becomes a second query pair, added after by_token has put the token id.
  Request<PriceResponse> r = by_token<PriceResponse>("/price", "token_id", token_id);
  r.query("side", side);
  return r;
}

Request<MidpointResponse> Markets::midpoint(std::string token_id) const {
  return by_token<MidpointResponse>("/midpoint", "token_id", token_id);
}

Request<SpreadResponse> Markets::spread(std::string token_id) const {
  return by_token<SpreadResponse>("/spread", "token_id", token_id);
}

Request<TickSizeResponse> Markets::tick_size(std::string token_id) const {
  return by_token<TickSizeResponse>("/tick-size", "token_id", token_id);
}

Request<NegRiskResponse> Markets::neg_risk(std::string token_id) const {
  return by_token<NegRiskResponse>("/neg-risk", "token_id", token_id);
}

Request<FeeRateResponse> Markets::fee_rate(std::string token_id) const {
  return by_token<FeeRateResponse>("/fee-rate", "token_id", token_id);
}

Request<LastTradePriceResponse> Markets::last_trade_price(std::string token_id) const {
  return by_token<LastTradePriceResponse>("/last-trade-price", "token_id", token_id);
}

Request<PricesHistoryResponse> Markets::prices_history(std::string token_id) const {
  // This endpoint takes the token id under the key "market" rather than "token_id", so the same id
  // goes out as market=<id>.
  return by_token<PricesHistoryResponse>("/prices-history", "market", token_id);
}

Request<Market> Markets::get(std::string condition_id) const {
  std::string path = "/markets";  // the segment comes with its own "/"
  // The condition id is added as a single segment after "/markets", giving a path of the form
  // /markets/<id>.
  core::append_path_segment(path, condition_id);
  return make<Market>(std::move(path));
}

Request<ListMarketsResponse> Markets::get_by_token_ids(core::TextList token_ids) const {
  Request<ListMarketsResponse> r = make<ListMarketsResponse>("/markets");
  // Each id becomes its own clob_token_ids pair rather than one joined value.
  r.query_many("clob_token_ids", token_ids);
  return r;
}

// The four listing methods share one response type and differ only in the path they request.
ListClobMarkets Markets::list() const { return ListClobMarkets(make<ListMarketsResponse>("/markets")); }
ListClobMarkets Markets::simplified() const {
  return ListClobMarkets(make<ListMarketsResponse>("/simplified-markets"));
}
ListClobMarkets Markets::sampling() const {
  return ListClobMarkets(make<ListMarketsResponse>("/sampling-markets"));
}
ListClobMarkets Markets::sampling_simplified() const {
  return ListClobMarkets(make<ListMarketsResponse>("/sampling-simplified-markets"));
}

boost::asio::awaitable<Result<CalculatePriceResponse, ClobError>> Markets::calculate_price(
    std::string token_id, OrderSide side, std::string amount) const {
  // token_id and amount are moved into the params, whose JSON form becomes the body; the amount
  // stays text exactly as given.
  CalculatePriceParams params{std::move(token_id), side, std::move(amount)};
  // Unlike the other methods, this one sends the request itself and hands back the awaitable
  // result, so the caller gets no chance to adjust the request first.
  return make<CalculatePriceResponse>("/calculate-price", HttpMethod::post())
      .with_body(json::to_value(std::move(params)))
      .send();
}

}  // namespace qv::clob
