/*
 * Multiplies local scales up the parent chain, and chooses between building and updating a
 * navigation surface; the tilemap layers use both.
 */
#include "project/tilemap/collider_combine_2d.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace project {

DESCRIBE(ColliderCombine2D, "Project.Tilemap");

Vec3 LossyScale(Ptr<SceneObject> object) {
  Vec3 scale{1, 1, 1};
  // The walk includes the object itself, and a null object gives 1, 1, 1.
  for (Ptr<SceneObject> at = object; at; at = at->Parent()) {
    const Vec3 local = at->GetTransform()->LocalScale();
    scale = {scale.x * local.x, scale.y * local.y, scale.z * local.z};
  }
  return scale;
}

void RebuildNavigation(NavigationSurface& surface) {
  surface.hideEditorLogs = true;
  if (surface.HasData()) {
    surface.UpdateAsync();
  } else {
    surface.BuildAsync();
  }
}

}  // namespace project
