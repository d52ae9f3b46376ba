// The first-generation enumerations. Every value's query text is its
// upper-case name; ActivityType and TradeSide are also read from JSON, where
// any other text reads as the catch-all, written back (and sent) as
// "UNKNOWN".
#pragma once

#include <cstdint>
#include <string_view>

#include "json/record.hpp"

namespace qv::data {

namespace detail {
// The name of an enumerator listed in declaration order.
template <class E, std::size_t N>
constexpr std::string_view name_of(E e, const std::string_view (&names)[N]) noexcept {
  auto i = static_cast<std::size_t>(e);
  return i < N ? names[i] : std::string_view("UNKNOWN");
}
}  // namespace detail

#define QV_DATA_ENUM_TEXTS(E, ...)                                        \
  inline constexpr std::string_view k##E##Texts[] = {__VA_ARGS__};       \
  constexpr std::string_view query_text(E e) noexcept {                  \
    return detail::name_of(e, k##E##Texts);                              \
  }

enum class ActivityType : std::uint8_t {
  Trade, Split, Merge, Redeem, Reward, Conversion, Deposit, Withdrawal, Yield,
  MakerRebate, ReferralReward, TakerRebate,
  Unknown,  // catch-all: never sent, written as "UNKNOWN"
};
QV_DATA_ENUM_TEXTS(ActivityType, "TRADE", "SPLIT", "MERGE", "REDEEM", "REWARD", "CONVERSION",
                   "DEPOSIT", "WITHDRAWAL", "YIELD", "MAKER_REBATE", "REFERRAL_REWARD",
                   "TAKER_REBATE", "UNKNOWN")

enum class TradeSide : std::uint8_t { Buy, Sell, Unknown };
QV_DATA_ENUM_TEXTS(TradeSide, "BUY", "SELL", "UNKNOWN")

enum class SortDirection : std::uint8_t { Asc, Desc };
QV_DATA_ENUM_TEXTS(SortDirection, "ASC", "DESC")

enum class TradeFilterType : std::uint8_t { Cash, Tokens };
QV_DATA_ENUM_TEXTS(TradeFilterType, "CASH", "TOKENS")

enum class TimePeriod : std::uint8_t { Day, Week, Month, All };
QV_DATA_ENUM_TEXTS(TimePeriod, "DAY", "WEEK", "MONTH", "ALL")

enum class LeaderboardCategory : std::uint8_t {
  Overall, Politics, Sports, Esports, Crypto, Culture, Mentions, Weather, Economics, Tech, Finance,
};
QV_DATA_ENUM_TEXTS(LeaderboardCategory, "OVERALL", "POLITICS", "SPORTS", "ESPORTS", "CRYPTO",
                   "CULTURE", "MENTIONS", "WEATHER", "ECONOMICS", "TECH", "FINANCE")

enum class LeaderboardOrderBy : std::uint8_t { Pnl, Vol };
QV_DATA_ENUM_TEXTS(LeaderboardOrderBy, "PNL", "VOL")

enum class PositionSortBy : std::uint8_t {
  Current, Initial, Tokens, CashPnl, PercentPnl, Title, Resolving, Price, AvgPrice,
};
QV_DATA_ENUM_TEXTS(PositionSortBy, "CURRENT", "INITIAL", "TOKENS", "CASH_PNL", "PERCENT_PNL",
                   "TITLE", "RESOLVING", "PRICE", "AVG_PRICE")

enum class ClosedPositionSortBy : std::uint8_t { RealizedPnl, Title, Price, AvgPrice, Timestamp };
QV_DATA_ENUM_TEXTS(ClosedPositionSortBy, "REALIZED_PNL", "TITLE", "PRICE", "AVG_PRICE",
                   "TIMESTAMP")

enum class ActivitySortBy : std::uint8_t { Timestamp, Tokens, Cash };
QV_DATA_ENUM_TEXTS(ActivitySortBy, "TIMESTAMP", "TOKENS", "CASH")

#undef QV_DATA_ENUM_TEXTS

// JSON word tables of the two enumerations that occur in records.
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
constexpr auto json_enum(TradeSide) {
  return json::enum_words<TradeSide>({{"BUY", TradeSide::Buy}, {"SELL", TradeSide::Sell}},
                                     TradeSide::Unknown);
}

}  // namespace qv::data
