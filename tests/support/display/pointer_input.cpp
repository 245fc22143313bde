/*
 * Puts pointer, key and text input into InputFeed and steps frames until the feed is drained, so
 * each function returns with its input consumed. Clicks and drags are made of the single presses,
 * moves and releases.
 */
#include "support/display/pointer_input.h"
#include "display/common.h"

#include "support/engine/engine_test.h"

namespace display {
namespace {

void StepUntilDrained() {
  while (!InputFeed::IsDrained()) StepFrames();
}

}  // namespace

void PressAt(Vec2 position, int64_t pointer) {
  InputFeed::Press(position, pointer);
  StepUntilDrained();
}

void MoveTo(Vec2 position, int64_t pointer) {
  InputFeed::Move(position, pointer);
  StepUntilDrained();
}

void ReleaseAt(Vec2 position, int64_t pointer) {
  InputFeed::Release(position, pointer);
  StepUntilDrained();
}

void ClickAt(Vec2 position, int64_t pointer) {
  PressAt(position, pointer);
  ReleaseAt(position, pointer);
}

void DragBetween(Vec2 from, Vec2 to, int steps, int64_t pointer) {
  PressAt(from, pointer);
  // Counts from 1 because the press is already at `from`: a drag from x 0 to 100 in 5 steps moves
  // to 20, 40, 60, 80 and 100. Without the cast the integer division would give 0 until the last
  // step.
  for (int step = 1; step <= steps; ++step) MoveTo(Lerp(from, to, static_cast<float>(step) / steps), pointer);
  ReleaseAt(to, pointer);
}

void StrikeKey(Key key) {
  // Both halves are fed before any frame is stepped, unlike ClickAt, which drains the press before
  // it releases.
  InputFeed::KeyDown(key);
  InputFeed::KeyUp(key);
  StepUntilDrained();
}

void TypeText(std::string text) {
  InputFeed::Type(std::move(text));
  StepUntilDrained();
}

}  // namespace display
