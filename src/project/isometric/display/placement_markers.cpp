/*
 * Places scene-authored objects for the displays and turns mirrored ones over.
 * BuildPositionSetting looks for its entity in the logic runtime's map, or waits for it to be
 * added, then writes the target's position into the map of the building display in the player's
 * scene, retrying each frame until player and display exist. BuildRenderOverturnOffset compares
 * its object's scale with the one last handled and leaves the shift to TurnOverOnMirror, which
 * updates the caller's stored scale and offset in place.
 */
#include "project/isometric/display/placement_markers.h"

#include "engine/scene/scene_object.h"
#include "orvanta/utility/routine_utility.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/isometric/display/building_display.h"
#include "project/scene/scene_manager.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

/// The engine's vector tolerance: a smaller change of scale is no mirroring.
constexpr float kUnscaled = 9.9999994e-11f;

}  // namespace

void BuildPositionSetting::OnFirstFrame() {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  if (!logic) return;
  const Ref<tarnwick::EntityMap>& entities = logic->GetEntities();
  // Entities already present raise no add event, so they are searched first; the subscription is
  // made only when none matches.
  for (const Ref<tarnwick::Entity>& entity : entities->Values()) {
    if (entity && entity->Tid() == entityTid && entity->Index() == entityIndex) return Do(entity->Uid());
  }
  m_EntityAdded =
      entities->OnItemAdd.Subscribe(this, [this](Ptr<Object> map, const Reference& key, const Reference& item) {
        if (key.Is<int64_t>()) OnEntityAdded(map, key.int64Value(), As<tarnwick::Entity>(item.ObjectValue()));
      });
}

void BuildPositionSetting::OnEntityAdded(Ptr<Object>, Uid entityUid, Ptr<tarnwick::Entity> entity) {
  if (entity && entity->Tid() == entityTid && entity->Index() == entityIndex) Do(entityUid);
}

void BuildPositionSetting::Do(Uid uid) {
  const auto retry = [this, uid] {
    RoutineUtility::DelayOneFrame(this, [this, uid] { Do(uid); }, "BuildPositionSetting.Do");
  };
  const Ptr<SceneManager> manager = SceneManager::Instance();
  const Ptr<Component> player = manager ? manager->GetPlayer() : nullptr;
  if (!player) return retry();
  for (const Weak<BuildDisplayForIsometric>& each : BuildDisplayForIsometric::Instances()) {
    if (!each || !Same(each->GetScene(), player->GetScene())) continue;
    const Ptr<Transform> target = targetTransform;
    if (target) each->EntityPositionMap()[uid] = target->Position();
    return;
  }
  retry();
}

void BuildRenderOverturnOffset::OnCreated() {
  m_Scale = GetTransform()->LocalScale();
  Check();
}

void BuildRenderOverturnOffset::Check() { TurnOverOnMirror(*this, m_Scale, buildGrid, offset); }

void TurnOverOnMirror(Component& self, Vec3& scale, const Weak<Component>& grid, Vec2& offset) {
  const Vec3 now = self.GetTransform()->LocalScale();
  // The squared length is compared, so the tolerance is about 0.00001 in scale. Without a grid the
  // scale is not stored either, so a change made meanwhile is handled once the grid is there.
  if ((now - scale).LengthSquared() < kUnscaled || !grid) return;
  scale = now;
  self.GetTransform()->SetLocalPosition(self.GetTransform()->LocalPosition() + Vec3{offset.x, offset.y, 0});
  // With offset (2, 0) the first change moves the object by +2, the next by -2, back to where it
  // began.
  offset = -offset;
  if (const Ptr<SpriteBase> sprite = self.Owner()->FindComponent<SpriteBase>()) sprite->ResetPosition();
}

DESCRIBE(BuildPositionSetting, "Project.Scene")
    .Field(FIELD(targetTransform), "目标节点")
    .Field(FIELD(entityTid), "实体编号")
    .Field(FIELD(entityIndex), "实体索引");
DESCRIBE(BuildRenderOverturnOffset, "Project.Scene").Field(FIELD(buildGrid), "建造格子").Field(FIELD(offset), "偏移");
DESCRIBE(BuildShip, "Project.Scene").Field(FIELD(shipTid), "船编号");

}  // namespace project
