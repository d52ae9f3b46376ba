// A builder goes out only through its own send(): the order-book builders
// (method, body, authentication) and the second generation's (a cursor sent
// last, an answer unwrapped) cannot be moved into a base and sent from there,
// where they would leave as a plain GET without what their own send() adds.
// Checked at compile time: each assertion below is what the compiler says.
#include <type_traits>
#include <vector>

#include "clob/api/markets.hpp"
#include "clob/request.hpp"
#include "core/request_builder.hpp"
#include "data/api/trades.hpp"
#include "data/error.hpp"
#include "data/v2/api/boards.hpp"
#include "data/v2/api/feeds.hpp"
#include "gamma/api/markets.hpp"
#include "json/value.hpp"

namespace {

namespace core = qv::core;
namespace clob = qv::clob;
namespace v2 = qv::data::v2;

// Whether an rvalue of B, seen as Through, can be sent.
template <class B, class Through>
concept SendableThrough = requires(B&& b) { static_cast<Through&&>(b).send(); };

// Every base of an order-book builder that a caller could move it into:
// only the service's own builder base sends, with the steps attached.
using PriceBase = clob::RequestBuilder<clob::CalculatePrice, clob::CalculatePriceResponse>;
static_assert(SendableThrough<clob::CalculatePrice, clob::CalculatePrice>);
static_assert(SendableThrough<clob::CalculatePrice, PriceBase>);
static_assert(!SendableThrough<clob::CalculatePrice, core::BuilderBase<clob::CalculatePriceResponse, clob::ClobError>>);
static_assert(!std::is_base_of_v<core::RequestBuilder<clob::CalculatePriceResponse, clob::ClobError>, clob::CalculatePrice>);
static_assert(!SendableThrough<clob::GetOrderBook, core::BuilderBase<clob::OrderBook, clob::ClobError>>);
static_assert(!SendableThrough<clob::Request<qv::json::Value>, core::BuilderBase<qv::json::Value, clob::ClobError>>);

// A paged builder: through Paged (the cursor appended last) and nothing below.
static_assert(SendableThrough<v2::ListTrades, v2::Paged<v2::ListTrades, v2::Trade>>);
static_assert(!SendableThrough<v2::ListTrades, v2::detail::Builder<v2::ListTrades, v2::Page<v2::Trade>>>);
static_assert(!SendableThrough<v2::ListTrades, core::BuilderBase<v2::Page<v2::Trade>, qv::data::DataApiError>>);
static_assert(!std::is_base_of_v<core::RequestBuilder<v2::Page<v2::Trade>, qv::data::DataApiError>, v2::ListTrades>);

// An envelope builder: through EnvelopeRequest (the value under "data") only.
using VolumeRead = v2::Envelope<std::vector<v2::BuilderVolumePoint>>;
static_assert(SendableThrough<v2::GetBuilderVolume,
                              v2::EnvelopeRequest<v2::GetBuilderVolume, std::vector<v2::BuilderVolumePoint>>>);
static_assert(!SendableThrough<v2::GetBuilderVolume, v2::detail::Builder<v2::GetBuilderVolume, VolumeRead>>);
static_assert(!SendableThrough<v2::GetBuilderVolume, core::BuilderBase<VolumeRead, qv::data::DataApiError>>);

// Builders that send exactly as built keep the one plain send(), theirs.
static_assert(SendableThrough<qv::data::ListTrades, core::RequestBuilder<std::vector<qv::data::Trade>, qv::data::DataApiError>>);
static_assert(SendableThrough<qv::gamma::GetMarket, core::RequestBuilder<qv::gamma::Market, qv::gamma::GammaError>>);

}  // namespace
