// The second generation's common types: the open enumerations that answers
// carry (any text the service may add reads without failing and is written
// back and sent unchanged), the outcome index, the closed enumerations that
// requests send, and the two request selectors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "data/types.hpp"
#include "json/record.hpp"
#include "json/words.hpp"
#include "util/result.hpp"

namespace qv::data::v2 {

// ---------------------------------------------------------------- open enumerations

// An open enumeration over a word table whose catch-all is `Other`: a listed
// word gives its value; any other text gives Other holding that text. The
// word table is the one declaration of the texts (the query text and the
// JSON text alike).
template <json::WordEnum E>
class Open {
 public:
  using Kind = E;
  static constexpr const auto& table = json::enum_table<E>;
  static_assert(table.catch_all.has_value(), "an open enumeration needs a catch-all value");

  Open() noexcept : kind_(table.words[0].second) {}
  // A listed value (Other with an empty text when given the catch-all).
  Open(E kind) noexcept : kind_(kind) {}  // NOLINT: implicit on purpose

  // Exact, case-sensitive, never fails.
  static Open from_str(std::string_view text) {
    Open o;
    if (auto k = table.find(text)) {
      o.kind_ = *k;
    } else {
      o.kind_ = *table.catch_all;
      o.other_.assign(text.data(), text.size());
    }
    return o;
  }

  bool is_other() const noexcept { return kind_ == *table.catch_all; }
  // The listed word, or the kept text of Other.
  std::string_view text() const noexcept {
    return is_other() ? std::string_view(other_) : json::enum_text(kind_);
  }

  friend bool operator==(const Open& a, const Open& b) noexcept {
    return a.kind_ == b.kind_ && a.other_ == b.other_;
  }
  friend bool operator==(const Open& a, E b) noexcept { return a.kind_ == b && a.other_.empty(); }

 private:
  E kind_;
  std::string other_;  // only for Other
};

// Sent as its text form.
template <json::WordEnum E>
std::string query_text(const Open<E>& v) {
  return std::string(v.text());
}

enum class TradeSideKind : std::uint8_t { Buy, Sell, Other };
constexpr auto json_enum(TradeSideKind) {
  using K = TradeSideKind;
  return json::enum_words<K>({{"BUY", K::Buy}, {"SELL", K::Sell}}, K::Other, "");
}
using TradeSide = Open<TradeSideKind>;

enum class ActivitySideKind : std::uint8_t { Buy, Sell, In, Out, Empty, Other };
constexpr auto json_enum(ActivitySideKind) {
  using K = ActivitySideKind;
  return json::enum_words<K>(
      {{"BUY", K::Buy}, {"SELL", K::Sell}, {"IN", K::In}, {"OUT", K::Out}, {"", K::Empty}}, K::Other, "");
}
using ActivitySide = Open<ActivitySideKind>;

enum class ActivityTypeKind : std::uint8_t {
  Trade, Split, Merge, Redeem, Reward, Conversion, Deposit, Withdrawal, Yield,
  MakerRebate, ReferralReward, TakerRebate, Tip,
  Other,
};
constexpr auto json_enum(ActivityTypeKind) {
  using K = ActivityTypeKind;
  return json::enum_words<K>({{"TRADE", K::Trade},
                              {"SPLIT", K::Split},
                              {"MERGE", K::Merge},
                              {"REDEEM", K::Redeem},
                              {"REWARD", K::Reward},
                              {"CONVERSION", K::Conversion},
                              {"DEPOSIT", K::Deposit},
                              {"WITHDRAWAL", K::Withdrawal},
                              {"YIELD", K::Yield},
                              {"MAKER_REBATE", K::MakerRebate},
                              {"REFERRAL_REWARD", K::ReferralReward},
                              {"TAKER_REBATE", K::TakerRebate},
                              {"TIP", K::Tip}},
                             K::Other, "");
}
using ActivityType = Open<ActivityTypeKind>;

enum class PositionStatusKind : std::uint8_t { Open, Redeemable, RedeemableLost, Mergeable, Closed, Other };
constexpr auto json_enum(PositionStatusKind) {
  using K = PositionStatusKind;
  return json::enum_words<K>({{"OPEN", K::Open},
                              {"REDEEMABLE", K::Redeemable},
                              {"REDEEMABLE_LOST", K::RedeemableLost},
                              {"MERGEABLE", K::Mergeable},
                              {"CLOSED", K::Closed}},
                             K::Other, "");
}
using PositionStatus = Open<PositionStatusKind>;

// The index of an outcome within its market: a bare JSON integer from 0 to
// 4294967295 (the u32 reader's rules and messages).
using OutcomeIndex = std::uint32_t;

// ---------------------------------------------------------------- closed enumerations

// Query values only: never read from an answer. The parser is exact (no
// trimming, no case folding) and names the enumeration when it refuses.

enum class TimePeriod : std::uint8_t { Day, Week, Month, All };
constexpr auto json_enum(TimePeriod) {
  using T = TimePeriod;
  return json::enum_words<T>({{"day", T::Day}, {"week", T::Week}, {"month", T::Month}, {"all", T::All}});
}
constexpr std::string_view enum_name(TimePeriod) { return "TimePeriod"; }

enum class PnlInterval : std::uint8_t { Max, All, OneMonth, OneWeek, OneDay, TwelveHours, SixHours };
constexpr auto json_enum(PnlInterval) {
  using I = PnlInterval;
  return json::enum_words<I>({{"max", I::Max},
                              {"all", I::All},
                              {"1m", I::OneMonth},
                              {"1w", I::OneWeek},
                              {"1d", I::OneDay},
                              {"12h", I::TwelveHours},
                              {"6h", I::SixHours}});
}
constexpr std::string_view enum_name(PnlInterval) { return "PnlInterval"; }

enum class PricesInterval : std::uint8_t { Max, All, OneMonth, OneWeek, OneDay, SixHours, OneHour };
constexpr auto json_enum(PricesInterval) {
  using I = PricesInterval;
  return json::enum_words<I>({{"max", I::Max},
                              {"all", I::All},
                              {"1m", I::OneMonth},
                              {"1w", I::OneWeek},
                              {"1d", I::OneDay},
                              {"6h", I::SixHours},
                              {"1h", I::OneHour}});
}
constexpr std::string_view enum_name(PricesInterval) { return "PricesInterval"; }

enum class PnlFidelity : std::uint8_t { OneDay, EighteenHours, TwelveHours, ThreeHours, OneHour };
constexpr auto json_enum(PnlFidelity) {
  using F = PnlFidelity;
  return json::enum_words<F>({{"1d", F::OneDay},
                              {"18h", F::EighteenHours},
                              {"12h", F::TwelveHours},
                              {"3h", F::ThreeHours},
                              {"1h", F::OneHour}});
}
constexpr std::string_view enum_name(PnlFidelity) { return "PnlFidelity"; }

enum class PositionSortBy : std::uint8_t {
  CurrentValue, Price, Tokens, UnrealizedPnl, RealizedPnl, TotalPnl, Timestamp,
};
constexpr auto json_enum(PositionSortBy) {
  using P = PositionSortBy;
  return json::enum_words<P>({{"CURRENT_VALUE", P::CurrentValue},
                              {"PRICE", P::Price},
                              {"TOKENS", P::Tokens},
                              {"UNREALIZED_PNL", P::UnrealizedPnl},
                              {"REALIZED_PNL", P::RealizedPnl},
                              {"TOTAL_PNL", P::TotalPnl},
                              {"TIMESTAMP", P::Timestamp}});
}
constexpr std::string_view enum_name(PositionSortBy) { return "PositionSortBy"; }

enum class ComboPositionSortBy : std::uint8_t { FirstEntry, EntryCost, CurrentValue, Updated };
constexpr auto json_enum(ComboPositionSortBy) {
  using C = ComboPositionSortBy;
  return json::enum_words<C>({{"FIRST_ENTRY", C::FirstEntry},
                              {"ENTRY_COST", C::EntryCost},
                              {"CURRENT_VALUE", C::CurrentValue},
                              {"UPDATED", C::Updated}});
}
constexpr std::string_view enum_name(ComboPositionSortBy) { return "ComboPositionSortBy"; }

enum class ComboPositionStatus : std::uint8_t {
  Open, Redeemable, Partial, ResolvedWin, ResolvedLoss, ResolvedPartial,
};
constexpr auto json_enum(ComboPositionStatus) {
  using C = ComboPositionStatus;
  return json::enum_words<C>({{"OPEN", C::Open},
                              {"REDEEMABLE", C::Redeemable},
                              {"PARTIAL", C::Partial},
                              {"RESOLVED_WIN", C::ResolvedWin},
                              {"RESOLVED_LOSS", C::ResolvedLoss},
                              {"RESOLVED_PARTIAL", C::ResolvedPartial}});
}
constexpr std::string_view enum_name(ComboPositionStatus) { return "ComboPositionStatus"; }

enum class FilterType : std::uint8_t { Cash, Tokens };
constexpr auto json_enum(FilterType) {
  return json::enum_words<FilterType>({{"CASH", FilterType::Cash}, {"TOKENS", FilterType::Tokens}});
}
constexpr std::string_view enum_name(FilterType) { return "FilterType"; }

enum class LeaderboardBoard : std::uint8_t { Pnl, Volume };
constexpr auto json_enum(LeaderboardBoard) {
  using L = LeaderboardBoard;
  return json::enum_words<L>({{"PNL", L::Pnl}, {"VOLUME", L::Volume}});
}
constexpr std::string_view enum_name(LeaderboardBoard) { return "LeaderboardBoard"; }

enum class ActivitySortBy : std::uint8_t { Timestamp };
constexpr auto json_enum(ActivitySortBy) {
  return json::enum_words<ActivitySortBy>({{"TIMESTAMP", ActivitySortBy::Timestamp}});
}
constexpr std::string_view enum_name(ActivitySortBy) { return "ActivitySortBy"; }

template <class E>
concept ClosedEnum = json::WordEnum<E> && requires(E e) { enum_name(e); };

// The value whose text is exactly `text`; otherwise "unknown <Enum>: <text>".
template <ClosedEnum E>
Result<E, std::string> parse(std::string_view text) {
  if (auto e = json::enum_table<E>.find(text)) return *e;
  std::string msg = "unknown ";
  msg += enum_name(E{});
  msg += ": ";
  msg += text;
  return Err{std::move(msg)};
}

// ---------------------------------------------------------------- selectors

// What a positions request is anchored to; each variant owns its texts.
struct PositionAnchor {
  struct User {
    std::string user;
  };
  struct Market {
    std::string condition;
  };
  struct UserInMarkets {
    std::string user;
    std::vector<std::string> conditions;
  };

  PositionAnchor(User u) : value(std::move(u)) {}            // NOLINT: implicit on purpose
  PositionAnchor(Market m) : value(std::move(m)) {}          // NOLINT
  PositionAnchor(UserInMarkets u) : value(std::move(u)) {}   // NOLINT

  std::variant<User, Market, UserInMarkets> value;
};

// The one selector of a resolutions request; each variant owns its data.
struct ResolutionKey {
  struct QuestionId {
    std::string question_id;
  };
  struct Conditions {
    std::vector<std::string> conditions;
  };
  struct EventIds {
    std::vector<std::string> event_ids;
  };

  ResolutionKey(QuestionId q) : value(std::move(q)) {}  // NOLINT: implicit on purpose
  ResolutionKey(Conditions c) : value(std::move(c)) {}  // NOLINT
  ResolutionKey(EventIds e) : value(std::move(e)) {}    // NOLINT

  std::variant<QuestionId, Conditions, EventIds> value;
};

}  // namespace qv::data::v2

// Open enumerations in answers: a JSON string only (escapes resolved before
// matching), never the object form; written as the text form.
namespace qv::json {
template <class E>
struct Codec<data::v2::Open<E>> {
  static bool read(Reader& r, data::v2::Open<E>& out) {
    std::string_view s;
    if (!r.read_string_view(s)) return false;
    out = data::v2::Open<E>::from_str(s);
    return true;
  }
  static Value write(const data::v2::Open<E>& v) { return Value(v.text()); }
};
}  // namespace qv::json
