// What a shrunken container no longer holds falls at the player's feet.
#include "base/system/random.h"
#include "project/fight/sprite_kinds/sprite_resource.h"
#include "rules/base/data_sync_manager.h"

namespace project {
namespace {

/// Drops what no longer fits at the player's feet, each a little off in x and y; without a player it is gone.
void ThrowOut(const ResourceArray& removed) {
  const Ptr<SceneObject> player = Scene::FindWithTag("Player");
  if (!player) return;
  const Ptr<SpriteBase> sprite = player->FindComponent<SpriteBase>();
  const Vec3 at = sprite ? sprite->Position() : player->GetTransform()->Position();
  // One generator for the whole drop, seeded with the clock's ticks.
  Random random = Random::SeededByLocalTicks();
  const auto offset = [&random] {
    const float magnitude = static_cast<float>(random.Int32(1000000, 2000000)) / 100000000;
    return random.Int32(0, 2) == 1 ? magnitude : -magnitude;
  };
  for (const Ref<Resource>& stack : removed) {
    const float dx = offset();
    const float dy = offset();
    SpriteResource::CreateForNonOverlapping(player->GetScene(), stack, at + Vec3{dx, dy, 0}, {}, Vec2{dx, dy});
  }
}

}  // namespace

ON_LOAD(SurplusFallsAtThePlayersFeet) { DataSyncManager::SetSurplusDrop(&ThrowOut); }

}  // namespace project
