// Components that act on all the graphics on their object and below, while they are enabled.
#pragma once

#include "display/common.h"
#include "display/ui/rect_transform.h"

namespace display {

/// Fades a subtree, or lets pointers through it. It rebuilds no mesh.
class CanvasGroup final : public UIComponent {
  REFLECTED(CanvasGroup);

 public:
  float Alpha() const { return Clamp01(FiniteOrZero(m_Alpha)); }
  void SetAlpha(float alpha) { m_Alpha = alpha; }
  bool BlocksRaycasts() const { return m_BlocksRaycasts; }
  void SetBlocksRaycasts(bool blocks) { m_BlocksRaycasts = blocks; }

 protected:
  void OnCreated() override { GetRectTransform()->parts.group = this; }

 private:
  float m_Alpha = 1;
  bool m_BlocksRaycasts = true;
};

/// Cuts a subtree to this rectangle, for the eye and for pointers. What lies wholly outside is not drawn at all.
class RectMask final : public UIComponent {
  REFLECTED(RectMask);

 protected:
  void OnCreated() override { GetRectTransform()->parts.mask = this; }
};

}  // namespace display
