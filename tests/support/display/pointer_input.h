// What a player does, fed through the real input. Each function steps the frames that it takes. Positions are screen
// pixels from the lower left; `pointer` is the mouse, or any other number for a finger.
#pragma once

#include "display/common.h"
#include "display/input/input.h"

namespace display {

void PressAt(Vec2 position, int64_t pointer = InputFeed::kMouse);
void MoveTo(Vec2 position, int64_t pointer = InputFeed::kMouse);
void ReleaseAt(Vec2 position, int64_t pointer = InputFeed::kMouse);
void ClickAt(Vec2 position, int64_t pointer = InputFeed::kMouse);
/// Presses, moves in `steps` frames, and releases.
void DragBetween(Vec2 from, Vec2 to, int steps = 5, int64_t pointer = InputFeed::kMouse);

void StrikeKey(Key key);
void TypeText(std::string text);

}  // namespace display
