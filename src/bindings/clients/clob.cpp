#include "bindings/clients/clob.hpp"

#include "bindings/types/clob.hpp"

namespace qv::py {

PendingError clob_err(const clob::ClobError& e) {
  using K = clob::ClobError::Kind;
  switch (e.kind()) {
    case K::Api:
      return map_api_err(*e.api());
    case K::Internal:
      return panic(e.text());
    default:
      return map_api_err(e.to_string());
  }
}

namespace clob_clients {
namespace {

namespace c = qv::clob;

// The public client cannot be built only when its transport cannot be set
// up: a fault of the process, not an answer of the service.
PendingError client_not_built(const c::ClobError& e) {
  return panic("the order-book client could not be built: " + e.debug_string());
}

// Every parameter is required and positional; a side is refused only when
// the request runs, before anything is sent.
constexpr auto kMarketsDecl = shell<c::Markets>(
    "ClobMarkets", kRefusedAtRun, method("get", &c::Markets::get, arg("condition_id")),
    method("get_by_token_ids", &c::Markets::get_by_token_ids, arg("token_ids")),
    method("list", &c::Markets::list),
    method("order_book", &c::Markets::order_book, arg("token_id")),
    method("price", &c::Markets::price, arg("token_id"), arg("side")),
    method("midpoint", &c::Markets::midpoint, arg("token_id")),
    method("prices_history", &c::Markets::prices_history, arg("token_id")),
    method("neg_risk", &c::Markets::neg_risk, arg("token_id")),
    method("fee_rate", &c::Markets::fee_rate, arg("token_id")),
    method("tick_size", &c::Markets::tick_size, arg("token_id")),
    method("spread", &c::Markets::spread, arg("token_id")),
    method("last_trade_price", &c::Markets::last_trade_price, arg("token_id")),
    method("simplified", &c::Markets::simplified), method("sampling", &c::Markets::sampling),
    method("sampling_simplified", &c::Markets::sampling_simplified),
    method("calculate_price", &c::Markets::calculate_price, arg("token_id"), arg("side"),
           arg("amount")));

// The ping times one GET of the base URL; Python gets float seconds.
constexpr auto kHealthDecl = shell<c::Health>("ClobHealth", method("ping", &c::Health::ping),
                                              method("server_time", &c::Health::server_time));

// The root takes no arguments: the public configuration only.
constexpr auto kClobClientDecl =
    root<c::Clob>("ClobClient", ctor_from(&c::Clob::public_client, &client_not_built),
                  accessor("markets", &c::Clob::markets, py_shell<kMarketsDecl>),
                  accessor("health", &c::Clob::health, py_shell<kHealthDecl>));

// In the module, every service's records come before any client class;
// each order-book class is followed by its twin.
constexpr Addition kRecords[] = {
    record_row<c::Market>(),
    record_row<c::MarketToken>(),
    record_row<c::ListMarketsResponse>(),
    record_row<c::OrderBook>(),
    record_row<c::OrderLevel>(),
    record_row<c::PriceResponse>(),
    record_row<c::MidpointResponse>(),
    record_row(kPriceHistoryPoint),
    record_row<c::PricesHistoryResponse>(),
    record_row<c::NegRiskResponse>(),
    record_row<c::FeeRateResponse>(),
    record_row<c::TickSizeResponse>(),
    record_row<c::SpreadResponse>(),
    record_row<c::LastTradePriceResponse>(),
    record_row<c::CalculatePriceResponse>(),
    record_row(kServerTimeResponse),
};

constexpr Section kRecordLists[] = {{Target::Module, kRecords}};

}  // namespace

ServiceAdditions clob_additions() { return service_additions<kClobClientDecl, Twins::Paired>(kRecordLists); }

ShellClass& clob_client_class() { return py_shell<kClobClientDecl>.cls; }

}  // namespace clob_clients
}  // namespace qv::py
