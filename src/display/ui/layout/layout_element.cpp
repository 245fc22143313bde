#include "display/ui/layout/layout_element.h"

#include "display/ui/layout/layout_group.h"

namespace display {

DESCRIBE(LayoutElement, "Engine")
    .Field(FIELD_AS(m_Min, "min"))
    .Field(FIELD_AS(m_Preferred, "preferred"))
    .Field(FIELD_AS(m_Flexible, "flexible"))
    .Field(FIELD_AS(m_IgnoreLayout, "ignoreLayout"));

void LayoutElement::SetSizes(Axis axis, const LayoutSizes& sizes) {
  m_Min = With(m_Min, axis, sizes.min);
  m_Preferred = With(m_Preferred, axis, sizes.preferred);
  m_Flexible = With(m_Flexible, axis, sizes.flexible);
  Layout::MarkDirty(GetRectTransform());
}

void LayoutElement::SetIgnoreLayout(bool ignore) {
  if (std::exchange(m_IgnoreLayout, ignore) != ignore) MarkDirty();
}

LayoutSizes LayoutElement::MeasureLayout(Axis axis) {
  return {Along(m_Min, axis), Along(m_Preferred, axis), Along(m_Flexible, axis)};
}

void LayoutElement::MarkDirty() {
  const Ptr<RectTransform> rect = GetRectTransform();
  if (!rect) return;
  Layout::MarkDirty(rect);
  LayoutGroup::NoteMembershipChange(*rect);
}

}  // namespace display
