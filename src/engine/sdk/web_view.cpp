/*
 * Shows a web page as scrollable plain text. Load posts BeginLoad, which sends the request; the
 * answer reaches EndLoad, which reports an error or converts the HTML and rebuilds the page
 * object. Both delayed steps carry the load number they were started with and do nothing if a
 * newer load or a cancel has changed it.
 */
#include "engine/sdk/web_view.h"

#include "engine/frame/frame.h"
#include "engine/scene/scene_object.h"
#include "engine/sdk/html_text.h"
#include "engine/text/ui_text.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphics/image.h"
#include "engine/ui/layout/size_fitter.h"
#include "engine/ui/widgets/scroll_rect.h"

namespace engine {
namespace {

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
  Frame::Post({this, [this, number = m_LoadNumber] {
                 if (number == m_LoadNumber) BeginLoad();
               }});
}

// Raising the number disarms the callbacks already waiting. If two loads in one frame capture 5
// and 6, the first finds 6 in m_LoadNumber and does nothing.
void WebView::CancelLoad() {
  ++m_LoadNumber;
  if (m_Request) m_Request->Cancel();
  m_Request = nullptr;
}

void WebView::BeginLoad() {
  m_Request = WebRequest::Get(m_Url);
  m_Request->Then({this, [this, number = m_LoadNumber] {
                     // The exchange empties m_Request first, so a listener that loads again does
                     // not cancel this finished request. The temporary keeps the request, and thus
                     // the response, alive until EndLoad returns.
                     if (number == m_LoadNumber) EndLoad(std::exchange(m_Request, nullptr)->Response());
                   }});
  OnPageStarted.Raise(std::string(m_Url));
}

void WebView::EndLoad(const HttpResponse& response) {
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
  sheet->SetPivot({0.5f, 1});
  sheet->Owner()->AddComponent<SizeFitter>()->SetFit(Axis::Vertical, Fit::Preferred);
  const Ptr<UIText> text = sheet->Owner()->AddComponent<UIText>();
  // Page text that looks like markup must appear as written.
  text->SetRichText(false);
  text->SetColor(Rgba::Black());
  text->SetText(m_PageText);

  const Ptr<ScrollRect> scroll = page->AddComponent<ScrollRect>();
  scroll->content = sheet;
  scroll->horizontal = false;
}

}  // namespace engine
