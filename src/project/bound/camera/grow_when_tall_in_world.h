#pragma once

#include "engine/scene/component.h"
#include "project/common.h"
#include "toolkit/ui/grow_when_tall.h"

namespace project {

/// Draws a thing of the world larger, about its origin, by as much as the screen's own words grow on a window much
/// taller than it is wide (`toolkit::GrowWhenTall`): the camera then takes in as much across as a wide window does, so
/// that small words written on the world would shrink to a few pixels. The screen is read as the game's canvas lays it
/// out, all of `screenReference` in view.
class GrowWhenTallInWorld final : public toolkit::GrowingWhenTall<Component> {
  REFLECTED(GrowWhenTallInWorld);

 public:
  /// What it grows by on a screen of this many pixels: 1 where either side has no size.
  float GrowthFor(Vec2 screen) const { return GrowthIn(CanvasOn(screen)); }

  /// In the canvas's units: the size that the canvas keeps in view.
  Vec2 screenReference{1280, 720};

 private:
  /// The canvas's size on a screen of this many pixels.
  std::optional<Vec2> CanvasOn(Vec2 screen) const;
  std::optional<Vec2> Room() const override;
  void Scale(float from, float to) override;
};

}  // namespace project
