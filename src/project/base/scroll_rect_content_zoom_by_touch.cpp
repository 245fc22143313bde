#include "forms/ui_extension/scroll_rect.h"
#include "project/common.h"
#include "toolkit/gesture/touch_gestures_manager.h"

namespace project {

/// Lets a pinch scale a scroll rectangle's content, between its own scale and the one at which it just fills the view.
class ScrollRectContentZoomByTouch : public Component {
  REFLECTED(ScrollRectContentZoomByTouch);

  Weak<forms::ScrollRect> scrollRect;
  /// Authored as five times what a pixel of spreading takes off the scale; from waking on, that per pixel.
  float zoomFactor = 0;

  bool m_PinchState = false;
  Vec3 m_InitializeScale;

  void OnCreated() override { zoomFactor *= 0.2f; }
  void OnEnabled() override {
    m_InitializeScale = scrollRect->content->LocalScale();
    TouchGesturesManager::Instance()->OnPinch({this, &Self::OnPinch});
  }
  void OnDisabled() override {
    if (scrollRect && scrollRect->content) scrollRect->content->SetLocalScale(m_InitializeScale);
    if (const Ptr<TouchGesturesManager> gestures = TouchGesturesManager::Instance()) gestures->OffPinch();
  }

  void OnPinch(const Gesture& gesture) {
    if (std::abs(zoomFactor) <= 1e-5f || gesture.kind != GestureKind::Pinch) return;
    if (gesture.phase != GesturePhase::InProgress) {
      m_PinchState = gesture.phase == GesturePhase::Started;
    } else if (m_PinchState && scrollRect) {
      Shrink(*scrollRect->content, gesture.delta * zoomFactor);
    }
  }

  void Shrink(RectTransform& content, float amount) const {
    const Vec2 view = scrollRect->ViewRect()->Size(), from = content.LocalScale().XY();
    const Vec2 to = Max(Min(m_InitializeScale.XY(), from - Vec2{amount, amount}), FiniteOrZero(view / content.Size()));
    content.SetAnchoredPosition(content.AnchoredPosition() + (view / to - view / from) / 2);
    content.SetLocalScale(ToVec3(to, content.LocalScale().z));
  }
};

DESCRIBE(ScrollRectContentZoomByTouch, "Project.Base").Field(FIELD(scrollRect)).Field(FIELD(zoomFactor));

}  // namespace project
