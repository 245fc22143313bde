// What the units of an animal farm share. See docs/game/farming.md.
#pragma once

#include "rules/common.h"
#include "rules/logic/base/buff_list.h"
#include "rules/logic/base/game_unit.h"
#include "rules/structure/records/creatures.h"
#include "rules/table/animals.schema.h"

namespace rules::logic {

/// CULTIVATE_SLOT_ANIMAL_MAP.
using AnimalMap = Dictionary<int64_t, DSAnimal>;

/// Empty for a farm that never had one.
std::vector<Ref<DSAnimal>> AnimalsOf(const ComputeUnitParam& param);
/// None for an empty slot.
Ref<DSAnimal> AnimalInSlot(const ComputeUnitParam& param, int64_t slot);

/// How much of its satiety an animal uses up before its next satiety event: until it is hungry, or, once it is, until
/// its stomach is empty; sooner if the by-product falls due first. `digested` is what counts towards the by-product.
double SatietyToNextEvent(const CultivatePrimaryAnimalInfoTable& kind, double satiety, double digested);

/// How much of its output an animal holds, waiting to be claimed; 0 for a record without the map.
int64_t StoredOutputs(const DSAnimalData& animal);

/// The entries of the gear, in index order, that act on an animal of that kind in that state: the screens list the
/// buffs of them all. With no kind, only the entries for every kind. A column shorter than the entries reads as absent.
std::vector<int> GearEntriesFor(const CultivateGearInfoTable& gear, const CultivatePrimaryAnimalInfoTable* kind,
                                int64_t state);
/// The buff of the gear's first entry that acts on an animal of that kind in that state; 0 for none.
Tid GearBuffFor(const CultivateGearInfoTable& gear, const CultivatePrimaryAnimalInfoTable& kind, int64_t state);

/// One step in an animal's life on the flow's farm: how long it may be, and what happens in it. Its speeds and yields
/// are corrected by the farm's buffs, and by the gear's buff for the state in which the step finds the animal. Times
/// are milliseconds.
class AnimalProgress {
 public:
  /// Fails the step when the animal has no row.
  AnimalProgress(ComputeUnitParam& param, const DSAnimal& animal, int64_t startTime,
                 int64_t gearBuffLife = kEndlessLife);

  const CultivatePrimaryAnimalInfoTable& Kind() const { return m_Kind; }
  /// Whether the farm lacks the gear for that.
  bool CannotIncubate() const { return LacksGear(m_Kind.incubate_need_gear_type); }
  bool CannotProduce() const { return LacksGear(m_Kind.output_need_gear_type); }
  /// From now on, the kind's hunger buff joins the output speed if the animal is hungry.
  void HeedHunger();

  // The time to the next event of each sort, at least 0.
  int64_t TimeToHatch() const;
  int64_t TimeToDie() const;
  int64_t TimeToOutput() const;
  /// Unlimited for an animal with an empty stomach.
  int64_t TimeToSatietyEvent() const;

  // A threshold takes effect in the step after the one that reached it. `storeSize` is how much the animal may hold.

  /// Whether the egg hatches.
  bool Incubate(int64_t duration);
  /// Whether the animal dies.
  bool Age(int64_t duration);
  void Produce(int64_t duration, int64_t storeSize);
  /// Uses up satiety, which in time yields the by-product.
  void Digest(int64_t duration, int64_t storeSize);
  /// How much waits to be claimed.
  int64_t Stored() const;

 private:
  /// Something that goes on at a speed: its row of the time factors, and the condition of the buffs that change it.
  struct Pace {
    Tid timeFactor;
    Tid buffCondition;
  };
  static const Pace kIncubation, kAgeing, kOutput, kDigestion;

  bool LacksGear(Tid gearType) const;
  Tid CalcGearBuff() const;
  Tid SatietyLevel() const;
  BuffsByEntity BuffsFor(Tid buffCondition) const;
  TarnwickBuffSettlement::Work<double> Work(Pace pace, int64_t duration, double most) const;
  double WorkIn(Pace pace, int64_t duration) const;
  int64_t TimeFor(Pace pace, double amount) const;
  void Store(Tid packageTid, const BuffsByEntity& buffs, int64_t duration, int64_t storeSize);
  void PauseIfFull(int64_t storeSize);

  ComputeUnitParam& m_Param;
  const DSAnimalData& m_Animal;
  const CultivatePrimaryAnimalInfoTable& m_Kind;
  const RowPtr<CultivateGearInfoTable> m_Gear;
  const int64_t m_StartTime;
  /// These two may be none.
  Ref<Buff> m_GearBuff, m_HungerBuff;
};

}  // namespace rules::logic
