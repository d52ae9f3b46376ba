// ApiError, the one error of the HTTP foundation, and the RequestError
// contract that every service error type meets so the send pipeline can be
// generic over it. The display texts are interface: the Python layer picks
// the exception class by searching them.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/url.hpp"

namespace qv::core {

enum class ApiErrorKind : std::uint8_t {
  Api,
  Authentication,
  Validation,
  RateLimit,
  Timeout,
  Network,
  Serialization,
  Url,
};

// What went wrong in the HTTP client; the text is our own, never libcurl's.
enum class NetworkKind : std::uint8_t {
  Builder,  // "builder error": the client cannot be built / request refused before sending
  Send,     // "error sending request": anything before the answer head arrives
  Decode,   // "error decoding response body": a 2xx body not read to the end
};
std::string_view network_kind_text(NetworkKind kind) noexcept;

// A response header as the transport hands it over.
using HeaderPair = std::pair<std::string_view, std::string_view>;

// An unsuccessful answer as the pipeline hands it to a service error type.
// Views only; valid for the duration of the from_response call.
struct FailedResponse {
  std::uint16_t status = 0;
  std::span<const HeaderPair> headers{};
  std::string_view body{};        // raw bytes, not yet UTF-8 checked
  bool body_read_failed = false;  // the body could not be read to the end
};

class ApiError {
 public:
  using Kind = ApiErrorKind;

  static ApiError api(std::uint16_t status, std::string message);
  static ApiError authentication(std::string message);
  static ApiError validation(std::string message);
  static ApiError rate_limit(std::string message);
  static ApiError timeout();
  // "Network error: <kind>" (no request: a client that cannot be built).
  static ApiError network(NetworkKind kind);
  // "Network error: <kind> for url (<url>)". Pass Url::redacted(), never
  // a URL that may still hold a password.
  static ApiError network(NetworkKind kind, std::string_view redacted_url);
  // The JSON reader's description, kept whole after the prefix.
  static ApiError serialization(std::string description);
  template <class JsonError>
    requires requires(const JsonError& e) {
      { e.to_string() } -> std::convertible_to<std::string>;
    }
  static ApiError serialization(const JsonError& e) {
    return serialization(std::string(e.to_string()));
  }
  static ApiError url(UrlError e);

  // Classifies an unsuccessful answer by status and by the body's "error"
  // (else "message") string. Never fails.
  static ApiError from_status_and_body(std::uint16_t status, std::string_view body);
  // Same, from raw body bytes (invalid UTF-8 replaced by U+FFFD); a body
  // that failed to read counts as empty.
  static ApiError from_response(std::uint16_t status, std::string_view body_bytes,
                                bool body_read_failed);
  static ApiError from_response(const FailedResponse& r) {
    return from_response(r.status, r.body, r.body_read_failed);
  }
  // The RequestError conversion: ApiError wraps itself unchanged.
  static ApiError from_api_error(ApiError e) noexcept { return e; }

  Kind kind() const noexcept { return kind_; }
  // The HTTP status of the Api case; 0 for every other case.
  std::uint16_t status() const noexcept { return status_; }
  // The payload text: message of Api/Authentication/Validation/RateLimit,
  // the JSON description of Serialization, the inner description of
  // Network ("error sending request for url (...)") and Url; empty for
  // Timeout.
  const std::string& message() const noexcept { return text_; }
  // Meaningful only for the Network case.
  NetworkKind network_kind() const noexcept { return net_kind_; }
  // Meaningful only for the Url case.
  UrlError url_error() const noexcept { return url_error_; }

  // The display text, e.g. "API error: 404 - not found".
  std::string to_string() const;
  // The debug form, e.g. `Api { status: 404, message: "not found" }`.
  std::string debug_string() const;

 private:
  ApiError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  NetworkKind net_kind_ = NetworkKind::Send;
  UrlError url_error_{UrlErrorKind::RelativeUrlWithoutBase};
  std::uint16_t status_ = 0;
  std::string text_;
};

// What a service error type E must offer the send pipeline: building E from
// an unsuccessful answer (it may read the body and headers; it cannot fail)
// and wrapping the pipeline's own ApiError without changing its text.
template <class E>
concept RequestError = std::movable<E> &&
    requires(ApiError a, const FailedResponse& r) {
      { E::from_api_error(std::move(a)) } -> std::same_as<E>;
      { E::from_response(r) } -> std::same_as<E>;
    };

}  // namespace qv::core
