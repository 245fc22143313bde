/*
 * Connects the scene's gesture recognizers to a table of handlers with one route per kind.
 * Initialize puts itself off by a frame until there is a TapRecognizer, then looks for the others
 * just once, so a kind whose recognizer is absent at that moment stays unconnected.
 */
#include "toolkit/gesture/touch_gestures_manager.h"

#include "engine/scene/scene.h"
#include "orvanta/utility/routine_utility.h"

namespace toolkit {

DESCRIBE(TouchGesturesManager, "Core");

void TouchGesturesManager::Initialize() {
  const Ptr<TapRecognizer> tap = Scene::Find<TapRecognizer>();
  if (!tap) return RoutineUtility::DelayOneFrame(this, &Self::Initialize, "TouchGesturesManager.Initialize");
  Connect(GestureKind::Tap, tap);
  Connect(GestureKind::Swipe, Scene::Find<SwipeRecognizer>());
  Connect(GestureKind::LongPress, Scene::Find<LongPressRecognizer>());
  Connect(GestureKind::Pinch, Scene::Find<PinchRecognizer>());
}

void TouchGesturesManager::Connect(GestureKind kind, Ptr<GestureRecognizer> recognizer) {
  if (!recognizer) return;
  Route& route = RouteOf(kind);
  // The reference stays valid because the routes live in a fixed array of this object.
  route.subscription = recognizer->OnGesture.Subscribe(this, [&route](const Gesture& each) { route.Dispatch(each); });
}

void TouchGesturesManager::Shutdown() {
  for (Route& route : m_Routes) route = {};
}

void TouchGesturesManager::Route::Dispatch(const Gesture& gesture) const {
  const Weak<SceneObject>& object = gesture.kind == GestureKind::Swipe ? gesture.startSelection : gesture.selection;
  // A copy, so a handler may replace or remove itself while it runs.
  const Handler handler = object ? byObject.GetOr(object, global) : global;
  handler(gesture);
}

}  // namespace toolkit
