// The common types: open enumerations (never refuse a text, keep it), closed
// enumerations (exact texts, named refusals), and the allowance's decimals.
#include <gtest/gtest.h>

#include <string>

#include "core/query.hpp"
#include "data/v2/types/common.hpp"
#include "data/v2/types/wallet.hpp"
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

TEST(V2Allowance, MaxDecimalsAndOtherTexts) {
  struct Case {
    const char* sent;
    const char* written;  // the JSON written back
  };
  const Case cases[] = {
      {"max", R"("max")"},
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
}

}  // namespace
}  // namespace qv::data::v2
