#include "json/format.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace qv::json {

void append_float(std::string& out, double v) {
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-inf" : "inf";
    return;
  }
  // Shortest round-trip digits in scientific form: "-d.ddde±XX".
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const char* p = buf;
  const char* end = res.ptr;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  const char* e = static_cast<const char*>(std::memchr(p, 'e', size_t(end - p)));
  // Significant digits without the point.
  char digits[24];
  int nd = 0;
  for (const char* q = p; q < e; ++q)
    if (*q != '.') digits[nd++] = *q;
  // The exponent: "+16", "-06" (the buffer is not NUL-terminated).
  const char* ep = e + 1;
  bool eneg = *ep == '-';
  if (*ep == '+' || *ep == '-') ++ep;
  int exp = 0;
  std::from_chars(ep, end, exp);
  if (eneg) exp = -exp;
  if (v == 0.0) exp = 0;

  if (exp >= -5 && exp < 16) {
    if (exp >= 0) {
      int int_digits = exp + 1;
      for (int i = 0; i < int_digits; ++i) out += i < nd ? digits[i] : '0';
      out += '.';
      if (nd > int_digits)
        out.append(digits + int_digits, size_t(nd - int_digits));
      else
        out += '0';
    } else {
      out += "0.";
      out.append(size_t(-exp - 1), '0');
      out.append(digits, size_t(nd));
    }
    return;
  }
  out += digits[0];
  if (nd > 1) {
    out += '.';
    out.append(digits + 1, size_t(nd - 1));
  }
  out += 'e';
  out += exp < 0 ? '-' : '+';
  char eb[8];
  auto er = std::to_chars(eb, eb + sizeof eb, exp < 0 ? -exp : exp);
  out.append(eb, er.ptr);
}

std::string format_float(double v) {
  std::string s;
  append_float(s, v);
  return s;
}

std::string format_query_float(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  // From 2^53 up every double is whole, and fixed notation would print its
  // exact binary value (1e23 as 99999999999999991611392). The shortest
  // digits padded with zeros read back the same and are the fewest digits.
  constexpr double kExactDigitsFrom = 9007199254740992.0;  // 2^53
  if (std::fabs(v) >= kExactDigitsFrom) {
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string out;
    const char* p = buf;
    if (*p == '-') out += *p++;
    const char* e = static_cast<const char*>(std::memchr(p, 'e', size_t(res.ptr - p)));
    int exp = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), res.ptr, exp);
    std::size_t written = 0;
    for (const char* q = p; q < e; ++q) {
      if (*q == '.') continue;
      out += *q;
      ++written;
    }
    out.append(std::size_t(exp) + 1 - written, '0');
    return out;
  }
  // Below that, fixed notation without a precision gives the shortest digits
  // that read back; the longest case (the smallest subnormal) needs about
  // 330 bytes.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

}  // namespace qv::json
