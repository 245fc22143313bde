// Steps that the loaders of placed objects share: the hand-over of drag parameters and the preparation of sprites.
#pragma once

#include "engine/scene/scene_object.h"
#include "project/common.h"

namespace project {

/// What a loader does with an object it has just made for the object it sits on (`own`).
struct WorldLoading {
  /// Swaps drag parameters: own's to the new object, then the new object's to own.
  static void HandOffDrag(Ptr<SceneObject> own, Ptr<SceneObject> made);
  /// Tells own's success handler, then the new object's first one, about the new object.
  static void AnnounceDragSuccess(Ptr<SceneObject> own, Ptr<SceneObject> made);
  /// Puts its sprites where they belong; a creature among them stops the building colliders.
  static void PrepareSprites(Ptr<SceneObject> made);
  /// The world position of the object's first isometric grid, inactive ones included; its own without one.
  static Vec3 GridPosition(Ptr<SceneObject> made);
  /// Moves it so that its grid stands at `cell`, and tells it so.
  static void PlaceGridAt(Ptr<SceneObject> made, Vec3 cell);
};

}  // namespace project
