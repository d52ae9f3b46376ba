// The order-book record classes, in registration order, each made from its
// record's field table. Tokens, book levels, history points and the markets
// of a page reach Python as dicts inside their parent, so three of these
// classes are registered but never made.
#pragma once

#include "bindings/declare.hpp"
#include "clob/types.hpp"

namespace qv::py {

// The module already has Gamma's Market and MarketToken, registered first;
// the order book's records of the same names take the service's prefix.
template <>
inline constexpr std::string_view py_name<clob::Market> = "ClobMarket";
template <>
inline constexpr std::string_view py_name<clob::MarketToken> = "ClobMarketToken";

QV_PY_RECORD(clob::Market, {"accepting_orders"});
QV_PY_RECORD(clob::MarketToken);
QV_PY_RECORD(clob::ListMarketsResponse);
QV_PY_RECORD(clob::OrderBook);
QV_PY_RECORD(clob::OrderLevel);
QV_PY_RECORD(clob::PriceResponse);
QV_PY_RECORD(clob::MidpointResponse);

// Never made: its attributes name the one-letter keys of a history point.
inline RecordClass kPriceHistoryPoint{"PriceHistoryPoint", {Attr{"timestamp", "t"}, Attr{"price", "p"}}};

QV_PY_RECORD(clob::PricesHistoryResponse);
QV_PY_RECORD(clob::NegRiskResponse);
QV_PY_RECORD(clob::FeeRateResponse);
QV_PY_RECORD(clob::TickSizeResponse);
QV_PY_RECORD(clob::SpreadResponse);
QV_PY_RECORD(clob::LastTradePriceResponse, {"price", "side"});
QV_PY_RECORD(clob::CalculatePriceResponse);

// The server's clock arrives as a bare integer; Python sees {"time": n}.
inline RecordClass kServerTimeResponse{"ServerTimeResponse", {Attr{"time"}}};

template <>
struct ResultOf<clob::ServerTimeResponse> {
  static Yield make(clob::ServerTimeResponse&& r) {
    json::Value v = json::Value::object();
    v.insert("time", json::Value::i64(r.time));
    return Yield::record(kServerTimeResponse, std::move(v));
  }
};

}  // namespace qv::py
