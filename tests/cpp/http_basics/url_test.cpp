#include "core/url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace qv::core {
namespace {

struct ParseCase {
  std::string_view input;
  std::string_view text;
};

TEST(Url, ParsesAndSerialises) {
  const ParseCase cases[] = {
      // normalisation of special URLs
      {"https://Example.COM", "https://example.com/"},
      {"HTTP://example.com:80/a", "http://example.com/a"},
      {"https://example.com:443", "https://example.com/"},
      {"https://example.com:8443/x?y#z", "https://example.com:8443/x?y#z"},
      {"http://example.com:/", "http://example.com/"},
      {"http://example.com?x", "http://example.com/?x"},
      {"http://example.com#f", "http://example.com/#f"},
      {" \x01\t https://exa\nmple.com/ a\r\n ", "https://example.com/%20a"},
      {"http:\\\\example.com\\a\\b", "http://example.com/a/b"},
      {"http:example.com/a", "http://example.com/a"},
      {"http://example.com/a/./b/../c/..", "http://example.com/a/"},
      {"http://example.com/%2e/x", "http://example.com/%2e/x"},
      // percent-encode sets
      {"http://example.com/a b\"<>`{}?c d'\"#e f`", "http://example.com/a%20b%22%3C%3E%60%7B%7D?c%20d%27%22#e%20f%60"},
      {"foo://h/p?'", "foo://h/p?'"},
      {"http://example.com/\xC3\xA9?\xC3\xA9", "http://example.com/%C3%A9?%C3%A9"},
      {"http://us er:p@ss:w@example.com/", "http://us%20er:p%40ss%3Aw@example.com/"},
      {"http://:secret@example.com/", "http://:secret@example.com/"},
      // hosts
      {"http://ex%41mple.com/", "http://example.com/"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://0300.0250.1.1./", "http://192.168.1.1/"},
      {"http://1.2.3.0x/", "http://1.2.3.0/"},
      {"http://[::1]:8080/", "http://[::1]:8080/"},
      {"http://[2001:DB8:0:0:1:0:0:1]/", "http://[2001:db8::1:0:0:1]/"},
      {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
      {"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
      {"http://B\xC3\x9C" "CHER.example/", "http://xn--bcher-kva.example/"},
      {"http://fa\xC3\x9F.de/", "http://xn--fa-hia.de/"},
      {"http://foo.bar1/", "http://foo.bar1/"},
      {"http://foo.0x1g/", "http://foo.0x1g/"},  // does not end in a number
      // non-special schemes
      {"foo://Host:80/a", "foo://Host:80/a"},
      {"foo:/a/./b", "foo:/a/b"},
      {"foo://", "foo://"},
      {"localhost:8080", "localhost:8080"},
      {"data:text/plain,a b\x01?q#f", "data:text/plain,a b%01?q#f"},
      {"file:///tmp/x", "file:///tmp/x"},
      {"file://localhost/tmp", "file:///tmp"},
  };
  for (const auto& c : cases) {
    auto u = Url::parse(c.input);
    ASSERT_TRUE(u.ok()) << c.input << " -> " << u.error().text();
    EXPECT_EQ(u->text(), c.text) << c.input;
    // A serialised URL parses to itself.
    auto again = Url::parse(u->text());
    ASSERT_TRUE(again.ok()) << u->text();
    EXPECT_EQ(again->text(), u->text());
  }
}

TEST(Url, Components) {
  auto u = Url::parse("HTTPS://user:pw@API.Example.com:8443/a/b?x=1&y#frag");
  ASSERT_TRUE(u.ok());
  EXPECT_EQ(u->scheme(), "https");
  EXPECT_EQ(u->username(), "user");
  EXPECT_EQ(u->password(), "pw");
  EXPECT_EQ(u->host(), "api.example.com");
  EXPECT_EQ(u->port(), 8443);
  EXPECT_EQ(u->path(), "/a/b");
  EXPECT_EQ(u->query(), "x=1&y");
  EXPECT_EQ(u->fragment(), "frag");
  EXPECT_TRUE(u->is_special());
  EXPECT_FALSE(u->cannot_be_a_base());

  auto d = Url::parse("http://h");
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d->port(), 80);  // effective, not serialised
  EXPECT_EQ(d->explicit_port(), std::nullopt);
  EXPECT_EQ(d->path(), "/");
  EXPECT_FALSE(d->has_query());

  // The trap: a host:port without a scheme is a scheme with an opaque path.
  auto l = Url::parse("localhost:8080");
  ASSERT_TRUE(l.ok());
  EXPECT_EQ(l->scheme(), "localhost");
  EXPECT_EQ(l->path(), "8080");
  EXPECT_TRUE(l->cannot_be_a_base());
}

struct ErrorCase {
  std::string_view input;
  UrlErrorKind kind;
};

TEST(Url, ErrorKinds) {
  using K = UrlErrorKind;
  const ErrorCase cases[] = {
      {"", K::RelativeUrlWithoutBase},
      {"example.com", K::RelativeUrlWithoutBase},
      {"127.0.0.1:8080", K::RelativeUrlWithoutBase},
      {"/positions", K::RelativeUrlWithoutBase},
      {"http://", K::EmptyHost},
      {"https:///?x", K::EmptyHost},
      {"http://:80/", K::EmptyHost},
      {"http://user@/", K::EmptyHost},
      {"http://h:99999", K::InvalidPort},
      {"http://h:65536/", K::InvalidPort},
      {"http://h:8o/", K::InvalidPort},
      {"http://h:-1/", K::InvalidPort},
      {"http://h:123456789012345678901234567890/", K::InvalidPort},
      {"http://1.2.3.4.5/", K::InvalidIpv4Address},
      {"http://256.0.0.1/", K::InvalidIpv4Address},
      {"http://1.2.3.09/", K::InvalidIpv4Address},
      {"http://1..2/", K::InvalidIpv4Address},
      {"http://4294967296/", K::InvalidIpv4Address},
      {"http://99999999999999999999999/", K::InvalidIpv4Address},
      {"http://[::1/", K::InvalidIpv6Address},
      {"http://[1:2:3:4:5:6:7:8:9]/", K::InvalidIpv6Address},
      {"http://[1::2::3]/", K::InvalidIpv6Address},
      {"http://[::1.2.3]/", K::InvalidIpv6Address},
      {"http://[g::]/", K::InvalidIpv6Address},
      {"http://exa mple.com/", K::InvalidDomainCharacter},
      {"http://a<b/", K::InvalidDomainCharacter},
      {"http://%25/", K::InvalidDomainCharacter},
      {"http://a%2Fb/", K::InvalidDomainCharacter},
      {"foo://a b/", K::InvalidDomainCharacter},
      // a decoded NUL is refused, never a place where the host ends
      {"http://a%00b/", K::InvalidDomainCharacter},
      {"http://127.0.0.1%00%C3%A9.evil.example/", K::InvalidDomainCharacter},
      {"https://api.example.com%00.xn--bcher-kva.example/x", K::InvalidDomainCharacter},
      {"https://b%C3%BCcher%00.example/", K::InvalidDomainCharacter},
      {"https://b%C3%BCcher%01.example/", K::InvalidDomainCharacter},
      {"http://%FF.com/", K::IdnaError},
      {"http://a\xEF\xBF\xBD" ".com/", K::IdnaError},
  };
  for (const auto& c : cases) {
    auto u = Url::parse(c.input);
    ASSERT_FALSE(u.ok()) << c.input << " parsed as " << u->text();
    EXPECT_EQ(u.error().kind(), c.kind) << c.input << ": " << u.error().text();
  }
}

TEST(Url, ErrorTexts) {
  using K = UrlErrorKind;
  const std::pair<K, std::string_view> cases[] = {
      {K::RelativeUrlWithoutBase, "relative URL without a base"},
      {K::RelativeUrlWithCannotBeABaseBase, "relative URL with a cannot-be-a-base base"},
      {K::EmptyHost, "empty host"},
      {K::InvalidPort, "invalid port number"},
      {K::IdnaError, "invalid international domain name"},
      {K::InvalidIpv4Address, "invalid IPv4 address"},
      {K::InvalidIpv6Address, "invalid IPv6 address"},
      {K::InvalidDomainCharacter, "invalid domain character"},
  };
  for (const auto& [k, text] : cases) EXPECT_EQ(UrlError(k).text(), text);
  EXPECT_EQ(ApiError::url(UrlError(K::EmptyHost)).to_string(), "URL error: empty host");
}

struct JoinCase {
  std::string_view base, path, query, text;
};

TEST(Url, JoinPath) {
  const JoinCase cases[] = {
      {"https://api.example.com/base/path?x=1#f", "/positions", "", "https://api.example.com/positions"},
      {"https://api.example.com/base/", "/positions", "user=a&limit=5",
       "https://api.example.com/positions?user=a&limit=5"},
      {"http://127.0.0.1:8080", "/v1/x", "", "http://127.0.0.1:8080/v1/x"},
      {"http://u:p@h:81/", "/x", "", "http://u:p@h:81/x"},
      {"http://h/", "/", "", "http://h/"},
      {"http://h/", "/p?q=1", "r=2", "http://h/p?q=1&r=2"},
      {"http://h/", "/p?", "r=2", "http://h/p?r=2"},
      {"http://h/", "/a/../b/./c", "", "http://h/b/c"},
      {"http://h/", "/a b", "", "http://h/a%20b"},
      // encoded dots stay put; an empty segment cannot become an authority
      {"http://h/", "/a/%2E%2E/%2E/b", "", "http://h/a/%2E%2E/%2E/b"},
      {"http://h/", "//evil.example/x", "", "http://h//evil.example/x"},
      {"http://h/", "\\\\evil.example/x", "", "http://h//evil.example/x"},
      {"foo://h/a/b", "/c", "k=v", "foo://h/c?k=v"},
      {"http://h/dir/file", "rel", "", "http://h/dir/rel"},
  };
  for (const auto& c : cases) {
    auto base = Url::parse(c.base);
    ASSERT_TRUE(base.ok()) << c.base;
    auto j = base->join_path(c.path, c.query);
    ASSERT_TRUE(j.ok()) << c.base << " + " << c.path << ": " << j.error().text();
    EXPECT_EQ(j->text(), c.text) << c.base << " + " << c.path;
    EXPECT_EQ(base->text(), Url::parse(c.base)->text());  // base untouched
  }
}

TEST(Url, JoinedPathsNeverChangeTheOrigin) {
  auto base = Url::parse("https://user:pw@api.example.com:8443/");
  ASSERT_TRUE(base.ok());
  for (std::string_view path : {"https://evil.example/x", "http:evil.example/x",
                                "evil.example:8080/x", "HTTPS://evil.example:1/x", "file:///etc/passwd",
                                "javascript:alert(1)", "//evil.example/x"}) {
    auto j = base->join_path(path, "q=1");
    ASSERT_TRUE(j.ok()) << path;
    EXPECT_EQ(j->scheme(), "https") << path;
    EXPECT_EQ(j->host(), "api.example.com") << path;
    EXPECT_EQ(j->explicit_port(), 8443) << path;
    EXPECT_EQ(j->username(), "user") << path;
    EXPECT_EQ(j->password(), "pw") << path;
    EXPECT_EQ(j->query(), "q=1") << path;
  }
  EXPECT_EQ(base->join_path("https://evil.example/x")->text(),
            "https://user:pw@api.example.com:8443/https://evil.example/x");
}

TEST(Url, JoinOnCannotBeABaseFails) {
  for (std::string_view base : {"data:text/plain,x", "localhost:8080", "mailto:a@b"}) {
    auto b = Url::parse(base);
    ASSERT_TRUE(b.ok()) << base;
    auto j = b->join_path("/oi", "a=1");
    ASSERT_FALSE(j.ok()) << j->text();
    EXPECT_EQ(j.error().text(), "relative URL with a cannot-be-a-base base");
  }
}

TEST(Url, RedactedHidesOnlyThePassword) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"https://user:s3cret@example.com/x?a=1", "https://user:***@example.com/x?a=1"},
      {"https://:s3cret@example.com/", "https://:***@example.com/"},
      {"https://user@example.com/", "https://user@example.com/"},
      {"https://example.com/", "https://example.com/"},
  };
  for (const auto& [in, want] : cases) {
    auto u = Url::parse(in);
    ASSERT_TRUE(u.ok());
    EXPECT_EQ(u->redacted(), want);
    EXPECT_EQ(u->text(), in);  // what is sent keeps the password
  }
  auto u = Url::parse("https://user:s3cret@example.com/");
  auto j = u->join_path("/oi", "q=1");
  const std::string text = ApiError::network(NetworkKind::Send, j->redacted()).to_string();
  EXPECT_EQ(text, "Network error: error sending request for url (https://user:***@example.com/oi?q=1)");
  EXPECT_EQ(text.find("s3cret"), std::string::npos);
}

TEST(Url, PathSegmentEncoding) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"0xAbC123", "/0xAbC123"},
      {".", "/%2E"},
      {"..", "/%2E%2E"},
      {"...", "/..."},
      {".a", "/.a"},
      {"", "/"},
      {"-._~", "/-._~"},
      {"a/b", "/a%2Fb"},
      {"a\\b", "/a%5Cb"},
      {"a b?c#d%e&f=g+h;i:j@k", "/a%20b%3Fc%23d%25e%26f%3Dg%2Bh%3Bi%3Aj%40k"},
      {"\xC3\xA9\x01\x7F", "/%C3%A9%01%7F"},
  };
  for (const auto& [seg, want] : cases) {
    std::string path;
    append_path_segment(path, seg);
    EXPECT_EQ(path, want) << seg;
  }
  // Whatever the caller's segment, the request stays on the endpoint.
  auto base = Url::parse("https://h/");
  for (std::string_view seg : {"..", ".", "../admin", "/", "//x"}) {
    std::string path = "/markets";
    append_path_segment(path, seg);
    path += "/book";
    auto j = base->join_path(path);
    ASSERT_TRUE(j.ok());
    EXPECT_EQ(j->host(), "h");
    EXPECT_EQ(j->path().substr(0, 9), "/markets/") << seg;
    EXPECT_EQ(j->path().substr(j->path().size() - 5), "/book") << seg;
  }
}

TEST(PathWithSegment, ThePrefixTheOneSegmentAndTheSuffix) {
  struct Case {
    std::string_view prefix, segment, suffix;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"/events", "12", "", "/events/12"},
      {"/events", "a/b", "/tags", "/events/a%2Fb/tags"},
      {"/tags/slug", "..", "/related-tags", "/tags/slug/%2E%2E/related-tags"},
      {"/markets", "", "", "/markets/"},
      {"/comments/user_address", "0xAb Cd?", "", "/comments/user_address/0xAb%20Cd%3F"},
  };
  for (const Case& c : cases) EXPECT_EQ(path_with_segment(c.prefix, c.segment, c.suffix), c.want) << c.segment;
}

}  // namespace
}  // namespace qv::core
