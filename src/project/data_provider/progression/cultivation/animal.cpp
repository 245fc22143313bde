/*
 * Works out which of a gear's effects reach an animal, and how long a stage takes under a set of
 * buffs. GearEffectsFor gives indices that GearBuffOf turns into buff tids, and GearBuff makes a
 * buff of such a tid; AppendOwnBuffs adds the farm's own buffs to a list, and StageTime runs a
 * list through a probe. The rest read the farm's properties and table rows, with zero or null for
 * what is absent.
 */
#include "project/data_provider/progression/cultivation/animal.h"

#include "project/data_provider/progression/buff_probe.h"
#include "project/table/buffs.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

/// A parallel column that is shorter than the effects reads as absent.
template <class T>
T At(const TableArray<T>& column, int index) {
  return index < column.Count() ? column[index] : T{};
}

}  // namespace

int64_t FarmNumber(Ptr<const Entity> farm, int64_t code) {
  return farm ? ValueOf(Cast<Int64>(farm->DynamicPropertyMap()->GetItem(code))) : 0;
}

Ref<AnimalMap> AnimalsOf(Ptr<const Entity> farm) {
  if (!farm) return nullptr;
  Ref<AnimalMap> animals = Cast<AnimalMap>(farm->DynamicPropertyMap()->GetItem(AnimalCode::CULTIVATE_SLOT_ANIMAL_MAP));
  // An empty map comes back as null too, so one null test covers no farm, no map and no animals.
  return animals && animals->Count() > 0 ? animals : nullptr;
}

RowPtr<CultivatePrimaryAnimalInfoTable> KindOf(const DSAnimalData& animal) {
  return CultivatePrimaryAnimalInfoTable::Get(ValueOf(animal.Tid));
}

std::vector<int> GearEffectsFor(RowPtr<CultivateGearInfoTable> gear, RowPtr<CultivatePrimaryAnimalInfoTable> kind,
                                int64_t state) {
  std::vector<int> effects;
  if (!gear) return effects;
  for (int effect = 0; effect < gear->influence_animal_type.Count(); ++effect) {
    // A missing state reads as 0, so with two effects but only one state in the column, the second
    // can count only when state is 0.
    if (At(gear->influence_animal_state, effect) != state) continue;
    const bool anyKind = At(gear->influence_all_type, effect);
    const int64_t kindOfEffect = gear->influence_animal_type[effect];
    // A null kind still gets the effects that are for any kind.
    if (anyKind || (kind && std::ranges::find(kind->animal_type, kindOfEffect) != kind->animal_type.end())) {
      effects.push_back(effect);
    }
  }
  return effects;
}

Tid GearBuffOf(const CultivateGearInfoTable& gear, int effect) { return At(gear.buff, effect); }

Ref<Buff> GearBuff(Tid buffTid, int64_t start) { return Buff::New(buffTid, start, BuffProbe::kLongestRun); }

int64_t BuffCondition(Tid buffTid) {
  const RowPtr<TwBuffTable> row = TwBuffTable::Get(buffTid);
  return row ? row->condition : 0;
}

void AppendOwnBuffs(const Entity& farm, int64_t condition, Buffs& buffs) {
  for (const Ref<Buff>& buff : farm.BuffList()) {
    // A buff without a table row has condition 0, so it is added when 0 is asked for.
    if (BuffCondition(buff->Tid()->Value()) == condition) buffs.push_back(buff);
  }
}

int64_t StageTime(Ptr<Entity> farm, Buffs buffs, int64_t start, Tid timeFactor, double work) {
  BuffProbe probe(farm, std::move(buffs), start);
  probe.Work(tarnwick::table::BuffTypeCode::STATIC_PROPERTY, BaseSpeed(timeFactor), work);
  return probe.Duration();
}

double BaseSpeed(Tid timeFactor) {
  const RowPtr<CultivatePrimaryAnimalTimeFactorTable> row = CultivatePrimaryAnimalTimeFactorTable::Get(timeFactor);
  return row ? row->speed : 0;
}

}  // namespace project
