/*
 * Snaps an object to the lattice of the build area that has its interaction tag and lies in its
 * scene, then snaps the aligners below it again. While that area exists in the scene but cannot be
 * had yet, the attempt repeats at the end of the frame; with no such area it ends, and a later
 * call may try again.
 */
#include "project/isometric/build/grid_alignment.h"

#include "display/physics/colliders.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "orvanta/utility/routine_utility.h"
#include "project/isometric/build/build_area.h"
#include "project/tilemap/tilemap_collider_combine.h"

namespace project {

using Aligner = BuildGridAlignmentForIsometric;

void Aligner::OnCreated() {
  const Ptr<TilemapColliderCombine2D> layer = FindInParents<TilemapColliderCombine2D>(Inactive::Include);
  if (!layer) return;
  // The layer's triggers are its own; an aligned object's polygons on those layers would be taken for them.
  for (const Ptr<PolygonCollider>& collider : FindAllInChildren<PolygonCollider>(Inactive::Include)) {
    // triggerLayer is a bit mask: a collider on layer 5 is switched off when bit 5 (value 32) is
    // set.
    if (((layer->triggerLayer >> collider->Owner()->Layer()) & 1u) != 0) collider->SetEnabled(false);
  }
}

void Aligner::Alignment(bool force) {
  if (m_Initialized && !force) return;
  const Ptr<BuildAreaLineForIsometric> area = BuildAreaLineForIsometric::GetBuildAreaLine(interactionTagId, false);
  if (area && Same(area->GetScene(), GetScene())) {
    const Ptr<SceneObject> marker = offsetTransform;
    const Vec3 offset = marker ? marker->GetTransform()->LocalPosition() : Vec3{};
    const Vec3 position = GetTransform()->Position();
    // The marker's point is aligned, not the object's origin: at x 10 with offset 1, point 11 is
    // aligned; if that gives 12, the object moves to 11.
    const Vec2 aligned = area->CalcAlignment({position.x + offset.x, position.y + offset.y});
    GetTransform()->SetPosition({aligned.x - offset.x, aligned.y - offset.y, -offset.z});
    Owner()->BroadcastTransformChanged();
    const std::vector<Ptr<Aligner>> children = FindAllInChildren<Aligner>();
    m_Initialized = true;
    for (const Ptr<Aligner>& child : children) {
      // Forced, because this move carried along children that were already aligned. Skipping
      // itself prevents endless recursion.
      if (!Same(child, this)) child->Alignment(true);
    }
    return;
  }
  // Inactive ones too: an area that has not woken yet is not listed, and it is the one to wait for.
  const Ptr<Scene> scene = GetScene();
  if (!scene) return;
  for (const Ptr<SceneObject>& root : scene->Roots()) {
    for (const Ptr<BuildAreaLineForIsometric>& each :
         root->FindAllInChildren<BuildAreaLineForIsometric>(Inactive::Include)) {
      if (each->interactionTagId != interactionTagId) continue;
      // Unforced, so the retry does nothing if an alignment has succeeded meanwhile.
      RoutineUtility::EndOfFrameRun(this, [this] { Alignment(false); }, "BuildGridAlignmentForIsometric.Start");
      return;
    }
  }
}

DESCRIBE(BuildGridAlignmentForIsometric, "Project.Scene")
    .Field(FIELD(interactionTagId), "交互标签")
    .Field(FIELD(offsetTransform), "偏移节点");

}  // namespace project
