#pragma once

#include "project/fight/sprite/sprite_alive.h"

namespace project {

/// A character of the game. It keeps, per scene, the characters in view for the talk camera, and is a tracker of the
/// minimap.
class SpriteNpc : public SpriteAlive, public ISpriteDynamic {
  REFLECTED(SpriteNpc);

 public:
  /// The characters of the current scene that are in view, in the order in which they came into view.
  static const std::vector<Ptr<SpriteNpc>>& InViewNpcSpriteList();

  Event<Ptr<SpriteNpc>, bool> OnOpenStateChanged;
  Event<Ptr<SpriteNpc>, Vec3> OnPositionChanged;

  int64_t FightAttributeTid() const override;
  /// Its position less the player's.
  Vec3 TrackerVector() const { return m_TrackerVector; }
  /// Shown on the minimap.
  bool IsOpen() const { return m_IsOpen; }

  void OnEnterView() override;
  void OnExitView() override;

 protected:
  void OnDisabled() override;
  void SetTrackerVector(Vec3 vector);
  void SetIsOpen(bool open);

 private:
  void Unlist();
  /// Notes the island of its scene among those where the player met it.
  void RecordMeet();

  Vec3 m_TrackerVector;
  bool m_IsOpen = true;
  int32_t m_ListedScene = 0;
};

}  // namespace project
