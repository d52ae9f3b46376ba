// Entry point of the _quorvane extension module (multi-phase initialisation,
// one exec step that adds every class in the fixed order below).
#include <Python.h>

#include <exception>

#include "bindings/clients/clob.hpp"
#include "bindings/clients/data.hpp"
#include "bindings/clients/data_v2.hpp"
#include "bindings/clients/gamma.hpp"
#include "bindings/exceptions.hpp"
#include "bindings/lifecycle.hpp"
#include "bindings/pages.hpp"
#include "bindings/record.hpp"
#include "bindings/registry.hpp"
#include "bindings/shell.hpp"
#include "bindings/types/clob.hpp"
#include "bindings/types/data.hpp"
#include "bindings/types/data_v2.hpp"
#include "bindings/types/gamma.hpp"

namespace {

using qv::py::Addition;
using qv::py::ExcClass;
using qv::py::Target;

PyObject* exception_row(const void* def) {
  return qv::py::exception_class(static_cast<ExcClass>(reinterpret_cast<std::uintptr_t>(def)));
}
constexpr Addition exc(ExcClass c, const char* name) {
  return {Target::Module, name, &exception_row,
          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(c))};
}
Addition record(qv::py::RecordClass& cls) {
  return {Target::Module, cls.name, &qv::py::record_type_row, &cls};
}
template <class T>
Addition record() {
  return record(qv::py::py_record<T>);
}
// A client class; its blocking twin is added under the name given.
template <class G>
Addition shell(qv::py::TypedShell<G>& s) {
  return {Target::Module, s.cls.name, &qv::py::shell_type_async_row, &s.cls};
}
template <class G>
Addition shell_sync(qv::py::TypedShell<G>& s, const char* name) {
  return {Target::Module, name, &qv::py::shell_type_sync_row, &s.cls};
}
// The submodule's rows.
template <class T>
Addition v2_record() {
  return {Target::V2, qv::py::py_record<T>.name, &qv::py::record_type_row, &qv::py::py_record<T>};
}
template <class G>
Addition v2_shell(qv::py::TypedShell<G>& s) {
  return {Target::V2, s.cls.name, &qv::py::shell_type_async_row, &s.cls};
}
template <class G>
Addition v2_shell_sync(qv::py::TypedShell<G>& s, const char* name) {
  return {Target::V2, name, &qv::py::shell_type_sync_row, &s.cls};
}
constexpr Addition v2_class(const char* name, PyObject* (*get)(const void*)) {
  return {Target::V2, name, get, nullptr};
}
namespace c = qv::clob;
namespace cc = qv::py::clob_clients;
namespace d = qv::data;
namespace v2 = qv::data::v2;
namespace dc = qv::py::data_clients;
namespace g = qv::gamma;
namespace gc = qv::py::gamma_clients;

// The order of additions. Later classes go in at their place:
//   exceptions; Gamma records; first-generation data records; order-book
//   records; Gamma clients (roots, nine sub-clients, their nine twins);
//   first-generation data clients and order-book clients (each followed by
//   its twin); then the V2 rows (records, then DataV2, DataV2Sync, Page,
//   PageIterator, PageIteratorSync). The submodule itself comes last.
const Addition kAdditions[] = {
    exc(ExcClass::QuorvaneError, "QuorvaneError"),
    exc(ExcClass::ApiError, "ApiError"),
    exc(ExcClass::AuthenticationError, "AuthenticationError"),
    exc(ExcClass::ValidationError, "ValidationError"),
    exc(ExcClass::RateLimitError, "RateLimitError"),
    exc(ExcClass::NetworkError, "NetworkError"),
    exc(ExcClass::TimeoutError, "TimeoutError"),
    // Gamma records.
    record<g::Market>(), record<g::MarketToken>(), record<g::Event>(), record<g::SeriesInfo>(),
    record<g::SeriesData>(), record<g::Tag>(), record<g::RelatedTag>(), record<g::SportMetadata>(),
    record<g::Team>(), record<g::Comment>(), record<g::CommentProfile>(), record<g::CommentReaction>(),
    record<g::CommentPosition>(), record<g::CountResponse>(), record(qv::py::kCursor),
    record<g::SearchResponse>(), record<g::SearchProfile>(), record<g::UserResponse>(),
    record<g::UserInfo>(),
    // First-generation data records.
    record<d::Position>(), record<d::ClosedPosition>(), record<d::Trade>(),
    record<d::Activity>(), record<d::UserValue>(), record<d::OpenInterest>(),
    record<d::UserTraded>(), record<d::MarketHolders>(), record<d::Holder>(),
    record<d::TraderRanking>(), record<d::BuilderRanking>(), record<d::BuilderVolume>(),
    record<d::LiveVolume>(), record<d::MarketVolume>(), record(qv::py::kHealthResponse),
    // Order-book records.
    record<c::Market>(), record<c::MarketToken>(), record<c::ListMarketsResponse>(),
    record<c::OrderBook>(), record<c::OrderLevel>(), record<c::PriceResponse>(),
    record<c::MidpointResponse>(), record(qv::py::kPriceHistoryPoint),
    record<c::PricesHistoryResponse>(), record<c::NegRiskResponse>(), record<c::FeeRateResponse>(),
    record<c::TickSizeResponse>(), record<c::SpreadResponse>(), record<c::LastTradePriceResponse>(),
    record<c::CalculatePriceResponse>(), record(qv::py::kServerTimeResponse),
    // Gamma clients: the roots, the nine groups, then their nine twins.
    shell(gc::kGamma), shell_sync(gc::kGamma, "GammaSync"),
    shell(gc::kMarkets), shell(gc::kEvents), shell(gc::kSeries), shell(gc::kTags),
    shell(gc::kComments), shell(gc::kSports), shell(gc::kSearch), shell(gc::kUser),
    shell(gc::kHealth),
    shell_sync(gc::kMarkets, "GammaMarketsSync"), shell_sync(gc::kEvents, "GammaEventsSync"),
    shell_sync(gc::kSeries, "GammaSeriesSync"), shell_sync(gc::kTags, "GammaTagsSync"),
    shell_sync(gc::kComments, "GammaCommentsSync"), shell_sync(gc::kSports, "GammaSportsSync"),
    shell_sync(gc::kSearch, "GammaSearchSync"), shell_sync(gc::kUser, "GammaUserSync"),
    shell_sync(gc::kHealth, "GammaHealthSync"),
    // First-generation data clients, each followed by its twin.
    shell(dc::kDataApi), shell_sync(dc::kDataApi, "DataApiSync"),
    shell(dc::kUser), shell_sync(dc::kUser, "DataApiUserSync"),
    shell(dc::kTrades), shell_sync(dc::kTrades, "DataApiTradesSync"),
    shell(dc::kHolders), shell_sync(dc::kHolders, "DataApiHoldersSync"),
    shell(dc::kOpenInterest), shell_sync(dc::kOpenInterest, "DataApiOpenInterestSync"),
    shell(dc::kLiveVolume), shell_sync(dc::kLiveVolume, "DataApiLiveVolumeSync"),
    shell(dc::kLeaderboard), shell_sync(dc::kLeaderboard, "DataApiLeaderboardSync"),
    shell(dc::kBuilders), shell_sync(dc::kBuilders, "DataApiBuildersSync"),
    shell(dc::kHealth), shell_sync(dc::kHealth, "DataApiHealthSync"),
    // Order-book clients, each followed by its twin.
    shell(cc::kClobClient), shell_sync(cc::kClobClient, "ClobClientSync"),
    shell(cc::kMarkets), shell_sync(cc::kMarkets, "ClobMarketsSync"),
    shell(cc::kHealth), shell_sync(cc::kHealth, "ClobHealthSync"),
    // The submodule v2: records, then the client and page classes.
    v2_record<v2::Approvals>(), v2_record<v2::Position>(), v2_record<v2::ComboPosition>(),
    v2_record<v2::UserPnlSeries>(), v2_record<v2::UserStats>(), v2_record<v2::UserVolume>(),
    v2_record<v2::PortfolioValue>(), v2_record<v2::Activity>(), v2_record<v2::ComboActivity>(),
    v2_record<v2::Trade>(), v2_record<v2::MetaHolder>(), v2_record<v2::LiveVolume>(),
    v2_record<v2::OpenInterest>(), v2_record<v2::PricePoint>(), v2_record<v2::Resolution>(),
    v2_record<v2::BiggestWinner>(), v2_record<v2::BuilderStanding>(), v2_record<v2::BuilderVolumePoint>(),
    v2_record<v2::LeaderboardEntry>(), v2_record<v2::LeaderboardUserEntry>(),
    v2_record<v2::ServiceStatus>(), v2_record<v2::Pagination>(),
    v2_shell(dc::kDataV2), v2_shell_sync(dc::kDataV2, "DataV2Sync"),
    v2_class("Page", &qv::py::page_type_row),
    v2_class("PageIterator", &qv::py::page_iterator_row),
    v2_class("PageIteratorSync", &qv::py::page_iterator_sync_row),
};

int exec_module(PyObject* module) {
  try {
    if (!PyModule_Check(module)) {
      PyErr_SetString(PyExc_TypeError, "the exec step needs a module object");
      return -1;
    }
    if (!qv::py::prepare_process()) return -1;
    return qv::py::register_all(module, kAdditions) ? 0 : -1;
  } catch (const std::exception& e) {
    qv::py::raise_panic(e.what());
  } catch (...) {
    qv::py::raise_panic("unknown fault in the module's exec step");
  }
  return -1;
}

PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&exec_module)},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "_quorvane",
    "",  // documentation: present and empty
    0,
    nullptr,
    module_slots,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) PyObject* PyInit__quorvane() {
  return PyModuleDef_Init(&module_def);
}
