// The task that unlocks a facility.
#include "project/bound/general/provider_space.h"
#include "project/fight/sprite/sprite_alive.h"
#include "rules/table/buildings.schema.h"

namespace project {

/// The task that unlocks a facility: the first of its row; 0 without one.
class DPFacilityUnlockTask : public ComputedProvider<Int64> {
  REFLECTED(DPFacilityUnlockTask);

  Weak<SpriteAlive> spriteAlive;

  int64_t Compute() override {
    const auto row = spriteAlive ? FacilityInfoTable::Get(spriteAlive->spriteId) : nullptr;
    return row && row->unlock_task.Count() > 0 ? row->unlock_task[0] : 0;
  }
};
DESCRIBE(DPFacilityUnlockTask, kProviderSpace).Field(FIELD(spriteAlive));

}  // namespace project
