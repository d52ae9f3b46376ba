// The order-book service's reply records and the order side, each with the
// one table that drives both its reader (keys as the service sends them,
// fields in the order of the array form) and its writer (every key, absent
// values as null, keys sorted).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/decimal.hpp"
#include "json/reader.hpp"
#include "json/record.hpp"
#include "json/value.hpp"
#include "json/words.hpp"

namespace qv::clob {

using OptText = std::optional<std::string>;

enum class OrderSide : std::uint8_t { Buy, Sell };
constexpr auto json_enum(OrderSide) {
  return json::enum_words<OrderSide>({{"BUY", OrderSide::Buy}, {"SELL", OrderSide::Sell}});
}

// A tick size as text, from a JSON string (unchanged) or a JSON number (an
// integer literal as its digits, any other number in the shortest float
// form). The value is read whole first, so malformed or too deep input fails
// with the reader's own error; null, booleans, arrays and objects fail with
// "expected string or number for tick size".
bool deserialize_tick_size(json::Reader& r, std::string& out);

// ---------------------------------------------------------------- simple replies

struct PriceResponse {
  std::string price;
  static constexpr auto json_record() {
    return json::record("PriceResponse", QV_FIELD(PriceResponse, "price", price));
  }
};

struct MidpointResponse {
  std::string mid;
  static constexpr auto json_record() {
    return json::record("MidpointResponse", QV_FIELD(MidpointResponse, "mid", mid));
  }
};

struct SpreadResponse {
  OptText token_id;
  std::string spread;
  OptText bid;
  OptText ask;
  static constexpr auto json_record() {
    using S = SpreadResponse;
    return json::record("SpreadResponse", QV_FIELD(S, "token_id", token_id), QV_FIELD(S, "spread", spread),
                        QV_FIELD(S, "bid", bid), QV_FIELD(S, "ask", ask));
  }
};

struct FeeRateResponse {
  std::uint32_t base_fee = 0;
  static constexpr auto json_record() {
    return json::record("FeeRateResponse", QV_FIELD(FeeRateResponse, "base_fee", base_fee));
  }
};

struct NegRiskResponse {
  bool neg_risk = false;
  static constexpr auto json_record() {
    return json::record("NegRiskResponse", QV_FIELD(NegRiskResponse, "neg_risk", neg_risk));
  }
};

// The server's clock in Unix seconds; the body is a bare JSON integer.
struct ServerTimeResponse {
  std::int64_t time = 0;
  bool operator==(const ServerTimeResponse&) const = default;
};

struct CalculatePriceResponse {
  std::string price;
  static constexpr auto json_record() {
    return json::record("CalculatePriceResponse", QV_FIELD(CalculatePriceResponse, "price", price));
  }
};

// The price calculation's body; the amount is the caller's text, never parsed.
struct CalculatePriceParams {
  std::string token_id;
  OrderSide side = OrderSide::Buy;
  std::string amount;
  static constexpr auto json_record() {
    using P = CalculatePriceParams;
    return json::record("CalculatePriceParams", QV_FIELD(P, "token_id", token_id),
                        QV_FIELD(P, "side", side), QV_FIELD(P, "amount", amount));
  }
};

// ---------------------------------------------------------------- markets

struct MarketToken {
  OptText token_id;
  std::string outcome;
  std::optional<double> price;
  std::optional<bool> winner;
  static constexpr auto json_record() {
    using T = MarketToken;
    return json::record("MarketToken", QV_FIELD(T, "token_id", token_id), QV_FIELD(T, "outcome", outcome),
                        QV_FIELD(T, "price", price), QV_FIELD(T, "winner", winner));
  }
};

struct Market {
  std::string condition_id;
  OptText question_id;
  std::vector<MarketToken> tokens;
  // Kept whole as sent (a repeated key inside: the last one wins).
  std::optional<json::Value> rewards;
  std::optional<double> minimum_order_size;
  std::optional<double> minimum_tick_size;
  OptText description;
  OptText category;
  OptText end_date_iso;  // as sent, not parsed
  OptText question;
  bool active = false;
  bool closed = false;
  bool archived = false;
  std::optional<bool> accepting_orders;
  std::optional<bool> neg_risk;
  OptText neg_risk_market_id;
  std::optional<bool> enable_order_book;

  static constexpr auto json_record() {
    using M = Market;
    return json::record(
        "Market", QV_FIELD(M, "condition_id", condition_id), QV_FIELD(M, "question_id", question_id),
        QV_FIELD(M, "tokens", tokens), QV_FIELD(M, "rewards", rewards),
        QV_FIELD(M, "minimum_order_size", minimum_order_size),
        QV_FIELD(M, "minimum_tick_size", minimum_tick_size), QV_FIELD(M, "description", description),
        QV_FIELD(M, "category", category), QV_FIELD(M, "end_date_iso", end_date_iso),
        QV_FIELD(M, "question", question), QV_FIELD(M, "active", active), QV_FIELD(M, "closed", closed),
        QV_FIELD(M, "archived", archived), QV_FIELD(M, "accepting_orders", accepting_orders),
        QV_FIELD(M, "neg_risk", neg_risk), QV_FIELD(M, "neg_risk_market_id", neg_risk_market_id),
        QV_FIELD(M, "enable_order_book", enable_order_book));
  }
};

struct ListMarketsResponse {
  std::vector<Market> data;
  OptText next_cursor;
  static constexpr auto json_record() {
    using L = ListMarketsResponse;
    return json::record("ListMarketsResponse", QV_FIELD(L, "data", data),
                        QV_FIELD(L, "next_cursor", next_cursor));
  }
};

// ---------------------------------------------------------------- book, history, last trade, tick size

struct OrderLevel {
  json::Decimal price;
  json::Decimal size;
  static constexpr auto json_record() {
    return json::record("OrderLevel", QV_FIELD(OrderLevel, "price", price), QV_FIELD(OrderLevel, "size", size));
  }
};

struct OrderBook {
  std::string market;
  std::string asset_id;
  std::vector<OrderLevel> bids;
  std::vector<OrderLevel> asks;
  std::string timestamp;  // as sent, not parsed
  std::string hash;
  OptText min_order_size;
  OptText tick_size;  // text only here: a JSON number fails
  std::optional<bool> neg_risk;
  OptText last_trade_price;

  static constexpr auto json_record() {
    using B = OrderBook;
    return json::record("OrderBook", QV_FIELD(B, "market", market), QV_FIELD(B, "asset_id", asset_id),
                        QV_FIELD(B, "bids", bids), QV_FIELD(B, "asks", asks),
                        QV_FIELD(B, "timestamp", timestamp), QV_FIELD(B, "hash", hash),
                        QV_FIELD(B, "min_order_size", min_order_size), QV_FIELD(B, "tick_size", tick_size),
                        QV_FIELD(B, "neg_risk", neg_risk),
                        QV_FIELD(B, "last_trade_price", last_trade_price));
  }
};

struct PriceHistoryPoint {
  std::int64_t t = 0;  // an integer literal only
  double p = 0;
  static constexpr auto json_record() {
    return json::record("PriceHistoryPoint", QV_FIELD(PriceHistoryPoint, "t", t),
                        QV_FIELD(PriceHistoryPoint, "p", p));
  }
};

struct PricesHistoryResponse {
  std::vector<PriceHistoryPoint> history;
  static constexpr auto json_record() {
    return json::record("PricesHistoryResponse", QV_FIELD(PricesHistoryResponse, "history", history));
  }
};

struct LastTradePriceResponse {
  OptText token_id;
  OptText price;
  OptText last_trade_price;
  OptText side;  // any text
  OptText timestamp;
  static constexpr auto json_record() {
    using L = LastTradePriceResponse;
    return json::record("LastTradePriceResponse", QV_FIELD(L, "token_id", token_id),
                        QV_FIELD(L, "price", price), QV_FIELD(L, "last_trade_price", last_trade_price),
                        QV_FIELD(L, "side", side), QV_FIELD(L, "timestamp", timestamp));
  }
};

struct TickSizeResponse {
  std::string minimum_tick_size;
  static constexpr auto json_record() {
    return json::record("TickSizeResponse", QV_FIELD(TickSizeResponse, "minimum_tick_size", minimum_tick_size)
                                                .read_with(&deserialize_tick_size));
  }
};

}  // namespace qv::clob

// The server time is a bare integer, not an object.
template <>
struct qv::json::Codec<qv::clob::ServerTimeResponse> {
  static bool read(Reader& r, qv::clob::ServerTimeResponse& out) { return r.read_i64(out.time); }
  static Value write(const qv::clob::ServerTimeResponse& v) { return Value::i64(v.time); }
};
