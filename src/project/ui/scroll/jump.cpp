/*
 * Scrolls a view until an item's position sits in the middle of the viewport. JumpTo turns the
 * move into legs, a start and an end in normalised position for each axis that scrolls, then
 * either places the view at once or hands the legs to the Move routine, which follows the asset's
 * curve frame by frame.
 */
#include "project/ui/scroll/jump.h"

#include "engine/frame/frame.h"
#include "orvanta/utility/routine_utility.h"

namespace project {

// Scenes know it by its first name.
DESCRIBE_AS(ScrollToItem, "Project.Runtime.UI.JumpPar").Field(FIELD(targetScrollRect)).Field(FIELD(asset));
DESCRIBE(JumpItem, "Project.Runtime.UI").Field(FIELD(dpJump));

void ScrollToItem::JumpTo(Ptr<Transform> item) {
  if (!item || m_Jumping) return;
  const Vec2 view = targetScrollRect->ViewRect()->Size();
  const Vec2 range = targetScrollRect->content->Size() - view;
  // With content 1000 wide, a view of 400 and an item at x 500, this gives 300 out of a range of
  // 600, so that leg ends at 0.5.
  const Vec2 scrolled = Vec2{item->LocalPosition().x, item->LocalPosition().y} - view / 2;

  std::vector<Leg> legs;
  for (const Axis axis : {Axis::Horizontal, Axis::Vertical}) {
    if (!targetScrollRect->Scrolls(axis)) continue;
    legs.push_back({axis, Clamp01(Along(targetScrollRect->NormalizedPosition(), axis)),
                    InverseLerp(0.f, Along(range, axis), Along(scrolled, axis))});
  }

  // Move divides by the duration, so zero counts as no easing.
  const bool eased = asset && !asset->curve.IsEmpty() && asset->duration != 0;
  if (!eased || std::ranges::all_of(legs, [](const Leg& leg) { return leg.start == leg.end; })) return Place(legs, 1);
  // On the shared host, so that the view scrolls again even if this component is switched off on the way.
  RoutineUtility::StartRoutine(nullptr, Move(this, std::move(legs)));
}

Routine ScrollToItem::Move(Ref<ScrollToItem> self, std::vector<Leg> legs) {
  self->m_Jumping = true;
  self->AllowScrolling(legs, false);
  for (const double startTime = Frame::Time(); self->targetScrollRect; co_await Wait::NextFrame()) {
    // The duration is in milliseconds: 0.25 s into a duration of 500 gives 0.5.
    const auto passed = static_cast<float>((Frame::Time() - startTime) * 1000 / self->asset->duration);
    const float progress = passed >= 1 ? 1 : Clamp01(self->asset->curve.Evaluate(passed));
    self->Place(legs, progress);
    // A curve that reaches 1 before its time is up ends the jump there.
    if (progress < 1) continue;
    self->AllowScrolling(legs, true);
    break;
  }
  self->m_Jumping = false;
}

void ScrollToItem::Place(const std::vector<Leg>& legs, float progress) {
  for (const Leg& leg : legs) targetScrollRect->SetNormalizedPosition(leg.axis, Lerp(leg.start, leg.end, progress));
}

// The legs hold just the axes that scrolled when the jump began, so an axis that was off stays off
// afterwards.
void ScrollToItem::AllowScrolling(const std::vector<Leg>& legs, bool allow) {
  for (const Leg& leg : legs) {
    (leg.axis == Axis::Horizontal ? targetScrollRect->horizontal : targetScrollRect->vertical) = allow;
  }
}

}  // namespace project
