// The lossy UTF-8 pass: its output is valid, valid input is left alone, and a
// second pass changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "json/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = qv::json::lossy_utf8(bytes);
  FUZZ_CHECK(qv::json::valid_utf8_prefix(text) == text.size());
  if (qv::json::valid_utf8_prefix(bytes) == bytes.size()) FUZZ_CHECK(text == bytes);
  FUZZ_CHECK(qv::json::lossy_utf8(text) == text);
  std::string in_place(bytes);
  qv::json::lossy_utf8_in_place(in_place);
  FUZZ_CHECK(in_place == text);
  return 0;
}
