#pragma once

#include "display/common.h"
#include "engine/scene/component.h"
#include "engine/sdk/web_request.h"

namespace display {

class RectTransform;
class ScrollRect;

/// Fetches a web page and shows what it says as plain text, in its object's rectangle. It runs no script and follows no
/// link.
class WebView : public Component {
  REFLECTED(WebView);

 public:
  /// Replaces a load that is under way. From the next frame on: OnPageStarted, then OnPageFinished or OnPageError.
  void Load(std::string url);
  /// The address last given to Load.
  const std::string& Url() const { return m_Url; }
  /// Of the last page that finished.
  const std::string& PageText() const { return m_PageText; }

  Event<const std::string& /*url*/> OnPageStarted;
  Event<int32_t /*status*/, const std::string& /*url*/> OnPageFinished;
  /// The code is the HTTP status, or 0 when there was no answer.
  Event<int32_t /*code*/, const std::string& /*message*/> OnPageError;

  /// The text wraps to the view's width, so it never scrolls sideways, and no horizontal bar is ever drawn.
  bool horizontalScrollBar = true;
  /// Whether a bar at the right shows where a page that is taller than the view is scrolled to. The text is dragged
  /// either way.
  bool verticalScrollBar = true;
  /// These are taken up by the next page.
  Rgba backgroundColor = Rgba::White();

 private:
  void OnDestroyed() override { CancelLoad(); }
  void CancelLoad();
  void BeginLoad();
  void EndLoad(const HttpResponse& response);
  void ShowPage();
  void PlaceScrollBar(Vec2 position);

  std::string m_Url;
  std::string m_PageText;
  /// Tells the current load's steps from those of replaced ones.
  int m_LoadNumber = 0;
  Ref<WebRequest> m_Request;
  Weak<ScrollRect> m_Scroll;
  Weak<RectTransform> m_ScrollBar;
};

}  // namespace display
