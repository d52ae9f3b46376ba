// Enumerated string arguments: the accepted words of each parser and the
// value each word stands for. The binder upper-cases the caller's text with
// the host's str.upper() while it converts the arguments (the lock is held
// then) and records which word matched; the parse itself needs no lock, so
// an argument checked only when its request runs is parsed on a worker
// thread and its refusal travels as a PendingError.
//
// Declare a parameter with the parser's words, e.g.
//   kw_word("side", kOrderSide.words)              refused at the call
//   kw_word("time_period", kTimePeriod.words, When::Run)   refused in the run
// and read it in the body with parse(kTimePeriod, args, i).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "bindings/binder.hpp"
#include "bindings/exceptions.hpp"
#include "data/types.hpp"
#include "util/result.hpp"

namespace qv::py {

// The words (upper-case, in the order the refusal lists them) and the value
// of each. A parser may accept fewer values than its enumeration has.
template <class E>
struct Parser {
  Words words;
  std::span<const E> values;
};

// The order-book side; the order-book bindings map it onto their client's.
enum class OrderSide : unsigned char { Buy, Sell };

extern const Parser<OrderSide> kOrderSide;  // parse_order_side
extern const Parser<data::TimePeriod> kTimePeriod;
extern const Parser<data::ActivityType> kActivityType;
extern const Parser<data::SortDirection> kSortDirection;
extern const Parser<data::ActivitySortBy> kActivitySortBy;
extern const Parser<data::PositionSortBy> kPositionSortBy;
extern const Parser<data::TradeFilterType> kTradeFilterType;
extern const Parser<data::LeaderboardCategory> kLeaderboardCategory;
extern const Parser<data::LeaderboardOrderBy> kLeaderboardOrderBy;
extern const Parser<data::ClosedPositionSortBy> kClosedPositionSortBy;

// One already upper-cased text: the value of the word it equals, else the
// ValueError "invalid value '{given}', expected one of: {words}".
template <class E>
qv::Result<E, PendingError> parse_upper(const Parser<E>& p, std::string_view upper,
                                        std::string_view given) {
  for (std::size_t i = 0; i < p.words.words.size(); ++i) {
    if (upper == p.words.words[i]) return p.values[i];
  }
  return qv::Err{word_error(given, p.words)};
}

// A Word argument declared with p.words: nothing when it was not given.
template <class E>
qv::Result<std::optional<E>, PendingError> parse(const Parser<E>& p, const Args& a,
                                                 std::size_t i) {
  auto w = a.word(i);
  if (!w) return qv::Err{std::move(w).error()};
  if (*w < 0) return std::optional<E>();
  return std::optional<E>(p.values[static_cast<std::size_t>(*w)]);
}

// A WordList argument declared with p.words: every item, in the caller's order.
template <class E>
qv::Result<std::vector<E>, PendingError> parse_list(const Parser<E>& p, const Args& a,
                                                    std::size_t i) {
  auto w = a.word_list(i);
  if (!w) return qv::Err{std::move(w).error()};
  std::vector<E> out;
  out.reserve(w->size());
  for (int k : *w) out.push_back(p.values[static_cast<std::size_t>(k)]);
  return out;
}

}  // namespace qv::py
