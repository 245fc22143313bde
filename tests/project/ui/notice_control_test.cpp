/*
 * Checks that the notice page is loaded again after a failure, that a destroyed page asks no more,
 * and that a missing address is only warned about. A local server counts the requests.
 */
#include <atomic>

#include "project/common.h"
#include "project/ui/notice_control.h"
#include "support/binding/screen_test.h"
#include "support/engine/http_server.h"

namespace project {
namespace {

class Notice : public ScreenTest {
 protected:
  void TearDown() override {
    // The address is set by a static call and outlives the fixture, so it is reset for the next
    // test.
    NoticeControl::SetNoticeUrl("");
    ScreenTest::TearDown();
  }

  // Declared before the server, whose handler uses it, so it is destroyed after the server.
  std::atomic<int> asked = 0;
  /// Fails the first two loads.
  HttpServer server{[this](const HttpServer::Request&) {
    return ++asked <= 2 ? HttpServer::Reply(503, "busy") : HttpServer::Reply(200, "<p>Welcome back</p>");
  }};
};

TEST_F(Notice, AFailedPageIsLoadedAgainUntilItShows) {
  NoticeControl::SetNoticeUrl(server.Url("/notice"));
  Show(R"("Page": {"components": {"NoticeControl": {}}})");
  const auto& view = Part<WebView>("Page");
  EXPECT_EQ(view.backgroundColor, (Rgba{0, 0, 0, 0}));
  EXPECT_FALSE(view.verticalScrollBar);
  ASSERT_TRUE(StepUntil([&] { return view.PageText() == "Welcome back"; }));
  EXPECT_EQ(asked, 3);
}

TEST_F(Notice, ARetryAfterThePageIsGoneDoesNothing) {
  NoticeControl::SetNoticeUrl(server.Url("/notice"));
  Show(R"("Page": {"components": {"NoticeControl": {}}})");
  ASSERT_TRUE(StepUntil([&] { return asked == 1; }));
  // Gives the failed reply time to reach the page before it is destroyed.
  StepFrames(2);
  Destroy(Node("Page"));
  StepSeconds(1);
  EXPECT_EQ(asked, 1);
}

TEST_F(Notice, WithoutAnAddressNothingIsLoaded) {
  Show(R"("Page": {"components": {"NoticeControl": {}}})");
  EXPECT_THAT(log.Warnings(), testing::Contains(testing::HasSubstr("no notice page address")));
}

}  // namespace
}  // namespace project
