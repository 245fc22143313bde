#pragma once

#include "display/common.h"
#include "display/ui/layout/layout_group.h"

namespace display {

/// Puts its children one after the other.
class LinearGroup : public LayoutGroup {
  REFLECTED(LinearGroup);

 public:
  float Spacing() const { return FiniteOrZero(m_Spacing); }
  void SetSpacing(float spacing);
  /// Whether it sizes the children by what their layout elements ask for. Otherwise they keep their own sizes.
  bool Controls(Axis axis) const { return axis == Axis::Horizontal ? m_ControlWidth : m_ControlHeight; }
  void SetControls(Axis axis, bool controls);
  /// Whether every child takes a share of the spare room, flexible or not.
  bool Expands(Axis axis) const { return axis == Axis::Horizontal ? m_ExpandWidth : m_ExpandHeight; }
  void SetExpands(Axis axis, bool expands);

  LayoutSizes MeasureLayout(Axis axis) override;
  void ApplyLayout(Axis axis) override;
  bool Reconsider(RectTransform& child, Axis axis) override;

 protected:
  explicit LinearGroup(Axis direction) : m_Direction(direction) {}

 private:
  bool Sizes(const RectTransform& child, Axis axis) const;
  LayoutSizes DemandOf(RectTransform& child, Axis axis) const;
  /// Without the padding.
  LayoutSizes Total(std::span<const Ref<RectTransform>> members, Axis axis) const;
  void PlaceInLine();
  void PlaceAcross(RectTransform& child);

  const Axis m_Direction;
  float m_Spacing = 0;
  bool m_ControlWidth = false;
  bool m_ControlHeight = false;
  bool m_ExpandWidth = false;
  bool m_ExpandHeight = false;
};

class HorizontalGroup final : public LinearGroup {
  REFLECTED(HorizontalGroup);

 public:
  HorizontalGroup() : LinearGroup(Axis::Horizontal) {}
};

class VerticalGroup final : public LinearGroup {
  REFLECTED(VerticalGroup);

 public:
  VerticalGroup() : LinearGroup(Axis::Vertical) {}
};

}  // namespace display
