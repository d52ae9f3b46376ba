// Lossy UTF-8 decoding of bodies.
#include <gtest/gtest.h>

#include <string>

#include "json/utf8.hpp"

namespace {

TEST(LossyUtf8, MaximalSubparts) {
  // The expected replacement sequence; each maximal invalid subpart of the input becomes one copy
  // of R, so a truncated three-byte prefix before "A" gives a single R, while bytes that can start
  // no valid sequence each give their own.
  const std::string R = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain ascii text, long enough for the wide path", "plain ascii text, long enough for the wide path"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},
      {"\xE2\x82" "A", R + "A"},
      {"\xC0\xAF", R + R},
      {"\xED\xA0\x80", R + R + R},
      {"\xF0\x9F\x98", R},
      {"\xF0\x9F\x98" "abcdefgh", R + "abcdefgh"},
      {"\x80", R},
      {"\xBF\xBF", R + R},
      {"\xF5\x80", R + R},
      {"\xF4\x90\x80\x80", R + R + R + R},
      {"\xE0\x80\x80", R + R + R},
      {"a\xFF" "b", "a" + R + "b"},
      {"12345678\xC3", "12345678" + R},
      {"\xC3\xC3\xA9", R + "\xC3\xA9"},
  };
  // The copying form and the in-place form must give the same output for every case.
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(qv::json::lossy_utf8(in), out);
    std::string s = in;
    qv::json::lossy_utf8_in_place(s);
    EXPECT_EQ(s, out);
  }
}

}  // namespace
