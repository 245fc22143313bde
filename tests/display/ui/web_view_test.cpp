#include "display/ui/web_view.h"
#include "display/common.h"
#include "display/ui/ui_text.h"
#include "support/base/temp_folder.h"
#include "support/display/drawing_test.h"
#include "support/display/ui_test.h"
#include "support/engine/http_server.h"

namespace display {
namespace {

using testing::ElementsAre;

class WebViewTest : public EngineTest {
 protected:
  HttpServer server{[](const HttpServer::Request& request) {
    return request.path == "/page" ? HttpServer::Reply(200, "<p>Notice</p>") : HttpServer::Reply(404, "missing");
  }};
};

TEST_F(WebViewTest, ReportsOnlyItsLatestLoad) {
  const Ptr<WebView> view = SceneObject::Create("Notice")->AddComponent<WebView>();
  std::vector<std::string> events;
  view->OnPageStarted.Add([&] { events.push_back("started"); });
  view->OnPageFinished.Add([&] { events.push_back("finished " + view->PageText()); });
  view->OnPageError.Add([&](int32_t code, const std::string&) { events.push_back(Format("error {0}", code)); });

  view->Load(server.Url("/missing"));
  ASSERT_TRUE(StepUntil([&] { return events.size() == 2; }));
  view->Load(server.Url("/missing"));
  StepFrames();
  view->Load(server.Url("/page"));
  ASSERT_TRUE(StepUntil([&] { return events.size() >= 5; }));
  EXPECT_THAT(events, ElementsAre("started", "error 404", "started", "started", "finished Notice"));
}

// What it makes is on its own layer, the scroll bar too, so that the cameras that show it show all of it.
TEST_F(WebViewTest, ItsPageAndScrollBarAreOnItsLayer) {
  const Ptr<WebView> view = SceneObject::Create("Notice")->AddComponent<WebView>();
  view->Owner()->SetLayer(5);
  view->Load(server.Url("/page"));
  ASSERT_TRUE(StepUntil([&] { return !view->PageText().empty(); }));
  EXPECT_EQ(view->Owner()->FindChild("Page")->Layer(), 5);
  EXPECT_EQ(view->Owner()->FindChild("Page/ScrollBar")->Layer(), 5);
}

class WebViewPictureTest : public DrawingTest {
 protected:
  WebViewPictureTest() : DrawingTest(400, 200) {}
};

TEST_F(WebViewPictureTest, ALongPageIsCutToItsRectangleAndScrolls) {
  const TempFolder folder;
  const Path page = folder.Write("notice.html",
                                 "<h1>公告</h1><p>The ferry &lt;b&gt;sails&lt;/b&gt; at noon, and again at dusk."
                                 "<p>1<p>2<p>3<p>4<p>5<p>6");
  AddPixelCamera(Rgba(0, 0, 1, 1));
  const Ptr<WebView> view = AddRect(AddCanvas(), "Notice", {}, {300, 150})->Owner()->AddComponent<WebView>();
  view->Load(FileUrl(page));
  ASSERT_TRUE(StepUntil([&] { return !view->PageText().empty(); }));
  DrawFrame();
  SaveScreenshot("web_view");

  const Ptr<UIText> text = view->FindInChildren<UIText>();
  EXPECT_THAT(text->PlainText(), testing::HasSubstr("<b>sails</b>")) << "what the page spells out shows as it stands";
  const Ptr<RectTransform> sheet = text->GetRectTransform();
  EXPECT_EQ(sheet->Size().x, 300);
  EXPECT_GT(sheet->Size().y, 200);
  const Ptr<RectTransform> bar = RectTransform::Of(view->Owner()->FindChild("Page/ScrollBar"));
  ASSERT_TRUE(bar->Owner()->IsActive());
  EXPECT_NEAR(bar->Size().y, 150 * 150 / sheet->Size().y, 0.01);
  EXPECT_EQ(bar->AnchoredPosition().y, 0);
  const Rect whole = RectTransform::Of(view->Owner())->WorldRect(), shown = bar->WorldRect();
  EXPECT_NEAR(shown.Max().x, whole.Max().x, 0.01) << "it hangs from the top right corner";
  EXPECT_NEAR(shown.Max().y, whole.Max().y, 0.01);

  DragBy(view, {0, 50});
  StepFrames();
  EXPECT_GT(sheet->AnchoredPosition().y, 0);
  EXPECT_LT(bar->AnchoredPosition().y, 0);
  DrawFrame();
  SaveScreenshot("web_view_scrolled");

  // A page that fits has no bar, and neither has one that is not to have it.
  view->Load(FileUrl(folder.Write("short.html", "<p>Closed today")));
  ASSERT_TRUE(StepUntil([&] { return view->PageText() == "Closed today"; }));
  StepFrames();
  EXPECT_FALSE(view->Owner()->FindChild("Page/ScrollBar")->IsActive());
  // Nor has one exactly as high as its view; with a pixel less of view, it overflows.
  const float height = view->FindInChildren<UIText>()->GetRectTransform()->Size().y;
  const Ptr<RectTransform> rect = RectTransform::Of(view->Owner());
  rect->SetSizeDelta({300, height});
  StepFrames();
  EXPECT_FALSE(view->Owner()->FindChild("Page/ScrollBar")->IsActive()) << height;
  rect->SetSizeDelta({300, height - 1});
  StepFrames();
  EXPECT_TRUE(view->Owner()->FindChild("Page/ScrollBar")->IsActive()) << height;
  view->verticalScrollBar = false;
  view->Load(FileUrl(page));
  ASSERT_TRUE(StepUntil([&] { return view->PageText() != "Closed today"; }));
  EXPECT_FALSE(view->Owner()->FindChild("Page/ScrollBar"));
}

}  // namespace
}  // namespace display
