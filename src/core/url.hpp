// Absolute URLs: our own parser, serialiser and resolver for the part of the
// WHATWG URL rules the clients need (special and non-special schemes, opaque
// paths, IPv4/IPv6 and international hosts, the percent-encode sets).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace qv::core {

enum class UrlErrorKind : std::uint8_t {
  RelativeUrlWithoutBase,
  RelativeUrlWithCannotBeABaseBase,
  EmptyHost,
  InvalidPort,
  IdnaError,
  InvalidIpv4Address,
  InvalidIpv6Address,
  InvalidDomainCharacter,
};

class UrlError {
 public:
  constexpr explicit UrlError(UrlErrorKind kind) noexcept : kind_(kind) {}

  constexpr UrlErrorKind kind() const noexcept { return kind_; }
  // The one-line description, e.g. "relative URL without a base".
  std::string_view text() const noexcept;
  // The case name, e.g. "RelativeUrlWithoutBase" (used by debug forms).
  std::string_view name() const noexcept;

  friend constexpr bool operator==(UrlError, UrlError) noexcept = default;

 private:
  UrlErrorKind kind_;
};

class Url {
 public:
  // Parses an absolute URL. Leading/trailing C0 controls and spaces are
  // stripped, tabs and newlines removed anywhere.
  static Result<Url, UrlError> parse(std::string_view input);

  // Resolves `path` (normally beginning with "/") against this URL as a
  // relative reference: the path replaces ours, our query and fragment are
  // dropped. `encoded_query` (already form-encoded, without "?") is appended
  // as the query when not empty ("&"-joined if `path` carried a query).
  // Scheme, host and port always come from this URL: a leading "//" is
  // read as a path, not as another authority. Only literal "." and ".."
  // segments are dot segments here: "%2E" and "%2E%2E" stay as they are,
  // so an encoded caller segment cannot climb.
  Result<Url, UrlError> join_path(std::string_view path,
                                  std::string_view encoded_query = {}) const;

  // The serialised URL (what is sent).
  const std::string& text() const noexcept { return text_; }
  // The serialised URL with a non-empty password replaced by "***"; for
  // every text that may reach a user.
  std::string redacted() const;

  std::string_view scheme() const noexcept { return view(0, scheme_end_); }
  std::string_view username() const noexcept { return view(user_start_, user_end_); }
  std::string_view password() const noexcept { return view(pass_start_, pass_end_); }
  // Serialised host ("[...]" for IPv6); empty when there is none.
  std::string_view host() const noexcept { return view(host_start_, host_end_); }
  // The port in effect: the explicit one, else the scheme's default.
  std::optional<std::uint16_t> port() const noexcept;
  // The explicit, non-default port as serialised.
  std::optional<std::uint16_t> explicit_port() const noexcept { return port_; }
  std::string_view path() const noexcept { return view(path_start_, path_end_); }
  // The query without "?"; empty when absent (see has_query()).
  std::string_view query() const noexcept;
  bool has_query() const noexcept { return query_start_ != npos; }
  std::string_view fragment() const noexcept;
  bool has_fragment() const noexcept { return frag_start_ != npos; }
  bool is_special() const noexcept { return special_; }
  // A URL with an opaque path ("data:...", "localhost:8080") cannot serve
  // as a base for a path.
  bool cannot_be_a_base() const noexcept { return opaque_; }

  friend bool operator==(const Url& a, const Url& b) noexcept { return a.text_ == b.text_; }

 private:
  friend struct UrlBuilderAccess;
  static constexpr std::size_t npos = std::string::npos;
  std::string_view view(std::size_t b, std::size_t e) const noexcept {
    return std::string_view(text_).substr(b, e - b);
  }

  std::string text_;
  std::size_t scheme_end_ = 0;
  std::size_t user_start_ = 0, user_end_ = 0;
  std::size_t pass_start_ = 0, pass_end_ = 0;
  std::size_t host_start_ = 0, host_end_ = 0;
  std::size_t path_start_ = 0, path_end_ = 0;
  std::size_t query_start_ = npos;  // index after '?'
  std::size_t frag_start_ = npos;   // index after '#'
  std::optional<std::uint16_t> port_;
  bool has_host_ = false;
  bool special_ = false;
  bool opaque_ = false;
};

// Appends "/" and `segment` percent-encoded so that it stays one segment:
// every byte except ASCII letters, digits and "-._~" becomes %XX, and a
// segment that is exactly "." or ".." becomes "%2E" / "%2E%2E" so outside
// input can never move a request to another endpoint.
void append_path_segment(std::string& path, std::string_view segment);

// An endpoint path with one parameter in it: prefix, then the parameter as
// one segment (as append_path_segment writes it), then suffix. The parameter
// can never climb or split the path.
std::string path_with_segment(std::string_view prefix, std::string_view segment, std::string_view suffix = {});

}  // namespace qv::core
