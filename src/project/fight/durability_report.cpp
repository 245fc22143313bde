/*
 * Settles the durability that a shot took in advance once its answer arrives. The advance is given
 * back, then a successful answer may lower the stored durability and switch off sprites that died.
 */
#include "project/fight/durability_report.h"

#include "orvanta/data_structure/scalar.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/fight/sprite/sprite_alive.h"
#include "rules/protobuf/net_scene.pb.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

namespace {

// Callers take null as a weapon that counts no durability.
Ref<Int64> DurabilityOf(Ptr<orvanta::Resource> weapon) {
  return weapon ? As<Int64>(weapon->GetExtra(tarnwick::table::ResourcePropertyCode::DURABILITY)) : nullptr;
}

}  // namespace

void ReleasePreDeduction(Ptr<orvanta::Resource> weapon) {
  const Ptr<FightPersistenceDataManager> persistence = FightPersistenceDataManager::Instance();
  if (!persistence) return;
  const Uid uid = weapon ? weapon->Uid() : 0;
  // A weapon with durability gets its one point back; for others, and for no weapon under uid 0,
  // the deduction is cancelled by uid alone.
  if (DurabilityOf(weapon)) {
    persistence->CancelPreSubDurability(uid, 1);
  } else {
    persistence->CancelPreSub(uid);
  }
}

void ApplyDurabilityReply(Ptr<orvanta::Resource> weapon, int32_t sceneHandle, int64_t sceneTid,
                          const pb::net_scene_sub_durability_back& back) {
  ReleasePreDeduction(weapon);
  if (!back.state()) return;
  const Ptr<FightPersistenceDataManager> persistence = FightPersistenceDataManager::Instance();
  const Ref<Int64> durability = DurabilityOf(weapon);
  // Only ever lowers: at 10, an answer of 9 is stored and one of 12 is not. Missing durability
  // counts as 0.
  if (persistence && weapon && back.value() < (durability ? durability->Value() : 0))
    persistence->SetResourceDurability(weapon->Uid(), back.value());
  for (const pb::net_scene_sub_durability_sprite_back& entry : back.sprites()) {
    const Ptr<SpriteAlive> sprite = SpriteAlive::GetSpriteByUid(sceneHandle, static_cast<int32_t>(entry.sprite_id()));
    // Skips sprites not found, those without a scene uid of 1 or more, and survivors.
    if (!sprite || sprite->uidInScene < 1 || entry.hp() > 0) continue;
    sprite->SetActive(false);
    if (persistence) persistence->SetSpriteActive(sceneTid, sprite->uidInScene, entry.birth_time());
  }
}

}  // namespace project
