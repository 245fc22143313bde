#include "project/fight/scene_report.h"

#include "engine/scene/scene.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/scene/scene_tid.h"
#include "project/table/scenes.schema.h"

namespace project {

Ptr<SceneTid> ReportSceneOf(Ptr<SpriteBase> sprite) {
  const Ptr<Scene> scene = sprite ? sprite->GetScene() : nullptr;
  for (const Weak<SceneTid>& each : SceneTid::Instances())
    if (const Ptr<SceneTid> marker = each.Get(); marker && scene && Same(marker->GetScene(), scene)) return marker;
  Log::Error("找不到场景对应的SceneTid: [{0}]", scene ? scene->Name() : std::string());
  return nullptr;
}

Vec3 ReportPositionOf(Ptr<SpriteBase> sprite, Ptr<SceneTid> marker) {
  Vec3 main;
  if (marker && marker->sceneTid == table::SceneCode::SHIP && MainShipReportPosition &&
      MainShipReportPosition(marker->ShipDisplay(), main)) {
    return sprite->Position() - main;
  }
  return sprite->Position();
}

}  // namespace project
