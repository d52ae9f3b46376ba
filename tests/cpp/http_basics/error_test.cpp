#include "core/error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "json/value.hpp"

namespace qv::core {
namespace {

static_assert(RequestError<ApiError>);
static_assert(std::is_nothrow_move_constructible_v<ApiError>);

TEST(ApiError, DisplayTexts) {
  const std::pair<ApiError, std::string_view> cases[] = {
      {ApiError::api(404, ""), "API error: 404 - "},
      {ApiError::api(502, "bad gateway"), "API error: 502 - bad gateway"},
      {ApiError::api(7, "x"), "API error: 7 - x"},
      {ApiError::authentication(""), "Authentication failed: "},
      {ApiError::authentication("no key"), "Authentication failed: no key"},
      {ApiError::validation("bad \"side\"\n"), "Validation error: bad \"side\"\n"},
      {ApiError::rate_limit("slow down"), "Rate limit exceeded: slow down"},
      {ApiError::timeout(), "Request timeout"},
      {ApiError::network(NetworkKind::Builder), "Network error: builder error"},
      {ApiError::network(NetworkKind::Builder, "ftp://h/x"), "Network error: builder error for url (ftp://h/x)"},
      {ApiError::network(NetworkKind::Send, "http://h/x?a=1&b=2"),
       "Network error: error sending request for url (http://h/x?a=1&b=2)"},
      {ApiError::network(NetworkKind::Decode, "http://h/"),
       "Network error: error decoding response body for url (http://h/)"},
      {ApiError::serialization("missing field `id` at line 1 column 2"),
       "Serialization error: missing field `id` at line 1 column 2"},
      {ApiError::serialization(json::Error{"trailing characters", 1, 5}),
       "Serialization error: trailing characters at line 1 column 5"},
      {ApiError::url(UrlError(UrlErrorKind::RelativeUrlWithoutBase)), "URL error: relative URL without a base"},
  };
  for (const auto& [e, want] : cases) EXPECT_EQ(e.to_string(), want);
  // The conversion keeps the text whole.
  EXPECT_EQ(ApiError::from_api_error(ApiError::api(500, "m")).to_string(), "API error: 500 - m");
}

TEST(ApiError, DebugForms) {
  const std::pair<ApiError, std::string_view> cases[] = {
      {ApiError::api(404, "a\"b\\c\n\x01"), R"x(Api { status: 404, message: "a\"b\\c\n\u{1}" })x"},
      {ApiError::authentication("k"), R"x(Authentication("k"))x"},
      {ApiError::validation(""), R"x(Validation(""))x"},
      {ApiError::rate_limit("r"), R"x(RateLimit("r"))x"},
      {ApiError::timeout(), "Timeout"},
      {ApiError::network(NetworkKind::Send, "http://h/"),
       R"x(Network("error sending request for url (http://h/)"))x"},
      {ApiError::serialization("expected value"), R"x(Serialization("expected value"))x"},
      {ApiError::url(UrlError(UrlErrorKind::EmptyHost)), "Url(EmptyHost)"},
  };
  for (const auto& [e, want] : cases) EXPECT_EQ(e.debug_string(), want);
}

struct BodyCase {
  std::uint16_t status;
  std::string_view body;
  ApiErrorKind kind;
  std::string_view message;  // expected payload text
};

TEST(ApiError, FromStatusAndBody) {
  using K = ApiErrorKind;
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  const std::string deep_obj = "{\"error\":\"x\",\"n\":" + deep + "}";
  const BodyCase cases[] = {
      // status mapping
      {400, R"({"error":"bad side"})", K::Validation, "bad side"},
      {401, R"({"message":"no key"})", K::Authentication, "no key"},
      {403, R"({"message":"forbidden"})", K::Authentication, "forbidden"},
      {429, R"({"error":"slow down"})", K::RateLimit, "slow down"},
      {408, R"({"error":"ignored"})", K::Timeout, ""},
      {404, "", K::Api, ""},
      {402, "pay", K::Api, "pay"},
      {502, "Bad Gateway", K::Api, "Bad Gateway"},
      {302, "moved", K::Api, "moved"},
      {200, "{}", K::Api, "{}"},
      // which key, which value
      {500, R"({"message":"m","error":"e"})", K::Api, "e"},
      {500, R"({"error":{"a":1},"message":"m"})", K::Api, R"({"error":{"a":1},"message":"m"})"},
      {500, R"({"error":null,"message":"m"})", K::Api, R"({"error":null,"message":"m"})"},
      {500, R"({"error":5})", K::Api, R"({"error":5})"},
      {500, R"({"error":["x"]})", K::Api, R"({"error":["x"]})"},
      {500, R"({"message":true})", K::Api, R"({"message":true})"},
      {500, R"({"Error":"case"})", K::Api, R"({"Error":"case"})"},
      {500, R"({"error":"a","error":"b"})", K::Api, "b"},
      {500, R"({"error":"a","error":7})", K::Api, R"({"error":"a","error":7})"},
      {500, R"({"error":"esc\u00e9\n\"q\""})", K::Api, "esc\xC3\xA9\n\"q\""},
      {500, R"({"error":""})", K::Api, ""},
      // what counts as one JSON value
      {500, " \t\r\n{\"error\":\"ws\"} \n", K::Api, "ws"},
      {500, R"({"error":"a"}x)", K::Api, R"({"error":"a"}x)"},
      {500, R"({"error":"a"}{})", K::Api, R"({"error":"a"}{})"},
      {500, R"({"error":"a")", K::Api, R"({"error":"a")"},
      {500, R"("just text")", K::Api, R"("just text")"},
      {500, R"(["error","x"])", K::Api, R"(["error","x"])"},
      {500, "null", K::Api, "null"},
      {500, deep_obj, K::Api, deep_obj},
  };
  for (const auto& c : cases) {
    const ApiError e = ApiError::from_status_and_body(c.status, c.body);
    EXPECT_EQ(e.kind(), c.kind) << c.status << " " << c.body;
    EXPECT_EQ(e.message(), c.message) << c.status << " " << c.body;
    EXPECT_EQ(e.status(), c.kind == K::Api ? c.status : 0);
  }
}

TEST(ApiError, FromResponse) {
  // An unreadable body counts as empty, whatever was read of it.
  EXPECT_EQ(ApiError::from_response(503, R"({"error":"partial)", true).to_string(), "API error: 503 - ");
  EXPECT_EQ(ApiError::from_response(400, "", true).to_string(), "Validation error: ");
  // Invalid UTF-8 becomes U+FFFD, in plain text and inside JSON strings.
  EXPECT_EQ(ApiError::from_response(502, "ab\xFF" "cd", false).message(), "ab\xEF\xBF\xBD" "cd");
  EXPECT_EQ(ApiError::from_response(429, "{\"error\":\"x\xC0\xAFy\"}", false).to_string(),
            "Rate limit exceeded: x\xEF\xBF\xBD\xEF\xBF\xBDy");
  // The pipeline's view of an answer.
  const HeaderPair headers[] = {{"Retry-After", "2"}};
  const FailedResponse r{401, headers, R"({"message":"expired"})", false};
  EXPECT_EQ(ApiError::from_response(r).to_string(), "Authentication failed: expired");
}

TEST(ApiError, AccessorsOfInnerValues) {
  const ApiError n = ApiError::network(NetworkKind::Decode, "http://h/");
  EXPECT_EQ(n.kind(), ApiErrorKind::Network);
  EXPECT_EQ(n.network_kind(), NetworkKind::Decode);
  const ApiError u = ApiError::url(UrlError(UrlErrorKind::InvalidPort));
  EXPECT_EQ(u.url_error().kind(), UrlErrorKind::InvalidPort);
  EXPECT_EQ(u.message(), "invalid port number");
}

}  // namespace
}  // namespace qv::core
