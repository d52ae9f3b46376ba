// The order-book records read from realistic answers and written back, the
// reading rules that matter (missing, duplicate, wrong types, array form,
// depth), the exact decimal and the tick-size reader.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "clob/types.hpp"
#include "json/decimal.hpp"
#include "json/writer.hpp"

namespace qv::clob {
namespace {

// "ok <written compact JSON>" or the reader's message (no position).
template <class T>
std::string round_trip(std::string_view text) {
  // Reads the whole text as T and, on success, writes the record back; the written form puts
  // object keys in sorted order, drops keys the record does not know, writes absent optional
  // fields as null and gives f64 fields a fractional part, so 5 comes back as 5.0.
  auto r = json::read_document<T>(text);
  if (!r) return r.error().message;
  return "ok " + json::to_compact(json::to_value(r.value()));
}

using Reader = std::function<std::string(std::string_view)>;
// One table entry: the reader to call, its input and the exact text expected, so that reading and
// error wording are checked together.
struct Case {
  Reader read;
  std::string input;
  std::string want;
};

void run(const std::vector<Case>& cases) {
  // The input is streamed after a failure so each failing case names itself.
  for (const Case& c : cases) EXPECT_EQ(c.read(c.input), c.want) << c.input;
}

// A full market answer; it carries an unknown key, tags, twice, which must be neither an error nor
// written back, plus the free-form rewards object and integer numbers in f64 fields.
constexpr const char* kMarket =
    R"({"enable_order_book":true,"active":true,"closed":false,"archived":false,"accepting_orders":true,)"
    R"("accepting_order_timestamp":"2026-01-05T10:00:00Z","minimum_order_size":5,)"
    R"("minimum_tick_size":0.01,"condition_id":"0x5f1c0a","question_id":"0x9e2b",)"
    R"("question":"Will the harbour freeze over in 2027?","description":"Resolves yes if ...",)"
    R"("market_slug":"harbour-freeze-2027","end_date_iso":"2027-12-31T00:00:00Z",)"
    R"("neg_risk":false,"neg_risk_market_id":"","category":null,)"
    R"("rewards":{"rates":[{"asset_address":"0xabc","rewards_daily_rate":100}],"min_size":50,"max_spread":3.5},)"
    R"("tokens":[{"token_id":"7104","outcome":"Yes","price":0.125,"winner":false},)"
    R"({"token_id":"7105","outcome":"No","price":1,"winner":false}],"tags":["weather","tags twice"],"tags":[]})";

// The expected write-back of kMarket: keys sorted, tags gone, minimum_order_size and the second
// token price turned from 5 and 1 into 5.0 and 1.0, while rewards keeps its integers as read.
constexpr const char* kMarketWritten =
    R"({"accepting_orders":true,"active":true,"archived":false,"category":null,"closed":false,)"
    R"("condition_id":"0x5f1c0a","description":"Resolves yes if ...","enable_order_book":true,)"
    R"("end_date_iso":"2027-12-31T00:00:00Z","minimum_order_size":5.0,"minimum_tick_size":0.01,)"
    R"("neg_risk":false,"neg_risk_market_id":"","question":"Will the harbour freeze over in 2027?",)"
    R"("question_id":"0x9e2b","rewards":{"max_spread":3.5,"min_size":50,)"
    R"("rates":[{"asset_address":"0xabc","rewards_daily_rate":100}]},)"
    R"("tokens":[{"outcome":"Yes","price":0.125,"token_id":"7104","winner":false},)"
    R"({"outcome":"No","price":1.0,"token_id":"7105","winner":false}]})";

TEST(ClobRecords, SimpleReplies) {
  // Simple replies also accept the array form, which lists fields in declared order: too few
  // elements give an invalid length message, and one extra element is reported as trailing
  // characters. Duplicate known fields fail even with equal values, while duplicate unknown keys
  // such as extra are skipped. Integer readers refuse floats outright, so 5.0, 1e3 and even -0
  // (read as -0.0) are type errors, and a u32 takes at most 4294967295. The server time is a bare
  // integer document, so surrounding whitespace passes but a map does not.
  run({
      {round_trip<PriceResponse>, R"({"price":"0.525"})", R"(ok {"price":"0.525"})"},
      {round_trip<PriceResponse>, R"(["0.525"])", R"(ok {"price":"0.525"})"},
      {round_trip<PriceResponse>, R"({"price":0.525})",
       "invalid type: floating point `0.525`, expected a string"},
      {round_trip<PriceResponse>, R"(["0.5","x"])", "trailing characters"},
      {round_trip<PriceResponse>, R"([])", "invalid length 0, expected struct PriceResponse with 1 element"},
      {round_trip<PriceResponse>, R"({"Price":"1"})", "missing field `price`"},
      {round_trip<MidpointResponse>, R"({"mid":"0.5","extra":[1,{"a":null}],"extra":2})",
       R"(ok {"mid":"0.5"})"},
      {round_trip<SpreadResponse>, R"({"spread":"0.02"})",
       R"(ok {"ask":null,"bid":null,"spread":"0.02","token_id":null})"},
      {round_trip<SpreadResponse>, R"(["t","0.02","0.49","0.51"])",
       R"(ok {"ask":"0.51","bid":"0.49","spread":"0.02","token_id":"t"})"},
      {round_trip<SpreadResponse>, R"(["t","0.02","0.49"])",
       "invalid length 3, expected struct SpreadResponse with 4 elements"},
      {round_trip<SpreadResponse>, R"({"spread":"0.02","bid":0.49})",
       "invalid type: floating point `0.49`, expected a string"},
      {round_trip<FeeRateResponse>, R"({"base_fee":4294967295})", R"(ok {"base_fee":4294967295})"},
      {round_trip<FeeRateResponse>, R"({"base_fee":0})", R"(ok {"base_fee":0})"},
      {round_trip<FeeRateResponse>, R"({"base_fee":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {round_trip<FeeRateResponse>, R"({"base_fee":5.0})",
       "invalid type: floating point `5.0`, expected u32"},
      {round_trip<FeeRateResponse>, R"({"base_fee":-0})",
       "invalid type: floating point `-0.0`, expected u32"},
      {round_trip<FeeRateResponse>, R"({"base_fee":"5"})", "invalid type: string \"5\", expected u32"},
      {round_trip<NegRiskResponse>, R"({"neg_risk":true})", R"(ok {"neg_risk":true})"},
      {round_trip<NegRiskResponse>, R"({"neg_risk":"true"})",
       "invalid type: string \"true\", expected a boolean"},
      {round_trip<NegRiskResponse>, R"({"neg_risk":null})",
       "invalid type: null, expected a boolean"},
      {round_trip<NegRiskResponse>, R"({"neg_risk":true,"neg_risk":true})", "duplicate field `neg_risk`"},
      {round_trip<ServerTimeResponse>, " 1767225600\r\n", "ok 1767225600"},
      {round_trip<ServerTimeResponse>, "-5", "ok -5"},
      {round_trip<ServerTimeResponse>, R"("1767225600")",
       "invalid type: string \"1767225600\", expected i64"},
      {round_trip<ServerTimeResponse>, "1.0", "invalid type: floating point `1.0`, expected i64"},
      {round_trip<ServerTimeResponse>, "1e3", "invalid type: floating point `1000.0`, expected i64"},
      {round_trip<ServerTimeResponse>, R"({"time":1})", "invalid type: map, expected i64"},
      {round_trip<ServerTimeResponse>, "17 x", "trailing characters"},
      {round_trip<CalculatePriceResponse>, R"({"price":"0.53"})", R"(ok {"price":"0.53"})"},
  });
}

TEST(ClobRecords, Markets) {
  // Renames the first occurrence of a key so that field goes missing while the rest of the
  // realistic answer stays valid; the renamed key is then just an unknown key.
  auto missing = [](std::string_view drop) {
    std::string s = kMarket;
    const std::string key = "\"" + std::string(drop) + "\":";
    const auto at = s.find(key);
    s.replace(at, key.size(), "\"renamed_" + std::string(drop) + "\":");
    return s;
  };
  // Supplies condition_id, tokens, active, closed and archived, as every minimal record below
  // does, so that only the nesting inside rewards decides between ok_deep and deep.
  std::string deep = R"({"condition_id":"c","tokens":[],"active":true,"closed":true,"archived":true,"rewards":)";
  std::string ok_deep = deep;
  // 126 arrays inside the record itself (the record is the 1st level): fits.
  ok_deep += std::string(126, '[') + std::string(126, ']') + "}";
  // 127 arrays under the record make 128 levels, one more than the 127 of ok_deep, and must fail
  // with the recursion limit.
  deep += std::string(127, '[') + std::string(127, ']') + "}";
  // In the array form a Market has 17 positions: position 0 is condition_id, 2 the tokens (each
  // itself an array of token_id, outcome, price and winner), and 10 to 12 are active, closed and
  // archived; 16 elements are refused by length. The key conditionId is unknown, so condition_id
  // still counts as missing.
  run({
      {round_trip<Market>, kMarket, std::string("ok ") + kMarketWritten},
      {round_trip<Market>, missing("tokens"), "missing field `tokens`"},
      // Several missing: the first in declared order is reported.
      {round_trip<Market>, R"({"archived":true,"closed":true})", "missing field `condition_id`"},
      {round_trip<Market>, R"({"conditionId":"c","tokens":[],"active":true,"closed":true,"archived":true})",
       "missing field `condition_id`"},
      {round_trip<Market>,
       R"({"condition_id":"c","question_id":null,"question_id":"q","tokens":[],"active":true,"closed":true,"archived":true})",
       "duplicate field `question_id`"},
      {round_trip<Market>, R"({"condition_id":"c","tokens":null,"active":true,"closed":true,"archived":true})",
       "invalid type: null, expected a sequence"},
      {round_trip<Market>,
       R"({"condition_id":"c","tokens":[],"active":true,"closed":true,"archived":true,"minimum_order_size":"5"})",
       "invalid type: string \"5\", expected f64"},
      {round_trip<Market>,
       R"({"condition_id":"c","tokens":[],"active":true,"closed":true,"archived":true,"accepting_orders":1})",
       "invalid type: integer `1`, expected a boolean"},
      {round_trip<Market>, R"({"condition_id":"c","tokens":[{"token_id":"1"}],"active":true,"closed":true,"archived":true})",
       "missing field `outcome`"},
      {round_trip<Market>, ok_deep.substr(0, 0) + ok_deep, "ok " + [&] {
         // Every field left out is written back as null, and rewards returns with all 126 nested
         // arrays.
         std::string w = R"({"accepting_orders":null,"active":true,"archived":true,"category":null,"closed":true,)"
                         R"("condition_id":"c","description":null,"enable_order_book":null,"end_date_iso":null,)"
                         R"("minimum_order_size":null,"minimum_tick_size":null,"neg_risk":null,)"
                         R"("neg_risk_market_id":null,"question":null,"question_id":null,"rewards":)";
         return w + std::string(126, '[') + std::string(126, ']') + R"(,"tokens":[]})";
       }()},
      {round_trip<Market>, deep, "recursion limit exceeded"},
      // Inside the free-form rewards a repeated key is not an error: the last one wins.
      {[](std::string_view t) {
         // Reads Market directly and writes only its rewards value: the repeated b keeps its last
         // value {"x":null}, the keys come out as a then b, and 1 and 2.0 keep their integer and
         // float forms.
         auto r = json::read_document<Market>(t);
         return r ? json::to_compact(*r->rewards) : r.error().message;
       },
       R"({"condition_id":"c","tokens":[],"active":true,"closed":true,"archived":true,"rewards":{"b":1,"a":[1,2.0],"b":{"x":null}}})",
       R"({"a":[1,2.0],"b":{"x":null}})"},
      {round_trip<Market>,
       R"(["c",null,[["1","Yes",0.5,null]],null,null,null,null,null,null,null,true,false,false,null,null,null,null])",
       "ok " + std::string(R"({"accepting_orders":null,"active":true,"archived":false,"category":null,"closed":false,)"
                           R"("condition_id":"c","description":null,"enable_order_book":null,"end_date_iso":null,)"
                           R"("minimum_order_size":null,"minimum_tick_size":null,"neg_risk":null,)"
                           R"("neg_risk_market_id":null,"question":null,"question_id":null,"rewards":null,)"
                           R"("tokens":[{"outcome":"Yes","price":0.5,"token_id":"1","winner":null}]})")},
      {round_trip<Market>, R"(["c",null,[],null,null,null,null,null,null,null,true,false,false,null,null,null])",
       "invalid length 16, expected struct Market with 17 elements"},
      {round_trip<ListMarketsResponse>, R"({"data":[],"next_cursor":"LTE="})",
       R"(ok {"data":[],"next_cursor":"LTE="})"},
      {round_trip<ListMarketsResponse>, R"({"next_cursor":"LTE="})", "missing field `data`"},
      {round_trip<ListMarketsResponse>, R"({"data":null})", "invalid type: null, expected a sequence"},
  });
}

// A book answer mixing level forms: bids as objects, asks with one two-element array and one
// object, and prices and sizes in exponent form to show how decimals are rewritten.
constexpr const char* kBook =
    R"({"market":"0x5f1c0a","asset_id":"7104","timestamp":"1767225600123","hash":"3f2a9c",)"
    R"("bids":[{"price":"0.48","size":"1200.50"},{"price":"0.47","size":"35"}],)"
    R"("asks":[["0.52","10"],{"price":"5e-3","size":"1.5e3"}],)"
    R"("min_order_size":"5","tick_size":"0.01","neg_risk":false,"last_trade_price":"0.50"})";

TEST(ClobRecords, BookHistoryLastTradeTickSize) {
  // Replaces only the first occurrence, so a price edit touches the first bid, 0.48, and the asks
  // edits touch the array-form level.
  auto book_with = [](std::string_view from, std::string_view to) {
    std::string s = kBook;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // Price and size are exact decimals read from strings: 5e-3 and 1.5e3 come back as 0.005 and
  // 1500, while 1200.50 keeps its trailing zero. tick_size and timestamp are plain strings taken
  // as written, so numbers there are type errors. Missing required fields are named in declared
  // order, so the answer lacking both market and hash names market; optional ones come back null.
  // History points need an i64 t, with 2^63 out of range, and an f64 p written as 1.0; each
  // last-trade field is optional and side is free text.
  run({
      {round_trip<OrderBook>, kBook,
       R"(ok {"asks":[{"price":"0.52","size":"10"},{"price":"0.005","size":"1500"}],"asset_id":"7104",)"
       R"("bids":[{"price":"0.48","size":"1200.50"},{"price":"0.47","size":"35"}],"hash":"3f2a9c",)"
       R"("last_trade_price":"0.50","market":"0x5f1c0a","min_order_size":"5","neg_risk":false,)"
       R"("tick_size":"0.01","timestamp":"1767225600123"})"},
      {round_trip<OrderBook>, book_with(R"("tick_size":"0.01")", R"("tick_size":0.01)"),
       "invalid type: floating point `0.01`, expected a string"},
      {round_trip<OrderBook>, book_with(R"("price":"0.48")", R"("price":0.48)"),
       "invalid type: floating point `0.48`, expected a decimal number"},
      {round_trip<OrderBook>, book_with(R"("price":"0.48")", R"("price":"abc")"),
       "invalid value: string \"abc\", expected a decimal number"},
      {round_trip<OrderBook>, book_with(R"("price":"0.48")", R"("price":"")"),
       "invalid value: string \"\", expected a decimal number"},
      {round_trip<OrderBook>, book_with(R"(["0.52","10"])", R"(["0.52"])"),
       "invalid length 1, expected struct OrderLevel with 2 elements"},
      {round_trip<OrderBook>, book_with(R"(["0.52","10"])", R"(["0.52","10","1"])"), "trailing characters"},
      {round_trip<OrderBook>, book_with(R"("timestamp":"1767225600123")", R"("timestamp":1767225600123)"),
       "invalid type: integer `1767225600123`, expected a string"},
      {round_trip<OrderBook>, R"({"asset_id":"a","bids":[],"asks":[],"timestamp":"t"})", "missing field `market`"},
      {round_trip<OrderBook>, R"({"market":"m","asset_id":"a","bids":[],"timestamp":"t","hash":"h"})",
       "missing field `asks`"},
      {round_trip<OrderBook>, R"({"market":"m","asset_id":"a","bids":null,"asks":[],"timestamp":"t","hash":"h"})",
       "invalid type: null, expected a sequence"},
      {round_trip<OrderBook>,
       R"({"market":"m","asset_id":"a","bids":[],"bids":[],"asks":[],"timestamp":"t","hash":"h"})",
       "duplicate field `bids`"},
      {round_trip<OrderBook>, R"({"market":"m","asset_id":"a","bids":[],"asks":[],"timestamp":"t","hash":"h"})",
       R"(ok {"asks":[],"asset_id":"a","bids":[],"hash":"h","last_trade_price":null,"market":"m",)"
       R"("min_order_size":null,"neg_risk":null,"tick_size":null,"timestamp":"t"})"},
      {round_trip<PricesHistoryResponse>, R"({"history":[{"t":1767225600,"p":1},{"p":0.5,"t":-1}]})",
       R"(ok {"history":[{"p":1.0,"t":1767225600},{"p":0.5,"t":-1}]})"},
      {round_trip<PricesHistoryResponse>, R"({"history":[]})", R"(ok {"history":[]})"},
      {round_trip<PricesHistoryResponse>, R"({"history":[{"t":1.0,"p":1}]})",
       "invalid type: floating point `1.0`, expected i64"},
      {round_trip<PricesHistoryResponse>, R"({"history":[{"t":"1","p":1}]})",
       "invalid type: string \"1\", expected i64"},
      {round_trip<PricesHistoryResponse>, R"({"history":[{"t":9223372036854775808,"p":1}]})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {round_trip<PricesHistoryResponse>, R"({"history":[{"t":1,"p":"0.5"}]})",
       "invalid type: string \"0.5\", expected f64"},
      {round_trip<PricesHistoryResponse>, R"({"history":[{}]})", "missing field `t`"},
      {round_trip<LastTradePriceResponse>, "{}",
       R"(ok {"last_trade_price":null,"price":null,"side":null,"timestamp":null,"token_id":null})"},
      {round_trip<LastTradePriceResponse>, R"({"price":0.5})",
       "invalid type: floating point `0.5`, expected a string"},
      {round_trip<LastTradePriceResponse>, R"({"side":"sideways","price":"0.5"})",
       R"(ok {"last_trade_price":null,"price":"0.5","side":"sideways","timestamp":null,"token_id":null})"},
  });
}

TEST(ClobRecords, TickSizeTakesTextOrNumbers) {
  struct TickCase {
    std::string value;
    std::string want;  // the text, or the error message
  };
  // Strings are taken verbatim, even when empty; integers keep their digits up to
  // 18446744073709551615, and the next integer, 2^64, falls back to a float. Floats are written in
  // a shortest form that uses an exponent for very small or large values (0.000001 gives 1e-6,
  // 1e16 gives 1e+16) but keeps a .0 on whole values (1e2 gives 100.0, -0 gives -0.0). Syntax and
  // depth errors come before the type check, so [1,] reports a trailing comma rather than the
  // tick-size message.
  const std::vector<TickCase> cases = {
      {R"("0.01")", "0.01"},  {"0.01", "0.01"},         {"0.001", "0.001"},      {"1", "1"},
      {"1.0", "1.0"},          {"1e-4", "0.0001"},       {"0.000001", "1e-6"},    {"-0.5", "-0.5"},
      {"1e16", "1e+16"},       {"1e2", "100.0"},         {"2.5e20", "2.5e+20"},   {"-5", "-5"},
      {"-0", "-0.0"},          {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "1.8446744073709552e+19"},
      {R"("abc")", "abc"},     {R"("")", ""},
      {"null", "expected string or number for tick size"},
      {"true", "expected string or number for tick size"},
      {"[0.01]", "expected string or number for tick size"},
      {R"({"a":1})", "expected string or number for tick size"},
      {std::string(200, '[') + std::string(200, ']'), "recursion limit exceeded"},
      {"[1,]", "trailing comma"},
  };
  for (const TickCase& c : cases) {
    // Each value is wrapped as the only field of an object, so only the field reader is exercised.
    auto r = json::read_document<TickSizeResponse>(R"({"minimum_tick_size":)" + c.value + "}");
    // Compares the text read or, on failure, the error message against the same want column.
    EXPECT_EQ(r ? r->minimum_tick_size : r.error().message, c.want) << c.value;
  }
  // In the array form of the whole record the single position is the tick size, whereas the same
  // [0.01] as the field's value is refused above.
  auto positional = json::read_document<TickSizeResponse>("[0.01]");
  ASSERT_TRUE(positional);
  EXPECT_EQ(positional->minimum_tick_size, "0.01");
  EXPECT_EQ(round_trip<TickSizeResponse>("{}"), "missing field `minimum_tick_size`");
  // A number read in is written back as the string it became.
  EXPECT_EQ(round_trip<TickSizeResponse>(R"({"minimum_tick_size":0.1})"), R"(ok {"minimum_tick_size":"0.1"})");
}

TEST(ClobRecords, CalculatePriceBodyIsSortedText) {
  // Initialized as token_id, side and amount; the written body sorts the keys and spells the side
  // in capitals.
  CalculatePriceParams p{"123", OrderSide::Buy, "10"};
  EXPECT_EQ(json::to_compact(json::to_value(p)), R"({"amount":"10","side":"BUY","token_id":"123"})");
  p.side = OrderSide::Sell;
  p.amount = "1e3 ";  // never parsed
  EXPECT_EQ(json::to_compact(json::to_value(p)), R"({"amount":"1e3 ","side":"SELL","token_id":"123"})");
}

TEST(Decimal, ParsesAndWritesExactly) {
  struct DecCase {
    const char* text;
    const char* written;  // nullptr: refused
  };
  // Parsing folds any exponent into the scale: -2.50e-2 is mantissa 250 at scale 2 + 2 = 4,
  // written -0.0250, and 1.5e3 is 15 at scale 1 − 3 = −2, so the mantissa becomes 1500 at scale 0.
  // A leading + and leading zeros are dropped, but the sign of zero and trailing zeros stay. The
  // mantissa is limited to 2^96 − 1 and the scale to 28, so 1.5e-28 (scale 29) is refused while
  // 1e28 fits; a zero mantissa stays 0 whatever its exponent.
  const DecCase cases[] = {
      {"0.50", "0.50"},
      {"100", "100"},
      {"-0.00", "-0.00"},
      {"+1.5", "1.5"},
      {"007.10", "7.10"},
      {"5e-3", "0.005"},
      {"1.25e1", "12.5"},
      {"1.25E+2", "125"},
      {"1.5e3", "1500"},
      {"1e0", "1"},
      {"-2.50e-2", "-0.0250"},
      {"79228162514264337593543950335", "79228162514264337593543950335"},  // 2^96 - 1
      {"79228162514264337593543950336", nullptr},
      {"0.0000000000000000000000000001", "0.0000000000000000000000000001"},  // scale 28
      {"0.00000000000000000000000000001", nullptr},                          // scale 29
      {"1e-28", "0.0000000000000000000000000001"},
      {"1e-29", nullptr},
      {"1.5e-27", "0.0000000000000000000000000015"},
      {"1.5e-28", nullptr},
      {"1e28", "10000000000000000000000000000"},
      {"1e29", nullptr},
      {"7.9228162514264337593543950335e28", "79228162514264337593543950335"},
      {"1e99999999999999999999", nullptr},
      {"0e99999999999999999999", "0"},  // zero stays exactly zero
      {"", nullptr},
      {".5", nullptr},
      {"5.", nullptr},
      {"-", nullptr},
      {"1,000", nullptr},
      {" 1", nullptr},
      {"1 ", nullptr},
      {"1e", nullptr},
      {"e5", nullptr},
      {"1e+", nullptr},
      {"0x10", nullptr},
      {"NaN", nullptr},
      {"1_000", nullptr},
      {"--1", nullptr},
  };
  // A null written column means the text must be refused; otherwise it must parse and write back
  // exactly that text.
  for (const DecCase& c : cases) {
    auto d = json::Decimal::parse(c.text);
    if (!c.written) {
      EXPECT_FALSE(d) << c.text;
      continue;
    }
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(d->to_string(), c.written) << c.text;
  }
  const auto half = json::Decimal::parse("0.50");
  // 0.50 is held as mantissa 50 at scale 2, while 0.5 is 5 at scale 1, so the two compare unequal
  // though numerically the same.
  EXPECT_EQ(half->mantissa(), 50u);
  EXPECT_EQ(half->scale(), 2);
  EXPECT_NE(json::Decimal::parse("0.5"), half);  // the scale is part of the value
}

}  // namespace
}  // namespace qv::clob
