// The data service's structured error body, read for every failed answer of
// both API generations before the generic classification is tried.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/record.hpp"

namespace qv::data::v2 {

enum class ErrorCode : std::uint8_t {
  InvalidRequest,
  Unauthorized,
  NotFound,
  MethodNotAllowed,
  RequestTimeout,
  RateLimited,
  DependencyUnavailable,
  Internal,
  Unknown,  // any other text, "unknown" itself included
};

constexpr auto json_enum(ErrorCode) {
  using C = ErrorCode;
  return json::enum_words<C>({{"invalid_request", C::InvalidRequest},
                              {"unauthorized", C::Unauthorized},
                              {"not_found", C::NotFound},
                              {"method_not_allowed", C::MethodNotAllowed},
                              {"request_timeout", C::RequestTimeout},
                              {"rate_limited", C::RateLimited},
                              {"dependency_unavailable", C::DependencyUnavailable},
                              {"internal", C::Internal}},
                             C::Unknown, "unknown");
}

// "invalid_request", ..., "unknown".
constexpr std::string_view error_code_text(ErrorCode c) noexcept { return json::enum_text(c); }

// The body as sent: five keys, or an array of the five values in this order.
struct Body {
  std::string error;
  ErrorCode code = ErrorCode::Unknown;
  bool retryable = false;
  std::string trace_id;
  std::optional<std::string> parameter;

  static constexpr auto json_record() {
    return json::record("Body", QV_FIELD(Body, "error", error), QV_FIELD(Body, "code", code),
                        QV_FIELD(Body, "retryable", retryable), QV_FIELD(Body, "trace_id", trace_id),
                        QV_FIELD(Body, "parameter", parameter));
  }
};

// A Retry-After of whole seconds plus nanoseconds (the seconds may exceed
// what std::chrono::nanoseconds holds).
struct RetryAfter {
  std::uint64_t seconds = 0;
  std::uint32_t nanos = 0;  // < 1'000'000'000

  double as_seconds() const noexcept {
    return static_cast<double>(seconds) + static_cast<double>(nanos) / 1e9;
  }
  bool operator==(const RetryAfter&) const = default;
};

// This error's own Retry-After rule (not the retry loop's): blanks trimmed,
// any finite value >= 0 (so "-0" is zero), rounded to the nearest
// nanosecond with ties to even. Nothing for anything else, and for 2^64
// seconds or more.
std::optional<RetryAfter> parse_retry_after_duration(std::string_view text) noexcept;

struct V2Error {
  std::uint16_t status = 0;
  ErrorCode code = ErrorCode::Unknown;
  std::string message;
  bool retryable = false;
  std::string trace_id;
  std::optional<std::string> parameter;
  std::optional<RetryAfter> retry_after;

  // Nothing when `body` is not a structured error body; the Retry-After text
  // is only looked at when it is.
  static std::optional<V2Error> from_parts(std::uint16_t status,
                                           std::optional<std::string_view> retry_after,
                                           std::string_view body);
};

}  // namespace qv::data::v2
