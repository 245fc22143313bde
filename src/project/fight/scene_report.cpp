#include "project/fight/scene_report.h"

#include "base/system/clock.h"
#include "engine/scene/scene.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/scene/scene_tid.h"
#include "rules/table/scenes.schema.h"

namespace project {

Ptr<SceneTid> ReportSceneOf(Ptr<SpriteBase> sprite) {
  const Ptr<Scene> scene = sprite ? sprite->GetScene() : nullptr;
  for (const Weak<SceneTid>& each : SceneTid::Instances())
    if (const Ptr<SceneTid> marker = each.Get(); marker && scene && Same(marker->GetScene(), scene)) return marker;
  // A hit that ends while its scene is taken down (the player left, or the game quits) finds the marker gone with the
  // rest of the scene: it has nowhere to be reported, and nothing is wrong with the scene.
  if (!scene || scene->IsUnloading()) return nullptr;
  Log::Error("找不到场景对应的SceneTid: [{0}]", scene->Name());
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

int64_t NextHitId() {
  // Counted from the time of the first hit, in thousandths of a millisecond: a game started later starts higher than
  // this one can have counted to.
  static std::atomic<int64_t> s_Last = SaturatingMultiply(std::max<int64_t>(Clock::WallMilliseconds(), 1), 1000);
  return ++s_Last;
}

}  // namespace project
