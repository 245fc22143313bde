// The game's notice page.
#pragma once

#include "display/ui/web_view.h"
#include "project/common.h"

namespace project {

/// Shows the notice page in the web view on its object, and reloads it half a second after each failed load.
class NoticeControl : public Component {
  REFLECTED(NoticeControl);

 public:
  /// The notice page's address, set by the game's start-up (the sample's is a page among its content).
  static const std::string& NoticeUrl() { return s_NoticeUrl; }
  static void SetNoticeUrl(std::string url) { s_NoticeUrl = std::move(url); }

 private:
  void OnFirstFrame() override;
  void OnDestroyed() override { m_Events.clear(); }
  void OnPageErrorReceived();

  static inline std::string s_NoticeUrl;
  Weak<WebView> m_WebView;
  std::vector<Subscription> m_Events;
};

}  // namespace project
