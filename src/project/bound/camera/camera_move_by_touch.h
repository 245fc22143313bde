// Panning the view with one finger and zooming it with two.
#pragma once

#include "display/camera/camera_brain.h"
#include "display/camera/virtual_camera.h"
#include "display/events/gestures.h"
#include "display/events/pointer_event.h"
#include "project/common.h"

namespace project {

/// On a UI graphic under the rest of the UI: a drag moves the view (with a glide after it), a pinch zooms it. While
/// enabled it owns the view: the virtual camera follows nothing. Main thread.
class CameraMoveByTouchForMainCamera : public Component {
  REFLECTED(CameraMoveByTouchForMainCamera);

 public:
  /// Pinch sensitivity; a fifth of the authored value is used.
  float zoomFactor = 0;
  float minOrthographicSize = 5.4f;
  float maxOrthographicSize = 10.8f;
  float pixelsPerUnit = 0.01f;
  bool inertia = true;
  /// The fraction of the glide's velocity that remains after one second.
  float decelerationRate = 0.135f;

  /// Where a drag of `movement` screen pixels puts a view at `position` of half-height `size`.
  Vec3 DragTarget(Vec3 position, float size, Vec2 movement, float screenHeight) const;
  /// The size a pinch of `delta` asks for, or none when it would leave the range further.
  std::optional<float> PinchedSize(float size, float delta) const;
  /// The glide's velocity after `dt` seconds; zero once below one world unit a second.
  Vec2 Glide(Vec2 velocity, float dt) const;
  Vec2 Velocity() const { return m_Velocity; }
  bool MoveState() const { return m_MoveState; }

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnUpdate() override;

 private:
  // Each returns true: the view moves and the press or drag still reaches whatever lies beneath the surface.
  bool OnBeginDrag(Ptr<SceneObject> object, PointerEvent& event, const Any& userData);
  bool OnDrag(Ptr<SceneObject> object, PointerEvent& event, const Any& userData);
  bool OnEndDrag();
  bool OnDown();
  void OnPinch(const Gesture& gesture);
  void OnStopMove();

  bool BrainActive() const;
  Ptr<VirtualCameraBase> ActiveCamera() const;
  Ptr<Transform> MovedTransform() const;
  Vec3 CameraPosition() const;
  float CurrentSize() const;
  void ApplySize(float size) const;
  void MoveTo(Vec3 position) const;
  static float ScreenHeight();

  Weak<CameraBrain> m_Brain;
  bool m_MoveState = false;
  bool m_PinchState = false;
  /// World units a second.
  Vec2 m_Velocity;
  Vec3 m_PrevPosition;
  Vec3 m_MoveToPosition;
  Weak<Transform> m_Follow, m_LookAt;
  float m_OrthographicSize = 0;
  Subscription m_StopMove;
};

}  // namespace project
