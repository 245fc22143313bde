/*
 * Connects the scene's gesture recognisers to one route each, and passes every gesture on to a
 * single handler. Initialize retries frame by frame until there is a recogniser for taps, Connect
 * then subscribes the routes, and Shutdown clears them.
 */
#include "core/gesture/touch_gestures_manager.h"

#include "engine/scene/scene.h"
#include "orvanta/utility/routine_utility.h"

namespace core {

DESCRIBE(TouchGesturesManager, "Core");

void TouchGesturesManager::Initialize() {
  const Ptr<TapRecognizer> tap = Scene::Find<TapRecognizer>();
  if (!tap) return RoutineUtility::DelayOneFrame(this, &Self::Initialize, "TouchGesturesManager.Initialize");
  // From here on there is no retry: a recogniser of another kind that is absent now stays
  // unconnected.
  Connect(m_Tap, tap);
  Connect(m_Swipe, Scene::Find<SwipeRecognizer>());
  Connect(m_LongPress, Scene::Find<LongPressRecognizer>());
  Connect(m_Pinch, Scene::Find<PinchRecognizer>());
}

void TouchGesturesManager::Connect(Route& route, Ptr<GestureRecognizer> recognizer) {
  if (!recognizer) return;
  // The callback refers to the route itself, so handlers set later are found as well.
  route.subscription = recognizer->OnGesture.Subscribe(this, [&route](const Gesture& each) { route.Dispatch(each); });
}

void TouchGesturesManager::Shutdown() {
  for (Route* route : {&m_Tap, &m_Swipe, &m_LongPress, &m_Pinch}) *route = {};
}

void TouchGesturesManager::Route::Dispatch(const Gesture& gesture) const {
  const Weak<SceneObject>& object = gesture.kind == GestureKind::Swipe ? gesture.startSelection : gesture.selection;
  // A copy, so that a handler may replace or remove itself while it runs.
  const Handler handler = object ? byObject.GetOr(object, global) : global;
  handler(gesture);
}

}  // namespace core
