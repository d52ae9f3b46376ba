/*
 * Parses URL text into components, resolves relative references against a base, and serialises the
 * result into one string with stored offsets for each component. Input goes through preprocess and
 * then parse_parts, which finds the scheme and branches to file, special-authority,
 * non-special-authority, path-only or opaque handling, filling a Parts record. Hosts pass through
 * percent-decoding, IDNA via libidn2, and IPv4/IPv6 normalisation. UrlBuilderAccess::build turns
 * Parts into a Url, and parts() splits a Url back so that join_path can resolve a path and query
 * against it.
 */
#include "core/url.hpp"
#include "util/ascii.hpp"

#include <idn2.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace qv::core {

// ---- error texts -------------------------------------------------------------

namespace {

struct UrlErrorInfo {
  std::string_view text;
  std::string_view name;
};

// Indexed directly by the numeric value of UrlErrorKind, so the rows must follow the enum's
// declaration order and cover every kind.
constexpr UrlErrorInfo kUrlErrors[] = {
    {"relative URL without a base", "RelativeUrlWithoutBase"},
    {"relative URL with a cannot-be-a-base base", "RelativeUrlWithCannotBeABaseBase"},
    {"empty host", "EmptyHost"},
    {"invalid port number", "InvalidPort"},
    {"invalid international domain name", "IdnaError"},
    {"invalid IPv4 address", "InvalidIpv4Address"},
    {"invalid IPv6 address", "InvalidIpv6Address"},
    {"invalid domain character", "InvalidDomainCharacter"},
};

}  // namespace

std::string_view UrlError::text() const noexcept {
  return kUrlErrors[static_cast<std::size_t>(kind_)].text;
}
std::string_view UrlError::name() const noexcept {
  return kUrlErrors[static_cast<std::size_t>(kind_)].name;
}

// ---- building blocks -----------------------------------------------------------

namespace {

using Err = qv::Err<UrlError>;
Err fail(UrlErrorKind k) { return Err{UrlError(k)}; }

// Percent-encode sets as byte tables: true = encode.
using EncodeSet = std::array<bool, 256>;

// Every set encodes C0 controls and 0x7F through 0xFF, so each byte of a UTF-8 sequence is escaped
// separately, e.g. "é" (C3 A9) becomes "%C3%A9"; `extra` adds ASCII bytes on top.
constexpr EncodeSet make_set(std::string_view extra) {
  EncodeSet s{};
  for (int c = 0; c < 0x20; ++c) s[c] = true;
  for (int c = 0x7F; c < 256; ++c) s[c] = true;
  for (char c : extra) s[static_cast<unsigned char>(c)] = true;
  return s;
}
constexpr EncodeSet kC0Set = make_set("");
constexpr EncodeSet kFragmentSet = make_set(" \"<>`");
// The special-scheme variant also escapes the apostrophe; parse_query_fragment picks between the
// two by the URL's scheme.
constexpr EncodeSet kQuerySet = make_set(" \"#<>");
constexpr EncodeSet kSpecialQuerySet = make_set(" \"#<>'");
constexpr EncodeSet kPathSet = make_set(" \"#<>?`{}");
// The widest set: besides the path bytes, it escapes the delimiters that would end or split the
// authority, such as ':', '@' and '/'.
constexpr EncodeSet kUserinfoSet = make_set(" \"#<>?`{}/:;=@[\\]^|");

constexpr char kHex[] = "0123456789ABCDEF";

// Appends rather than returns, so parse_path can build a segment one character at a time.
void encode_into(std::string& out, std::string_view in, const EncodeSet& set) {
  for (unsigned char c : in) {
    if (set[c]) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
}

std::string encode(std::string_view in, const EncodeSet& set) {
  std::string out;
  out.reserve(in.size());
  encode_into(out, in, set);
  return out;
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Returns -1 for a non-hex character; parse_ipv4 additionally rejects digits at or above its
// radix.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
char lower(char c) { return ascii_lower(c); }

struct SchemeInfo {
  std::string_view name;
  std::optional<std::uint16_t> default_port;
};
// file has no default port, so default_port returns nullopt for it, as it does for any non-special
// scheme.
constexpr SchemeInfo kSpecialSchemes[] = {
    {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}, {"ftp", 21}, {"file", std::nullopt},
};

const SchemeInfo* special_scheme(std::string_view scheme) {
  for (const auto& s : kSpecialSchemes)
    if (s.name == scheme) return &s;
  return nullptr;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  const SchemeInfo* s = special_scheme(scheme);
  return s ? s->default_port : std::nullopt;
}

// The URL as components while parsing and resolving.
struct Parts {
  std::string scheme;
  std::string username, password;
  // nullopt means the URL has no authority at all; an empty string is an empty host, as file URLs
  // get, and build still writes "//" for it.
  std::optional<std::string> host;  // serialised
  // Set only when a port was written and differs from the scheme's default.
  std::optional<std::uint16_t> port;
  bool opaque = false;
  // An empty last segment stands for a trailing slash: "/a/" is {"a", ""}.
  std::vector<std::string> path;  // segments, unless opaque
  std::string opaque_path;
  std::optional<std::string> query, fragment;
};

// ---- hosts -----------------------------------------------------------------

// 0..255 per octet, numbers in decimal, octal (leading 0) or hex (0x), the
// last part filling the remaining bytes.
std::optional<std::uint32_t> parse_ipv4(std::string_view in) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = in.find('.', start);
    parts.push_back(in.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::uint64_t nums[4] = {};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view p = parts[i];
    if (p.empty()) return std::nullopt;
    int radix = 10;
    // "0x" selects hex, and a leading 0 on a longer part selects octal, so "010" is 8 while a lone
    // "0" stays decimal.
    if (p.size() >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
      radix = 16;
      p.remove_prefix(2);
    } else if (p.size() >= 2 && p[0] == '0') {
      radix = 8;
      p.remove_prefix(1);
    }
    std::uint64_t v = 0;
    for (char c : p) {
      int d = hex_value(c);
      if (d < 0 || d >= radix) return std::nullopt;
      v = v * radix + d;
      if (v > 0xFFFFFFFFull) v = 0x100000000ull;  // too big either way; no overflow
    }
    nums[i] = v;
  }
  const std::size_t n = parts.size();
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (nums[i] > 255) return std::nullopt;
  // The last part fills the bytes the earlier parts leave: with n parts it must be below
  // 2^(8*(5-n)), e.g. below 65536 for three parts and below 2^32 for one.
  if (nums[n - 1] >= (std::uint64_t{1} << (8 * (5 - n)))) return std::nullopt;
  std::uint64_t v = nums[n - 1];
  for (std::size_t i = 0; i + 1 < n; ++i) v += nums[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(v);
}

std::string serialize_ipv4(std::uint32_t a) {
  std::string out;
  for (int i = 3; i >= 0; --i) {
    out += std::to_string((a >> (8 * i)) & 0xFF);
    if (i) out.push_back('.');
  }
  return out;
}

// Decides whether a host must be read as IPv4. It is true when the last label, after dropping one
// trailing dot, is all decimal digits or "0x" followed by hex digits, e.g. "a.0x1F" or
// "example.123"; a bare "0x" also counts.
bool ends_in_number(std::string_view host) {
  if (!host.empty() && host.back() == '.') {
    if (host.size() == 1) return false;
    host.remove_suffix(1);
  }
  std::size_t dot = host.rfind('.');
  std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_digit)) return true;
  if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X'))
    return std::all_of(last.begin() + 2, last.end(), [](char c) { return hex_value(c) >= 0; });
  return false;
}

// Reads the text between the brackets into eight 16-bit pieces. `compress` records the piece index
// where "::" stood, and the pieces after it are shifted to the end once parsing finishes. `at`
// returns -1 past the end, so every look-ahead stays in range.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view in) {
  std::array<std::uint16_t, 8> a{};
  std::size_t piece = 0, p = 0;
  int compress = -1;
  auto at = [&](std::size_t i) -> int { return i < in.size() ? static_cast<unsigned char>(in[i]) : -1; };
  // A leading colon is only valid as the start of "::", which is consumed whole, so both `piece`
  // and `compress` become 1.
  if (at(0) == ':') {
    if (at(1) != ':') return std::nullopt;
    p = 2;
    compress = static_cast<int>(++piece);
  }
  while (at(p) != -1) {
    if (piece == 8) return std::nullopt;
    // A colon right after a separator marks "::"; a second "::" in the same address fails.
    if (at(p) == ':') {
      if (compress != -1) return std::nullopt;
      ++p;
      compress = static_cast<int>(++piece);
      continue;
    }
    unsigned value = 0, length = 0;
    // At most four hex digits per piece; a fifth digit falls through to the final else branch and
    // fails.
    while (length < 4 && at(p) != -1 && hex_value(static_cast<char>(at(p))) >= 0) {
      value = value * 16 + hex_value(static_cast<char>(at(p)));
      ++p;
      ++length;
    }
    // A dot means the digits just read began an embedded IPv4 address: rewind to them and read
    // dotted decimals into the last two pieces, which must still be free (piece at most 6).
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      p -= length;
      if (piece > 6) return std::nullopt;
      int seen = 0;
      while (at(p) != -1) {
        int v4 = -1;
        if (seen > 0) {
          if (at(p) == '.' && seen < 4) ++p;
          else return std::nullopt;
        }
        if (at(p) == -1 || !is_digit(static_cast<char>(at(p)))) return std::nullopt;
        while (at(p) != -1 && is_digit(static_cast<char>(at(p)))) {
          int d = at(p) - '0';
          // A number may not continue after a leading zero, so "01" is rejected while "0" is
          // accepted.
          if (v4 == -1) v4 = d;
          else if (v4 == 0) return std::nullopt;
          else v4 = v4 * 10 + d;
          if (v4 > 255) return std::nullopt;
          ++p;
        }
        a[piece] = static_cast<std::uint16_t>(a[piece] * 0x100 + v4);
        ++seen;
        if (seen == 2 || seen == 4) ++piece;
      }
      if (seen != 4) return std::nullopt;
      break;
    } else if (at(p) == ':') {
      ++p;
      // A trailing single colon, as in "1::2:", fails.
      if (at(p) == -1) return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    a[piece++] = static_cast<std::uint16_t>(value);
  }
  // Moves the pieces written after "::" to the end, swapping them with zeros. For "1::2", the 2
  // lands in piece 2 and is swapped into piece 7, giving 1:0:0:0:0:0:0:2.
  if (compress != -1) {
    std::size_t swaps = piece - static_cast<std::size_t>(compress);
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(a[piece], a[static_cast<std::size_t>(compress) + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return a;
}

// Writes lowercase hex pieces without leading zeros between brackets, e.g. pieces 1,0,0,0,0,0,0,2
// give "[1::2]"; a single zero piece is written as "0" rather than compressed.
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& a) {
  // Compress the first longest run of two or more zero pieces.
  int best = -1, best_len = 1;
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && a[j] == 0) ++j;
    if (j - i > best_len) {
      best = i;
      best_len = j - i;
    }
    i = j == i ? i + 1 : j;
  }
  std::string out = "[";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && a[i] == 0) continue;
    ignore0 = false;
    if (i == best) {
      // The colon written after the previous piece supplies the first half of "::", except at the
      // start.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    char buf[5];
    int n = 0;
    unsigned v = a[i];
    char tmp[4];
    do {
      tmp[n++] = "0123456789abcdef"[v & 15];
      v >>= 4;
    } while (v);
    for (int k = 0; k < n; ++k) buf[k] = tmp[n - 1 - k];
    out.append(buf, n);
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

// Expects the brackets still attached: "[::1]" is parsed from "::1" and returned re-serialised
// with brackets.
Result<std::string, UrlError> parse_ipv6_host(std::string_view in) {
  if (in.size() < 2 || in.back() != ']') return fail(UrlErrorKind::InvalidIpv6Address);
  auto a = parse_ipv6(in.substr(1, in.size() - 2));
  if (!a) return fail(UrlErrorKind::InvalidIpv6Address);
  return serialize_ipv6(*a);
}

bool forbidden_host_byte(unsigned char c) {
  switch (c) {
    case 0: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
    case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}
// Domains forbid more than opaque hosts do: also every C0 control, '%' and DEL.
bool forbidden_domain_byte(unsigned char c) {
  return forbidden_host_byte(c) || c < 0x20 || c == '%' || c == 0x7F;
}

// Invalid or truncated escapes, such as "%zz" or a trailing "%4", are copied through literally.
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size() && hex_value(in[i + 1]) >= 0 && hex_value(in[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(in[i + 1]) * 16 + hex_value(in[i + 2])));
      i += 2;
    } else {
      out.push_back(in[i]);
    }
  }
  return out;
}

// True when any label starts with "xn--" (x and n in either case); such domains go through libidn2
// even when they are all ASCII.
bool has_ace_label(std::string_view s) {
  for (std::size_t i = 0; i + 4 <= s.size(); ++i) {
    if ((i == 0 || s[i - 1] == '.') && lower(s[i]) == 'x' && lower(s[i + 1]) == 'n' &&
        s[i + 2] == '-' && s[i + 3] == '-')
      return true;
  }
  return false;
}

// Plain ASCII without ACE labels is only lowercased. Anything else goes through libidn2 with
// nontransitional processing and NFC input normalisation, and its result is lowercased too; an
// empty result counts as an IDNA failure.
Result<std::string, UrlError> domain_to_ascii(const std::string& domain) {
  const bool non_ascii = std::any_of(domain.begin(), domain.end(),
                                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (!non_ascii && !has_ace_label(domain)) {
    std::string out(domain);
    for (char& c : out) c = lower(c);
    return out;
  }
  char* ascii = nullptr;
  int rc = idn2_to_ascii_8z(domain.c_str(), &ascii, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
  if (rc != IDN2_OK || ascii == nullptr) {
    // libidn2 allocates the output, which is freed on both paths once handled.
    if (ascii) idn2_free(ascii);
    return fail(UrlErrorKind::IdnaError);
  }
  std::string out(ascii);
  idn2_free(ascii);
  if (out.empty()) return fail(UrlErrorKind::IdnaError);
  for (char& c : out) c = lower(c);
  return out;
}

// The host of a special URL: IPv6 in brackets, else a domain (through IDNA
// when needed) or an IPv4 address.
Result<std::string, UrlError> parse_special_host(std::string_view in) {
  if (!in.empty() && in.front() == '[') return parse_ipv6_host(in);
  const std::string decoded = percent_decode(in);
  // Checked before the IDNA step too: it reads a NUL-terminated string, so a
  // decoded NUL would silently cut the host short.
  for (unsigned char c : decoded)
    if (forbidden_domain_byte(c)) return fail(UrlErrorKind::InvalidDomainCharacter);
  auto ascii = domain_to_ascii(decoded);
  if (!ascii) return Err{ascii.error()};
  const std::string& d = ascii.value();
  for (unsigned char c : d)
    if (forbidden_domain_byte(c)) return fail(UrlErrorKind::InvalidDomainCharacter);
  if (ends_in_number(d)) {
    auto v4 = parse_ipv4(d);
    if (!v4) return fail(UrlErrorKind::InvalidIpv4Address);
    return serialize_ipv4(*v4);
  }
  return std::move(ascii).value();
}

// Hosts of non-special schemes are kept as written, apart from escaping controls and non-ASCII
// bytes; no percent-decoding or IDNA applies.
Result<std::string, UrlError> parse_opaque_host(std::string_view in) {
  if (!in.empty() && in.front() == '[') return parse_ipv6_host(in);
  for (unsigned char c : in)
    if (forbidden_host_byte(c)) return fail(UrlErrorKind::InvalidDomainCharacter);
  return encode(in, kC0Set);
}

// ---- parsing -------------------------------------------------------------------

bool is_slash(char c, bool special) { return c == '/' || (special && c == '\\'); }

// Path state: consumes segments until '?', '#' or the end, returns where it
// stopped. Only literal "." and ".." count as dot segments.
std::size_t parse_path(std::string_view s, bool special, std::vector<std::string>& path) {
  std::string buf;
  for (std::size_t i = 0;; ++i) {
    const bool end = i == s.size();
    const char c = end ? '\0' : s[i];
    const bool slash = !end && is_slash(c, special);
    if (end || slash || c == '?' || c == '#') {
      // ".." removes the previous segment. When it ends the path rather than preceding a slash, an
      // empty segment keeps the trailing slash, so "a/b/.." gives "/a/".
      if (buf == "..") {
        if (!path.empty()) path.pop_back();
        if (!slash) path.emplace_back();
      } else if (buf == ".") {
        if (!slash) path.emplace_back();
      } else {
        path.push_back(std::move(buf));
      }
      buf.clear();
      if (!slash) return i;
    } else {
      // Encodes one byte at a time, so an escaped dot such as "%2E" stays an ordinary segment and
      // is never treated as ".".
      encode_into(buf, std::string_view(&c, 1), kPathSet);
    }
  }
}

// Query and fragment after the path: `s` starts at '?', '#' or is empty.
void parse_query_fragment(std::string_view s, Parts& u) {
  // The query runs to the first '#', and only what follows it becomes the fragment, e.g. "?a=1#x"
  // gives query "a=1" and fragment "x".
  if (!s.empty() && s.front() == '?') {
    std::size_t hash = s.find('#');
    std::string_view q = s.substr(1, hash == std::string_view::npos ? std::string_view::npos : hash - 1);
    u.query = encode(q, special_scheme(u.scheme) ? kSpecialQuerySet : kQuerySet);
    s = hash == std::string_view::npos ? std::string_view{} : s.substr(hash);
  }
  if (!s.empty() && s.front() == '#') u.fragment = encode(s.substr(1), kFragmentSet);
}

// Path start, then path state, then query and fragment.
void parse_path_onward(std::string_view s, Parts& u) {
  const bool special = special_scheme(u.scheme) != nullptr;
  if (special) {
    // Only one leading slash acts as the separator; any further slashes become empty segments.
    if (!s.empty() && is_slash(s.front(), true)) s.remove_prefix(1);
  } else {
    if (s.empty() || s.front() == '?' || s.front() == '#') return parse_query_fragment(s, u);
    if (s.front() == '/') s.remove_prefix(1);
  }
  std::size_t stop = parse_path(s, special, u.path);
  parse_query_fragment(s.substr(stop), u);
}

// Authority ("user:pass@host:port") and everything after it.
qv::Result<Unit, UrlError> parse_authority_onward(std::string_view s, Parts& u) {
  // The authority ends at the first slash, '?' or '#'. The last '@' separates the userinfo, whose
  // first ':' splits username from password, so "a:b:c@h" gives username "a" and password "b%3Ac".
  const bool special = special_scheme(u.scheme) != nullptr;
  std::size_t end = 0;
  while (end < s.size() && !is_slash(s[end], special) && s[end] != '?' && s[end] != '#') ++end;
  std::string_view auth = s.substr(0, end);

  std::size_t at = auth.rfind('@');
  if (at != std::string_view::npos) {
    std::string_view userinfo = auth.substr(0, at);
    std::size_t colon = userinfo.find(':');
    u.username = encode(userinfo.substr(0, colon), kUserinfoSet);
    if (colon != std::string_view::npos) u.password = encode(userinfo.substr(colon + 1), kUserinfoSet);
    auth.remove_prefix(at + 1);
    if (auth.empty()) return fail(UrlErrorKind::EmptyHost);
  }

  bool in_brackets = false;
  std::size_t colon = std::string_view::npos;
  for (std::size_t i = 0; i < auth.size(); ++i) {
    // Colons inside brackets belong to an IPv6 address, not to the port.
    if (auth[i] == '[') in_brackets = true;
    else if (auth[i] == ']') in_brackets = false;
    else if (auth[i] == ':' && !in_brackets) {
      colon = i;
      break;
    }
  }
  std::string_view host = auth.substr(0, colon);
  // Non-special URLs may have an empty host only when no port colon follows.
  if (host.empty() && (special || colon != std::string_view::npos)) return fail(UrlErrorKind::EmptyHost);

  if (colon != std::string_view::npos) {
    std::string_view port = auth.substr(colon + 1);
    std::uint32_t v = 0;
    // Only digits are accepted; the bound is checked after each digit, so the 32-bit accumulator
    // cannot overflow.
    for (char c : port) {
      if (!is_digit(c)) return fail(UrlErrorKind::InvalidPort);
      v = v * 10 + static_cast<std::uint32_t>(c - '0');
      if (v > 65535) return fail(UrlErrorKind::InvalidPort);
    }
    if (!port.empty() && default_port(u.scheme) != std::optional<std::uint16_t>(v))
      u.port = static_cast<std::uint16_t>(v);
  }

  auto h = special ? parse_special_host(host) : parse_opaque_host(host);
  if (!h) return Err{h.error()};
  u.host = std::move(h).value();
  parse_path_onward(s.substr(end), u);
  return Unit{};
}

qv::Result<Unit, UrlError> parse_file_onward(std::string_view s, Parts& u) {
  if (s.size() >= 2 && is_slash(s[0], true) && is_slash(s[1], true)) {
    s.remove_prefix(2);
    std::size_t end = 0;
    while (end < s.size() && !is_slash(s[end], true) && s[end] != '?' && s[end] != '#') ++end;
    std::string host;
    if (end > 0) {
      auto h = parse_special_host(s.substr(0, end));
      if (!h) return Err{h.error()};
      host = std::move(h).value();
      if (host == "localhost") host.clear();
    }
    u.host = std::move(host);
    parse_path_onward(s.substr(end), u);
  } else {
    u.host = std::string();
    parse_path_onward(s, u);
  }
  return Unit{};
}

// Leading/trailing C0 controls and spaces go; tabs and newlines go anywhere.
std::string preprocess(std::string_view in) {
  while (!in.empty() && static_cast<unsigned char>(in.front()) <= 0x20) in.remove_prefix(1);
  while (!in.empty() && static_cast<unsigned char>(in.back()) <= 0x20) in.remove_suffix(1);
  std::string out;
  out.reserve(in.size());
  for (char c : in)
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  return out;
}

// `path_join`: the input is a path and query only. A leading "//" is a path,
// never an authority, so a request path (say "/" + an empty caller segment +
// "/x") cannot change the host, and a scheme is never looked for.
qv::Result<Parts, UrlError> parse_parts(std::string_view raw, const Parts* base,
                                        bool path_join = false) {
  const std::string input = preprocess(raw);
  std::string_view s = input;

  // Scheme: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":".
  // A joined path never carries a scheme: "https://other/x" or
  // "other:8080/x" is read as a relative path, so the origin stays the base's.
  std::size_t i = 0;
  if (!path_join && !s.empty() && is_alpha(s[0])) {
    i = 1;
    while (i < s.size() && (is_alpha(s[i]) || is_digit(s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.')) ++i;
    // Without a ':' after the candidate scheme the input is relative, so "a.b/c" has no scheme.
    if (i >= s.size() || s[i] != ':') i = 0;
  }

  Parts u;
  if (i > 0) {
    u.scheme.reserve(i);
    for (std::size_t k = 0; k < i; ++k) u.scheme.push_back(lower(s[k]));
    std::string_view rest = s.substr(i + 1);
    if (u.scheme == "file") {
      auto r = parse_file_onward(rest, u);
      if (!r) return Err{r.error()};
      return u;
    }
    if (special_scheme(u.scheme)) {
      while (!rest.empty() && is_slash(rest.front(), true)) rest.remove_prefix(1);
      auto r = parse_authority_onward(rest, u);
      if (!r) return Err{r.error()};
      return u;
    }
    // A non-special scheme gets an authority only when "//" follows the colon.
    if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
      auto r = parse_authority_onward(rest.substr(2), u);
      if (!r) return Err{r.error()};
      return u;
    }
    if (!rest.empty() && rest.front() == '/') {
      parse_path_onward(rest, u);
      return u;
    }
    // Opaque path: everything up to '?' or '#', only controls encoded.
    u.opaque = true;
    // E.g. "mailto:a@b" becomes an opaque path with no host and no segments.
    std::size_t stop = rest.find_first_of("?#");
    u.opaque_path = encode(rest.substr(0, stop), kC0Set);
    parse_query_fragment(stop == std::string_view::npos ? std::string_view{} : rest.substr(stop), u);
    return u;
  }

  // A relative reference.
  if (base == nullptr) return fail(UrlErrorKind::RelativeUrlWithoutBase);
  // A base with an opaque path accepts only a fragment-only reference, which keeps everything else
  // from the base.
  if (base->opaque) {
    if (!s.empty() && s.front() == '#') {
      u = *base;
      u.fragment = encode(s.substr(1), kFragmentSet);
      return u;
    }
    return fail(UrlErrorKind::RelativeUrlWithCannotBeABaseBase);
  }
  const bool special = special_scheme(base->scheme) != nullptr;
  u.scheme = base->scheme;
  // A reference that starts with two slashes keeps only the scheme and brings its own authority;
  // path_join never takes this branch.
  if (!path_join && s.size() >= 2 && is_slash(s[0], special) && is_slash(s[1], special)) {
    if (u.scheme == "file") {
      // Passes `s` with its slashes, because parse_file_onward looks for the "//" itself.
      auto r = parse_file_onward(s, u);
      if (!r) return Err{r.error()};
      return u;
    }
    s.remove_prefix(2);
    if (special)
      while (!s.empty() && is_slash(s.front(), true)) s.remove_prefix(1);
    auto r = parse_authority_onward(s, u);
    if (!r) return Err{r.error()};
    return u;
  }
  u.username = base->username;
  u.password = base->password;
  u.host = base->host;
  u.port = base->port;
  // An absolute path replaces the base path and drops the base query.
  if (!s.empty() && is_slash(s.front(), special)) {
    parse_path_onward(s, u);
  } else if (s.empty()) {
    // An empty reference keeps the base path and query but drops the fragment.
    u.path = base->path;
    u.query = base->query;
  } else if (s.front() == '?' || s.front() == '#') {
    u.path = base->path;
    // "?q" replaces the query, while "#f" keeps the base query and replaces only the fragment.
    if (s.front() == '#') u.query = base->query;
    parse_query_fragment(s, u);
  } else {
    u.path = base->path;
    // A relative path replaces the last base segment: base "/a/b" with "c" gives "/a/c", and with
    // "../c" gives "/c".
    if (!u.path.empty()) u.path.pop_back();
    std::size_t stop = parse_path(s, special, u.path);
    parse_query_fragment(s.substr(stop), u);
  }
  return u;
}

}  // namespace

// ---- Url -----------------------------------------------------------------------

struct UrlBuilderAccess {
  // Serialises Parts into one string while recording where each component starts and ends, so the
  // accessors can return views without reparsing. An absent username, password or host collapses
  // to an empty range at the current position.
  static Url build(const Parts& p) {
    Url u;
    std::string& t = u.text_;
    auto pos = [&t] { return t.size(); };
    t += p.scheme;
    u.scheme_end_ = pos();
    t.push_back(':');
    u.special_ = special_scheme(p.scheme) != nullptr;
    u.opaque_ = p.opaque;
    if (p.host) {
      t += "//";
      u.has_host_ = true;
      if (!p.username.empty() || !p.password.empty()) {
        u.user_start_ = pos();
        t += p.username;
        u.user_end_ = pos();
        if (!p.password.empty()) {
          t.push_back(':');
          u.pass_start_ = pos();
          t += p.password;
          u.pass_end_ = pos();
        } else {
          // A username without a password gets an empty password range, so redacted() leaves the
          // text alone.
          u.pass_start_ = u.pass_end_ = pos();
        }
        t.push_back('@');
      } else {
        u.user_start_ = u.user_end_ = u.pass_start_ = u.pass_end_ = pos();
      }
      u.host_start_ = pos();
      t += *p.host;
      u.host_end_ = pos();
      if (p.port) {
        t.push_back(':');
        t += std::to_string(*p.port);
        u.port_ = p.port;
      }
    } else {
      u.user_start_ = u.user_end_ = u.pass_start_ = u.pass_end_ = u.host_start_ = u.host_end_ = pos();
    }
    if (p.opaque) {
      u.path_start_ = pos();
      t += p.opaque_path;
    } else {
      // Without a host, a path starting "//" would read back as an authority.
      if (!p.host && p.path.size() > 1 && p.path[0].empty()) t += "/.";
      // path_start_ is set after any "/." prefix, so path() never includes it.
      u.path_start_ = pos();
      for (const auto& seg : p.path) {
        t.push_back('/');
        t += seg;
      }
    }
    u.path_end_ = pos();
    if (p.query) {
      t.push_back('?');
      // query_start_ and frag_start_ point just after '?' and '#', so the views exclude the
      // delimiters; a query that is present but empty still gets a start.
      u.query_start_ = pos();
      t += *p.query;
    }
    if (p.fragment) {
      t.push_back('#');
      u.frag_start_ = pos();
      t += *p.fragment;
    }
    return u;
  }

  // Inverse of build, used by join_path: splits the serialised path back into segments at every
  // '/'. Parsed segments never contain a raw '/', so the split recovers the same segments.
  static Parts parts(const Url& u) {
    Parts p;
    p.scheme = std::string(u.scheme());
    p.username = std::string(u.username());
    p.password = std::string(u.password());
    if (u.has_host_) p.host = std::string(u.host());
    p.port = u.port_;
    p.opaque = u.opaque_;
    std::string_view path = u.path();
    if (u.opaque_) {
      p.opaque_path = std::string(path);
    } else if (!path.empty()) {
      path.remove_prefix(1);  // always starts with '/'
      for (;;) {
        std::size_t slash = path.find('/');
        p.path.emplace_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
      }
    }
    if (u.has_query()) p.query = std::string(u.query());
    if (u.has_fragment()) p.fragment = std::string(u.fragment());
    return p;
  }
};

// Accepts absolute URLs only; a relative input fails with RelativeUrlWithoutBase because no base
// is passed.
Result<Url, UrlError> Url::parse(std::string_view input) {
  auto p = parse_parts(input, nullptr);
  if (!p) return Err{p.error()};
  return UrlBuilderAccess::build(p.value());
}

Result<Url, UrlError> Url::join_path(std::string_view path, std::string_view encoded_query) const {
  const Parts base = UrlBuilderAccess::parts(*this);
  auto p = parse_parts(path, &base, /*path_join=*/true);
  if (!p) return Err{p.error()};
  Parts& u = p.value();
  if (!encoded_query.empty()) {
    // An existing empty query, as from "b?", is replaced rather than joined, so no leading '&'
    // appears.
    if (u.query && !u.query->empty()) {
      u.query->push_back('&');
      u.query->append(encoded_query);
    } else {
      u.query = std::string(encoded_query);
    }
  }
  return UrlBuilderAccess::build(u);
}

std::string Url::redacted() const {
  if (pass_end_ == pass_start_) return text_;
  std::string out;
  out.reserve(text_.size());
  out.append(text_, 0, pass_start_);
  out += "***";
  out.append(text_, pass_end_, std::string::npos);
  return out;
}

std::optional<std::uint16_t> Url::port() const noexcept {
  if (port_) return port_;
  return default_port(scheme());
}

std::string_view Url::query() const noexcept {
  if (query_start_ == npos) return {};
  // The query ends one byte before frag_start_; otherwise the view would include the '#'.
  const std::size_t end = frag_start_ == npos ? text_.size() : frag_start_ - 1;
  return view(query_start_, end);
}

std::string_view Url::fragment() const noexcept {
  if (frag_start_ == npos) return {};
  return view(frag_start_, text_.size());
}

// Appends one caller-supplied segment, escaping every byte except ASCII letters, digits and -._~,
// so '/', '?' and '%' cannot add segments, a query or escapes. "." and ".." are fully escaped, so
// later parsing keeps them as plain segments.
void append_path_segment(std::string& path, std::string_view segment) {
  path.push_back('/');
  if (segment == ".") {
    path += "%2E";
    return;
  }
  if (segment == "..") {
    path += "%2E%2E";
    return;
  }
  for (unsigned char c : segment) {
    if (is_alpha(static_cast<char>(c)) || is_digit(static_cast<char>(c)) || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      path.push_back(static_cast<char>(c));
    } else {
      path.push_back('%');
      path.push_back(kHex[c >> 4]);
      path.push_back(kHex[c & 15]);
    }
  }
}

// E.g. prefix "/v1", segment "a/b" and suffix "/x" give "/v1/a%2Fb/x".
std::string path_with_segment(std::string_view prefix, std::string_view segment, std::string_view suffix) {
  std::string path(prefix);
  append_path_segment(path, segment);
  path += suffix;
  return path;
}

}  // namespace qv::core
