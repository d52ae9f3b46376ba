#include "bindings/clients/data.hpp"

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bindings/binder.hpp"
#include "bindings/parsers.hpp"
#include "bindings/types/data.hpp"
#include "bindings/yield.hpp"
#include "core/query.hpp"
#include "core/request.hpp"
#include "core/request_builder.hpp"
#include "data/client.hpp"
#include "data/records.hpp"
#include "json/record.hpp"

// GCC 12 misreads the frame allocator of Asio's awaitable as a mismatched
// new/delete pair in coroutines.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace qv::py {

PendingError data_err(const data::DataApiError& e) {
  if (const auto* api = e.api()) return map_api_err(*api);
  if (const auto* v2 = e.v2_error()) {
    V2Details d;
    d.status = v2->status;
    d.code = std::string(data::v2::error_code_text(v2->code));
    d.retryable = v2->retryable;
    d.trace_id = v2->trace_id;
    d.parameter = v2->parameter;
    if (v2->retry_after) d.retry_after = v2->retry_after->as_seconds();
    return data_err_v2(std::move(d), v2->message);
  }
  if (const auto* paging = e.pagination_failure()) return data_err_paging(paging->message);
  return panic("a data error of no known case");
}

namespace data_clients {
namespace {

using data::DataApi;
using Api = std::shared_ptr<const DataApi>;

// What a DataApiUser holds: the shared client and the wallet, sent as given.
struct Wallet {
  Api api;
  std::string address;
};

// ---- routes ------------------------------------------------------------------
//
// A route is one endpoint: its path and, per Python parameter, the query key
// its value goes under. The parameters give the signature, the conversions
// and the argument errors; the pairs are appended in parameter order, so the
// wire order is the signature order. Enumerated values are sent as their
// word, which is the enumeration's query text (checked in parsers.cpp).

struct Field {
  Param param;
  const char* key;
};

template <std::size_t N>
struct Route {
  const char* path;
  std::array<Param, N> params;
  std::array<const char*, N> keys;
};

template <std::size_t N>
constexpr Route<N> route(const char* path, const Field (&fields)[N]) {
  Route<N> r{path, {}, {}};
  for (std::size_t i = 0; i < N; ++i) {
    r.params[i] = fields[i].param;
    r.keys[i] = fields[i].key;
  }
  return r;
}
constexpr Route<0> bare_route(const char* path) { return {path, {}, {}}; }

constexpr Field text(const char* name, const char* key) { return {kw(name, Kind::Text), key}; }
constexpr Field texts(const char* name, const char* key) { return {kw(name, Kind::TextList), key}; }
constexpr Field u32(const char* name, const char* key) { return {kw(name, Kind::U32), key}; }
constexpr Field i64(const char* name, const char* key) { return {kw(name, Kind::I64), key}; }
constexpr Field f64(const char* name, const char* key) { return {kw(name, Kind::F64), key}; }
constexpr Field flag(const char* name, const char* key) { return {kw(name, Kind::Bool), key}; }
template <class E>
constexpr Field word(const char* name, const Parser<E>& p, When when, const char* key) {
  return {kw_word(name, p.words, when), key};
}
template <class E>
constexpr Field words(const char* name, const Parser<E>& p, const char* key) {
  return {kw_words(name, p.words, When::Call), key};
}

constexpr Field kMarket = texts("market", "market");
constexpr Field kEventId = texts("event_id", "eventId");
constexpr Field kLimit = u32("limit", "limit");
constexpr Field kOffset = u32("offset", "offset");

// Per-wallet routes: ("user", address) comes first. Their enumerations are
// refused at the call.
constexpr auto kListPositions = route(
    "/positions",
    {kMarket, kEventId, f64("size_threshold", "sizeThreshold"), flag("redeemable", "redeemable"),
     flag("mergeable", "mergeable"), kLimit, kOffset,
     word("sort_by", kPositionSortBy, When::Call, "sortBy"),
     word("sort_direction", kSortDirection, When::Call, "sortDirection"), text("title", "title")});
constexpr auto kPositionsValue = route("/value", {kMarket});
constexpr auto kClosedPositions = route(
    "/closed-positions",
    {kMarket, kEventId, text("title", "title"), kLimit, kOffset,
     word("sort_by", kClosedPositionSortBy, When::Call, "sortBy"),
     word("sort_direction", kSortDirection, When::Call, "sortDirection")});
constexpr auto kUserTrades = route(
    "/trades",
    {kMarket, kEventId, word("side", kOrderSide, When::Call, "side"),
     flag("taker_only", "takerOnly"), word("filter_type", kTradeFilterType, When::Call, "filterType"),
     f64("filter_amount", "filterAmount"), kLimit, kOffset});
constexpr auto kUserActivity = route(
    "/activity",
    {kMarket, kEventId, words("activity_type", kActivityType, "type"),
     word("side", kOrderSide, When::Call, "side"), i64("start", "start"), i64("end", "end"), kLimit,
     kOffset, word("sort_by", kActivitySortBy, When::Call, "sortBy"),
     word("sort_direction", kSortDirection, When::Call, "sortDirection")});
constexpr auto kTraded = bare_route("/traded");

// Service-wide routes: their enumerations are refused only when the request runs.
constexpr auto kTradeList = route(
    "/trades",
    {text("user", "user"), kMarket, kEventId, word("side", kOrderSide, When::Run, "side"),
     flag("taker_only", "takerOnly"), word("filter_type", kTradeFilterType, When::Run, "filterType"),
     f64("filter_amount", "filterAmount"), kLimit, kOffset});
constexpr auto kHolderList =
    route("/holders", {{arg("markets", Kind::TextList), "market"}, kLimit, u32("min_balance", "minBalance")});
constexpr auto kOpenInterestGet = route("/oi", {kMarket});
constexpr auto kLiveVolumeGet = route("/live-volume", {{arg("event_id", Kind::U64), "id"}});
constexpr auto kLeaderboardGet = route(
    "/v1/leaderboard",
    {word("category", kLeaderboardCategory, When::Run, "category"),
     word("time_period", kTimePeriod, When::Run, "timePeriod"),
     word("order_by", kLeaderboardOrderBy, When::Run, "orderBy"), kLimit, kOffset,
     text("user", "user"), text("user_name", "userName")});
constexpr auto kBuilderBoard = route(
    "/v1/builders/leaderboard",
    {word("time_period", kTimePeriod, When::Run, "timePeriod"), kLimit, kOffset});
constexpr auto kBuilderVolume =
    route("/v1/builders/volume", {word("time_period", kTimePeriod, When::Run, "timePeriod")});

// Appends the given arguments' pairs in parameter order. A refused value of
// a run-time enumeration ends it, so nothing is sent.
template <std::size_t N>
std::optional<PendingError> append_pairs(const Route<N>& r, const Args& a, core::QueryPairs& q) {
  for (std::size_t i = 0; i < N; ++i) {
    if (!a.given(i)) continue;
    const Param& p = r.params[i];
    const char* key = r.keys[i];
    switch (p.kind) {
      case Kind::Text:
        q.emplace_back(key, *a.text(i));
        break;
      case Kind::TextList:
        if (const auto* items = a.texts(i); !items->empty()) {
          q.emplace_back(key, core::join_texts(*items));
        }
        break;
      case Kind::U32:
        q.emplace_back(key, core::query_text(*a.u32(i)));
        break;
      case Kind::U64:
        q.emplace_back(key, core::query_text(*a.u64(i)));
        break;
      case Kind::I64:
        q.emplace_back(key, core::query_text(*a.i64(i)));
        break;
      case Kind::F64:
        q.emplace_back(key, core::query_text(*a.f64(i)));
        break;
      case Kind::Bool:
        q.emplace_back(key, core::query_text(*a.flag(i)));
        break;
      case Kind::Word: {
        auto w = a.word(i);
        if (!w) return std::move(w).error();
        q.emplace_back(key, p.words->words[static_cast<std::size_t>(*w)]);
        break;
      }
      case Kind::WordList: {
        auto w = a.word_list(i);
        if (!w) return std::move(w).error();
        std::string joined;
        for (int k : *w) {
          if (!joined.empty()) joined += ',';
          joined += p.words->words[static_cast<std::size_t>(k)];
        }
        if (!w->empty()) q.emplace_back(key, std::move(joined));
        break;
      }
      default:
        return panic("a data route with an unsupported parameter kind");
    }
  }
  return std::nullopt;
}

// ---- results -------------------------------------------------------------------

template <json::Described R>
Yield to_yield(RecordClass& cls, std::vector<R>&& records) {
  std::vector<json::Value> values;
  values.reserve(records.size());
  for (R& r : records) values.push_back(json::to_value(std::move(r)));
  return Yield::records(cls, std::move(values));
}
// A JSON null answer (holders) is an empty list.
template <json::Described R>
Yield to_yield(RecordClass& cls, std::optional<std::vector<R>>&& records) {
  return records ? to_yield(cls, std::move(*records)) : Yield::records(cls, {});
}
template <json::Described R>
Yield to_yield(RecordClass& cls, R&& record) {
  return Yield::record(cls, json::to_value(std::move(record)));
}

// The body of every route: pairs, send, records or the mapped failure.
template <class Out, std::size_t N>
Task send_route(core::HttpClient http, const Route<N>& r, RecordClass& cls, core::QueryPairs q,
                Args a) {
  if (auto refused = append_pairs(r, a, q)) co_return Yield::error(std::move(*refused));
  core::Request<Out, data::DataApiError> req(std::move(http), r.path);
  req.query_pairs() = std::move(q);
  auto answer = co_await std::move(req).send();
  if (!answer) co_return Yield::error(data_err(answer.error()));
  co_return to_yield(cls, std::move(answer).value());
}

template <class Out, RecordClass& Cls, const auto& R>
qv::Result<Task, PendingError> wallet_call(const Held& held, Args& a) {
  const auto& w = *std::static_pointer_cast<Wallet>(held);
  core::QueryPairs q;
  q.emplace_back("user", w.address);
  return send_route<Out>(w.api->data_client(), R, Cls, std::move(q), std::move(a));
}

template <class Out, RecordClass& Cls, const auto& R>
qv::Result<Task, PendingError> service_call(const Held& held, Args& a) {
  const auto& api = *std::static_pointer_cast<const DataApi>(held);
  return send_route<Out>(api.data_client(), R, Cls, core::QueryPairs{}, std::move(a));
}

// The ping times one GET of the base URL; Python gets float seconds.
Task ping_body(std::shared_ptr<const DataApi> api, Args) {
  auto elapsed = co_await api->health().ping();
  if (!elapsed) co_return Yield::error(data_err(elapsed.error()));
  auto ns = elapsed->count();
  co_return Yield::number(static_cast<double>(ns / 1'000'000'000) +
                          static_cast<double>(ns % 1'000'000'000) / 1e9);
}

// ---- classes --------------------------------------------------------------------

namespace t = data_types;
using std::vector;

const Method kUserMethods[] = {
    {"list_positions", kListPositions.params,
     &wallet_call<vector<data::Position>, t::kPosition, kListPositions>},
    {"positions_value", kPositionsValue.params,
     &wallet_call<vector<data::UserValue>, t::kUserValue, kPositionsValue>},
    {"closed_positions", kClosedPositions.params,
     &wallet_call<vector<data::ClosedPosition>, t::kClosedPosition, kClosedPositions>},
    {"trades", kUserTrades.params, &wallet_call<vector<data::Trade>, t::kTrade, kUserTrades>},
    {"activity", kUserActivity.params,
     &wallet_call<vector<data::Activity>, t::kActivity, kUserActivity>},
    {"traded", {}, &wallet_call<data::UserTraded, t::kUserTraded, kTraded>},
};
const Method kTradesMethods[] = {
    {"list", kTradeList.params, &service_call<vector<data::Trade>, t::kTrade, kTradeList>},
};
const Method kHoldersMethods[] = {
    {"list", kHolderList.params,
     &service_call<std::optional<vector<data::MarketHolders>>, t::kMarketHolders, kHolderList>},
};
const Method kOpenInterestMethods[] = {
    {"get", kOpenInterestGet.params,
     &service_call<vector<data::OpenInterest>, t::kOpenInterest, kOpenInterestGet>},
};
const Method kLiveVolumeMethods[] = {
    {"get", kLiveVolumeGet.params,
     &service_call<vector<data::LiveVolume>, t::kLiveVolume, kLiveVolumeGet>},
};
const Method kLeaderboardMethods[] = {
    {"get", kLeaderboardGet.params,
     &service_call<vector<data::TraderRanking>, t::kTraderRanking, kLeaderboardGet>},
};
const Method kBuildersMethods[] = {
    {"leaderboard", kBuilderBoard.params,
     &service_call<vector<data::BuilderRanking>, t::kBuilderRanking, kBuilderBoard>},
    {"volume", kBuilderVolume.params,
     &service_call<vector<data::BuilderVolume>, t::kBuilderVolume, kBuilderVolume>},
};
const Method kHealthMethods[] = {
    {"ping", {}, &coro<const DataApi, &ping_body>},
};

// ---- the root ---------------------------------------------------------------------

const Param kCtorParams[] = {
    kw("base_url", Kind::Text),
    kw("timeout_ms", Kind::U64),
    kw("pool_size", Kind::U64),
};

qv::Result<Held, PendingError> make_api(Args& a) {
  auto b = DataApi::builder();
  if (const std::string* url = a.text(0)) b.base_url(*url);
  if (auto ms = a.u64(1)) b.timeout_ms(*ms);
  if (auto n = a.u64(2)) b.pool_size(static_cast<std::size_t>(*n));
  auto built = b.build();
  if (!built) return qv::Err{data_err(built.error())};
  return Held(std::make_shared<DataApi>(std::move(built).value()));
}
const Ctor kCtor{kCtorParams, &make_api};

// Accessors: a new group object per call, sharing the root's client.
template <ShellClass& Group>
PyObject* group(PyObject*, const Held& held, Args&, Twin twin) {
  return make_shell(Group, twin, held);
}

const Param kUserParams[] = {arg("address", Kind::Text)};
PyObject* user(PyObject*, const Held& held, Args& a, Twin twin) {
  auto w = std::make_shared<Wallet>(Wallet{std::static_pointer_cast<const DataApi>(held), *a.text(0)});
  return make_shell(kUser, twin, std::move(w));
}

const Method kRootMethods[] = {
    {"user", kUserParams, nullptr, &user},
    {"trades", {}, nullptr, &group<kTrades>},
    {"holders", {}, nullptr, &group<kHolders>},
    {"open_interest", {}, nullptr, &group<kOpenInterest>},
    {"live_volume", {}, nullptr, &group<kLiveVolume>},
    {"leaderboard", {}, nullptr, &group<kLeaderboard>},
    {"builders", {}, nullptr, &group<kBuilders>},
    {"health", {}, nullptr, &group<kHealth>},
};

}  // namespace

ShellClass kDataApi{"DataApi", kRootMethods, &kCtor};
ShellClass kUser{"DataApiUser", kUserMethods};
ShellClass kTrades{"DataApiTrades", kTradesMethods};
ShellClass kHolders{"DataApiHolders", kHoldersMethods};
ShellClass kOpenInterest{"DataApiOpenInterest", kOpenInterestMethods};
ShellClass kLiveVolume{"DataApiLiveVolume", kLiveVolumeMethods};
ShellClass kLeaderboard{"DataApiLeaderboard", kLeaderboardMethods};
ShellClass kBuilders{"DataApiBuilders", kBuildersMethods};
ShellClass kHealth{"DataApiHealth", kHealthMethods};

}  // namespace data_clients
}  // namespace qv::py
