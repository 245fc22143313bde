// The records that the event system hands to its receivers.
#pragma once

#include "display/common.h"
#include "engine/scene/scene_object.h"

namespace display {

/// How near the viewer something is. Of two ranks, the greater is in front.
struct HitRank {
  static constexpr float kOverlay = std::numeric_limits<float>::infinity();

  /// The depth of the camera that shows it, or kOverlay.
  float viewDepth = 0;
  int32_t sortingLayer = 0;
  int32_t order = 0;
  /// Its world z, negated.
  float nearness = 0;

  friend constexpr auto operator<=>(const HitRank&, const HitRank&) = default;
};

/// Something under a pointer. It tests false when there is nothing, or the object is gone.
struct RaycastHit {
  Weak<SceneObject> object;
  HitRank rank;
  Vec3 worldPosition;
  /// A graphic, as opposed to a collider.
  bool isUI = false;

  explicit operator bool() const { return static_cast<bool>(object); }
};

/// Always made with Make, so a receiver may keep a Ref to the record it is given.
class InputEvent : public RefCounted {
 public:
  /// A receiver's note that it has dealt with the event. Cleared every frame.
  bool used = false;
};

enum class MoveDirection { Left, Up, Right, Down };

/// An arrow key, for the selected object.
class MoveEvent : public InputEvent {
 public:
  MoveDirection direction = MoveDirection::Left;
  Vec2 vector;
};

/// The state of one finger, or of the mouse. There is one record to a pointer: it lives across frames and is updated in
/// place, and what a receiver writes into it is seen by later receivers and by the event system.
class PointerEvent : public InputEvent {
 public:
  static constexpr int kMouse = -1;

  /// The finger's id, or kMouse.
  int pointerId = kMouse;
  /// In pixels from the screen's lower left.
  Vec2 position;
  /// The movement since the last frame.
  Vec2 delta;
  /// While a scroll is delivered, the wheel's notches in this frame; y is positive away from the user.
  Vec2 scrollDelta;
  Vec2 pressPosition;
  /// As the touch has them (input.h); a mouse presses fully.
  float pressure = 1;
  Vec2 radius;
  Vec2 radiusVariance;
  float altitudeAngle = kPiF / 2;
  float azimuthAngle = 0;

  /// What is in front under the pointer now, and what was when it went down.
  RaycastHit hit;
  RaycastHit pressHit;

  /// Who will be told of the release.
  Weak<SceneObject> pressReceiver;
  /// Who will be clicked, if the pointer is released over it. Empty it to call the click off.
  Weak<SceneObject> clickReceiver;
  /// Who is told of the drag, wherever the pointer goes.
  Weak<SceneObject> dragReceiver;

  bool isDown = false;
  bool isDragging = false;
  /// Cleared in OnInitializePotentialDrag, it makes the first movement begin the drag.
  bool useDragThreshold = true;
};

}  // namespace display
