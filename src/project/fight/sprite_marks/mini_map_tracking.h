#pragma once

#include "project/fight/sprite_marks/mini_map_tracker.h"

namespace project {

/// What a sprite's tracker keeps: it waits for the scene's player, registers, and keeps the offset from the player and
/// the open rule current. Held by the tracking component, which it names as the owner of everything it starts.
class MiniMapTracking {
 public:
  /// The offset and open state are told through these, as the tracker's own events.
  Event<Ptr<IMiniMapTracker>, bool> OnOpenStateChanged;
  Event<Ptr<IMiniMapTracker>, Vec3> OnPositionChanged;

  Vec3 TrackerVector() const { return m_TrackerVector; }
  bool IsOpen() const { return m_IsOpen; }
  /// A move of less than 1e-5 tells nothing.
  void SetTrackerVector(Vec3 vector);
  void SetIsOpen(bool open);

  /// Whether a tracker is measured and opened before it registers, so that what hears of it reads its values (a
  /// character's), or after it registered and subscribed (a marker's).
  enum class Measured { BeforeRegistering, AfterRegistering };
  /// When the tracker is enabled: once there is a player, registers and follows. `tracker` is the component.
  void Start(Ptr<IMiniMapTracker> tracker, Measured measured);
  /// When it is disabled: unregisters, drops its handlers and a start-up that still waits.
  void Stop();

  /// The scene manager's player, or none.
  static Ptr<SpriteBase> Player();

  // What it follows once registered.
  /// A sprite moved: the offset is measured again when it is the player or this sprite, in the current scene.
  void OnTrackerChange(Ptr<SpriteBase> sprite, Vec3 position);
  /// The minimap's filter changed.
  void OnSortTypeChange(int64_t sortType);
  /// This sprite was shown or hidden.
  void OnSpriteRenderStateChange(Ptr<SpriteBase> sprite, bool shown);

 private:
  static Routine WaitForPlayer(Weak<IMiniMapTracker> tracker, MiniMapTracking* self);
  void Follow();
  void Measure();
  void Reopen(int64_t sortType);

  Weak<IMiniMapTracker> m_Tracker;
  Measured m_Measured = Measured::AfterRegistering;
  RoutineHandle m_TrackerRoutine;
  std::vector<Subscription> m_Subscriptions;
  Vec3 m_TrackerVector;
  bool m_IsOpen = true;
};

}  // namespace project
