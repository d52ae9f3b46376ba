/*
 * Builds the parser objects behind the enumerated string arguments from pairs of parallel arrays,
 * where the word at index i stands for the value at index i. parse_upper finds a word's index and
 * returns the value there, and parse and parse_list index the values by the word the binder
 * matched, so each pair must agree in length and order. Compile-time checks hold every checked
 * word equal to the query text of its value. The parsers keep spans over these arrays, which have
 * static storage and so outlive them.
 */
#include "bindings/parsers.hpp"

namespace qv::py {
namespace {

using data::ActivitySortBy;
using data::ActivityType;
using data::ClosedPositionSortBy;
using data::LeaderboardCategory;
using data::LeaderboardOrderBy;
using data::PositionSortBy;
using data::SortDirection;
using data::TimePeriod;
using data::TradeFilterType;

// The side pair has no query-text check below; the header notes that the order-book bindings map
// OrderSide onto their client's side.
constexpr const char* kSideWords[] = {"BUY", "SELL"};
constexpr OrderSide kSideValues[] = {OrderSide::Buy, OrderSide::Sell};

// The word order is also the order a refusal lists them in, e.g. "expected one of: DAY, WEEK,
// MONTH, ALL".
constexpr const char* kPeriodWords[] = {"DAY", "WEEK", "MONTH", "ALL"};
constexpr TimePeriod kPeriodValues[] = {TimePeriod::Day, TimePeriod::Week, TimePeriod::Month,
                                        TimePeriod::All};

// DEPOSIT, WITHDRAWAL and YIELD are read from answers but not accepted as filters.
constexpr const char* kActivityWords[] = {"TRADE",      "SPLIT",        "MERGE",
                                          "REDEEM",     "REWARD",       "CONVERSION",
                                          "MAKER_REBATE", "REFERRAL_REWARD", "TAKER_REBATE"};
// Must follow kActivityWords position by position: index 6 is "MAKER_REBATE", so index 6 here is
// MakerRebate.
constexpr ActivityType kActivityValues[] = {
    ActivityType::Trade,       ActivityType::Split,          ActivityType::Merge,
    ActivityType::Redeem,      ActivityType::Reward,         ActivityType::Conversion,
    ActivityType::MakerRebate, ActivityType::ReferralReward, ActivityType::TakerRebate};

constexpr const char* kDirectionWords[] = {"ASC", "DESC"};
constexpr SortDirection kDirectionValues[] = {SortDirection::Asc, SortDirection::Desc};

constexpr const char* kActivitySortWords[] = {"TIMESTAMP", "TOKENS", "CASH"};
constexpr ActivitySortBy kActivitySortValues[] = {ActivitySortBy::Timestamp, ActivitySortBy::Tokens,
                                                  ActivitySortBy::Cash};

// The same word ("TOKENS", "CASH", "TITLE") may appear in several tables; each parser searches
// only its own.
constexpr const char* kPositionSortWords[] = {"CURRENT", "INITIAL", "TOKENS",
                                              "CASH_PNL", "PERCENT_PNL", "TITLE",
                                              "RESOLVING", "PRICE", "AVG_PRICE"};
constexpr PositionSortBy kPositionSortValues[] = {
    PositionSortBy::Current,   PositionSortBy::Initial,    PositionSortBy::Tokens,
    PositionSortBy::CashPnl,   PositionSortBy::PercentPnl, PositionSortBy::Title,
    PositionSortBy::Resolving, PositionSortBy::Price,      PositionSortBy::AvgPrice};

constexpr const char* kFilterWords[] = {"CASH", "TOKENS"};
constexpr TradeFilterType kFilterValues[] = {TradeFilterType::Cash, TradeFilterType::Tokens};

constexpr const char* kCategoryWords[] = {"OVERALL", "POLITICS", "SPORTS",    "ESPORTS",
                                          "CRYPTO",  "CULTURE",  "MENTIONS",  "WEATHER",
                                          "ECONOMICS", "TECH",   "FINANCE"};
constexpr LeaderboardCategory kCategoryValues[] = {
    LeaderboardCategory::Overall,   LeaderboardCategory::Politics, LeaderboardCategory::Sports,
    LeaderboardCategory::Esports,   LeaderboardCategory::Crypto,   LeaderboardCategory::Culture,
    LeaderboardCategory::Mentions,  LeaderboardCategory::Weather,  LeaderboardCategory::Economics,
    LeaderboardCategory::Tech,      LeaderboardCategory::Finance};

constexpr const char* kOrderByWords[] = {"PNL", "VOL"};
constexpr LeaderboardOrderBy kOrderByValues[] = {LeaderboardOrderBy::Pnl, LeaderboardOrderBy::Vol};

constexpr const char* kClosedSortWords[] = {"REALIZED_PNL", "TITLE", "PRICE", "AVG_PRICE",
                                            "TIMESTAMP"};
constexpr ClosedPositionSortBy kClosedSortValues[] = {
    ClosedPositionSortBy::RealizedPnl, ClosedPositionSortBy::Title, ClosedPositionSortBy::Price,
    ClosedPositionSortBy::AvgPrice, ClosedPositionSortBy::Timestamp};

// Every word must be the text its value is sent as, so a body may send either.
template <class E, std::size_t N>
constexpr bool words_are_query_texts(const char* const (&words)[N], const E (&values)[N]) {
  // Both arrays share N in the signature, so a pair of unequal length matches no overload and
  // fails to compile, as a wrong word does.
  for (std::size_t i = 0; i < N; ++i) {
    if (std::string_view(words[i]) != data::query_text(values[i])) return false;
  }
  return true;
}
// Evaluated at compile time: pairing "VOL" with Pnl, or reordering one array of a pair, breaks the
// build.
static_assert(words_are_query_texts(kPeriodWords, kPeriodValues));
static_assert(words_are_query_texts(kActivityWords, kActivityValues));
static_assert(words_are_query_texts(kDirectionWords, kDirectionValues));
static_assert(words_are_query_texts(kActivitySortWords, kActivitySortValues));
static_assert(words_are_query_texts(kPositionSortWords, kPositionSortValues));
static_assert(words_are_query_texts(kFilterWords, kFilterValues));
static_assert(words_are_query_texts(kCategoryWords, kCategoryValues));
static_assert(words_are_query_texts(kOrderByWords, kOrderByValues));
static_assert(words_are_query_texts(kClosedSortWords, kClosedSortValues));

}  // namespace

// The braces build Words from the word array, and the value array becomes a span of the same
// length.
const Parser<OrderSide> kOrderSide{{kSideWords}, kSideValues};
const Parser<TimePeriod> kTimePeriod{{kPeriodWords}, kPeriodValues};
const Parser<ActivityType> kActivityType{{kActivityWords}, kActivityValues};
const Parser<SortDirection> kSortDirection{{kDirectionWords}, kDirectionValues};
const Parser<ActivitySortBy> kActivitySortBy{{kActivitySortWords}, kActivitySortValues};
const Parser<PositionSortBy> kPositionSortBy{{kPositionSortWords}, kPositionSortValues};
const Parser<TradeFilterType> kTradeFilterType{{kFilterWords}, kFilterValues};
const Parser<LeaderboardCategory> kLeaderboardCategory{{kCategoryWords}, kCategoryValues};
const Parser<LeaderboardOrderBy> kLeaderboardOrderBy{{kOrderByWords}, kOrderByValues};
const Parser<ClosedPositionSortBy> kClosedPositionSortBy{{kClosedSortWords}, kClosedSortValues};

}  // namespace qv::py
