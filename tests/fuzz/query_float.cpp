// The query-string form of a float: every finite value reads back bit-exact,
// without an exponent.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "check.hpp"
#include "json/format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(double)) return 0;
  double v;
  std::memcpy(&v, data, sizeof v);
  const std::string text = qv::json::format_query_float(v);
  if (std::isnan(v)) {
    FUZZ_CHECK(text == "NaN");
    return 0;
  }
  if (std::isinf(v)) {
    FUZZ_CHECK(text == (v < 0 ? "-inf" : "inf"));
    return 0;
  }
  FUZZ_CHECK(text.find_first_not_of("-0123456789.") == std::string::npos);
  double back = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), back);
  FUZZ_CHECK(res.ec == std::errc{} && res.ptr == text.data() + text.size());
  FUZZ_CHECK(std::memcmp(&back, &v, sizeof v) == 0);
  // Whole values have no fractional part.
  if (v == std::trunc(v)) FUZZ_CHECK(text.find('.') == std::string::npos);
  return 0;
}
