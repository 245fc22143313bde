#pragma once

#include "display/common.h"
#include "display/ui/rect_transform.h"

namespace display {

/// Authored sizes, which overrule those of an image, a text or a group on the same object.
class LayoutElement final : public UIComponent, public ILayoutElement {
  REFLECTED(LayoutElement);

 public:
  void SetSizes(Axis axis, const LayoutSizes& sizes);
  /// Whether the parent's group leaves this rectangle alone.
  bool IgnoreLayout() const { return m_IgnoreLayout; }
  void SetIgnoreLayout(bool ignore);

  LayoutSizes MeasureLayout(Axis axis) override;
  int LayoutPriority() const override { return 1; }

 protected:
  void OnEnabled() override { MarkDirty(); }
  void OnDisabled() override { MarkDirty(); }
  void OnFieldsChanged() override { MarkDirty(); }

 private:
  void MarkDirty();

  Vec2 m_Min{-1, -1};
  Vec2 m_Preferred{-1, -1};
  Vec2 m_Flexible{-1, -1};
  bool m_IgnoreLayout = false;
};

}  // namespace display
