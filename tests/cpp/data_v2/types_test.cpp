// The common types: open enumerations (never refuse a text, keep it), closed
// enumerations (exact texts, named refusals), and the allowance's decimals.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/query.hpp"
#include "data/v2/types/common.hpp"
#include "data/v2/types/wallet.hpp"
#include "json/decimal.hpp"
#include "json/writer.hpp"

namespace qv::data::v2 {
namespace {

template <class T>
std::string rewrite(std::string_view text) {
  auto r = json::read_document<T>(text);
  if (!r) return "error: " + r.error().to_string();
  return json::to_compact(json::to_value(std::move(r).value()));
}

TEST(V2OpenEnums, MatchExactlyAndKeepEveryOtherText) {
  EXPECT_EQ(TradeSide::from_str("BUY"), TradeSideKind::Buy);
  for (const char* t : {"buy", "Buy", " BUY", "", "IN"}) {
    SCOPED_TRACE(t);
    TradeSide s = TradeSide::from_str(t);
    EXPECT_TRUE(s.is_other());
    EXPECT_EQ(s.text(), t);
    EXPECT_EQ(query_text(s), t);
  }
  EXPECT_EQ(ActivitySide::from_str(""), ActivitySideKind::Empty);
  EXPECT_EQ(ActivitySide::from_str("IN"), ActivitySideKind::In);
  EXPECT_EQ(ActivitySide::from_str("OUT").text(), "OUT");
  EXPECT_EQ(ActivityType::from_str("REFERRAL_REWARD"), ActivityTypeKind::ReferralReward);
  EXPECT_EQ(ActivityType::from_str("TIP"), ActivityTypeKind::Tip);
  EXPECT_TRUE(ActivityType::from_str("REWARDS").is_other());
  EXPECT_TRUE(ActivityType::from_str("").is_other());
  EXPECT_EQ(PositionStatus::from_str("REDEEMABLE"), PositionStatusKind::Redeemable);
  EXPECT_EQ(PositionStatus::from_str("REDEEMABLE_LOST"), PositionStatusKind::RedeemableLost);
  EXPECT_TRUE(PositionStatus::from_str("REDEEMABLE ").is_other());
}

TEST(V2OpenEnums, ReadOnlyFromStringsAndWriteTheirText) {
  EXPECT_EQ(rewrite<TradeSide>(R"("\u0042UY")"), R"("BUY")");
  EXPECT_EQ(rewrite<TradeSide>(R"("sell")"), R"("sell")");
  EXPECT_EQ(rewrite<ActivitySide>(R"("")"), R"("")");
  EXPECT_EQ(rewrite<PositionStatus>(R"("")"), R"("")");
  EXPECT_EQ(rewrite<ActivitySide>("null"), "error: invalid type: null, expected a string at line 1 column 4");
  EXPECT_EQ(rewrite<TradeSide>("1"), "error: invalid type: integer `1`, expected a string at line 1 column 1");
  EXPECT_EQ(rewrite<TradeSide>(R"({"BUY":null})"), "error: invalid type: map, expected a string at line 1 column 0");
  EXPECT_EQ(rewrite<ActivityType>(""), "error: EOF while parsing a value at line 1 column 0");
}

TEST(V2ClosedEnums, ParseExactlyAndNameTheEnumerationWhenRefusing) {
  EXPECT_EQ(parse<TimePeriod>("day").value(), TimePeriod::Day);
  EXPECT_EQ(parse<TimePeriod>("DAY").error(), "unknown TimePeriod: DAY");
  EXPECT_EQ(parse<TimePeriod>(" day").error(), "unknown TimePeriod:  day");
  EXPECT_TRUE(parse<PnlInterval>("12h"));
  EXPECT_TRUE(parse<PnlFidelity>("12h"));
  EXPECT_EQ(parse<PricesInterval>("12h").error(), "unknown PricesInterval: 12h");
  EXPECT_TRUE(parse<PricesInterval>("1h"));
  EXPECT_EQ(parse<PnlInterval>("1h").error(), "unknown PnlInterval: 1h");
  EXPECT_TRUE(parse<PnlFidelity>("18h"));
  EXPECT_TRUE(parse<PnlFidelity>("3h"));
  EXPECT_TRUE(parse<FilterType>("TOKENS"));
  EXPECT_TRUE(parse<PositionSortBy>("TOKENS"));
  EXPECT_EQ(parse<ActivitySortBy>("TOKENS").error(), "unknown ActivitySortBy: TOKENS");
  EXPECT_EQ(parse<ComboPositionSortBy>("x").error(), "unknown ComboPositionSortBy: x");
  EXPECT_EQ(parse<ComboPositionStatus>("open").error(), "unknown ComboPositionStatus: open");
  EXPECT_EQ(parse<LeaderboardBoard>("VOL").error(), "unknown LeaderboardBoard: VOL");
  EXPECT_EQ(core::query_text(PositionSortBy::CurrentValue), "CURRENT_VALUE");
  EXPECT_EQ(core::query_text(PnlInterval::OneMonth), "1m");
}

// Each closed enumeration: its texts in declaration order, each parsed back
// to its value and sent as itself; anything else refused naming the type.
template <ClosedEnum E>
void expect_closed(const char* name, std::vector<std::string_view> texts, std::string_view refused) {
  SCOPED_TRACE(name);
  const auto& table = json::enum_table<E>;
  ASSERT_EQ(table.words.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(table.words[i].first, texts[i]);
    EXPECT_EQ(static_cast<std::size_t>(table.words[i].second), i);
    auto parsed = parse<E>(texts[i]);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(core::query_text(parsed.value()), texts[i]);
  }
  EXPECT_EQ(parse<E>(refused).error(), std::string("unknown ") + name + ": " + std::string(refused));
}

TEST(V2ClosedEnums, EveryTextInDeclarationOrderAndEveryRefusal) {
  expect_closed<TimePeriod>("TimePeriod", {"day", "week", "month", "all"}, "Day");
  expect_closed<PnlInterval>("PnlInterval", {"max", "all", "1m", "1w", "1d", "12h", "6h"}, "1h");
  expect_closed<PricesInterval>("PricesInterval", {"max", "all", "1m", "1w", "1d", "6h", "1h"}, "12h");
  expect_closed<PnlFidelity>("PnlFidelity", {"1d", "18h", "12h", "3h", "1h"}, "6h");
  expect_closed<PositionSortBy>("PositionSortBy",
                                {"CURRENT_VALUE", "PRICE", "TOKENS", "UNREALIZED_PNL", "REALIZED_PNL", "TOTAL_PNL",
                                 "TIMESTAMP"},
                                "current_value");
  expect_closed<ComboPositionSortBy>("ComboPositionSortBy", {"FIRST_ENTRY", "ENTRY_COST", "CURRENT_VALUE", "UPDATED"},
                                     "UPDATED ");
  expect_closed<ComboPositionStatus>(
      "ComboPositionStatus", {"OPEN", "REDEEMABLE", "PARTIAL", "RESOLVED_WIN", "RESOLVED_LOSS", "RESOLVED_PARTIAL"},
      "CLOSED");
  expect_closed<FilterType>("FilterType", {"CASH", "TOKENS"}, "");
  expect_closed<LeaderboardBoard>("LeaderboardBoard", {"PNL", "VOLUME"}, "pnl");
  expect_closed<ActivitySortBy>("ActivitySortBy", {"TIMESTAMP"}, "TIMESTAMPS");
}

TEST(V2Allowance, MaxDecimalsAndOtherTexts) {
  struct Case {
    const char* sent;
    const char* written;  // the JSON written back
  };
  const Case cases[] = {
      // Unlimited stays unlimited: null would read back as "no allowance".
      {"max", R"("max")"},
      {"\\u006dax", R"("max")"},
      {"MAX", R"("MAX")"},
      {" max", R"(" max")"},
      {"1000000", R"("1000000")"},
      {"1.50", R"("1.50")"},
      {"+5", R"("5")"},
      {"-3", R"("-3")"},
      {"-0", R"("0")"},
      {"-0.00", R"("0.00")"},
      {"+007.50", R"("7.50")"},
      {".5", R"("0.5")"},
      {"-.5", R"("-0.5")"},
      {"5.", R"("5")"},
      {"1_000", R"("1000")"},
      {"1__0_", R"("10")"},
      {"1e6", R"("1e6")"},
      {"0x10", R"("0x10")"},
      {"1.2.3", R"("1.2.3")"},
      {"_5", R"("_5")"},
      {"+_5", R"("+_5")"},
      {"._5", R"("._5")"},
      {"12 ", R"("12 ")"},
      {"", R"("")"},
      {"-", R"("-")"},
      {".", R"(".")"},
      {"79228162514264337593543950335", R"("79228162514264337593543950335")"},
      {"79228162514264337593543950336", R"("79228162514264337593543950336")"},
      {"0.12345678901234567890123456789", R"("0.1234567890123456789012345679")"},
      {"0.12345678901234567890123456784x", R"("0.1234567890123456789012345678")"},
      {"0.1234567890123456789012345678.", R"("0.1234567890123456789012345678.")"},
      // 29 significant digits do not fit: the 29th decides, the scale keeps 27.
      {"7.9228162514264337593543950336", R"("7.922816251426433759354395034")"},
      {"7.9228162514264337593543950335", R"("7.9228162514264337593543950335")"},
      // Rounding up past 96 bits takes one more digit off.
      {"7.92281625142643375935439503355", R"("7.922816251426433759354395034")"},
      {"7.92281625142643375935439503354", R"("7.9228162514264337593543950335")"},
      {"79228162514264337593543950335.5", R"("79228162514264337593543950335.5")"},
      {"79228162514264337593543950335.4", R"("79228162514264337593543950335")"},
      // A rounding digit met at scale 0 without a carry rounds the integer.
      {"7922816251426433759354395034.5", R"("7922816251426433759354395035")"},
      {"7922816251426433759354395034.4", R"("7922816251426433759354395034")"},
      {"-7922816251426433759354395034.5", R"("-7922816251426433759354395035")"},
      // An underscore where the deciding digit would stand: the next decides.
      {"0.1234567890123456789012345678_9", R"("0.1234567890123456789012345679")"},
      {"0.1234567890123456789012345678_x", R"("0.1234567890123456789012345678_x")"},
      {"0.1234567890123456789012345678 9", R"("0.1234567890123456789012345678 9")"},
      {"-0.00000000000000000000000000005", R"("-0.0000000000000000000000000001")"},
      {"-0.00000000000000000000000000004", R"("0.0000000000000000000000000000")"},
      {"1.500", R"("1.500")"},
      {"0007", R"("7")"},
      {"1.5e3", R"("1.5e3")"},
      {"--1", R"("--1")"},
      {"+-1", R"("+-1")"},
      {"1-", R"("1-")"},
      {"\\u0031", R"("1")"},
      // A real token allowance: beyond 96 bits, kept as sent.
      {"115792089237316195423570985008687907853269984665640564039457584007913129639935",
       R"("115792089237316195423570985008687907853269984665640564039457584007913129639935")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    std::string contract = std::string(R"({"amount":")") + c.sent +
                           R"(","approved":true,"feature":"f","id":"i","spender":"s","standard":"d","token":"t"})";
    EXPECT_EQ(rewrite<ApprovalContract>(contract),
              std::string(R"({"amount":)") + c.written +
                  R"(,"approved":true,"feature":"f","id":"i","spender":"s","standard":"d","token":"t"})");
  }
  EXPECT_EQ(Allowance::classify("\x6d" "ax").kind, Allowance::Kind::Max);
  EXPECT_EQ(rewrite<ApprovalContract>(R"([null,false,"f","i","s","d","t"])"),
            R"({"amount":null,"approved":false,"feature":"f","id":"i","spender":"s","standard":"d","token":"t"})");
  EXPECT_EQ(rewrite<ApprovalContract>(R"({"approved":false,"feature":"f","id":"i","spender":"s","standard":"d","token":"t"})"),
            R"({"amount":null,"approved":false,"feature":"f","id":"i","spender":"s","standard":"d","token":"t"})");
}

// What is written reads back to the same allowance: Max stays Max, an amount
// keeps its scale, another text stays byte for byte, none stays none.
TEST(V2Allowance, WrittenContractsReadBackEqual) {
  for (const char* amount : {R"("max")", R"("1.50")", R"("-0.00")", R"("MAX")", R"("1e6")", "null"}) {
    SCOPED_TRACE(amount);
    const std::string text = std::string(R"({"amount":)") + amount +
                             R"(,"approved":true,"feature":"f","id":"i","spender":"s","standard":"d","token":"t"})";
    auto first = json::read_document<ApprovalContract>(text);
    ASSERT_TRUE(first) << first.error().to_string();
    auto again = json::read_document<ApprovalContract>(json::to_compact(json::to_value(*first)));
    ASSERT_TRUE(again) << again.error().to_string();
    EXPECT_EQ(again->amount, first->amount);
  }
  auto max = json::read_document<ApprovalContract>(
      R"({"amount":"max","approved":true,"feature":"f","id":"i","spender":"s","standard":"d","token":"t"})");
  ASSERT_TRUE(max && max->amount);
  EXPECT_EQ(max->amount->kind, Allowance::Kind::Max);
}

TEST(V2Decimal, TheLenientRuleKeepsSignMantissaAndScale) {
  struct Case {
    const char* text;
    bool negative;
    std::uint64_t mantissa;
    unsigned scale;
  };
  const Case cases[] = {
      {"1.50", false, 150, 2}, {"-0", false, 0, 0},    {"-0.00", false, 0, 2}, {"+007.50", false, 750, 2},
      {".5", false, 5, 1},     {"5.", false, 5, 0},    {"1_000", false, 1000, 0}, {"-3", true, 3, 0},
      {"-.5", true, 5, 1},     {"0.000", false, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto d = json::Decimal::parse_lenient(c.text);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->negative(), c.negative);
    EXPECT_TRUE(d->mantissa() == json::Decimal::Mantissa(c.mantissa));
    EXPECT_EQ(d->scale(), c.scale);
  }
  // 2^96 - 1 is the largest mantissa; the next integer is no decimal.
  auto top = json::Decimal::parse_lenient("79228162514264337593543950335");
  ASSERT_TRUE(top);
  EXPECT_TRUE(top->mantissa() == json::Decimal::kMaxMantissa);
  EXPECT_FALSE(json::Decimal::parse_lenient("79228162514264337593543950336"));
  // 28 fractional digits are kept; the 29th rounds.
  auto fine = json::Decimal::parse_lenient("0.00000000000000000000000000019");
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->scale(), 28);
  EXPECT_EQ(fine->to_string(), "0.0000000000000000000000000002");
  for (const char* refused : {"", "+", "-", ".", "_1", "-_1", "._1", "1..2", "1e3", " 1", "1 ", "0x1", "1,0", "１"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(json::Decimal::parse_lenient(refused));
  }
}

}  // namespace
}  // namespace qv::data::v2
