// The order-book request on the loopback server: the URL check before any
// permit, the method as the limiter's key and on the wire, bodies, retries,
// decoding, cancellation, the trading limiter and the authentication headers
// made on every attempt.
#include <gtest/gtest.h>

#include <boost/asio/cancellation_signal.hpp>

#include "clob/auth_support.hpp"
#include "clob/core/hmac.hpp"
#include "clob/request.hpp"
#include "clob/support.hpp"
#include "support/async_runner.hpp"
#include "support/loopback_server.hpp"

namespace qv::clob {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using core::ManualClock;
using core::TradingOperation;
using json::Value;
using qv::test::AsyncRunner;
using qv::test::LoopbackServer;
using qv::test::Reply;
using test::address_from_hex;
using test::CountingWallClock;
using test::drive;
using test::eventually;
using test::make_clob;
using test::RecordingSigner;
using test::text_of;

// Builds a Request from a clone of the client's HTTP part, the path, the client's chain id, an
// optional wall clock and the method. The defaults are GET and no wall clock, which is enough for
// requests that are not authenticated.
Request<Value> request(const Clob& c, std::string path, HttpMethod method = HttpMethod::get(),
                       std::shared_ptr<const WallClock> wall = nullptr) {
  return Request<Value>(c.http().clone(), std::move(path), c.chain_id(), std::move(wall), std::move(method));
}

// A data: URL cannot be a base for "/book", so joining fails before any permit or limiter cell is
// taken.
TEST(ClobPipeline, UrlErrorComesBeforeAnyPermit) {
  auto clock = std::make_shared<ManualClock>();
  AsyncRunner rt;
  auto clob = make_clob("data:text/plain,x", clock);
  for (int i = 0; i < 3; ++i) {  // the global quota would make a second call wait
    EXPECT_EQ(text_of(rt.run(request(clob, "/book").send())),
              "URL error: relative URL with a cannot-be-a-base base");
  }
  // No sleepers after three back-to-back calls shows that the global quota was never touched.
  EXPECT_EQ(clock->sleepers(), 0u);
  // All 8 concurrency permits are still free, so the URL failure took none.
  EXPECT_EQ(clob.http().concurrency()->available(), 8u);
}

// Rate-limit rows are looked up by method and path together, so PUT and POST on "/order" are
// limited differently.
TEST(ClobPipeline, MethodIsTheLimiterKey) {
  LoopbackServer server;
  auto clock = std::make_shared<ManualClock>();
  AsyncRunner rt;
  auto clob = make_clob(server.base_url(), clock);
  // PUT "/order" meets no row: only the global quota spaces it.
  EXPECT_TRUE(rt.run(request(clob, "/order", HttpMethod::put()).send()));
  // A 2ms step is enough to clear the global quota's spacing between calls, as the two PUTs show
  // by completing without a sleeper.
  clock->advance(2ms);
  EXPECT_TRUE(rt.run(request(clob, "/order", HttpMethod::put()).send()));
  clock->advance(2ms);
  // POST "/order" meets its own row: the second one waits for that row.
  EXPECT_TRUE(rt.run(request(clob, "/order", HttpMethod::post()).send()));
  clock->advance(2ms);
  // The second POST is spawned rather than run because it blocks on the POST "/order" row until
  // the manual clock moves.
  auto second = rt.spawn(request(clob, "/order", HttpMethod::post()).send());
  ASSERT_TRUE(eventually([&] { return clock->sleepers() == 1; }));
  // While it sleeps only three requests have reached the server, so the wait happens before
  // sending.
  EXPECT_EQ(server.request_count(), 3u);
  // drive advances the manual clock until the future finishes. The request at index 3 is this
  // delayed POST.
  EXPECT_TRUE(drive(*clock, second));
  EXPECT_EQ(server.request(3).method, "POST");
}

// The body's members are inserted as "z" then "a" but go out as {"a":1,"z":"last"}, so
// serialization orders keys. A GET drops its body, and a POST without a body sends nothing and no
// content type.
TEST(ClobPipeline, BodiesAndContentType) {
  LoopbackServer server;
  AsyncRunner rt;
  auto clob = make_clob(server.base_url());
  json::Object members;
  members.push_back({"z", Value("last")});
  members.push_back({"a", Value::u64(1)});
  const Value body{std::move(members)};
  struct Case {
    HttpMethod method;
    bool with_body;
    std::string sent;
    std::size_t content_types;
  };
  const std::vector<Case> cases = {
      {HttpMethod::get(), true, "", 0},  // GET never sends its body
      {HttpMethod::post(), false, "", 0},
      {HttpMethod::post(), true, R"({"a":1,"z":"last"})", 1},
      {HttpMethod::put(), true, R"({"a":1,"z":"last"})", 1},
      {HttpMethod::del(), true, R"({"a":1,"z":"last"})", 1},
  };
  // The index i doubles as the server's request index because each case sends exactly one request.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    auto r = request(clob, "/b", c.method);
    if (c.with_body) r.with_body(body);
    EXPECT_TRUE(rt.run(std::move(r).send()));
    const auto got = server.request(i);
    EXPECT_EQ(got.method, c.method.text());
    EXPECT_EQ(got.body, c.sent) << c.method.text();
    // Counting the header, not just reading it, catches a duplicated content-type.
    EXPECT_EQ(got.count_header("content-type"), c.content_types) << c.method.text();
    if (c.content_types) {
      EXPECT_EQ(got.header("content-type"), "application/json");
    }
  }
}

// Methods outside GET, POST, PUT and DELETE fail as a validation error, and the match is
// case-sensitive since "get" is refused. The failure comes after the permit and the rate-limit
// cells are taken, yet nothing reaches the server.
TEST(ClobPipeline, UnsupportedMethodFailsAfterPermitAndCells) {
  LoopbackServer server;
  auto clock = std::make_shared<ManualClock>();
  AsyncRunner rt;
  auto clob = make_clob(server.base_url(), clock);
  for (const char* m : {"PATCH", "OPTIONS", "HEAD", "get"}) {
    EXPECT_EQ(text_of(rt.run(request(clob, "/ok", HttpMethod(m)).send())),
              "Validation error: Unsupported HTTP method")
        << m;
    // The 1s step clears the "/ok" row so that each iteration starts from a fresh cell.
    clock->advance(1s);  // past the "/ok" row's interval
  }
  EXPECT_EQ(server.request_count(), 0u);
  // The permit is given back even though the call failed after taking it.
  EXPECT_EQ(clob.http().concurrency()->available(), 8u);
  // The cells were taken: a GET right after the last PATCH-like call waits for the row.
  EXPECT_EQ(text_of(rt.run(request(clob, "/ok", HttpMethod("PATCH")).send())),
            "Validation error: Unsupported HTTP method");
  clock->advance(2ms);
  // Only 2ms after the refused PATCH, this GET must sleep. That proves the refused call still used
  // the "/ok" row's cell.
  auto get = rt.spawn(request(clob, "/ok").send());
  ASSERT_TRUE(eventually([&] { return clock->sleepers() == 1; }));
  EXPECT_TRUE(drive(*clock, get));
}

TEST(ClobPipeline, RetriesAndFinalAnswers) {
  LoopbackServer server;
  auto clock = std::make_shared<ManualClock>();
  AsyncRunner rt;
  auto clob = make_clob(server.base_url(), clock);
  const auto& limiter = clob.http().rate_limiter();

  // Four 429s: three retries, each answer extending the pause; the fourth is the error.
  server.push_n(4, Reply::json(R"({"error":"slow down"})", 429));
  auto f = rt.spawn(request(clob, "/spread").send());
  EXPECT_EQ(text_of(drive(*clock, f)), "Rate limit exceeded: slow down");
  EXPECT_EQ(server.request_count(), 4u);
  ASSERT_TRUE(limiter->paused_until());
  // The 20s step moves past the pause so that later calls are not held by it.
  clock->advance(20s);

  // 425 is retried without a pause.
  const auto pause = limiter->paused_until();
  server.push(Reply::with_status(425));
  server.push(Reply::json(R"({"ok":true})"));
  auto g = rt.spawn(request(clob, "/spread").send());
  EXPECT_EQ(text_of(drive(*clock, g)), R"(ok {"ok":true})");
  EXPECT_EQ(limiter->paused_until(), pause);
  EXPECT_EQ(server.request_count(), 6u);

  // 503 is final at once.
  server.push(Reply::json(R"({"error":"maintenance"})", 503));
  auto h = rt.spawn(request(clob, "/spread").send());
  EXPECT_EQ(text_of(drive(*clock, h)), "API error: 503 - maintenance");
  EXPECT_EQ(server.request_count(), 7u);

  // A transport failure on the second attempt ends the call.
  server.push(Reply::with_status(429).header("Connection", "close"));  // the retry opens a new connection
  Reply dropped;
  dropped.close_without_answer = true;
  server.push(dropped);
  server.push(Reply::json("{}"));
  auto k = rt.spawn(request(clob, "/spread").send());
  EXPECT_EQ(text_of(drive(*clock, k)),
            "Network error: error sending request for url (" + server.url("/spread") + ")");
  EXPECT_EQ(server.request_count(), 9u);
  // The permit comes back after a transport failure too.
  EXPECT_EQ(clob.http().concurrency()->available(), 8u);
}

// The body must hold exactly one JSON value. Surrounding whitespace, including CR LF, is accepted,
// while trailing text or an empty body fails with a line and column. An invalid byte inside a
// string becomes U+FFFD (EF BF BD).
TEST(ClobPipeline, DecodesExactlyOneValue) {
  struct Case {
    std::string body;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"{\"a\":\"x\"}\r\n", R"(ok {"a":"x"})"},
      {" \t{\"a\":\"x\"} ", R"(ok {"a":"x"})"},
      {"{\"a\":\"x\"} x", "Serialization error: trailing characters at line 1 column 11"},
      {"", "Serialization error: EOF while parsing a value at line 1 column 0"},
      {"{\"a\":\"b\xFF" "c\"}", "ok {\"a\":\"b\xEF\xBF\xBD" "c\"}"},
  };
  LoopbackServer server;
  AsyncRunner rt;
  auto clob = make_clob(server.base_url());
  for (const Case& c : cases) {
    server.push(Reply::json(c.body));
    EXPECT_EQ(text_of(rt.run(request(clob, "/d").send())), c.want);
  }
}

// Each of the four calls is stopped at a different wait, and every one must give its concurrency
// permit back once cancelled.
TEST(ClobPipeline, CancellationAtEachWaitReturnsThePermit) {
  LoopbackServer server;
  auto clock = std::make_shared<ManualClock>();
  AsyncRunner rt;
  auto clob = make_clob(server.base_url(), clock);
  // 1: waiting for trading tokens. 2: in the HTTP exchange. 3: in the
  // retry sleep. 4: waiting for the rate limiter's global quota.
  std::vector<asio::cancellation_signal> signals(4);
  std::vector<std::future<Result<Value, ClobError>>> futs;
  // A separate limiter is used so that draining it cannot slow the client's own trading limiter.
  auto limiter = std::make_shared<core::SignerLimiter>(core::Tier::Standard, clock);
  // Taking all 60 order tokens makes the next charge of 60 wait on the clock.
  EXPECT_TRUE(rt.run(limiter->acquire(TradingOperation::PlaceOrders, 60)));  // drain the order bucket
  futs.push_back(rt.spawn(request(clob, "/w").with_signer_cost(SignerCost{limiter, TradingOperation::PlaceOrders, 60}).send(), signals[0]));
  ASSERT_TRUE(eventually([&] { return clock->sleepers() == 1; }));
  Reply held = Reply::json("{}");
  held.hold = true;
  // The held reply keeps the "/x" exchange open on the server, and the 429 that follows sends "/y"
  // into its retry sleep.
  server.push(held);
  server.push(Reply::with_status(429));
  // The 2ms steps clear the global spacing so that each call reaches its intended wait, not the
  // quota.
  clock->advance(2ms);
  futs.push_back(rt.spawn(request(clob, "/x").send(), signals[1]));
  ASSERT_TRUE(server.wait_for_held(1));
  clock->advance(2ms);
  futs.push_back(rt.spawn(request(clob, "/y").send(), signals[2]));
  ASSERT_TRUE(eventually([&] { return clock->sleepers() == 2; }));  // retry sleep
  EXPECT_EQ(server.request_count(), 2u);
  // "/z" is spawned with no clock step, so the global quota makes it sleep.
  futs.push_back(rt.spawn(request(clob, "/z").send(), signals[3]));  // global quota
  ASSERT_TRUE(eventually([&] { return clock->sleepers() == 3; }));
  // 8 minus 5 gives three permits held by the other calls, and the sleeping retry holds none.
  EXPECT_EQ(clob.http().concurrency()->available(), 5u);  // the sleeping retry holds none
  // Every signal is cancelled, then every future must end in an error. The permits may come back
  // slightly later, hence eventually.
  for (auto& s : signals) rt.cancel(s);
  for (auto& f : futs) EXPECT_FALSE(f.get().ok());
  EXPECT_TRUE(eventually([&] { return clob.http().concurrency()->available() == 8u; }));
  // Releasing the held reply lets the server finish its open exchange.
  server.release_held();
}

// Trading tokens are charged before every attempt, and every answer's rate-limit headers are
// observed, not only the final one.
TEST(ClobPipeline, TradingTokensOnEveryAttemptAndEveryAnswerObserved) {
  LoopbackServer server;
  auto clock = std::make_shared<ManualClock>();
  AsyncRunner rt;
  auto clob = make_clob(server.base_url(), clock);
  auto limiter = clob.signer_limiter();
  // A new limiter starts with a default status and the Standard tier.
  EXPECT_EQ(limiter->status(), core::RateLimitStatus{});
  EXPECT_EQ(limiter->buckets().tier, core::Tier::Standard);

  // Cost 30 twice (a 429, then the answer) empties the burst of 60.
  server.push(Reply::with_status(429).header("qv-ratelimit-tier", "gold"));
  server.push(Reply::json(R"({"error":"no"})", 500).header("qv-ratelimit-remaining", "17"));
  auto f = rt.spawn(request(clob, "/order", HttpMethod::post()).with_signer_cost(SignerCost{limiter, TradingOperation::PlaceOrders, 30}).send());
  EXPECT_EQ(text_of(drive(*clock, f)), "API error: 500 - no");
  EXPECT_EQ(limiter->buckets().tier, core::Tier::Gold);  // the 429 was observed: rebuilt
  EXPECT_EQ(limiter->status().remaining, 17u);           // and so was the final 500

  // Above the burst: refused at once, nothing sent, permit back.
  auto fresh = std::make_shared<core::SignerLimiter>(core::Tier::Standard, clock);
  const std::size_t before = server.request_count();
  auto too_big =
      rt.spawn(request(clob, "/order", HttpMethod::post()).with_signer_cost(SignerCost{fresh, TradingOperation::PlaceOrders, 100}).send());
  // drive is needed even for an immediate refusal, because the earlier 429 left a global pause to
  // wait through.
  auto r = drive(*clock, too_big);  // past the pause the 429 left
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ClobError::Kind::BurstCapacityExceeded);
  EXPECT_EQ(r.error().to_string(),
            "batch costs 100 tokens but the Order bucket at tier Standard holds at most 60; this can never "
            "succeed \u2014 split it into batches of 60 or fewer");
  EXPECT_EQ(server.request_count(), before);
  EXPECT_EQ(clob.http().concurrency()->available(), 8u);

  // Charged per attempt: two attempts of 30 leave nothing for a third 30 now.
  server.push(Reply::with_status(425));
  server.push(Reply::json("{}"));
  auto g = rt.spawn(request(clob, "/x", HttpMethod::post()).with_signer_cost(SignerCost{fresh, TradingOperation::PlaceOrders, 30}).send());
  EXPECT_TRUE(drive(*clock, g));
  EXPECT_EQ(server.request_count(), before + 2);
  auto third = rt.spawn(fresh->acquire(TradingOperation::PlaceOrders, 30));
  ASSERT_TRUE(eventually([&] { return clock->sleepers() == 1; }));
  EXPECT_TRUE(drive(*clock, third));

  // A cost without a limiter charges nothing and does not fail.
  auto unlimited =
      rt.spawn(request(clob, "/x", HttpMethod::post()).with_signer_cost(SignerCost{nullptr, TradingOperation::PlaceOrders, 1000}).send());
  EXPECT_TRUE(drive(*clock, unlimited));
}

// ---------------------------------------------------------------- authentication on the wire

std::vector<std::pair<std::string, std::string>> qv_headers(const qv::test::RecordedRequest& r) {
  // Collects the headers whose names begin with "QV_", keeping their order. rfind at position 0 is
  // a case-sensitive prefix test.
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& h : r.headers)
    if (h.first.rfind("QV_", 0) == 0) out.push_back(h);
  return out;
}

// Each attempt builds its authentication headers anew. The wall clock starts at 1700000000 and
// moves one second per read, so re-signed attempts differ in timestamp and signature. The
// precomputed mode's headers stay identical.
TEST(ClobPipelineAuth, EachAttemptSignsAnewWithItsOwnTimestamp) {
  LoopbackServer server;
  auto clock = std::make_shared<ManualClock>();
  AsyncRunner rt;
  auto wall = std::make_shared<CountingWallClock>(1700000000, 1);  // one second per read
  auto clob = make_clob(server.base_url(), clock, wall);
  const Address a = address_from_hex("9f8e7d6c5b4a39281706f5e4d3c2b1a098765432");
  const std::vector<std::uint8_t> key = {1, 2, 3, 4};
  const std::vector<std::pair<const char*, AuthMode>> modes = {
      {"wallet", AuthMode{AuthMode::L1Signer{std::make_shared<RecordingSigner>(a), a, 5}}},
      {"api key", AuthMode{AuthMode::L2{Credentials{"k-1", "s", "p-1"}, key, a}}},
      {"precomputed", AuthMode{AuthMode::L1Precomputed{"0xsig", 1600000000, a, 5}}},
  };
  for (const auto& [name, mode] : modes) {
    const std::size_t first = server.request_count();
    server.push(Reply::with_status(429));
    server.push(Reply::json("{}"));
    auto f = rt.spawn(request(clob, "/calc", HttpMethod::post(), wall)
                          .with_body(Value("text"))
                          .with_auth(mode)
                          .send());
    ASSERT_TRUE(drive(*clock, f)) << name;
    const auto one = server.request(first), two = server.request(first + 1);
    const auto h1 = qv_headers(one), h2 = qv_headers(two);
    ASSERT_FALSE(h1.empty()) << name;
    // Precomputed headers are fixed values, so both attempts must carry the same set.
    if (std::string(name) == "precomputed") {
      EXPECT_EQ(h1, h2);
      continue;
    }
    EXPECT_NE(*one.header("QV_TIMESTAMP"), *two.header("QV_TIMESTAMP")) << name;
    EXPECT_NE(*one.header("QV_SIGNATURE"), *two.header("QV_SIGNATURE")) << name;
    if (std::string(name) == "api key") {
      // The signed body is byte for byte the body that went out.
      for (const auto& req : {one, two}) {
        // The signature is recomputed from the sent timestamp, method, path and the body the
        // server received. It must match, and the body must be the JSON string "\"text\"".
        const std::uint64_t t = std::stoull(*req.header("QV_TIMESTAMP"));
        EXPECT_EQ(*req.header("QV_SIGNATURE"), l2_signature(key, t, "POST", "/calc", req.body));
        EXPECT_EQ(req.body, "\"text\"");
      }
    }
  }
}

// A GET sends an empty body even when one is set, and the API-key signature covers that empty
// body. The clock has no step here, so the single read gives 1700000000.
TEST(ClobPipelineAuth, GetSignsTheEmptyBodyItSends) {
  LoopbackServer server;
  AsyncRunner rt;
  auto wall = std::make_shared<CountingWallClock>(1700000000);
  auto clob = make_clob(server.base_url(), nullptr, wall);
  const std::vector<std::uint8_t> key = {9};
  AuthMode mode{AuthMode::L2{Credentials{"k", "s", "p"}, key, Address{}}};
  EXPECT_TRUE(rt.run(request(clob, "/book", HttpMethod::get(), wall)
                         .query("token_id", "1")
                         .with_body(Value("never sent"))
                         .with_auth(mode)
                         .send()));
  const auto r = server.request(0);
  EXPECT_EQ(r.body, "");
  // The path is signed without its query.
  EXPECT_EQ(*r.header("QV_SIGNATURE"), l2_signature(key, 1700000000, "GET", "/book", ""));
}

// CR, LF, NUL and DEL in a header value end the call as a network builder error with nothing sent,
// while a TAB is allowed through. The secret must not appear in either the display text or the
// debug form.
TEST(ClobPipelineAuth, ControlBytesInHeaderValuesNeverLeave) {
  LoopbackServer server;
  AsyncRunner rt;
  auto wall = std::make_shared<CountingWallClock>(1700000000);
  auto clob = make_clob(server.base_url(), nullptr, wall);
  const Address a{};
  struct Case {
    const char* name;
    AuthMode mode;
    bool sent;
  };
  const std::vector<Case> cases = {
      {"api key with CR LF", AuthMode{AuthMode::L2{Credentials{"k\r\nX-Injected: 1", "top-secret", "p"}, {1}, a}},
       false},
      {"passphrase with NUL", AuthMode{AuthMode::L2{Credentials{"k", "top-secret", std::string("p\0q", 3)}, {1}, a}},
       false},
      {"passphrase with DEL", AuthMode{AuthMode::L2{Credentials{"k", "top-secret", "p\x7F"}, {1}, a}}, false},
      {"stored signature with LF", AuthMode{AuthMode::L1Precomputed{"0xab\ncd", 1, a, 0}}, false},
      {"api key with TAB", AuthMode{AuthMode::L2{Credentials{"k\tk", "top-secret", "p"}, {1}, a}}, true},
  };
  for (const Case& c : cases) {
    const std::size_t before = server.request_count();
    auto r = rt.run(request(clob, "/time", HttpMethod::get(), wall).with_auth(c.mode).send());
    if (c.sent) {
      EXPECT_TRUE(r) << c.name;
      ASSERT_TRUE(server.wait_for_requests(before + 1));
      EXPECT_EQ(server.request(before).header("QV_API_KEY"), "k\tk");
      continue;
    }
    ASSERT_FALSE(r) << c.name;
    ASSERT_NE(r.error().api(), nullptr);
    EXPECT_EQ(r.error().api()->kind(), core::ApiErrorKind::Network) << c.name;
    EXPECT_EQ(r.error().to_string(), "Network error: builder error for url (" + server.url("/time") + ")");
    // Both the display text and the debug form are checked, since either could be logged.
    for (const std::string& s : {r.error().to_string(), r.error().debug_string()})
      EXPECT_EQ(s.find("top-secret"), std::string::npos);
    // The 20ms pause gives any stray request time to arrive before the count is checked.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(server.request_count(), before) << c.name;
  }
}

TEST(ClobPipelineAuth, SignerAndClockFailuresEndTheCallUnsent) {
  LoopbackServer server;
  AsyncRunner rt;
  // A wall clock built from nullopt stands for a time before the Unix epoch, and reading it fails
  // the call.
  auto before_epoch = std::make_shared<CountingWallClock>(std::nullopt);
  auto clob = make_clob(server.base_url(), nullptr, before_epoch);
  const Address a{};
  const std::vector<std::pair<AuthMode, std::string>> cases = {
      {AuthMode{AuthMode::L1Signer{std::make_shared<RecordingSigner>(a), a, 0}},
       "system time must not be before Unix epoch"},
      {AuthMode{AuthMode::L1Precomputed{"0xsig", 1, a, 0}}, ""},  // never reads the clock
  };
  for (const auto& [mode, text] : cases) {
    auto r = rt.run(request(clob, "/time", HttpMethod::get(), before_epoch).with_auth(mode).send());
    // Success is mapped to "" so both outcomes compare against one text column.
    EXPECT_EQ(r ? "" : r.error().to_string(), text);
  }
  auto wall = std::make_shared<CountingWallClock>(5);
  auto failing = std::make_shared<RecordingSigner>(a, false, "user refused");
  auto r = rt.run(request(clob, "/time", HttpMethod::get(), wall)
                      .with_auth(AuthMode{AuthMode::L1Signer{failing, a, 0}})
                      .send());
  EXPECT_EQ(text_of(r), "Signer error: user refused");
  // The failing signer and the clock failure sent nothing, so only the precomputed call reached
  // the server.
  EXPECT_EQ(server.request_count(), 1u);  // only the precomputed one went out
  EXPECT_EQ(clob.http().concurrency()->available(), 8u);
}

// Two public clients each get their own rate limiter, concurrency permits and trading limiter.
// Views taken from one client reuse that client's parts.
TEST(ClobConstruction, PublicClientSendsNothingAndClientsShareNothing) {
  auto one = Clob::public_client();
  auto two = Clob::public_client();
  ASSERT_TRUE(one);
  ASSERT_TRUE(two);
  // The base URL gains a trailing slash.
  EXPECT_EQ(one->http().base_url().text(), std::string(kDefaults.base_url) + "/");
  EXPECT_EQ(one->chain_id(), 137u);
  EXPECT_FALSE(one->account());
  EXPECT_EQ(one->signer_limiter()->buckets().tier, core::Tier::Standard);
  // The order bucket's period is twice the cancel bucket's: 25,000,000 against 12,500,000 in the
  // same units.
  EXPECT_EQ(one->signer_limiter()->buckets().order->period().count(), 25'000'000);
  EXPECT_EQ(one->signer_limiter()->buckets().cancel->period().count(), 12'500'000);
  EXPECT_EQ(one->http().concurrency()->available(), 8u);
  EXPECT_EQ(one->http().retry_config().max_retries, 3u);
  EXPECT_EQ(one->http().retry_config().initial_backoff_ms, 500u);
  EXPECT_EQ(one->http().retry_config().max_backoff_ms, 10000u);
  EXPECT_NE(one->http().rate_limiter(), two->http().rate_limiter());
  EXPECT_NE(one->http().concurrency(), two->http().concurrency());
  EXPECT_NE(one->signer_limiter(), two->signer_limiter());
  // Views share the client's parts.
  EXPECT_EQ(one->markets().http().rate_limiter(), one->http().rate_limiter());
  EXPECT_EQ(one->health().http().concurrency(), one->http().concurrency());

  // Settings whose base is "not a url" fail construction with the URL error, not later on first
  // use.
  auto bad = Clob::with_settings(ClobSettings{"not a url", nullptr, nullptr, ""});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "URL error: relative URL without a base");
}

}  // namespace
}  // namespace qv::clob
