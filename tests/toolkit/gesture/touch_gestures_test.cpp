/*
 * Feeds clicks, drags, a long press and a wheel turn to the gesture manager, and checks whether
 * the handler of the touched object or the global one is called. Handlers are registered first and
 * the recognizers are created from a template afterwards; each handler adds its name to one list,
 * so the order of calls is checked too.
 */
#include "support/forms/form_fixture.h"
#include "toolkit/gesture/touch_gestures_manager.h"

namespace toolkit {
namespace {

TEST_F(FormTest, AGestureGoesToItsObjectsHandlerOrElseToTheGlobalOne) {
  Start<TouchGesturesManager>();
  TouchGesturesManager& gestures = *TouchGesturesManager::Instance();
  const Ptr<SceneObject> crab = AddImage(root, "Crab")->Owner();
  const Vec2 onCrab = ScreenCenterOf(crab), onSand{100, 100};
  std::vector<std::string> heard;
  const auto note = [&](const char* name) { return [&heard, name] { heard.push_back(name); }; };
  gestures.OnTap(note("replaced"));
  // A second global tap handler takes the place of the first, so "replaced" is missing from the
  // list.
  gestures.OnTap(note("tap"));
  gestures.OnTap(crab, note("crab tap"));
  gestures.OnSwipe(crab, note("crab swipe"));
  gestures.OnSwipe(note("swipe"));
  gestures.OnLongPress(note("long"));
  gestures.OnPinch(note("pinch"));
  // There is no recognizer yet, so this click adds nothing: the list starts with "crab tap".
  ClickAt(onSand);

  content.Write("gestures.template", R"({"components":
    {"TapRecognizer": {}, "SwipeRecognizer": {}, "LongPressRecognizer": {}, "PinchRecognizer": {}}})");
  AssetManager::InstantiateAsset("gestures");
  Settle();
  ClickAt(onCrab);
  ClickAt(onSand);
  DragBetween(onCrab, onSand);
  DragBetween(onSand, onCrab);
  // With its own handler gone, a tap on the crab falls to the global one.
  gestures.OffTap(crab);
  ClickAt(onCrab);
  PressAt(onCrab);
  // The crab has no long-press handler, so holding it for this long reaches the global one.
  StepSeconds(1.1);
  ReleaseAt(onCrab);
  EXPECT_THAT(heard, testing::ElementsAre("crab tap", "tap", "crab swipe", "swipe", "tap", "long"))
      << "a swipe goes where it began";

  InputFeed::TurnWheel(1);
  Step();
  EXPECT_EQ(heard.back(), "pinch");
}

}  // namespace
}  // namespace toolkit
