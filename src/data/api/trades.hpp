// GET /trades: a wallet's trades (ListUserTrades, "user" first) and the
// service-wide list (ListTrades, "user" an optional filter).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/api/request_builder.hpp"
#include "data/records.hpp"
#include "data/types.hpp"

// The filters both trade builders share, in the order the Python methods
// apply them.
#define QV_DATA_TRADE_FILTERS(Self)                                  \
  QV_JOINED_SETTER(Self, market, "market")                       \
  QV_JOINED_SETTER(Self, event_id, "eventId")                    \
  QV_SETTER(Self, side, TradeSide, "side")                     \
  QV_SETTER(Self, taker_only, bool, "takerOnly")               \
  QV_SETTER(Self, filter_type, TradeFilterType, "filterType")  \
  QV_SETTER(Self, filter_amount, double, "filterAmount")       \
  QV_SETTER(Self, limit, std::uint32_t, "limit")               \
  QV_SETTER(Self, offset, std::uint32_t, "offset")

namespace qv::data {

class ListUserTrades : public detail::RequestBuilder<std::vector<Trade>> {
 public:
  ListUserTrades(core::HttpClient client, std::string_view user)
      : RequestBuilder(std::move(client), "/trades") {
    add("user", user);
  }
  QV_DATA_TRADE_FILTERS(ListUserTrades)
};

class ListTrades : public detail::RequestBuilder<std::vector<Trade>> {
 public:
  explicit ListTrades(core::HttpClient client) : RequestBuilder(std::move(client), "/trades") {}
  QV_SETTER(ListTrades, user, std::string_view, "user")
  QV_DATA_TRADE_FILTERS(ListTrades)
};

class Trades {
 public:
  explicit Trades(core::HttpClient client) : client_(std::move(client)) {}
  ListTrades list() const { return ListTrades(client_); }

 private:
  core::HttpClient client_;
};

}  // namespace qv::data
