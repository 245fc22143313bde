#include "display/ui/layout/linear_group.h"

#include "display/ui/layout/size_fitter.h"

namespace display {

DESCRIBE(LinearGroup, "Engine")
    .Field(FIELD_AS(m_Spacing, "spacing"))
    .Field(FIELD_AS(m_ControlWidth, "controlWidth"))
    .Field(FIELD_AS(m_ControlHeight, "controlHeight"))
    .Field(FIELD_AS(m_ExpandWidth, "expandWidth"))
    .Field(FIELD_AS(m_ExpandHeight, "expandHeight"));
DESCRIBE(HorizontalGroup, "Engine");
DESCRIBE(VerticalGroup, "Engine");

void LinearGroup::SetSpacing(float spacing) {
  m_Spacing = spacing;
  MarkStale();
}

void LinearGroup::SetControls(Axis axis, bool controls) {
  (axis == Axis::Horizontal ? m_ControlWidth : m_ControlHeight) = controls;
  MarkStale();
}

void LinearGroup::SetExpands(Axis axis, bool expands) {
  (axis == Axis::Horizontal ? m_ExpandWidth : m_ExpandHeight) = expands;
  MarkStale();
}

bool LinearGroup::Sizes(const RectTransform& child, Axis axis) const {
  return Controls(axis) && !SizeFitter::Fits(child, axis);
}

LayoutSizes LinearGroup::DemandOf(RectTransform& child, Axis axis) const {
  const float own = Along(child.Size(), axis);
  LayoutSizes demand = Sizes(child, axis) ? Layout::Measure(child, axis) : LayoutSizes{own, own, 0};
  if (Expands(axis)) demand.flexible = std::max(demand.flexible, 1.f);
  return demand;
}

LayoutSizes LinearGroup::Total(std::span<const Ref<RectTransform>> members, Axis axis) const {
  const bool inLine = axis == m_Direction;
  auto join = [&](float total, float size) { return inLine ? total + size : std::max(total, size); };
  const float gaps = inLine && !members.empty() ? Spacing() * static_cast<float>(members.size() - 1) : 0;
  LayoutSizes total{gaps, gaps, 0};
  for (const Ref<RectTransform>& member : members) {
    const auto [min, preferred, flexible] = DemandOf(*member, axis);
    total = {join(total.min, min), join(total.preferred, preferred), join(total.flexible, flexible)};
  }
  return total;
}

LayoutSizes LinearGroup::MeasureLayout(Axis axis) {
  const LayoutSizes total = Total(Members(), axis);
  return {total.min + PaddingAlong(axis), total.preferred + PaddingAlong(axis), total.flexible};
}

void LinearGroup::ApplyLayout(Axis axis) {
  if (axis == m_Direction) return PlaceInLine();
  for (const Ref<RectTransform>& member : Members()) {
    if (member) PlaceAcross(*member);
  }
}

bool LinearGroup::Reconsider(RectTransform& child, Axis axis) {
  const LayoutNote& note = child.Note(axis);
  if (DemandOf(child, axis) == note.demand && Along(child.Size(), axis) == note.given) return false;
  if (axis == m_Direction) MarkStale(axis);
  if (!IsStale(axis)) PlaceAcross(child);  // across the line, no child depends on another
  return true;
}

void LinearGroup::PlaceInLine() {
  const Axis axis = m_Direction;
  const std::vector<Ref<RectTransform>> members = Members();
  const LayoutSizes total = Total(members, axis);
  const float spare = Room(axis) - total.preferred;
  // Short of room, all shrink alike from preferred towards minimum. Spare room goes to the flexible, or else aside.
  const float fullness = InverseLerp(total.min, total.preferred, Room(axis));
  const float share = spare > 0 && total.flexible > 0 ? spare / total.flexible : 0;
  float start = AlignedStart(axis, spare > 0 && total.flexible == 0 ? total.preferred : Room(axis));

  for (const Ref<RectTransform>& member : members) {
    if (!member) continue;
    const LayoutSizes demand = member->Note(axis).demand = DemandOf(*member, axis);
    const float slot =
        (spare >= 0 ? demand.preferred : Lerp(demand.min, demand.preferred, fullness)) + demand.flexible * share;
    const float size = Sizes(*member, axis) ? slot : demand.preferred;
    Place(*member, axis, start + (slot - size) * Leaning(axis), size);
    start += slot + Spacing();
  }
}

void LinearGroup::PlaceAcross(RectTransform& child) {
  const Axis axis = Other(m_Direction);
  const LayoutSizes demand = child.Note(axis).demand = DemandOf(child, axis);
  const bool stretches = demand.flexible > 0 && Sizes(child, axis);
  const float size = std::max(demand.min, stretches ? Room(axis) : std::min(Room(axis), demand.preferred));
  Place(child, axis, AlignedStart(axis, size), size);
}

}  // namespace display
