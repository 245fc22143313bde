#pragma once

#include "core/common.h"
#include "display/input/gestures.h"
#include "engine/scene/scene_object.h"
#include "orvanta/base/singleton.h"

namespace core {

/// Gives each gesture to one handler: that of the object under it (for a swipe, under its start), or else the global
/// one of its kind. A new handler replaces the old. It listens once the scene has a TapRecognizer. Main thread.
class TouchGesturesManager : public SingletonOf<TouchGesturesManager> {
  REFLECTED(TouchGesturesManager);

 public:
  using Handler = Callback<void(const Gesture&)>;

  void OnTap(Handler handler) { m_Tap.global = std::move(handler); }
  void OnTap(Ptr<SceneObject> object, Handler handler) { m_Tap.byObject.Set(object, std::move(handler)); }
  void OffTap() { m_Tap.global = {}; }
  void OffTap(Ptr<SceneObject> object) { m_Tap.byObject.Remove(object); }

  void OnSwipe(Handler handler) { m_Swipe.global = std::move(handler); }
  void OnSwipe(Ptr<SceneObject> object, Handler handler) { m_Swipe.byObject.Set(object, std::move(handler)); }
  void OffSwipe() { m_Swipe.global = {}; }
  void OffSwipe(Ptr<SceneObject> object) { m_Swipe.byObject.Remove(object); }

  void OnLongPress(Handler handler) { m_LongPress.global = std::move(handler); }
  void OnLongPress(Ptr<SceneObject> object, Handler handler) { m_LongPress.byObject.Set(object, std::move(handler)); }
  void OffLongPress() { m_LongPress.global = {}; }
  void OffLongPress(Ptr<SceneObject> object) { m_LongPress.byObject.Remove(object); }

  void OnPinch(Handler handler) { m_Pinch.global = std::move(handler); }
  void OnPinch(Ptr<SceneObject> object, Handler handler) { m_Pinch.byObject.Set(object, std::move(handler)); }
  void OffPinch() { m_Pinch.global = {}; }
  void OffPinch(Ptr<SceneObject> object) { m_Pinch.byObject.Remove(object); }

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  struct Route {
    void Dispatch(const Gesture& gesture) const;

    Handler global;
    OrderedMap<Weak<SceneObject>, Handler> byObject;
    Subscription subscription;
  };

  void Connect(Route& route, Ptr<GestureRecognizer> recognizer);

  Route m_Tap, m_Swipe, m_LongPress, m_Pinch;
};

}  // namespace core
