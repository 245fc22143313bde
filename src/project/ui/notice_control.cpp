/*
 * Loads the configured address into the WebView beside it on the first frame, and after a page
 * error loads the view's current address again.
 */
#include "project/ui/notice_control.h"

#include "orvanta/timer/timer_manager.h"

namespace project {

void NoticeControl::OnFirstFrame() {
  const Ptr<WebView> view = Owner()->FindComponent<WebView>();
  m_WebView = view;
  // Started and finished pages need nothing.
  m_Events.push_back(view->OnPageError.Subscribe(this, &Self::OnPageErrorReceived));
  view->horizontalScrollBar = false;
  view->verticalScrollBar = false;
  view->backgroundColor = Rgba{0, 0, 0, 0};
  // The address is read here once, so SetNoticeUrl has to run before this component's first frame.
  if (s_NoticeUrl.empty()) {
    Log::Warning("NoticeControl: no notice page address is set");
    return;
  }
  view->Load(s_NoticeUrl);
}

void NoticeControl::OnPageErrorReceived() {
  TimerManager::Add(
      this, 500, 0, 1,
      [this] {
        // The view may be gone by the time the timer fires.
        if (m_WebView) m_WebView->Load(m_WebView->Url());
      },
      "NoticeControl.OnPageErrorReceived");
}

DESCRIBE(NoticeControl, "Project.Function").With(Requires<WebView>());

}  // namespace project
