// The order-book error: its seven display texts and debug forms, and how an
// unsuccessful answer is classified (the two order outcomes of a 400 answer).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clob/error.hpp"

namespace qv::clob {
namespace {

using core::ApiError;
using core::ApiErrorKind;

// Each error must give both a display text and a debug form. The display text keeps quotes and
// newlines as they are, while the debug form escapes them inside the quoted message, as the "bad
// \"id\"" and "device\nlocked" cases show.
TEST(ClobError, DisplayTextsAndDebugForms) {
  struct Case {
    ClobError error;
    std::string text;
    std::string debug;
  };
  // The cases are built from several sources: API errors, crypto and signing errors, a tick-size
  // parse error, the FAK and FOK outcomes, two burst-capacity errors and an internal error. The
  // internal error shows its message alone, with no prefix, while its debug form still names it.
  const std::vector<Case> cases = {
      {ApiError::validation("bad \"id\""), "Validation error: bad \"id\"",
       "Api(Validation(\"bad \\\"id\\\"\"))"},
      {ApiError::timeout(), "Request timeout", "Api(Timeout)"},
      {ClobError::crypto("bad key"), "Crypto error: bad key", "Crypto(\"bad key\")"},
      {ClobError::signing("device\nlocked"), "Signer error: device\nlocked", "Signing(\"device\\nlocked\")"},
      {ParseTickSizeError{"0.05"},
       "invalid tick size: 0.05. Valid values are 0.1, 0.01, 0.001, or 0.0001",
       "InvalidTickSize(ParseTickSizeError(\"0.05\"))"},
      {ClobError::fak_unmatched("FAK order: No Match"), "FAK order killed unmatched: FAK order: No Match",
       "FakUnmatched { message: \"FAK order: No Match\" }"},
      {ClobError::fok_unfilled("FOK order killed"), "FOK order killed unfilled: FOK order killed",
       "FokUnfilled { message: \"FOK order killed\" }"},
      {core::BurstCapacityExceeded{100, 60, core::Tier::Standard, core::TradingBucket::Order},
       "batch costs 100 tokens but the Order bucket at tier Standard holds at most 60; this can never "
       "succeed \u2014 split it into batches of 60 or fewer",
       "BurstCapacityExceeded(BurstCapacityExceeded { cost: 100, capacity: 60, tier: Standard, bucket: Order "
       "})"},
      {core::BurstCapacityExceeded{7, 5, core::Tier::Elite, core::TradingBucket::Cancel},
       "batch costs 7 tokens but the Cancel bucket at tier Elite holds at most 5; this can never succeed "
       "\u2014 split it into batches of 5 or fewer",
       "BurstCapacityExceeded(BurstCapacityExceeded { cost: 7, capacity: 5, tier: Elite, bucket: Cancel })"},
      {ClobError::internal("system time must not be before Unix epoch"),
       "system time must not be before Unix epoch", "Internal(\"system time must not be before Unix epoch\")"},
  };
  // Both forms are checked for every case, so a change to one formatter cannot hide behind the
  // other.
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.to_string(), c.text);
    EXPECT_EQ(c.error.debug_string(), c.debug);
  }
  // The em dash is the one character U+2014.
  const std::string burst = cases[7].error.to_string();
  EXPECT_NE(burst.find("\xE2\x80\x94"), std::string::npos);
}

// In these cases only a 400 answer is searched for the FAK and FOK order outcomes. The same words
// in a 401, 500 or 408 answer leave the kind as Api, with that status's own text.
TEST(ClobError, FromResponseClassifiesOnlyValidation) {
  struct Case {
    std::uint16_t status;
    std::string body;
    ClobError::Kind kind;
    std::string text;
  };
  // The word matching folds ASCII case. "fak order sent" and "FOK order" stay Validation because
  // they lack the outcome words. A message with both FAK and FOK outcome words is classified
  // FakUnmatched. A 408 becomes "Request timeout" whatever its body says.
  const std::vector<Case> cases = {
      {400, R"({"error":"FAK order: No Match found"})", ClobError::Kind::FakUnmatched,
       "FAK order killed unmatched: FAK order: No Match found"},
      {400, R"({"error":"Fak Order rejected: NO ORDERS FOUND"})", ClobError::Kind::FakUnmatched,
       "FAK order killed unmatched: Fak Order rejected: NO ORDERS FOUND"},
      // FAK words without their outcome fall to the FOK test, then stay Validation.
      {400, R"({"error":"fak order sent"})", ClobError::Kind::Api, "Validation error: fak order sent"},
      // All four words: the FAK test comes first.
      {400, R"({"error":"fak order no match; fok order killed"})", ClobError::Kind::FakUnmatched,
       "FAK order killed unmatched: fak order no match; fok order killed"},
      {400, R"({"error":"FOK order was Killed"})", ClobError::Kind::FokUnfilled,
       "FOK order killed unfilled: FOK order was Killed"},
      {400, R"({"error":"fok order could not be FULLY FILLED"})", ClobError::Kind::FokUnfilled,
       "FOK order killed unfilled: fok order could not be FULLY FILLED"},
      {400, R"({"error":"FOK order"})", ClobError::Kind::Api, "Validation error: FOK order"},
      // Only ASCII letters fold: a dotted capital I does not become "i".
      {400, "{\"error\":\"FAK ORDER NO MAT\xC4\xB0" "CH\"}", ClobError::Kind::Api,
       "Validation error: FAK ORDER NO MAT\xC4\xB0" "CH"},
      {401, R"({"error":"fak order no match"})", ClobError::Kind::Api,
       "Authentication failed: fak order no match"},
      {500, R"({"error":"fok order killed"})", ClobError::Kind::Api, "API error: 500 - fok order killed"},
      // A non-text "error": the whole body is the message, and is classified.
      {400, R"({"error":{"why":"FAK order no match"}})", ClobError::Kind::FakUnmatched,
       R"(FAK order killed unmatched: {"error":{"why":"FAK order no match"}})"},
      {400, "", ClobError::Kind::Api, "Validation error: "},
      {408, "fak order no match", ClobError::Kind::Api, "Request timeout"},
  };
  // Streaming the body into the kind check names the failing case, since several cases share the
  // same kind.
  for (const Case& c : cases) {
    // The response is built with no headers, and its last field is false, marking the body as
    // read.
    core::FailedResponse r{c.status, {}, c.body, false};
    const ClobError e = ClobError::from_response(r);
    EXPECT_EQ(e.kind(), c.kind) << c.body;
    EXPECT_EQ(e.to_string(), c.text);
  }
  // An unreadable 400 body counts as empty.
  const ClobError unread = ClobError::from_response({400, {}, "fak order no match", true});
  // ASSERT is used instead of EXPECT so that a null api() stops the test before it is dereferenced
  // on the next line.
  ASSERT_NE(unread.api(), nullptr);
  EXPECT_EQ(unread.api()->kind(), ApiErrorKind::Validation);
  EXPECT_EQ(unread.to_string(), "Validation error: ");
}

// Implicit conversion from an ApiError and from a BurstCapacityExceeded must keep the payload
// reachable through api() and burst(). This is checked here with status 503 and cost 121.
TEST(ClobError, ConversionsKeepTheirContents) {
  ClobError from_api = ApiError::api(503, "down");
  ASSERT_NE(from_api.api(), nullptr);
  EXPECT_EQ(from_api.api()->status(), 503);
  ClobError from_burst = core::BurstCapacityExceeded{121, 120, core::Tier::Standard, core::TradingBucket::Cancel};
  ASSERT_NE(from_burst.burst(), nullptr);
  EXPECT_EQ(from_burst.burst()->cost, 121u);
  // from_api_error wraps without changing the display text, so a serialization error reads exactly
  // as the ApiError would.
  EXPECT_EQ(ClobError::from_api_error(ApiError::serialization("x")).to_string(), "Serialization error: x");
}

}  // namespace
}  // namespace qv::clob
