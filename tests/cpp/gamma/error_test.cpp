// GammaError: the wrapped error's text and kind, unchanged.
#include <gtest/gtest.h>

#include <string>

#include "gamma/error.hpp"

namespace qv::gamma {
namespace {

// Status picks the kind: 400 gives Validation, 401 and 403 give Authentication, 408 gives Timeout
// with no body text, and 429 gives RateLimit, taking error over message. Other statuses give Api,
// and a non-string message (5) leaves the raw body in the text.
TEST(GammaError, FromResponseMapsStatusAndBody) {
  struct Case {
    std::uint16_t status;
    const char* body;
    core::ApiErrorKind kind;
    const char* text;
  };
  const Case cases[] = {
      {400, R"({"error":"bad limit"})", core::ApiErrorKind::Validation, "Validation error: bad limit"},
      {401, R"({"message":"no key"})", core::ApiErrorKind::Authentication, "Authentication failed: no key"},
      {403, "forbidden", core::ApiErrorKind::Authentication, "Authentication failed: forbidden"},
      {408, R"({"error":"slow"})", core::ApiErrorKind::Timeout, "Request timeout"},
      {429, R"({"error":"busy","message":"ignored"})", core::ApiErrorKind::RateLimit, "Rate limit exceeded: busy"},
      {404, R"({"message":5})", core::ApiErrorKind::Api, R"(API error: 404 - {"message":5})"},
      {500, "", core::ApiErrorKind::Api, "API error: 500 - "},
      {503, R"({"error":"down"})", core::ApiErrorKind::Api, "API error: 503 - down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Only status and body are set on the response.
    core::FailedResponse r;
    r.status = c.status;
    r.body = c.body;
    const GammaError e = GammaError::from_response(r);
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_EQ(e.api().kind(), c.kind);
    EXPECT_EQ(e.to_string(), c.text);
    // The text matches core::ApiError's for the same response, so the wrapper adds nothing.
    EXPECT_EQ(e.to_string(), core::ApiError::from_response(r).to_string());
  }
}

// from_api_error keeps the text, kind and message of each foundation error shown.
TEST(GammaError, WrapsEveryFoundationErrorWithItsTextAndKind) {
  const core::ApiError errors[] = {
      core::ApiError::api(418, "teapot"),
      core::ApiError::network(core::NetworkKind::Builder),
      core::ApiError::network(core::NetworkKind::Send, "https://gamma-api.quorvane.example/events?q=Timeout"),
      core::ApiError::serialization("missing field `id` at line 1 column 2"),
      core::ApiError::url(core::UrlError(core::UrlErrorKind::EmptyHost)),
      core::ApiError::timeout(),
  };
  for (const core::ApiError& a : errors) {
    const GammaError e = GammaError::from_api_error(a);
    EXPECT_EQ(e.to_string(), a.to_string());
    EXPECT_EQ(e.kind(), a.kind());
    EXPECT_EQ(e.api().message(), a.message());
  }
  // A Network text that quotes "Timeout" is still a Network error by kind.
  EXPECT_EQ(GammaError::from_api_error(errors[2]).kind(), core::ApiErrorKind::Network);
  // A Builder network error with no detail text is written as "Network error: builder error".
  EXPECT_EQ(GammaError::from_api_error(errors[1]).to_string(), "Network error: builder error");
}

}  // namespace
}  // namespace qv::gamma
