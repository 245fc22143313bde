#pragma once

#include "display/events/gestures.h"
#include "engine/scene/scene_object.h"
#include "orvanta/base/singleton.h"
#include "toolkit/common.h"

namespace toolkit {

/// Gives each gesture to one handler: that of the object under it (for a swipe, under its start), or else the global
/// one of its kind. A new handler replaces the old. It listens once the scene has a TapRecognizer. Main thread.
class TouchGesturesManager : public SingletonOf<TouchGesturesManager> {
  REFLECTED(TouchGesturesManager);

 public:
  using Handler = Callback<void(const Gesture&)>;

  /// Without an object: the handler of the kind for gestures that are on no object with one of its own.
  void OnTap(Handler handler) { On(GestureKind::Tap, std::move(handler)); }
  void OnTap(Ptr<SceneObject> object, Handler handler) { On(GestureKind::Tap, object, std::move(handler)); }
  void OffTap() { Off(GestureKind::Tap); }
  void OffTap(Ptr<SceneObject> object) { Off(GestureKind::Tap, object); }
  void OnSwipe(Handler handler) { On(GestureKind::Swipe, std::move(handler)); }
  void OnSwipe(Ptr<SceneObject> object, Handler handler) { On(GestureKind::Swipe, object, std::move(handler)); }
  void OffSwipe() { Off(GestureKind::Swipe); }
  void OffSwipe(Ptr<SceneObject> object) { Off(GestureKind::Swipe, object); }
  void OnLongPress(Handler handler) { On(GestureKind::LongPress, std::move(handler)); }
  void OnLongPress(Ptr<SceneObject> object, Handler handler) { On(GestureKind::LongPress, object, std::move(handler)); }
  void OffLongPress() { Off(GestureKind::LongPress); }
  void OffLongPress(Ptr<SceneObject> object) { Off(GestureKind::LongPress, object); }
  void OnPinch(Handler handler) { On(GestureKind::Pinch, std::move(handler)); }
  void OnPinch(Ptr<SceneObject> object, Handler handler) { On(GestureKind::Pinch, object, std::move(handler)); }
  void OffPinch() { Off(GestureKind::Pinch); }
  void OffPinch(Ptr<SceneObject> object) { Off(GestureKind::Pinch, object); }

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  void On(GestureKind kind, Handler handler) { RouteOf(kind).global = std::move(handler); }
  void On(GestureKind kind, Ptr<SceneObject> object, Handler handler) {
    RouteOf(kind).byObject.Set(object, std::move(handler));
  }
  void Off(GestureKind kind) { RouteOf(kind).global = {}; }
  void Off(GestureKind kind, Ptr<SceneObject> object) { RouteOf(kind).byObject.Remove(object); }

  struct Route {
    void Dispatch(const Gesture& gesture) const;

    Handler global;
    OrderedMap<Weak<SceneObject>, Handler> byObject;
    Subscription subscription;
  };

  Route& RouteOf(GestureKind kind) { return m_Routes.at(static_cast<size_t>(kind)); }
  void Connect(GestureKind kind, Ptr<GestureRecognizer> recognizer);

  /// By kind.
  std::array<Route, 4> m_Routes;
};

}  // namespace toolkit
