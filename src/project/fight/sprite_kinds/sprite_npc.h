#pragma once

#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite_marks/mini_map_tracking.h"

namespace project {

/// A character of the game. It keeps, per scene, the characters in view for the talk camera, and is a tracker of the
/// minimap.
class SpriteNpc : public SpriteAlive, public ISpriteDynamic, public IMiniMapTracker {
  REFLECTED(SpriteNpc);

 public:
  /// The characters of the current scene that are in view, in the order in which they came into view.
  static const std::vector<Weak<SpriteNpc>>& InViewNpcSpriteList();

  int64_t FightAttributeTid() const override;

  // On the minimap, as a character.
  Ptr<SpriteBase> SelfSprite() const override { return const_cast<SpriteNpc*>(this); }
  Ptr<SpriteBase> TargetSprite() const override { return MiniMapTracking::Player(); }
  /// Its position less the player's.
  Vec3 TrackerVector() const override { return m_Tracking.TrackerVector(); }
  bool IsOpen() const override { return m_Tracking.IsOpen(); }
  int64_t MapType() const override;
  Event<Ptr<IMiniMapTracker>, bool>& OnOpenStateChanged() override { return m_Tracking.OnOpenStateChanged; }
  Event<Ptr<IMiniMapTracker>, Vec3>& OnPositionChanged() override { return m_Tracking.OnPositionChanged; }

  void OnEnterView() override;
  void OnExitView() override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void Unlist();
  /// Notes the island of its scene among those where the player met it.
  void RecordMeet();

  MiniMapTracking m_Tracking;
  int32_t m_ListedScene = 0;
};

}  // namespace project
