#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// Draws a thing of the world larger, about its origin, by as much as the screen's own words grow on a window much
/// taller than it is wide (`toolkit::GrowWhenTall`): the camera then takes in as much across as a wide window does, so
/// that small words written on the world would shrink to a few pixels. The screen is read as the game's canvas lays it
/// out, all of `screenReference` in view.
class GrowWhenTallInWorld final : public Component {
  REFLECTED(GrowWhenTallInWorld);

 public:
  /// 1 or more: how many times larger it is drawn than authored.
  float Growth() const { return m_Growth; }
  /// What it grows by on a screen of this many pixels: 1 where either side has no size.
  float GrowthFor(Vec2 screen) const;

  /// In the canvas's units: the size that the canvas keeps in view.
  Vec2 screenReference{1280, 720};
  /// In the canvas's units: the least room that the zoom it follows needs.
  Vec2 referenceResolution{720, 1280};

 protected:
  void OnEnabled() override { OnLateUpdate(); }
  void OnDisabled() override { Apply(1); }

 private:
  void OnLateUpdate() override;
  void Apply(float growth);

  float m_Growth = 1;
};

}  // namespace project
