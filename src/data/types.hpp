// The first-generation enumerations, each declared once as its word table:
// the word is the value's query text and its JSON text. ActivityType and
// TradeSide are also read from answers, where any other text reads as the
// catch-all, written back (and sent) as "UNKNOWN".
#pragma once

#include <cstdint>
#include <string_view>

#include "json/words.hpp"

namespace qv::data {

// Stored in one byte. Unknown comes last and has no row in the word table below, so it is reached
// only as the fallback.
enum class ActivityType : std::uint8_t {
  Trade, Split, Merge, Redeem, Reward, Conversion, Deposit, Withdrawal, Yield,
  MakerRebate, ReferralReward, TakerRebate,
  Unknown,  // catch-all: never sent, written as "UNKNOWN"
};
// The parameter is an unnamed tag: only its type selects this overload and its table. Each word is
// the enumerator in capitals with words joined by "_", e.g. MakerRebate as "MAKER_REBATE". A new
// enumerator needs a row here, or it has no word.
constexpr auto json_enum(ActivityType) {
  using A = ActivityType;
  return json::enum_words<A>({{"TRADE", A::Trade},
                              {"SPLIT", A::Split},
                              {"MERGE", A::Merge},
                              {"REDEEM", A::Redeem},
                              {"REWARD", A::Reward},
                              {"CONVERSION", A::Conversion},
                              {"DEPOSIT", A::Deposit},
                              {"WITHDRAWAL", A::Withdrawal},
                              {"YIELD", A::Yield},
                              {"MAKER_REBATE", A::MakerRebate},
                              {"REFERRAL_REWARD", A::ReferralReward},
                              {"TAKER_REBATE", A::TakerRebate}},
                             A::Unknown);
}

enum class TradeSide : std::uint8_t { Buy, Sell, Unknown };
// Unknown is passed as enum_words' second argument, the fallback, just as for ActivityType.
constexpr auto json_enum(TradeSide) {
  return json::enum_words<TradeSide>({{"BUY", TradeSide::Buy}, {"SELL", TradeSide::Sell}},
                                     TradeSide::Unknown);
}

enum class SortDirection : std::uint8_t { Asc, Desc };
// No fallback argument here, unlike the two tables above. Every enumerator has its own row, so
// each value has a word to be sent.
constexpr auto json_enum(SortDirection) {
  return json::enum_words<SortDirection>({{"ASC", SortDirection::Asc}, {"DESC", SortDirection::Desc}});
}

enum class TradeFilterType : std::uint8_t { Cash, Tokens };
constexpr auto json_enum(TradeFilterType) {
  using F = TradeFilterType;
  return json::enum_words<F>({{"CASH", F::Cash}, {"TOKENS", F::Tokens}});
}

enum class TimePeriod : std::uint8_t { Day, Week, Month, All };
constexpr auto json_enum(TimePeriod) {
  using T = TimePeriod;
  return json::enum_words<T>({{"DAY", T::Day}, {"WEEK", T::Week}, {"MONTH", T::Month}, {"ALL", T::All}});
}

// Eleven enumerators and eleven rows. An enumerator added without a row would be left without a
// word.
enum class LeaderboardCategory : std::uint8_t {
  Overall, Politics, Sports, Esports, Crypto, Culture, Mentions, Weather, Economics, Tech, Finance,
};
constexpr auto json_enum(LeaderboardCategory) {
  using C = LeaderboardCategory;
  return json::enum_words<C>({{"OVERALL", C::Overall},
                              {"POLITICS", C::Politics},
                              {"SPORTS", C::Sports},
                              {"ESPORTS", C::Esports},
                              {"CRYPTO", C::Crypto},
                              {"CULTURE", C::Culture},
                              {"MENTIONS", C::Mentions},
                              {"WEATHER", C::Weather},
                              {"ECONOMICS", C::Economics},
                              {"TECH", C::Tech},
                              {"FINANCE", C::Finance}});
}

enum class LeaderboardOrderBy : std::uint8_t { Pnl, Vol };
constexpr auto json_enum(LeaderboardOrderBy) {
  using O = LeaderboardOrderBy;
  return json::enum_words<O>({{"PNL", O::Pnl}, {"VOL", O::Vol}});
}

// All nine enumerators have rows. Multi-word names such as CashPnl become "CASH_PNL".
enum class PositionSortBy : std::uint8_t {
  Current, Initial, Tokens, CashPnl, PercentPnl, Title, Resolving, Price, AvgPrice,
};
constexpr auto json_enum(PositionSortBy) {
  using P = PositionSortBy;
  return json::enum_words<P>({{"CURRENT", P::Current},
                              {"INITIAL", P::Initial},
                              {"TOKENS", P::Tokens},
                              {"CASH_PNL", P::CashPnl},
                              {"PERCENT_PNL", P::PercentPnl},
                              {"TITLE", P::Title},
                              {"RESOLVING", P::Resolving},
                              {"PRICE", P::Price},
                              {"AVG_PRICE", P::AvgPrice}});
}

// TITLE, PRICE and AVG_PRICE also appear in PositionSortBy's table. Each table is chosen by its
// own type, so these shared words map to this enumeration here.
enum class ClosedPositionSortBy : std::uint8_t { RealizedPnl, Title, Price, AvgPrice, Timestamp };
constexpr auto json_enum(ClosedPositionSortBy) {
  using C = ClosedPositionSortBy;
  return json::enum_words<C>({{"REALIZED_PNL", C::RealizedPnl},
                              {"TITLE", C::Title},
                              {"PRICE", C::Price},
                              {"AVG_PRICE", C::AvgPrice},
                              {"TIMESTAMP", C::Timestamp}});
}

// "TIMESTAMP" and "CASH" also appear in other tables. They map to ActivitySortBy only through this
// overload.
enum class ActivitySortBy : std::uint8_t { Timestamp, Tokens, Cash };
constexpr auto json_enum(ActivitySortBy) {
  using A = ActivitySortBy;
  return json::enum_words<A>({{"TIMESTAMP", A::Timestamp}, {"TOKENS", A::Tokens}, {"CASH", A::Cash}});
}

}  // namespace qv::data
