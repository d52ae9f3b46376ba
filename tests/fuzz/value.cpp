// The free-form value reader and the compact writer: whatever is read writes
// out as text that reads back to the same value and writes out the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "json/parse.hpp"
#include "json/writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (auto dup : {qv::json::DuplicateKeys::LastWins, qv::json::DuplicateKeys::FirstWins}) {
    auto value = qv::json::parse_value(text, dup);
    if (!value) {
      (void)value.error().to_string();
      continue;
    }
    const std::string written = qv::json::to_compact(value.value());
    auto again = qv::json::parse_value(written);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.value() == value.value());
    FUZZ_CHECK(qv::json::to_compact(again.value()) == written);
  }
  return 0;
}
