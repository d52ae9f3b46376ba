// Market data of the order-book service. A view is made per call from the
// client: a copy of its HttpClient (sharing pool, limiter and cap), its chain
// id and its wall clock. Every request here is unauthenticated, carries no
// trading cost, and is a GET without body except the price calculation (a
// POST with a JSON body). Arguments are sent as given, never checked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "clob/auth.hpp"
#include "clob/request.hpp"
#include "clob/types.hpp"
#include "core/http_client.hpp"
#include "core/request_builder.hpp"
#include "core/url.hpp"
#include "json/record.hpp"

namespace qv::clob {

// A GET of one token's figure: the token id is its one pair.
template <class Self, class T>
class TokenQuery : public RequestBuilder<Self, T> {
 protected:
  TokenQuery(ClientParts parts, std::string path, std::string_view token_id, std::string_view key = "token_id")
      : RequestBuilder<Self, T>(std::move(parts), std::move(path)) {
    this->add(key, token_id);
  }
};

// GET /book?token_id=
class GetOrderBook : public TokenQuery<GetOrderBook, OrderBook> {
 public:
  GetOrderBook(ClientParts parts, std::string_view token_id) : TokenQuery(std::move(parts), "/book", token_id) {}
};

// GET /price?token_id=&side=BUY|SELL
class GetPrice : public TokenQuery<GetPrice, PriceResponse> {
 public:
  GetPrice(ClientParts parts, std::string_view token_id, OrderSide side)
      : TokenQuery(std::move(parts), "/price", token_id) {
    add("side", side);
  }
};

// GET /midpoint?token_id=
class GetMidpoint : public TokenQuery<GetMidpoint, MidpointResponse> {
 public:
  GetMidpoint(ClientParts parts, std::string_view token_id) : TokenQuery(std::move(parts), "/midpoint", token_id) {}
};

// GET /spread?token_id=
class GetSpread : public TokenQuery<GetSpread, SpreadResponse> {
 public:
  GetSpread(ClientParts parts, std::string_view token_id) : TokenQuery(std::move(parts), "/spread", token_id) {}
};

// GET /tick-size?token_id=
class GetTickSize : public TokenQuery<GetTickSize, TickSizeResponse> {
 public:
  GetTickSize(ClientParts parts, std::string_view token_id) : TokenQuery(std::move(parts), "/tick-size", token_id) {}
};

// GET /neg-risk?token_id=
class GetNegRisk : public TokenQuery<GetNegRisk, NegRiskResponse> {
 public:
  GetNegRisk(ClientParts parts, std::string_view token_id) : TokenQuery(std::move(parts), "/neg-risk", token_id) {}
};

// GET /fee-rate?token_id=
class GetFeeRate : public TokenQuery<GetFeeRate, FeeRateResponse> {
 public:
  GetFeeRate(ClientParts parts, std::string_view token_id) : TokenQuery(std::move(parts), "/fee-rate", token_id) {}
};

// GET /last-trade-price?token_id=
class GetLastTradePrice : public TokenQuery<GetLastTradePrice, LastTradePriceResponse> {
 public:
  GetLastTradePrice(ClientParts parts, std::string_view token_id)
      : TokenQuery(std::move(parts), "/last-trade-price", token_id) {}
};

// GET /prices-history?market=<token id>
class GetPricesHistory : public TokenQuery<GetPricesHistory, PricesHistoryResponse> {
 public:
  GetPricesHistory(ClientParts parts, std::string_view token_id)
      : TokenQuery(std::move(parts), "/prices-history", token_id, "market") {}
};

// GET /markets/<condition id as one encoded segment>
class GetClobMarket : public RequestBuilder<GetClobMarket, Market> {
 public:
  GetClobMarket(ClientParts parts, std::string_view condition_id)
      : RequestBuilder(std::move(parts), core::path_with_segment("/markets", condition_id)) {}
};

// GET /markets, /simplified-markets, /sampling-markets and
// /sampling-simplified-markets; and /markets with one clob_token_ids pair per
// id, in order (none for an empty list), the ids copied at once.
class ListClobMarkets : public RequestBuilder<ListClobMarkets, ListMarketsResponse> {
 public:
  static ListClobMarkets all(ClientParts parts) { return ListClobMarkets(std::move(parts), "/markets"); }
  static ListClobMarkets simplified(ClientParts parts) {
    return ListClobMarkets(std::move(parts), "/simplified-markets");
  }
  static ListClobMarkets sampling(ClientParts parts) {
    return ListClobMarkets(std::move(parts), "/sampling-markets");
  }
  static ListClobMarkets sampling_simplified(ClientParts parts) {
    return ListClobMarkets(std::move(parts), "/sampling-simplified-markets");
  }
  static ListClobMarkets by_token_ids(ClientParts parts, core::TextList token_ids) {
    ListClobMarkets list(std::move(parts), "/markets");
    list.add_each("clob_token_ids", token_ids);
    return list;
  }

 private:
  using RequestBuilder::RequestBuilder;
};

// POST /calculate-price with {"amount":…,"side":…,"token_id":…}
class CalculatePrice : public RequestBuilder<CalculatePrice, CalculatePriceResponse> {
 public:
  CalculatePrice(ClientParts parts, std::string token_id, OrderSide side, std::string amount)
      : RequestBuilder(std::move(parts), "/calculate-price", HttpMethod::post()) {
    steps_.body = json::to_value(CalculatePriceParams{std::move(token_id), side, std::move(amount)});
  }
};

class Markets {
 public:
  Markets(core::HttpClient http, std::uint64_t chain_id, std::shared_ptr<const WallClock> wall_clock = nullptr)
      : http_(std::move(http)), chain_id_(chain_id), wall_clock_(std::move(wall_clock)) {}

  GetOrderBook order_book(std::string token_id) const { return GetOrderBook(parts(), token_id); }
  GetPrice price(std::string token_id, OrderSide side) const { return GetPrice(parts(), token_id, side); }
  GetMidpoint midpoint(std::string token_id) const { return GetMidpoint(parts(), token_id); }
  GetSpread spread(std::string token_id) const { return GetSpread(parts(), token_id); }
  GetTickSize tick_size(std::string token_id) const { return GetTickSize(parts(), token_id); }
  GetNegRisk neg_risk(std::string token_id) const { return GetNegRisk(parts(), token_id); }
  GetFeeRate fee_rate(std::string token_id) const { return GetFeeRate(parts(), token_id); }
  GetLastTradePrice last_trade_price(std::string token_id) const { return GetLastTradePrice(parts(), token_id); }
  GetPricesHistory prices_history(std::string token_id) const { return GetPricesHistory(parts(), token_id); }
  GetClobMarket get(std::string condition_id) const { return GetClobMarket(parts(), condition_id); }
  ListClobMarkets get_by_token_ids(core::TextList token_ids) const {
    return ListClobMarkets::by_token_ids(parts(), token_ids);
  }
  ListClobMarkets list() const { return ListClobMarkets::all(parts()); }
  ListClobMarkets simplified() const { return ListClobMarkets::simplified(parts()); }
  ListClobMarkets sampling() const { return ListClobMarkets::sampling(parts()); }
  ListClobMarkets sampling_simplified() const { return ListClobMarkets::sampling_simplified(parts()); }
  CalculatePrice calculate_price(std::string token_id, OrderSide side, std::string amount) const {
    return CalculatePrice(parts(), std::move(token_id), side, std::move(amount));
  }

  const core::HttpClient& http() const noexcept { return http_; }

 private:
  ClientParts parts() const { return ClientParts{http_.clone(), chain_id_, wall_clock_}; }

  core::HttpClient http_;
  std::uint64_t chain_id_;
  std::shared_ptr<const WallClock> wall_clock_;
};

}  // namespace qv::clob
