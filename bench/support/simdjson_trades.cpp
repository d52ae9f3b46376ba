/*
 * Reads a JSON array of trades into qv::data::Trade with the simdjson On-Demand API, as a peer to
 * the typed reader. The constructor copies the body once into a padded string, held in State with
 * a parser that each read call uses again. read walks the array, reserves room by element count,
 * and fills one Trade per object through read_trade. read_trade maps keys to field indices with
 * the typed reader's RecordInfo lookup. simdjson failures and the record checks arrive as
 * exceptions, which read turns into false plus a message.
 */
#include "support/simdjson_trades.hpp"

#include <simdjson.h>

#include <cstdint>

namespace bench {
namespace od = simdjson::ondemand;
using qv::data::Trade;
using Info = qv::json::RecordInfo<Trade>;

struct SimdjsonTrades::State {
  explicit State(std::string_view body) : padded(body) {}
  simdjson::padded_string padded;
  od::parser parser;
};

SimdjsonTrades::SimdjsonTrades(std::string_view body) : s_(new State(body)) {}
SimdjsonTrades::~SimdjsonTrades() { delete s_; }

// Built once, on the first call: it names the runtime-chosen implementation for stage 1 and the
// compiled-in one for value parsing.
const char* SimdjsonTrades::kernel() {
  static std::string k = simdjson::get_active_implementation()->name() + std::string(" stage 1, ") +
                         SIMDJSON_STRINGIFY(SIMDJSON_BUILTIN_IMPLEMENTATION) + " value parsing";
  return k.c_str();
}

namespace {

void text(od::value v, std::string& out) {
  std::string_view s = v.get_string();
  out.assign(s.data(), s.size());
}

// null clears the optional. Any other value must be a string, or get_string throws.
void opt_text(od::value v, std::optional<std::string>& out) {
  if (v.is_null()) {
    out.reset();
    return;
  }
  text(v, out.emplace());
}

// The same key lookup the typed reader uses, so the comparison is about
// scanning and value parsing.
void read_trade(od::object obj, Trade& t) {
  // seen keeps one bit per declared field, which is why read asserts N <= 32. hint is the index
  // after the last matched field and is passed to Info::find.
  std::uint32_t seen = 0;
  std::size_t hint = 0;
  for (od::field f : obj) {
    std::string_view key = f.unescaped_key();
    const std::size_t i = Info::find(key, hint);
    if (i == Info::npos) continue;  // skipped (and checked) by the iteration
    if (seen & (1u << i)) throw std::runtime_error("duplicate field");
    seen |= 1u << i;
    hint = i + 1;
    od::value v = f.value();
    // Case numbers are field indices in RecordInfo<Trade> order; the typed reader's field order
    // has to match them.
    switch (i) {
      case 0: text(v, t.proxy_wallet); break;
      case 1: {
        std::string_view s = v.get_string();
        // Any side text other than "BUY" or "SELL" becomes Unknown instead of an error.
        t.side = s == "BUY" ? qv::data::TradeSide::Buy
                 : s == "SELL" ? qv::data::TradeSide::Sell
                               : qv::data::TradeSide::Unknown;
        break;
      }
      case 2: text(v, t.asset); break;
      case 3: text(v, t.condition_id); break;
      case 4: t.size = v.get_double(); break;
      case 5: t.price = v.get_double(); break;
      case 6: t.timestamp = v.get_int64(); break;
      case 7: text(v, t.title); break;
      case 8: text(v, t.slug); break;
      case 9: opt_text(v, t.icon); break;
      case 10: opt_text(v, t.event_slug); break;
      case 11: text(v, t.outcome); break;
      case 12: {
        std::uint64_t n = v.get_uint64();
        if (n > UINT32_MAX) throw std::runtime_error("outcomeIndex out of range");
        t.outcome_index = std::uint32_t(n);
        break;
      }
      case 13: opt_text(v, t.name); break;
      case 14: opt_text(v, t.pseudonym); break;
      case 15: opt_text(v, t.bio); break;
      case 16: opt_text(v, t.profile_image); break;
      case 17: opt_text(v, t.profile_image_optimized); break;
      case 18: opt_text(v, t.transaction_hash); break;
      default: break;
    }
  }
  // The check for required fields runs after the whole object has been read, so field order does
  // not matter to it.
  for (std::size_t i = 0; i < Info::N; ++i)
    if (Info::required[i] && !(seen & (1u << i))) throw std::runtime_error("missing field");
}

}  // namespace

bool SimdjsonTrades::read(std::vector<Trade>& out, std::string& error) {
  static_assert(Info::N <= 32);
  try {
    od::document doc = s_->parser.iterate(s_->padded);
    od::array list = doc.get_array();
    // Counting walks the structural index only; the list is then filled
    // without regrowing, as the typed reader's is.
    out.reserve(list.count_elements());
    for (od::object obj : list) read_trade(obj, out.emplace_back());
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace bench
