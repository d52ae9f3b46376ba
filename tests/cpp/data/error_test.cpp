// The data service's error: the structured body first, the generic rules
// after, and the structured error's own Retry-After rule.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/error.hpp"

namespace qv::data {
namespace {

using v2::ErrorCode;
using v2::RetryAfter;
using v2::V2Error;

// A complete structured body with the four required keys and no parameter.
constexpr const char* kBody =
    R"({"error":"slow down","code":"rate_limited","retryable":true,"trace_id":"tr-9"})";

// Retry-After is read as a non-negative decimal number of seconds, with optional surrounding
// whitespace, sign and exponent. Date forms, units and infinities are rejected.
TEST(V2Retry, AfterParsesByItsOwnRule) {
  struct Case {
    const char* text;
    std::optional<RetryAfter> want;
  };
  // Fractions round to the nearest nanosecond: 0.0000000004 becomes 0, 0.0000000016 becomes 2 ns.
  // "-0" is accepted as zero, but "-1" is refused.
  const Case cases[] = {
      {" 2.5\t", RetryAfter{2, 500'000'000}},
      {"0", RetryAfter{0, 0}},
      {"-0", RetryAfter{0, 0}},
      {"+3", RetryAfter{3, 0}},
      {"1e3", RetryAfter{1000, 0}},
      {"0.25", RetryAfter{0, 250'000'000}},
      {"0.0000000004", RetryAfter{0, 0}},
      {"0.0000000016", RetryAfter{0, 2}},
      {"1.9999999999", RetryAfter{2, 0}},  // rounds up into the next second
      {"1e-400", RetryAfter{0, 0}},         // underflows to zero
      {"18446744073709549568", RetryAfter{18446744073709549568ull, 0}},
      {"18446744073709551616", std::nullopt},  // 2^64 s: does not fit
      {"1e400", std::nullopt},
      {"-1", std::nullopt},
      {"inf", std::nullopt},
      {"NaN", std::nullopt},
      {"5s", std::nullopt},
      {"1e", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"--1", std::nullopt},
      {"Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(v2::parse_retry_after_duration(c.text), c.want) << '"' << c.text << '"';
  }
}

TEST(V2Error, ReadsTheFiveKeysAndTheRetryAfter) {
  // from_parts takes the status, the Retry-After text if any, and the body. It yields nothing when
  // the body is not structured.
  auto e = V2Error::from_parts(429, " 2.5 ", kBody);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->status, 429);
  EXPECT_EQ(e->code, ErrorCode::RateLimited);
  EXPECT_EQ(e->message, "slow down");
  EXPECT_TRUE(e->retryable);
  EXPECT_EQ(e->trace_id, "tr-9");
  EXPECT_FALSE(e->parameter);
  EXPECT_EQ(e->retry_after, (RetryAfter{2, 500'000'000}));

  // The array form, and a Retry-After that is not accepted: still structured.
  auto a = V2Error::from_parts(400, "soon",
                               R"(["bad limit","invalid_request",false,"t1","limit"])");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->code, ErrorCode::InvalidRequest);
  EXPECT_EQ(a->parameter, "limit");
  EXPECT_FALSE(a->retry_after);
}

// Code texts match case-sensitively, and any unlisted text maps to Unknown instead of rejecting
// the body. The one-key object form {"not_found":null} is also read as a code.
TEST(V2Error, CodeTextsMatchExactly) {
  struct Case {
    const char* code;
    ErrorCode want;
  };
  const Case cases[] = {
      {R"("invalid_request")", ErrorCode::InvalidRequest},
      {R"("unauthorized")", ErrorCode::Unauthorized},
      {R"("not_found")", ErrorCode::NotFound},
      {R"("method_not_allowed")", ErrorCode::MethodNotAllowed},
      {R"("request_timeout")", ErrorCode::RequestTimeout},
      {R"("rate_limited")", ErrorCode::RateLimited},
      {R"("dependency_unavailable")", ErrorCode::DependencyUnavailable},
      {R"("internal")", ErrorCode::Internal},
      {R"({"not_found":null})", ErrorCode::NotFound},
      {R"("NOT_FOUND")", ErrorCode::Unknown},
      {R"("unknown")", ErrorCode::Unknown},
      {R"("")", ErrorCode::Unknown},
  };
  for (const Case& c : cases) {
    std::string body = std::string(R"({"error":"m","code":)") + c.code +
                       R"(,"retryable":false,"trace_id":"t"})";
    auto e = V2Error::from_parts(500, std::nullopt, body);
    ASSERT_TRUE(e) << c.code;
    EXPECT_EQ(e->code, c.want) << c.code;
  }
  EXPECT_EQ(v2::error_code_text(ErrorCode::DependencyUnavailable), "dependency_unavailable");
  EXPECT_EQ(v2::error_code_text(ErrorCode::Unknown), "unknown");
}

// Each body breaks a rule: a wrong type or null for a required key, a non-string parameter, a
// missing trace_id, a duplicated key, trailing text, a four-element array, or text that is not
// JSON.
TEST(V2Error, RefusesBodiesThatAreNotStructured) {
  const char* bodies[] = {
      R"({"error":"m","code":5,"retryable":true,"trace_id":"t"})",
      R"({"error":"m","code":"internal","retryable":"true","trace_id":"t"})",
      R"({"error":"m","code":"internal","retryable":true,"trace_id":null})",
      R"({"error":null,"code":"internal","retryable":true,"trace_id":"t"})",
      R"({"error":"m","code":"internal","retryable":true,"trace_id":"t","parameter":7})",
      R"({"error":"m","code":"internal","retryable":true})",
      R"({"error":"m","error":"n","code":"internal","retryable":true,"trace_id":"t"})",
      R"({"error":"m","code":{"internal":1},"retryable":true,"trace_id":"t"})",
      R"({"error":"m","code":"internal","retryable":true,"trace_id":"t"} x)",
      R"(["m","internal",true,"t"])",
      R"({"error":"only"})",
      "not json",
      "",
  };
  // A valid status and Retry-After do not rescue a body that is not structured.
  for (const char* b : bodies) EXPECT_FALSE(V2Error::from_parts(429, "1", b)) << b;

  // Extra keys of any type, a null parameter and a trailing line feed are fine.
  EXPECT_TRUE(V2Error::from_parts(
      500, std::nullopt,
      "{\"x\":[1,{}],\"error\":\"m\",\"code\":\"internal\",\"retryable\":true,"
      "\"trace_id\":\"t\",\"parameter\":null}\n"));
}

// Builds a response with no headers by default. The final false marks the body as read
// successfully.
core::FailedResponse failed(std::uint16_t status, std::string_view body,
                            std::span<const core::HeaderPair> headers = {}) {
  return core::FailedResponse{status, headers, body, false};
}

// The retry-after header is found in the header list and parsed by the structured rule: " 0.25"
// gives 250,000,000 ns.
TEST(DataApiError, FromResponsePrefersTheStructuredBody) {
  const core::HeaderPair headers[] = {{"content-type", "application/json"},
                                      {"retry-after", " 0.25"}};
  auto e = DataApiError::from_response(failed(429, kBody, headers));
  ASSERT_EQ(e.kind(), DataApiError::Kind::V2);
  EXPECT_EQ(e.to_string(), "Data API 429 rate_limited: slow down (trace_id tr-9)");
  EXPECT_EQ(e.v2_error()->retry_after, (RetryAfter{0, 250'000'000}));

  // The status never decides between the two cases.
  auto s = DataApiError::from_response(failed(500, kBody));
  EXPECT_EQ(s.to_string(), "Data API 500 rate_limited: slow down (trace_id tr-9)");
}

// When the body is not structured, the status picks the case. 400 gives Validation, 429 gives
// RateLimit, and anything else gives Api with "status - message". A failed body read yields an
// empty message even for a structured body, and an invalid byte is replaced, not copied through.
TEST(DataApiError, FallsBackToTheGenericRules) {
  struct Case {
    std::uint16_t status;
    std::string body;
    bool read_failed;
    core::ApiErrorKind kind;
    const char* text;
  };
  const Case cases[] = {
      {400, R"({"error":"bad wallet"})", false, core::ApiErrorKind::Validation,
       "Validation error: bad wallet"},
      // A numeric parameter spoils the structured body; "error" still names it.
      {429,
       R"({"error":"m","code":"rate_limited","retryable":true,"trace_id":"t","parameter":1})",
       false, core::ApiErrorKind::RateLimit, "Rate limit exceeded: m"},
      // "error" twice: not structured, and the generic rule takes the last.
      {503, R"({"error":"a","error":"b","code":"internal","retryable":true,"trace_id":"t"})",
       false, core::ApiErrorKind::Api, "API error: 503 - b"},
      {404, "", false, core::ApiErrorKind::Api, "API error: 404 - "},
      {404, kBody, true, core::ApiErrorKind::Api, "API error: 404 - "},
      {502, "upstream \xff down", false, core::ApiErrorKind::Api,
       "API error: 502 - upstream \xEF\xBF\xBD down"},
  };
  for (const Case& c : cases) {
    core::FailedResponse r{c.status, {}, c.body, c.read_failed};
    auto e = DataApiError::from_response(r);
    ASSERT_EQ(e.kind(), DataApiError::Kind::Api) << c.body;
    EXPECT_EQ(e.api()->kind(), c.kind) << c.body;
    EXPECT_EQ(e.to_string(), c.text);
  }
}

// Errors that do not come from a response carry their own fixed prefix or text.
TEST(DataApiError, OtherCasesShowTheirTexts) {
  EXPECT_EQ(DataApiError::pagination("cursor repeated: abc").to_string(),
            "Pagination error: cursor repeated: abc");
  EXPECT_EQ(DataApiError::from_api_error(core::ApiError::timeout()).to_string(),
            "Request timeout");
}

}  // namespace
}  // namespace qv::data
