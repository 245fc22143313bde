#pragma once

#include "display/common.h"
#include "display/ui/rect_transform.h"

namespace display {

enum class Fit { None, Min, Preferred };

/// Gives its rectangle the size that the elements on it ask for. On an axis that it fits, the parent's group only
/// positions the rectangle.
class SizeFitter final : public UIComponent {
  REFLECTED(SizeFitter);

 public:
  /// Whether an enabled fitter sizes that rectangle along the axis.
  static bool Fits(const RectTransform& rect, Axis axis);

  Fit GetFit(Axis axis) const { return axis == Axis::Horizontal ? m_Horizontal : m_Vertical; }
  void SetFit(Axis axis, Fit fit);
  /// The most that it makes of each axis, so that a line of text wraps rather than runs off the screen; 0 for no limit.
  void SetMost(Vec2 most);

  /// Fits one axis now.
  void ApplyLayout(Axis axis);

 protected:
  void OnCreated() override { GetRectTransform()->parts.fitter = this; }
  void OnEnabled() override { Layout::MarkDirty(GetRectTransform()); }
  void OnDisabled() override { Layout::MarkDirty(GetRectTransform()); }
  void OnFieldsChanged() override { Layout::MarkDirty(GetRectTransform()); }

 private:
  Fit m_Horizontal = Fit::None;
  Fit m_Vertical = Fit::None;
  Vec2 m_Most;
};

}  // namespace display
