/*
 * Checks and repairs UTF-8. sequence classifies one sequence from its lead byte and the allowed
 * range of its second byte. valid_utf8_prefix runs sequence with an eight-byte ASCII fast path and
 * stops at the first ill-formed sequence. lossy_utf8 copies that prefix in one append, then walks
 * the rest, replacing each maximal ill-formed subpart with kReplacement.
 */
#include "json/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace qv::json {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at p (1..4), or 0 when it is
// ill-formed; in that case *bad is the length of its maximal subpart (>= 1),
// which is replaced by one U+FFFD.
inline std::size_t sequence(const unsigned char* p, const unsigned char* end, std::size_t* bad) noexcept {
  unsigned char b = p[0];
  if (b < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    need = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 3;
    // The narrowed second-byte ranges reject overlong forms (E0, F0), encoded surrogates (ED) and
    // values past the code space (F4).
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    *bad = 1;
    return 0;
  }
  std::size_t avail = std::size_t(end - p);
  std::size_t i = 1;
  // A bad second byte leaves only the lead byte as the subpart: for "\xED\xA0\x80", bad = 1 here,
  // then A0 and 80 each fail as lead bytes, giving three replacements in all.
  if (i >= avail || p[i] < lo || p[i] > hi) {
    *bad = i;
    return 0;
  }
  for (i = 2; i < need; ++i) {
    // bad = i counts the valid bytes read so far: "\xE2\x82A" stops at i = 2, so E2 82 become one
    // replacement and A is kept.
    if (i >= avail || p[i] < 0x80 || p[i] > 0xBF) {
      *bad = i;
      return 0;
    }
  }
  return need;
}

inline bool ascii8(const unsigned char* p) noexcept {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return (w & 0x8080808080808080ull) == 0;
}

}  // namespace

std::size_t valid_utf8_prefix(std::string_view bytes) noexcept {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  auto start = p;
  auto end = p + bytes.size();
  while (p < end) {
    // ascii8 reads exactly eight bytes, hence the length check before it.
    if (end - p >= 8 && ascii8(p)) {
      p += 8;
      continue;
    }
    std::size_t bad;
    std::size_t n = sequence(p, end, &bad);
    if (n == 0) break;
    p += n;
  }
  return std::size_t(p - start);
}

std::string lossy_utf8(std::string_view bytes) {
  std::size_t ok = valid_utf8_prefix(bytes);
  if (ok == bytes.size()) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 16);
  out.append(bytes.data(), ok);
  auto p = reinterpret_cast<const unsigned char*>(bytes.data()) + ok;
  auto end = reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size();
  while (p < end) {
    std::size_t bad = 0;
    std::size_t n = sequence(p, end, &bad);
    if (n) {
      out.append(reinterpret_cast<const char*>(p), n);
      p += n;
    } else {
      out += kReplacement;
      p += bad;
    }
  }
  return out;
}

void lossy_utf8_in_place(std::string& text) {
  if (valid_utf8_prefix(text) == text.size()) return;
  text = lossy_utf8(text);
}

}  // namespace qv::json
