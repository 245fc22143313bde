/*
 * Holds the two renderers and the stored end flag of a building's animation and hands them out
 * through `IBuildAnimation`; it runs nothing itself, so whoever finds the component decides when
 * each renderer is executed and the flag written.
 */
#include "project/bound/building/build_animation.h"

namespace project {

/// A harvest, and then back to idling.
class BuildAnimation : public Component, public IBuildAnimation {
  REFLECTED(BuildAnimation);

  Weak<DataRenderer> drHarvestAnimation;
  Weak<DataRenderer> drIdleAnimation;
  Weak<DPStorageForBool> endStorage;

  Ptr<DataRenderer> drOnStart() const override { return drHarvestAnimation; }
  Ptr<DataRenderer> drOnEnd() const override { return drIdleAnimation; }
  Ptr<DPStorageForBool> endStateStorage() const override { return endStorage; }
};

DESCRIBE(BuildAnimation, "Project")
    .Implements<IBuildAnimation>()
    .Field(FIELD(drHarvestAnimation))
    .Field(FIELD(drIdleAnimation))
    .Field(FIELD(endStorage));

}  // namespace project
