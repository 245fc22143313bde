/*
 * Keeps a number within a range and turns pointer positions into it. Pointer input and changes of
 * the limits all go through SetValue, which corrects the value, lays out the fill and the handle,
 * and reports a change. The pointer is measured in the track, the parent that the handle or fill
 * is anchored to.
 */
#include "display/ui/widgets/slider.h"

#include "display/ui/graphics/image.h"

namespace display {

DESCRIBE_ENUM(Slider::Direction, "Engine.Slider", LeftToRight, RightToLeft, BottomToTop, TopToBottom);
DESCRIBE(Slider, "Engine")
    .Field(FIELD(fillRect))
    .Field(FIELD(handleRect))
    .Field(FIELD(direction))
    .Field(FIELD(wholeNumbers))
    .Field(FIELD_AS(m_MinValue, "minValue"))
    .Field(FIELD_AS(m_MaxValue, "maxValue"))
    .Field(FIELD_AS(m_Value, "value"));

void Slider::SetValue(float value) {
  value = Allowed(value);
  const bool changed = std::exchange(m_Value, value) != value;
  // Needed even for an unchanged value, as the range may have moved: 5 stands at 0.5 in 0 to 10,
  // but at 0.25 in 0 to 20.
  ShowValue();
  if (changed) OnValueChanged.Raise(value);
}

void Slider::SetMinValue(float value) {
  m_MinValue = FiniteOrZero(value);
  SetValue(m_Value);
}

void Slider::SetMaxValue(float value) {
  m_MaxValue = FiniteOrZero(value);
  SetValue(m_Value);
}

float Slider::Allowed(float value) const {
  // A NaN has no place in an order, so clamping could not be relied on to remove it.
  value = std::isnan(value) ? m_MinValue : Clamp(value, m_MinValue, m_MaxValue);
  return wholeNumbers ? RoundHalfEven(value) : value;
}

void Slider::OnPointerDown(PointerEvent& event) {
  Selectable::OnPointerDown(event);
  if (!IsUsable() || !Track()) return;
  // Taken by the handle, it does not jump under the pointer.
  const bool onHandle = handleRect && handleRect->LocalRect().Contains(handleRect->ScreenToLocal(event.position));
  // Handle at 30, pointer at 33: the grip is 3, and dragging to 53 puts the handle at 50.
  m_Grip = onHandle ? Track()->ScreenToLocal(event.position) - handleRect->LocalPosition().XY() : Vec2();
  if (!onHandle) FollowPointer(event.position);
}

void Slider::OnDrag(PointerEvent& event) {
  if (IsUsable() && Track()) FollowPointer(event.position);
}

void Slider::OnEnabled() {
  // Corrected without an event, before it is first shown.
  m_Value = Allowed(m_Value);
  Selectable::OnEnabled();
}

void Slider::OnFieldsChanged() {
  Selectable::OnFieldsChanged();
  if (IsRunning()) SetValue(m_Value);
}

Axis Slider::GetAxis() const {
  return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? Axis::Horizontal : Axis::Vertical;
}

// Null when there is neither; FollowPointer relies on its callers to have checked.
Ptr<RectTransform> Slider::Track() const {
  if (handleRect) return handleRect->ParentRect();
  return fillRect ? fillRect->ParentRect() : nullptr;
}

void Slider::FollowPointer(Vec2 screenPoint) {
  const Axis axis = GetAxis();
  const Rect& track = Track()->LocalRect();
  const Vec2 point = Track()->ScreenToLocal(screenPoint) - m_Grip;
  const float fraction = InverseLerp(Along(track.Min(), axis), Along(track.Max(), axis), Along(point, axis));
  // On a track from 0 to 200, a point at 50 is 0.25, which in a range of 0 to 10 gives 2.5, or 7.5
  // when reversed.
  SetValue(Lerp(m_MinValue, m_MaxValue, IsReversed() ? 1 - fraction : fraction));
}

void Slider::ShowValue() {
  // Where the value lies along the track. Reversed, 0.25 lies at 0.75 and the fill spans 0.75 to
  // 1.
  const float edge = IsReversed() ? 1 - NormalizedValue() : NormalizedValue();
  auto span = [&](RectTransform& rect, float from, float to) {
    rect.SetAnchors(With({0, 0}, GetAxis(), from), With({1, 1}, GetAxis(), to));
  };
  if (handleRect) span(*handleRect, edge, edge);
  if (!fillRect) return;

  const Ptr<Image> image = fillRect->FindComponent<Image>();
  if (image && image->Type() == ImageType::Filled) return image->SetFillAmount(NormalizedValue());
  IsReversed() ? span(*fillRect, edge, 1) : span(*fillRect, 0, edge);
}

}  // namespace display
