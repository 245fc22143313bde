// Components that watch Input for gestures. Each works wherever it stands in a scene, for the whole screen.
#pragma once

#include "display/common.h"
#include "display/input/input.h"
#include "engine/scene/scene_object.h"

namespace display {

enum class GestureKind { Tap, Swipe, LongPress, Pinch };

/// A pinch reports all three. The other gestures are reported once, as Ended.
enum class GesturePhase { Started, InProgress, Ended };

/// Positions and lengths are in screen pixels.
struct Gesture {
  GestureKind kind = GestureKind::Tap;
  GesturePhase phase = GesturePhase::Ended;
  /// Of the finger, or of the middle between two.
  Vec2 startPosition;
  Vec2 position;
  /// The objects at those positions, then and now.
  Weak<SceneObject> startSelection;
  Weak<SceneObject> selection;
  float seconds = 0;
  /// Pinch: the distance between the fingers, and how much it has grown since the last report.
  float gap = 0;
  float delta = 0;
};

class GestureRecognizer : public Component {
  REFLECTED(GestureRecognizer);

 public:
  Event<const Gesture&> OnGesture;

 protected:
  explicit GestureRecognizer(GestureKind kind) : m_Gesture{.kind = kind} {}

  void Begin(Vec2 position);
  /// Brings the record up to date.
  void Follow(Vec2 position);
  void Report(GesturePhase phase);

  Gesture m_Gesture;

 private:
  double m_StartTime = 0;
};

/// The base of the gestures of one finger. A second finger spoils them.
class OneFingerRecognizer : public GestureRecognizer {
  REFLECTED(OneFingerRecognizer);

 protected:
  using GestureRecognizer::GestureRecognizer;

  /// Asked in each frame of the touch, until it answers true.
  virtual bool IsRecognized(bool lifted) const = 0;
  /// The farthest that the finger has been from where it started.
  float Stray() const { return m_Stray; }

  void OnDisabled() override { m_Watching = false; }

 private:
  void OnUpdate() override;

  bool m_Watching = false;
  float m_Stray = 0;
};

class TapRecognizer : public OneFingerRecognizer {
  REFLECTED(TapRecognizer);

 public:
  TapRecognizer() : OneFingerRecognizer(GestureKind::Tap) {}

  float moveTolerance = 20;
  float maxSeconds = 0.5f;

 private:
  bool IsRecognized(bool lifted) const override;
};

class SwipeRecognizer : public OneFingerRecognizer {
  REFLECTED(SwipeRecognizer);

 public:
  SwipeRecognizer() : OneFingerRecognizer(GestureKind::Swipe) {}

  float minDistance = 50;
  /// Pixels a second, over the whole stroke.
  float minSpeed = 200;

 private:
  bool IsRecognized(bool lifted) const override;
};

class LongPressRecognizer : public OneFingerRecognizer {
  REFLECTED(LongPressRecognizer);

 public:
  LongPressRecognizer() : OneFingerRecognizer(GestureKind::LongPress) {}

  float moveTolerance = 20;
  float seconds = 1;

 private:
  bool IsRecognized(bool lifted) const override;
};

/// Two fingers that part or close. A turn of the mouse wheel is a whole pinch within one frame.
class PinchRecognizer : public GestureRecognizer {
  REFLECTED(PinchRecognizer);

 public:
  PinchRecognizer() : GestureRecognizer(GestureKind::Pinch) {}

  /// The change of the gap at which the pinch starts.
  float minDistance = 5;
  /// What a notch of the wheel adds to the gap.
  float pixelsPerNotch = 40;

 private:
  enum class State { Idle, Watching, Pinching };

  void OnUpdate() override;
  void OnDisabled() override { Finish(); }
  void FollowFingers(Vec2 first, Vec2 second);
  void PinchByWheel();
  void ReportGap(GesturePhase phase, float gap);
  void Finish();

  State m_State = State::Idle;
};

}  // namespace display
