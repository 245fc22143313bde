/*
 * Makes a scene component a minimap tracker by handing the tracker interface on to a
 * MiniMapTracking member. Enabling starts that member and disabling stops it. The open state, the
 * vector and both events are read straight from it, so the component itself stores nothing but the
 * marker type.
 */
#pragma once

#include "project/fight/sprite_marks/mini_map_tracking.h"

namespace project {

/// Puts the sprite on its object on the minimap, as a marker of `mapType`.
class SpriteShowInMinimap : public Component, public IMiniMapTracker {
  REFLECTED(SpriteShowInMinimap);

 public:
  /// A MiniMapInfoTypeTable tid.
  int64_t mapType = 0;

  Ptr<SpriteBase> SelfSprite() const override;
  Ptr<SpriteBase> TargetSprite() const override { return MiniMapTracking::Player(); }
  Vec3 TrackerVector() const override { return m_Tracking.TrackerVector(); }
  bool IsOpen() const override { return m_Tracking.IsOpen(); }
  int64_t MapType() const override { return mapType; }
  // Returned by reference, so subscribers attach to the tracking's own event.
  Event<Ptr<IMiniMapTracker>, bool>& OnOpenStateChanged() override { return m_Tracking.OnOpenStateChanged; }
  Event<Ptr<IMiniMapTracker>, Vec3>& OnPositionChanged() override { return m_Tracking.OnPositionChanged; }

 protected:
  void OnEnabled() override { m_Tracking.Start(this, MiniMapTracking::Measured::AfterRegistering); }
  void OnDisabled() override { m_Tracking.Stop(); }

 private:
  MiniMapTracking m_Tracking;
};

}  // namespace project
