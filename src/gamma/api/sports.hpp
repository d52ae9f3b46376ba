// The sports group: GET /sports, /teams and /sports/market-types. No row of
// the rate table matches them; the global budget alone applies.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "gamma/api/request_builder.hpp"
#include "gamma/types/sports.hpp"
#include "json/value.hpp"

namespace qv::gamma {

// GET /teams
class ListTeams : public detail::RequestBuilder<std::vector<Team>> {
 public:
  explicit ListTeams(core::HttpClient client) : RequestBuilder(std::move(client), "/teams") {}
  QV_SETTER(ListTeams, limit, std::uint32_t, "limit")
  QV_SETTER(ListTeams, offset, std::uint32_t, "offset")
  QV_SETTER(ListTeams, order, std::string_view, "order")
  QV_SETTER(ListTeams, ascending, bool, "ascending")
  QV_EACH_SETTER(ListTeams, league, std::string, "league")
  QV_EACH_SETTER(ListTeams, name, std::string, "name")
  QV_EACH_SETTER(ListTeams, abbreviation, std::string, "abbreviation")
};

// GET /sports
class ListSports : public detail::RequestBuilder<std::vector<SportMetadata>> {
 public:
  explicit ListSports(core::HttpClient client) : RequestBuilder(std::move(client), "/sports") {}
};

// GET /sports/market-types: any JSON value, kept as read (object keys
// sorted, a repeated key's later value kept).
class GetMarketTypes : public detail::RequestBuilder<json::Value> {
 public:
  explicit GetMarketTypes(core::HttpClient client) : RequestBuilder(std::move(client), "/sports/market-types") {}
};

class Sports {
 public:
  explicit Sports(core::HttpClient client) : client_(std::move(client)) {}

  ListSports list() const { return ListSports(client_); }
  ListTeams list_teams() const { return ListTeams(client_); }
  GetMarketTypes market_types() const { return GetMarketTypes(client_); }

 private:
  core::HttpClient client_;
};

}  // namespace qv::gamma
