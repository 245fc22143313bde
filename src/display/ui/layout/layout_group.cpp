#include "display/ui/layout/layout_group.h"

#include "display/ui/layout/layout_element.h"
#include "display/ui/ui_update.h"

namespace display {

DESCRIBE_ENUM(Alignment, "Engine", TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight);
DESCRIBE(Padding, "Engine").Field(FIELD(left)).Field(FIELD(top)).Field(FIELD(right)).Field(FIELD(bottom));
DESCRIBE(LayoutGroup, "Engine")
    .With(OnePerObject())
    .Field(FIELD_AS(m_Padding, "padding"))
    .Field(FIELD_AS(m_Alignment, "alignment"));

void LayoutGroup::SetPadding(const Padding& padding) {
  m_Padding = padding;
  MarkStale();
}

void LayoutGroup::SetAlignment(Alignment alignment) {
  m_Alignment = alignment;
  MarkStale();
}

bool LayoutGroup::ApplyIfStale(Axis axis) {
  const float size = Along(GetRectTransform()->Size(), axis);
  if (!IsStale(axis) && size == Along(m_AppliedSize, axis)) return false;
  m_Stale[static_cast<size_t>(axis)] = false;
  m_AppliedSize = With(m_AppliedSize, axis, size);
  ApplyLayout(axis);
  return true;
}

void LayoutGroup::MarkStale() {
  m_Stale = {true, true};
  Layout::MarkDirty(GetRectTransform());
}

void LayoutGroup::NoteMembershipChange(const RectTransform& child) {
  const Ptr<RectTransform> parent = child.ParentRect();
  if (parent && parent->parts.layoutGroup) parent->parts.layoutGroup->MarkStale();
}

bool LayoutGroup::IsMember(const RectTransform& child) {
  const Ptr<LayoutElement> element = child.FindComponent<LayoutElement>();
  return child.Owner()->ActiveSelf() && !(element && element->Enabled() && element->IgnoreLayout());
}

std::vector<Ref<RectTransform>> LayoutGroup::Members() const {
  std::vector<Ref<RectTransform>> members;
  for (const Ref<SceneObject>& child : Owner()->ChildrenView()) {
    const Ptr<RectTransform> rect = RectTransform::Of(child);
    if (rect && IsMember(*rect)) members.emplace_back(rect);
  }
  return members;
}

float LayoutGroup::PaddingAlong(Axis axis) const {
  return FiniteOrZero(Along({m_Padding.left + m_Padding.right, m_Padding.top + m_Padding.bottom}, axis));
}

float LayoutGroup::Leaning(Axis axis) const {
  const int index = static_cast<int>(m_Alignment);
  return static_cast<float>(axis == Axis::Horizontal ? index % 3 : index / 3) / 2;
}

float LayoutGroup::AlignedStart(Axis axis, float size) const {
  return FiniteOrZero(Along({m_Padding.left, m_Padding.top}, axis)) + (Room(axis) - size) * Leaning(axis);
}

void LayoutGroup::Place(RectTransform& child, Axis axis, float start, float size) {
  ++UIUpdate::workDone.layouts;
  child.Note(axis).given = FiniteOrZero(size);
  child.PlaceFromEdge(axis, start, size);
}

}  // namespace display
