// Bone deformation of plain sprites. The engine deforms only skeletons (skeleton.h); for sprites, these two are the
// switches that game code turns together with a sprite's renderer, and there is nothing behind them yet.
#pragma once

#include "display/common.h"
#include "engine/scene/scene_object.h"

namespace display {

/// Beside a SpriteRenderer that bones would deform. Only its switch is kept.
class SpriteSkin : public Component {
  REFLECTED(SpriteSkin);
};

/// The one updater of every SpriteSkin, on some object of the scene. Only its switch is kept: game code turns it off
/// while nothing deformed is in view.
class SpriteSkinUpdater : public Component {
  REFLECTED(SpriteSkinUpdater);

 public:
  /// The one that came first of those that are awake, or none.
  static Ptr<SpriteSkinUpdater> Find();

 protected:
  void OnCreated() override;
  void OnDestroyed() override;
};

}  // namespace display
