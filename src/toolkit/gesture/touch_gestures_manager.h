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

  /// The handler of the kind for gestures that are on no object with one of its own.
  void On(GestureKind kind, Handler handler) { RouteOf(kind).global = std::move(handler); }
  /// The handler of the kind for gestures on `object`.
  void On(GestureKind kind, Ptr<SceneObject> object, Handler handler) {
    RouteOf(kind).byObject.Set(object, std::move(handler));
  }
  void Off(GestureKind kind) { RouteOf(kind).global = {}; }
  void Off(GestureKind kind, Ptr<SceneObject> object) { RouteOf(kind).byObject.Remove(object); }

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

  Route& RouteOf(GestureKind kind) { return m_Routes.at(static_cast<size_t>(kind)); }
  void Connect(GestureKind kind, Ptr<GestureRecognizer> recognizer);

  /// By kind.
  std::array<Route, 4> m_Routes;
};

}  // namespace toolkit
