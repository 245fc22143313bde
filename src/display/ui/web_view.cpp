/*
 * Fetches a page, turns its body into plain text and builds child objects that show it on a
 * scrollable sheet. Load posts BeginLoad to the frame loop, whose request leads to EndLoad and, on
 * success, to ShowPage. Each step carries the load number it started with and does nothing once
 * that number has moved on. The scroll view and its bar are held weakly, as they go when the next
 * page replaces them.
 */
#include "display/ui/web_view.h"

#include "display/ui/canvas_group.h"
#include "display/ui/graphics/image.h"
#include "display/ui/layout/size_fitter.h"
#include "display/ui/ui_text.h"
#include "display/ui/widgets/scroll_rect.h"
#include "engine/frame/frame.h"
#include "engine/scene/scene_object.h"
#include "engine/sdk/html_text.h"

namespace display {
namespace {

/// In canvas units.
constexpr float kScrollBarWidth = 6;
constexpr float kShortestScrollBar = 12;

Ptr<SceneObject> AddStretchedChild(Ptr<SceneObject> parent, std::string name) {
  const Ptr<SceneObject> child = SceneObject::Create(std::move(name), parent);
  child->SetLayer(parent->Layer());
  child->AddComponent<RectTransform>()->Stretch();
  return child;
}

}  // namespace

DESCRIBE(WebView, "Engine")
    .Field(FIELD(horizontalScrollBar))
    .Field(FIELD(verticalScrollBar))
    .Field(FIELD(backgroundColor));

void WebView::Load(std::string url) {
  CancelLoad();
  m_Url = std::move(url);
  // Of two calls to Load before the post runs, the first carries 1 and the second 2, so only the
  // second begins.
  Frame::Post({this, [this, number = m_LoadNumber] {
                 if (number == m_LoadNumber) BeginLoad();
               }});
}

void WebView::CancelLoad() {
  // Raised before the request is cancelled, so a callback that still arrives is already out of
  // date.
  ++m_LoadNumber;
  if (m_Request) m_Request->Cancel();
  m_Request = nullptr;
}

void WebView::BeginLoad() {
  m_Request = WebRequest::Get(m_Url);
  m_Request->Then({this, [this, number = m_LoadNumber] {
                     // The member is emptied first, so a handler may call Load again, while the
                     // temporary keeps the request alive until EndLoad returns.
                     if (number == m_LoadNumber) EndLoad(std::exchange(m_Request, nullptr)->Response());
                   }});
  // Raised with a copy, since a handler that calls Load replaces m_Url.
  OnPageStarted.Raise(std::string(m_Url));
}

void WebView::EndLoad(const HttpResponse& response) {
  // A failure leaves the former page and its text in place.
  if (!response.Succeeded()) return OnPageError.Raise(response.status, response.Failure());
  m_PageText = HtmlToText(response.body);
  ShowPage();
  OnPageFinished.Raise(response.status, std::string(m_Url));
}

void WebView::ShowPage() {
  if (const Ptr<SceneObject> former = Owner()->FindChild("Page")) DestroyNow(former);
  const Ptr<SceneObject> page = AddStretchedChild(Owner(), "Page");
  page->AddComponent<Image>()->SetColor(backgroundColor);
  page->AddComponent<RectMask>();

  // As wide as the page, and hanging from its top.
  const Ptr<RectTransform> sheet = RectTransform::Of(AddStretchedChild(page, "Text"));
  sheet->SetAnchorMin({0, 1});
  // With the pivot on the top edge, the height that the fitter sets grows downwards.
  sheet->SetPivot({0.5f, 1});
  sheet->Owner()->AddComponent<SizeFitter>()->SetFit(Axis::Vertical, Fit::Preferred);
  const Ptr<UIText> text = sheet->Owner()->AddComponent<UIText>();
  text->SetRichText(false);
  text->SetColor(Rgba::Black());
  text->SetText(m_PageText);

  const Ptr<ScrollRect> scroll = page->AddComponent<ScrollRect>();
  scroll->content = sheet;
  scroll->horizontal = false;
  m_Scroll = scroll;
  m_ScrollBar = nullptr;
  if (!verticalScrollBar) return;

  // Hangs from the top right corner, and is placed once the text has been laid out.
  const Ptr<SceneObject> bar = SceneObject::Create("ScrollBar", page);
  bar->SetLayer(page->Layer());
  const Ptr<RectTransform> barRect = bar->AddComponent<RectTransform>();
  barRect->SetAnchors({1, 1}, {1, 1});
  barRect->SetPivot({1, 1});
  const Ptr<Image> thumb = bar->AddComponent<Image>();
  thumb->SetColor(Rgba::Black().WithAlpha(0.35f));
  thumb->SetRaycastTarget(false);
  // Stays hidden until PlaceScrollBar finds that the content overflows.
  bar->SetActive(false);
  m_ScrollBar = barRect;
  scroll->OnValueChanged.Add(this, &WebView::PlaceScrollBar);
}

void WebView::PlaceScrollBar(Vec2 position) {
  const Ptr<ScrollRect> scroll = m_Scroll;
  const Ptr<RectTransform> bar = m_ScrollBar;
  if (!scroll || !bar || !scroll->content) return;
  const float view = scroll->ViewRect()->Size().y;
  const float content = scroll->content->Size().y;
  const bool overflows = view > 0 && content > view;
  bar->Owner()->SetActive(overflows);
  if (!overflows) return;
  // A view of 300 over content of 1200 gives 75; over 10000 it would give 9, which is raised to
  // 12. The outer limit keeps the bar inside a view shorter than that.
  const float length = std::min(view, std::max(view * view / content, kShortestScrollBar));
  bar->SetSizeDelta({kScrollBarWidth, length});
  // A position of 1 is the top. With a view of 300 and a bar of 75, 0 puts the bar 225 down.
  bar->SetAnchoredPosition({0, -(1 - Clamp01(position.y)) * (view - length)});
}

}  // namespace display
