// The compact writer, the float forms and the write/read round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "json/json.hpp"

namespace {

using qv::json::format_float;
using qv::json::format_query_float;
using qv::json::Value;

TEST(Format, DisplayFloat) {
  const std::pair<double, const char*> cases[] = {
      {5.0, "5.0"},
      {0.5, "0.5"},
      {0.00001, "0.00001"},
      {0.000012, "0.000012"},
      {0.0000099, "9.9e-6"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e+16"},
      {2.5e20, "2.5e+20"},
      {1.5e300, "1.5e+300"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-1.25, "-1.25"},
      {123.456, "123.456"},
      {0.1 + 0.2, "0.30000000000000004"},
      {18446744073709551616.0, "1.8446744073709552e+19"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
  };
  for (const auto& [v, s] : cases) EXPECT_EQ(format_float(v), s) << s;
}

TEST(Format, QueryFloat) {
  const std::pair<double, const char*> cases[] = {
      {5.0, "5"},
      {100.0, "100"},
      {0.5, "0.5"},
      {1e-7, "0.0000001"},
      {-0.0, "-0"},
      {1e21, "1000000000000000000000"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-2.5, "-2.5"},
      {std::nan(""), "NaN"},
      {INFINITY, "inf"},
      {-INFINITY, "-inf"},
  };
  for (const auto& [v, s] : cases) EXPECT_EQ(format_query_float(v), s) << s;
  // The longest plain form still reads back.
  std::string tiny = format_query_float(5e-324);
  EXPECT_EQ(std::strtod(tiny.c_str(), nullptr), 5e-324);
}

TEST(Writer, StringEscapes) {
  const std::pair<std::string, const char*> cases[] = {
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"/\x7f", "\"/\x7f\""},
      {"caf\xC3\xA9 \xE2\x80\xA8", "\"caf\xC3\xA9 \xE2\x80\xA8\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(qv::json::to_compact(Value(in)), out);
}

TEST(Writer, Scalars) {
  Value arr = Value::array();
  arr.push_back(Value());
  arr.push_back(Value::boolean(true));
  arr.push_back(Value::boolean(false));
  arr.push_back(Value::u64(UINT64_MAX));
  arr.push_back(Value::i64(INT64_MIN));
  arr.push_back(Value(7.0));
  arr.push_back(Value(std::nan("")));
  arr.push_back(Value(-INFINITY));
  arr.push_back(Value::array());
  arr.push_back(Value::object());
  EXPECT_EQ(qv::json::to_compact(arr), "[null,true,false,18446744073709551615,-9223372036854775808,7.0,null,null,[],{}]");
}

// Generated values written and read back must be equal, kind for kind.
class Gen {
 public:
  explicit Gen(uint64_t seed) : rng_(seed) {}
  Value value(int depth) {
    switch (pick(depth > 3 ? 6 : 8)) {
      case 0: return Value();
      case 1: return Value::boolean(pick(2) == 1);
      case 2: return Value::u64(rng_() >> pick(64));
      case 3: return Value::i64(-int64_t(rng_() >> (1 + pick(63))) - 1);
      case 4: return Value(finite_double());
      case 5: return Value(text());
      case 6: {
        Value a = Value::array();
        for (int n = pick(5); n > 0; --n) a.push_back(value(depth + 1));
        return a;
      }
      default: {
        Value o = Value::object();
        for (int n = pick(5); n > 0; --n) o.insert(text(), value(depth + 1));
        return o;
      }
    }
  }

 private:
  int pick(int n) { return int(rng_() % uint64_t(n)); }
  double finite_double() {
    for (;;) {
      double d;
      uint64_t bits = rng_();
      std::memcpy(&d, &bits, sizeof d);
      if (std::isfinite(d)) return pick(4) == 0 ? double(int64_t(rng_() % 100000)) / 100.0 : d;
    }
  }
  std::string text() {
    static const char* pieces[] = {"a", "Z", "0", " ", "\"", "\\", "/", "\n", "\x01", "\x7f",
                                   "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "key"};
    std::string s;
    for (int n = pick(6); n > 0; --n) s += pieces[pick(14)];
    return s;
  }
  std::mt19937_64 rng_;
};

TEST(Writer, RoundTrip) {
  Gen gen(12345);
  for (int i = 0; i < 500; ++i) {
    Value v = gen.value(0);
    std::string text = qv::json::to_compact(v);
    auto back = qv::json::parse_value(text);
    ASSERT_TRUE(back.ok()) << text << ": " << back.error().to_string();
    ASSERT_TRUE(*back == v) << text;
    EXPECT_EQ(qv::json::to_compact(*back), text);
  }
}

}  // namespace
