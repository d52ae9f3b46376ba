/*
 * Builds ApiError values and their display and debug texts. from_response first makes the raw body
 * valid UTF-8. from_status_and_body then picks the kind from the status and takes the message
 * through message_of, which parses the body as JSON. to_string and debug_string index the parallel
 * tables kPrefixes and kCaseNames by the numeric value of the kind, so their entries must stay in
 * ApiErrorKind enumerator order. network_kind_text indexes kNetworkKindTexts in the same way by
 * NetworkKind.
 */
#include "core/error.hpp"

#include "util/debug_quote.hpp"

#include <charconv>

#include "json/reader.hpp"
#include "json/utf8.hpp"
#include "json/value.hpp"

namespace qv::core {

namespace {

// Indexed by NetworkKind value: Builder, Send, Decode.
constexpr std::string_view kNetworkKindTexts[] = {
    "builder error",
    "error sending request",
    "error decoding response body",
};

// Display prefixes, in ApiErrorKind order.
constexpr std::string_view kPrefixes[] = {
    "API error: ",           "Authentication failed: ", "Validation error: ", "Rate limit exceeded: ",
    "Request timeout",       "Network error: ",         "Serialization error: ", "URL error: ",
};

// Debug case names, indexed by ApiErrorKind value like kPrefixes.
constexpr std::string_view kCaseNames[] = {
    "Api", "Authentication", "Validation", "RateLimit", "Timeout", "Network", "Serialization", "Url",
};

// to_chars writes no terminator, so only the range up to r.ptr is appended. Twelve bytes hold any
// 32-bit unsigned decimal, and a uint16 status needs at most five.
void append_decimal(std::string& out, unsigned v) {
  char buf[12];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}


// The message of an unsuccessful answer: the "error" string, else the
// "message" string, of a body that is one JSON object; the whole body in
// every other case (including a present "error" that is not a string).
std::string message_of(std::string_view body) {
  json::Reader reader(body);
  json::Value v;
  // With LastWins, a repeated key keeps its last value. finish must also succeed, so a body with
  // anything after the first value is returned whole.
  if (!reader.read_value(v, json::DuplicateKeys::LastWins) || !reader.finish())
    return std::string(body);
  if (v.kind() != json::Kind::Object) return std::string(body);
  const json::Value* found = v.find("error");
  // "message" is consulted only when "error" is absent. {"error":5,"message":"m"} returns the
  // whole body, because the found "error" is not a string.
  if (found == nullptr) found = v.find("message");
  if (found == nullptr || found->kind() != json::Kind::String) return std::string(body);
  return found->as_string();
}

}  // namespace

std::string_view network_kind_text(NetworkKind kind) noexcept {
  return kNetworkKindTexts[static_cast<std::size_t>(kind)];
}

ApiError ApiError::api(std::uint16_t status, std::string message) {
  ApiError e(Kind::Api, std::move(message));
  e.status_ = status;
  return e;
}
ApiError ApiError::authentication(std::string message) {
  return ApiError(Kind::Authentication, std::move(message));
}
ApiError ApiError::validation(std::string message) {
  return ApiError(Kind::Validation, std::move(message));
}
ApiError ApiError::rate_limit(std::string message) {
  return ApiError(Kind::RateLimit, std::move(message));
}
ApiError ApiError::timeout() { return ApiError(Kind::Timeout, std::string()); }

ApiError ApiError::network(NetworkKind kind) {
  // Without a URL, the message is the kind text alone.
  ApiError e(Kind::Network, std::string(network_kind_text(kind)));
  e.net_kind_ = kind;
  return e;
}

ApiError ApiError::network(NetworkKind kind, std::string_view redacted_url) {
  const std::string_view k = network_kind_text(kind);
  std::string text;
  // The 11 extra bytes are the 10 of " for url (" plus the closing ')'.
  text.reserve(k.size() + redacted_url.size() + 11);
  text += k;
  text += " for url (";
  text += redacted_url;
  text += ')';
  ApiError e(Kind::Network, std::move(text));
  e.net_kind_ = kind;
  return e;
}

ApiError ApiError::serialization(std::string description) {
  return ApiError(Kind::Serialization, std::move(description));
}

ApiError ApiError::url(UrlError err) {
  ApiError e(Kind::Url, std::string(err.text()));
  e.url_error_ = err;
  return e;
}

ApiError ApiError::from_status_and_body(std::uint16_t status, std::string_view body) {
  switch (status) {
    // 408 maps to Timeout, 400 to Validation, 401 and 403 to Authentication, and 429 to RateLimit.
    // Every other status becomes Api with the status kept, so 404 with {"error":"not found"}
    // displays as "API error: 404 - not found".
    case 408:
      return timeout();  // the message is not needed: skip parsing
    case 400:
      return validation(message_of(body));
    case 401:
    case 403:
      return authentication(message_of(body));
    case 429:
      return rate_limit(message_of(body));
    default:
      return api(status, message_of(body));
  }
}

ApiError ApiError::from_response(std::uint16_t status, std::string_view body_bytes,
                                 bool body_read_failed) {
  // A body that failed to read is classified as an empty one.
  if (body_read_failed) return from_status_and_body(status, {});
  // A fully valid body is passed on as the same view. Only an invalid one is rebuilt by
  // lossy_utf8.
  if (json::valid_utf8_prefix(body_bytes) == body_bytes.size())
    return from_status_and_body(status, body_bytes);
  return from_status_and_body(status, json::lossy_utf8(body_bytes));
}

std::string ApiError::to_string() const {
  const std::string_view prefix = kPrefixes[static_cast<std::size_t>(kind_)];
  std::string out;
  // The 8 extra bytes leave room for the status digits and " - " in the Api case.
  out.reserve(prefix.size() + text_.size() + 8);
  out += prefix;
  switch (kind_) {
    case Kind::Api:
      append_decimal(out, status_);
      out += " - ";
      out += text_;
      break;
    // The Timeout prefix has no separator and its text is empty, so nothing follows it.
    case Kind::Timeout:
      break;
    default:
      out += text_;
  }
  return out;
}

std::string ApiError::debug_string() const {
  std::string out(kCaseNames[static_cast<std::size_t>(kind_)]);
  switch (kind_) {
    case Kind::Api:
      out += " { status: ";
      append_decimal(out, status_);
      out += ", message: ";
      append_debug_quoted(out, text_);
      out += " }";
      break;
    case Kind::Timeout:
      break;
    // The Url case shows the error's name, not its display text.
    case Kind::Url:
      out += '(';
      out += url_error_.name();
      out += ')';
      break;
    default:
      out += '(';
      append_debug_quoted(out, text_);
      out += ')';
  }
  return out;
}

}  // namespace qv::core
