#pragma once

#include "display/skeleton/ui_skeleton.h"
#include "display/skeleton/world_skeleton.h"
#include "project/common.h"

namespace project {

class SkeletonAnimationUtility {
 public:
  /// Starts an animation on a world or UI skeleton, at the fraction `trackTime` of its duration, and shows it at once.
  /// The skin is worn only once the skeleton is built anew. An empty animation name changes nothing.
  static void SetAnimation(Ptr<SkeletonPlayer> component, std::string skinName, std::string animationName, bool loop,
                           float trackTime);

  /// Shows the sprite in the place and at the size of the slot's default picture, on this skeleton alone. Without a
  /// sprite or a material, brings that picture back.
  static void SetSprite(Ptr<WorldSkeleton> component, std::string_view slotName, Ref<Sprite> sprite,
                        Ptr<Material> material);
};

}  // namespace project
