#pragma once

#include "display/common.h"
#include "display/events/event_system.h"
#include "display/ui/canvas.h"
#include "display/ui/graphics/image.h"
#include "support/display/pointer_input.h"
#include "support/engine/engine_test.h"

namespace display {

/// An overlay canvas with a raycaster, a unit to the pixel. It adds an event system if there is none.
Ptr<Canvas> AddCanvas(std::string name = "Canvas");
/// A child rectangle, anchored at its parent's centre.
Ptr<RectTransform> AddRect(Ptr<SceneItem> parent, std::string name, Vec2 position = {}, Vec2 size = {100, 100});
/// The same with a white image, so that pointers hit it.
Ptr<Image> AddImage(Ptr<SceneItem> parent, std::string name, Vec2 position = {}, Vec2 size = {100, 100});

/// Where the middle of a rectangle, or the origin of any other object, is on the screen.
Vec2 ScreenCenterOf(Ptr<SceneItem> item);
/// Whether a pointer there would hit the object or one of its descendants. A failure names what is in the way.
testing::AssertionResult IsReachable(Ptr<SceneItem> item);

// These go through the real input and raycasting, and step the frames that they take. They fail the test if the object
// cannot be reached; to click whatever is there, use ClickAt(ScreenCenterOf(item)).

void Click(Ptr<SceneItem> item);
/// By screen pixels.
void DragBy(Ptr<SceneItem> item, Vec2 distance, int steps = 5);
void DragTo(Ptr<SceneItem> item, Ptr<SceneItem> destination, int steps = 5);

/// An engine test with a canvas of 1280 by 720 and an event system.
class UITest : public EngineTest {
 protected:
  const Weak<Canvas> canvas = AddCanvas();
};

}  // namespace display
