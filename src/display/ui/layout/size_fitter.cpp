/*
 * Gives a rectangle the minimum or preferred size that Layout measures for it, separately on each
 * axis. The setters only store a value and mark the rectangle dirty; its size changes when
 * ApplyLayout runs.
 */
#include "display/ui/layout/size_fitter.h"

#include "display/ui/ui_update.h"

namespace display {

DESCRIBE_ENUM(Fit, "Engine", None, Min, Preferred);
DESCRIBE(SizeFitter, "Engine")
    .With(OnePerObject())
    .Field(FIELD_AS(m_Horizontal, "horizontal"))
    .Field(FIELD_AS(m_Vertical, "vertical"))
    .Field(FIELD_AS(m_Most, "most"));

bool SizeFitter::Fits(const RectTransform& rect, Axis axis) {
  const SizeFitter* fitter = rect.parts.fitter.Get();
  return fitter && fitter->Enabled() && fitter->GetFit(axis) != Fit::None;
}

void SizeFitter::SetFit(Axis axis, Fit fit) {
  (axis == Axis::Horizontal ? m_Horizontal : m_Vertical) = fit;
  Layout::MarkDirty(GetRectTransform());
}

void SizeFitter::SetMost(Vec2 most) {
  m_Most = most;
  Layout::MarkDirty(GetRectTransform());
}

void SizeFitter::ApplyLayout(Axis axis) {
  if (GetFit(axis) == Fit::None) return;
  ++UIUpdate::workDone.layouts;
  RectTransform& rect = *GetRectTransform();
  const LayoutSizes sizes = Layout::Measure(rect, axis);
  const float size = GetFit(axis) == Fit::Min ? sizes.min : sizes.preferred, most = Along(m_Most, axis);
  // A limit of 0 or less counts as none: a preferred 300 becomes 200 under a limit of 200, and
  // stays 300 under 0.
  rect.SetSize(axis, most > 0 ? std::min(size, most) : size);
}

}  // namespace display
