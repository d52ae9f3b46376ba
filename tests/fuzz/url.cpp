// The URL parser and the path joiner. Whatever parses: its host holds no
// forbidden byte and its redacted text shows "***" where a password was.
// Whatever joins: scheme, host, port and userinfo are the base's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "core/url.hpp"

namespace {

using qv::core::Url;

bool forbidden_in_domain(unsigned char c) {
  return c < 0x21 || c == 0x7F || std::string_view("#%/:<>?@[\\]^|").find(static_cast<char>(c)) !=
                                      std::string_view::npos;
}

void check_parsed(const Url& u) {
  std::string_view host = u.host();
  // Bracketed hosts are skipped in the forbidden-byte scan, as are hosts of non-special schemes;
  // every host is still checked for NUL bytes below.
  if (u.is_special() && !host.empty() && host.front() != '[') {
    for (unsigned char c : host) FUZZ_CHECK(!forbidden_in_domain(c));
  }
  for (unsigned char c : host) FUZZ_CHECK(c != 0);
  if (!u.password().empty()) {
    const std::string shown = u.redacted();
    const std::string userinfo = std::string(u.username()) + ":***@";
    // The userinfo starts after the scheme and "://", so for "https" it is at offset 8.
    const std::size_t at = std::string(u.scheme()).size() + 3;  // "scheme://"
    FUZZ_CHECK(shown.compare(at, userinfo.size(), userinfo) == 0);
    // Redaction swaps the password for three asterisks, so with password "pw" the redacted text is
    // one byte longer than the original.
    FUZZ_CHECK(shown.size() == u.text().size() - u.password().size() + 3);
  }
}

const char* const kBases[] = {
    "https://user:pw@api.example.com:8443/v1/",
    "http://127.0.0.1:8080/",
    "https://api.example.com/a/b",
    "foo://h/p",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte only picks a base; the parser sees the bytes after it.
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto parsed = Url::parse(input);
  if (parsed) check_parsed(parsed.value());

  // The pick wraps modulo the four bases, so a first byte of 6 picks the third base.
  auto base = Url::parse(kBases[data[0] % std::size(kBases)]);
  FUZZ_CHECK(base.ok());
  // Without a 0x01 byte the whole input is the path and the query is empty.
  const std::size_t split = input.find('\x01');
  const std::string_view path = input.substr(0, split);
  const std::string_view query = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);
  auto joined = base->join_path(path, query);
  // A join may fail; only joins that succeed are checked.
  if (!joined) return 0;
  const Url& j = joined.value();
  check_parsed(j);
  FUZZ_CHECK(j.scheme() == base->scheme());
  FUZZ_CHECK(j.host() == base->host());
  FUZZ_CHECK(j.port() == base->port());
  FUZZ_CHECK(j.username() == base->username());
  FUZZ_CHECK(j.password() == base->password());
  return 0;
}
