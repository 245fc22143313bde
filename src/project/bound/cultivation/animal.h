// What the cultivation providers read of a farm and its animals. Between two calculations on the server the animal
// records hold the animals as the last one left them; these providers carry them on to the present.
#pragma once

#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/records/creatures.h"
#include "rules/table/animals.schema.h"
#include "tarnwick/data_structure/entity.h"

namespace project {

using AnimalCode = logic::DynamicPropertyCode;
using AnimalMap = Dictionary<int64_t, DSAnimal>;

/// Which speed gauge of an animal.
enum class SliderType : int32_t { Output = 0, Incubate = 1 };

/// An absent property reads as 0.
int64_t FarmNumber(Ptr<const Entity> farm, int64_t code);
/// Of the farm's last calculation; 0 when it has none.
inline int64_t LastCalculateTime(Ptr<const Entity> farm) {
  return FarmNumber(farm, AnimalCode::CULTIVATE_LAST_CALCULATE_TIME);
}
/// None for an empty slot map, or a farm without one.
Ref<AnimalMap> AnimalsOf(Ptr<const Entity> farm);
RowPtr<CultivatePrimaryAnimalInfoTable> KindOf(const DSAnimalData& animal);

/// The entries of the gear's effects, in index order, that act on an animal of the kind in that state.
std::vector<int> GearEffectsFor(RowPtr<CultivateGearInfoTable> gear, RowPtr<CultivatePrimaryAnimalInfoTable> kind,
                                int64_t state);
/// The buff of an effect of the gear, of that condition (TwBuffTable); 0 for another or none.
Tid GearBuffOf(const CultivateGearInfoTable& gear, int effect);
/// A buff that the gear gives from `start`, as the server makes it.
Ref<Buff> GearBuff(Tid buffTid, int64_t start);
/// By the buff's row of TwBuffTable; 0 without one.
int64_t BuffCondition(Tid buffTid);
/// The farm's own buffs of that condition, in list order.
void AppendOwnBuffs(const Entity& farm, int64_t condition, Buffs& buffs);

/// How long from `start` a stage of `work` takes at the time factor's speed, under these buffs: ≤ 0 when it is due.
int64_t StageTime(Ptr<Entity> farm, Buffs buffs, int64_t start, Tid timeFactor, double work);
/// The base speed an hour of the time factor; 0 without its row.
double BaseSpeed(Tid timeFactor);

}  // namespace project
