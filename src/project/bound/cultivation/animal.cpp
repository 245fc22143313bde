/*
 * Looks up farm, animal, gear and buff data for the cultivation providers, and turns it into stage
 * durations. A missing farm, row or column entry reads as null, zero or an empty list, so callers
 * can chain the lookups. For a duration, the caller gathers buffs from the gear and the farm into
 * one list and hands it to StageTime, which runs them through a BuffProbe.
 */
#include "project/bound/cultivation/animal.h"

#include "project/bound/buffs/buff_probe.h"
#include "rules/logic/cultivation/animal_progress.h"
#include "rules/table/buffs.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

/// A parallel column that is shorter than the effects reads as absent.
template <class T>
T At(const TableArray<T>& column, int index) {
  // With two entries, index 2 gives 0 for a number column; a negative index is not caught.
  return index < column.Count() ? column[index] : T{};
}

}  // namespace

int64_t FarmNumber(Ptr<const Entity> farm, int64_t code) {
  return farm ? ValueOf(Cast<Int64>(farm->DynamicPropertyMap()->GetItem(code))) : 0;
}

Ref<AnimalMap> AnimalsOf(Ptr<const Entity> farm) {
  if (!farm) return nullptr;
  Ref<AnimalMap> animals = Cast<AnimalMap>(farm->DynamicPropertyMap()->GetItem(AnimalCode::CULTIVATE_SLOT_ANIMAL_MAP));
  return animals && animals->Count() > 0 ? animals : nullptr;
}

RowPtr<CultivatePrimaryAnimalInfoTable> KindOf(const DSAnimalData& animal) {
  return CultivatePrimaryAnimalInfoTable::Get(ValueOf(animal.Tid));
}

std::vector<int> GearEffectsFor(RowPtr<CultivateGearInfoTable> gear, RowPtr<CultivatePrimaryAnimalInfoTable> kind,
                                int64_t state) {
  // A missing kind is passed on as null, while missing gear ends here with no effects.
  return gear ? logic::GearEntriesFor(*gear, kind ? &*kind : nullptr, state) : std::vector<int>();
}

Tid GearBuffOf(const CultivateGearInfoTable& gear, int effect) { return At(gear.buff, effect); }

Ref<Buff> GearBuff(Tid buffTid, int64_t start) { return Buff::New(buffTid, start, BuffProbe::kLongestRun); }

int64_t BuffCondition(Tid buffTid) {
  const RowPtr<TwBuffTable> row = TwBuffTable::Get(buffTid);
  return row ? row->condition : 0;
}

void AppendOwnBuffs(const Entity& farm, int64_t condition, Buffs& buffs) {
  for (const Ref<Buff>& buff : farm.BuffList()) {
    // Buffs without a table row have condition 0, so asking for 0 collects them too. Entries
    // already in the list stay in front.
    if (BuffCondition(buff->Tid()->Value()) == condition) buffs.push_back(buff);
  }
}

int64_t StageTime(Ptr<Entity> farm, Buffs buffs, int64_t start, Tid timeFactor, double work) {
  BuffProbe probe(farm, std::move(buffs), start);
  // The work has to be given to the probe before its duration is read.
  probe.Work(tarnwick::table::BuffTypeCode::STATIC_PROPERTY, BaseSpeed(timeFactor), work);
  return probe.Duration();
}

double BaseSpeed(Tid timeFactor) {
  const RowPtr<CultivatePrimaryAnimalTimeFactorTable> row = CultivatePrimaryAnimalTimeFactorTable::Get(timeFactor);
  return row ? row->speed : 0;
}

}  // namespace project
