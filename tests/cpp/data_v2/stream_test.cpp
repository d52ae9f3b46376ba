// The page stream: one request per pull, the cursor of each page on the next
// request, the end after a page without a next cursor or after any error, the
// repeated-cursor error, and what a cancelled pull or a dropped stream leaves.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/cancellation_signal.hpp>
#include <boost/system/system_error.hpp>

#include "data/v2/client.hpp"
#include "fixtures.hpp"
#include "support/async_runner.hpp"
#include "support/loopback_server.hpp"

namespace qv::data::v2 {
namespace {

using test::Reply;
using Stream = PageStream<LeaderboardEntry>;

// A page of `rows` board rows naming `next` (null when absent).
std::string page(std::optional<std::string> next, bool has_more = true, int rows = 1) {
  std::string data;
  for (int i = 0; i < rows; ++i) {
    if (i) data += ",";
    data += fixtures::kLeaderboardEntry;
  }
  return R"({"data":[)" + data + R"(],"pagination":{"limit":2,"offset":0,"has_more":)" +
         (has_more ? "true" : "false") + R"(,"next_cursor":)" + (next ? "\"" + *next + "\"" : "null") + "}}";
}

class Stream_ : public ::testing::Test {
 protected:
  void SetUp() override {
    auto built = DataApi::builder().base_url(server_.base_url()).build();
    ASSERT_TRUE(built) << built.error().to_string();
    api_.emplace(std::move(built).value());
    v2_.emplace(*api_);
  }
  Stream board(std::optional<std::string> cursor = std::nullopt) {
    auto b = v2_->leaderboard().time_period(TimePeriod::Day).limit(2);
    if (cursor) b.cursor(*cursor);
    return std::move(b).pages();
  }
  Stream::Item pull(Stream& s) { return runner_.run(s.next()); }
  std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const auto& r : server_.requests()) out.push_back(r.target);
    return out;
  }
  std::size_t available() { return api_->data_client().concurrency()->available(); }

  test::LoopbackServer server_;
  test::AsyncRunner runner_;
  std::optional<DataApi> api_;
  std::optional<DataV2> v2_;
};

constexpr const char* kBase = "/v2/leaderboard?time_period=day&limit=2";

TEST_F(Stream_, WalksByNextCursorUntilAPageNamesNone) {
  server_.push(Reply::json(page("A", false)));          // has_more false, a cursor: go on
  server_.push(Reply::json(page("", true, 0)));         // an empty page with the empty cursor
  server_.push(Reply::json(page(std::nullopt, true)));  // has_more true, no cursor: the end
  Stream s = board();
  EXPECT_EQ(server_.request_count(), 0u) << "making the stream sends nothing";

  auto first = pull(s);
  ASSERT_TRUE(first && *first) << (first ? first->error().to_string() : "end");
  EXPECT_EQ((*first)->pagination.next_cursor, "A");
  EXPECT_EQ((*first)->data.size(), 1u);
  EXPECT_EQ(server_.request_count(), 1u) << "nothing is fetched ahead";

  auto second = pull(s);
  ASSERT_TRUE(second && *second);
  EXPECT_TRUE((*second)->data.empty());
  auto third = pull(s);
  ASSERT_TRUE(third && *third);
  EXPECT_FALSE((*third)->pagination.next_cursor);
  EXPECT_TRUE(s.finished());

  EXPECT_FALSE(pull(s));
  EXPECT_FALSE(pull(s));
  EXPECT_EQ(targets(), (std::vector<std::string>{kBase, std::string(kBase) + "&cursor=A",
                                                  std::string(kBase) + "&cursor="}));
}

TEST_F(Stream_, AStartingCursorSentBackIsAPaginationErrorAndTheEnd) {
  server_.push(Reply::json(page("c 1")));
  Stream s = board("c 1");
  auto got = pull(s);
  ASSERT_TRUE(got);
  ASSERT_FALSE(*got);
  EXPECT_EQ(got->error().kind(), DataApiError::Kind::Pagination);
  EXPECT_EQ(got->error().to_string(), "Pagination error: server returned the cursor it was sent: c 1");
  EXPECT_FALSE(pull(s));
  EXPECT_EQ(targets(), (std::vector<std::string>{std::string(kBase) + "&cursor=c+1"}));
}

TEST_F(Stream_, OnlyTheCursorJustSentCountsAsARepeat) {
  // No cursor on the first request, so "x" back is no repeat; A -> B -> A is
  // not detected; a cursor differing in case or blanks is new.
  server_.push(Reply::json(page("x")));
  server_.push(Reply::json(page("X")));
  server_.push(Reply::json(page(" X")));
  server_.push(Reply::json(page("x")));
  server_.push(Reply::json(page("x")));
  Stream s = board();
  for (int i = 0; i < 4; ++i) {
    auto got = pull(s);
    ASSERT_TRUE(got && *got) << i;
  }
  auto repeat = pull(s);
  ASSERT_TRUE(repeat && !*repeat);
  EXPECT_EQ(repeat->error().to_string(), "Pagination error: server returned the cursor it was sent: x");
  EXPECT_FALSE(pull(s));
  EXPECT_EQ(targets(), (std::vector<std::string>{kBase, std::string(kBase) + "&cursor=x",
                                                  std::string(kBase) + "&cursor=X",
                                                  std::string(kBase) + "&cursor=+X",
                                                  std::string(kBase) + "&cursor=x"}));
}

TEST_F(Stream_, AFailedStepEndsTheWalkAfterThePagesAlreadyYielded) {
  server_.push(Reply::json(page("p2")));
  server_.push(Reply::json(page("p3")));
  server_.push(Reply::json(R"({"error":"gone","code":"not_found","retryable":false,"trace_id":"t1"})", 404));
  Stream s = board();
  ASSERT_TRUE(*pull(s));
  ASSERT_TRUE(*pull(s));
  auto err = pull(s);
  ASSERT_TRUE(err && !*err);
  EXPECT_EQ(err->error().to_string(), "Data API 404 not_found: gone (trace_id t1)");
  EXPECT_FALSE(pull(s));
  EXPECT_EQ(server_.request_count(), 3u);
  EXPECT_EQ(available(), 4u);

  server_.push(Reply::json(page("q")));
  server_.push(Reply::json(R"({"data":[{"rank":1}],"pagination":{"limit":1,"offset":0,"has_more":true}})"));
  Stream t = board();
  ASSERT_TRUE(*pull(t));
  auto bad = pull(t);
  ASSERT_TRUE(bad && !*bad);
  EXPECT_EQ(bad->error().to_string(), "Serialization error: missing field `pnl` at line 1 column 19");
  EXPECT_FALSE(pull(t));
  EXPECT_EQ(server_.request_count(), 5u);
}

TEST_F(Stream_, A429OnALaterPageIsRetriedInsideThatPagesStep) {
  server_.push(Reply::json(page("p2")));
  server_.push(Reply::with_status(429));
  server_.push(Reply::json(page(std::nullopt)));
  Stream s = board();
  ASSERT_TRUE(*pull(s));
  auto second = pull(s);
  ASSERT_TRUE(second && *second) << (second ? second->error().to_string() : "end");
  EXPECT_FALSE(pull(s));
  EXPECT_EQ(targets(), (std::vector<std::string>{kBase, std::string(kBase) + "&cursor=p2",
                                                  std::string(kBase) + "&cursor=p2"}));
  EXPECT_EQ(available(), 4u);
}

TEST_F(Stream_, EveryPageStartsWithTheFullRetryBudget) {
  // Page 2 spends a retry; page 3 still gets all three.
  server_.push(Reply::json(page("p2")));
  server_.push(Reply::with_status(425));
  server_.push(Reply::json(page("p3")));
  server_.push_n(3, Reply::with_status(429));
  server_.push(Reply::json(page(std::nullopt)));
  Stream s = board();
  for (int i = 0; i < 3; ++i) {
    auto got = pull(s);
    ASSERT_TRUE(got && *got) << i << ": " << (got ? got->error().to_string() : "end");
  }
  EXPECT_FALSE(pull(s));
  const std::string p2 = std::string(kBase) + "&cursor=p2", p3 = std::string(kBase) + "&cursor=p3";
  EXPECT_EQ(targets(), (std::vector<std::string>{kBase, p2, p2, p3, p3, p3, p3}));
  EXPECT_EQ(available(), 4u);
}

TEST_F(Stream_, ACancelledPullLeavesItsStepForTheNextPull) {
  Reply held = Reply::json(page(std::nullopt));
  held.hold = true;
  server_.push(held);
  Stream s = board();
  boost::asio::cancellation_signal signal;
  auto cancelled = runner_.spawn(s.next(), signal);
  ASSERT_TRUE(server_.wait_for_held(1));
  runner_.cancel(signal);
  EXPECT_THROW(cancelled.get(), boost::system::system_error);

  auto resumed = runner_.spawn(s.next());
  server_.release_held();
  auto got = resumed.get();
  ASSERT_TRUE(got && *got) << (got ? got->error().to_string() : "end");
  EXPECT_EQ(server_.request_count(), 1u) << "the step was resumed, not sent again";
  EXPECT_FALSE(pull(s));
}

TEST_F(Stream_, DroppingTheStreamMidStepReturnsItsPermitAtOnce) {
  Reply held = Reply::json(page(std::nullopt));
  held.hold = true;
  server_.push(held);
  std::optional<Stream> s(board());
  boost::asio::cancellation_signal signal;
  auto cancelled = runner_.spawn(s->next(), signal);
  ASSERT_TRUE(server_.wait_for_held(1));
  runner_.cancel(signal);
  EXPECT_THROW(cancelled.get(), boost::system::system_error);
  EXPECT_EQ(available(), 3u) << "the running step holds its permit";

  s.reset();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (available() != 4u && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(available(), 4u);
  server_.release_held();
}

}  // namespace
}  // namespace qv::data::v2
