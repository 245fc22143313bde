/*
 * Computes how far an animal gets in a stretch of time, and how long it takes to reach its next
 * event, from the same buffed speeds. A caller builds an AnimalProgress for one animal and start
 * time, then either asks the TimeTo methods for the wait or applies a duration through Incubate,
 * Age, Produce and Digest, which write straight into the animal's record. Both directions go
 * through Work, with the buffs that BuffsFor selects. Produce and Digest share Store and
 * PauseIfFull, so both outputs compete for the same room. The gear's buff is fixed at
 * construction, so each step needs a new object.
 */
#include "rules/logic/cultivation/animal_progress.h"

#include "rules/logic/cultivation/satiety_level.h"
#include "rules/table/buffs.schema.h"

namespace rules::logic {
namespace {

// An absolute margin for rounding errors in progress that is summed up as doubles over many steps.
constexpr double kAnimalTolerance = 0.00001f;

// Accepts a value a hair below the threshold: 99.999995 has reached 100, 99.9 has not.
bool HasReached(double value, double threshold) {
  return value >= threshold || std::abs(value - threshold) < kAnimalTolerance;
}

}  // namespace

// The list holds handles to the farm's own animals, so a change made through it is a change to the
// farm.
std::vector<Ref<DSAnimal>> AnimalsOf(const ComputeUnitParam& param) {
  const auto animals = param.GetDynamicProperty<AnimalMap>(DynamicPropertyCode::CULTIVATE_SLOT_ANIMAL_MAP);
  return animals ? animals->Values() : std::vector<Ref<DSAnimal>>();
}

// A farm without a map gives null just as an empty slot does, so callers need only one check.
Ref<DSAnimal> AnimalInSlot(const ComputeUnitParam& param, int64_t slot) {
  const auto animals = param.GetDynamicProperty<AnimalMap>(DynamicPropertyCode::CULTIVATE_SLOT_ANIMAL_MAP);
  return animals ? animals->GetItem(slot) : nullptr;
}

// Each pace ties a row of the speed table to the one buff condition that may change that speed.
// BuffsFor also uses the condition of kOutput to recognise where hunger counts.
const AnimalProgress::Pace AnimalProgress::kIncubation{CultivatePrimaryAnimalTimeFactorCode::INCUBATE_SPEED,
                                                       BuffConditionCode::CULTIVATE_INCUBATE_SPEED};
const AnimalProgress::Pace AnimalProgress::kAgeing{CultivatePrimaryAnimalTimeFactorCode::LIFE_CONSUME_SPEED,
                                                   BuffConditionCode::CULTIVATE_LIFE_SPEED};
const AnimalProgress::Pace AnimalProgress::kOutput{CultivatePrimaryAnimalTimeFactorCode::OUTPUT_SPEED,
                                                   BuffConditionCode::CULTIVATE_OUTPUT_SPEED};
const AnimalProgress::Pace AnimalProgress::kDigestion{CultivatePrimaryAnimalTimeFactorCode::SATIETY_CONSUME_SPEED,
                                                      BuffConditionCode::CULTIVATE_SATIETY_RESUME_SPEED};

// The animal's record is held by reference, so it must outlive this object. The row of the kind is
// looked up through m_Animal, which therefore has to be declared before m_Kind.
AnimalProgress::AnimalProgress(ComputeUnitParam& param, const DSAnimal& animal, int64_t startTime, int64_t gearBuffLife)
    : m_Param(param),
      m_Animal(animal.Members()),
      m_Kind(RequireRow<CultivatePrimaryAnimalInfoTable>(m_Animal.Tid->Value())),
      m_Gear(CultivateGearInfoTable::Get(
          ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::CULTIVATE_GEAR_TID)))),
      m_StartTime(startTime) {
  // Chosen by the animal's state at this moment; a change of state later in the step does not
  // replace it. Tid 0 means no buff.
  if (const Tid buffTid = CalcGearBuff()) m_GearBuff = Buff::New(buffTid, startTime, gearBuffLife);
}

// Looks at satiety when called, so it belongs before Digest, and before TimeToOutput if the wait
// is to reflect hunger.
void AnimalProgress::HeedHunger() {
  if (SatietyLevel() == CultivateSatietyLevelCode::HUNGRY && TwBuffTable::Get(m_Kind.satiety_hungry_buff))
    m_HungerBuff = Buff::New(m_Kind.satiety_hungry_buff, m_StartTime, kEndlessLife);
}

int64_t AnimalProgress::TimeToHatch() const {
  return TimeFor(kIncubation, m_Kind.incubate_value - m_Animal.IncubateValue->Value());
}

// Life counts upwards: with LifeInit 1000 and Life 400, this is the time to age by 600.
int64_t AnimalProgress::TimeToDie() const {
  return TimeFor(kAgeing, m_Animal.LifeInit->Value() - m_Animal.Life->Value());
}

int64_t AnimalProgress::TimeToOutput() const {
  return TimeFor(kOutput, m_Kind.output_value - m_Animal.OutputValue->Value());
}

int64_t AnimalProgress::TimeToSatietyEvent() const {
  const double satiety = m_Animal.SatietyValue->Value();
  // The largest value never wins the callers' std::min, so an empty stomach sets no limit on the
  // step.
  if (satiety <= kAnimalTolerance) return std::numeric_limits<int64_t>::max();
  return TimeFor(kDigestion, SatietyToNextEvent(m_Kind, satiety, m_Animal.SatietyValueResume->Value()));
}

double SatietyToNextEvent(const CultivatePrimaryAnimalInfoTable& kind, double satiety, double digested) {
  // The level's position in satiety_level is also the position of its bound in
  // satiety_level_value.
  const int hungryLevel = kind.satiety_level.IndexOf(CultivateSatietyLevelCode::HUNGRY);
  // A shorter column reads as absent: the level has no bound.
  const double hungry = hungryLevel < 0 || hungryLevel >= kind.satiety_level_value.Count()
                            ? 0
                            : static_cast<double>(kind.satiety_level_value[hungryLevel]);
  const double toByProduct = kind.dirty_output_cost_satiety - digested;
  return satiety - std::min(satiety - hungry > kAnimalTolerance ? hungry : 0, toByProduct);
}

// Tests the progress from before this step. With a goal of 1000, going from 990 to 1010 returns
// false, and the next call returns true, even for a duration of 0.
bool AnimalProgress::Incubate(int64_t duration) {
  const double before = m_Animal.IncubateValue->Value();
  m_Animal.IncubateValue->SetValue(before + WorkIn(kIncubation, duration));
  return HasReached(before, m_Kind.incubate_value);
}

// Tests the total including this step's ageing. On true, AdvanceAdult ends there, so nothing is
// produced or digested in that step.
bool AnimalProgress::Age(int64_t duration) {
  m_Animal.Life->SetValue(SaturatingAdd(m_Animal.Life->Value(), ToInt64(WorkIn(kAgeing, duration))));
  return m_Animal.Life->Value() >= m_Animal.LifeInit->Value();
}

void AnimalProgress::Produce(int64_t duration, int64_t storeSize) {
  // A call either adds progress or pays out, not both. The step that fills the bar only stores the
  // progress; the next call finds it full and pays.
  if (const double progress = m_Animal.OutputValue->Value(); !HasReached(progress, m_Kind.output_value)) {
    m_Animal.OutputValue->SetValue(progress + WorkIn(kOutput, duration));
    return;
  }
  // Progress beyond the goal is dropped, not carried into the next round.
  m_Animal.OutputValue->SetValue(0);
  Store(m_Kind.normal_output, BuffsFor(BuffConditionCode::CULTIVATE_OUTPUT_RESOURCE), duration, storeSize);
  // The bonus comes second, so it only gets the room that the normal output left, and no buffs
  // apply to it.
  if (SatietyLevel() == CultivateSatietyLevelCode::FULL) Store(m_Kind.special_output, {}, duration, storeSize);
  PauseIfFull(storeSize);
  // Experience is granted for each payout, however much of the output found room.
  const auto experience = m_Param.GetOrCreateDynamicProperty<Int64>(DynamicPropertyCode::CULTIVATE_SHIP_MAIN_EXP);
  experience->SetValue(SaturatingAdd(experience->Value(), m_Kind.ship_main_exp));
}

void AnimalProgress::Digest(int64_t duration, int64_t storeSize) {
  // Only whole units are eaten: work worth 2.9 uses up 2. The cap at the current satiety keeps the
  // rest from going negative.
  const double eaten = std::trunc(std::min(m_Animal.SatietyValue->Value(), WorkIn(kDigestion, duration)));
  const double left = m_Animal.SatietyValue->Value() - eaten;
  const bool starves = left < kAnimalTolerance;
  // Writes an exact 0 for a tiny remainder, because AdvanceAdult takes anything above 0 as fed.
  m_Animal.SatietyValue->SetValue(starves ? 0 : left);
  if (starves) m_Animal.State->SetValue(CultivateAnimalStateCode::OUTPUT_PAUSE_STATE);

  const double digested = m_Animal.SatietyValueResume->Value() + eaten;
  // What was just eaten counts at once: with a cost of 50, 45 plus 10 yields now, and the count
  // restarts at 0, not 5.
  const bool yields = HasReached(digested, m_Kind.dirty_output_cost_satiety);
  m_Animal.SatietyValueResume->SetValue(yields ? 0 : digested);
  if (!yields) return;
  Store(m_Kind.dirty_output, BuffsFor(BuffConditionCode::CULTIVATE_DIRTY_OUTPUT_RESOURCE), duration, storeSize);
  PauseIfFull(storeSize);
}

int64_t StoredOutputs(const DSAnimalData& animal) {
  int64_t stored = 0;
  if (animal.OutputTidCountMap) {
    for (const auto& [tid, count] : *animal.OutputTidCountMap) stored += count->Value();
  }
  return stored;
}

int64_t AnimalProgress::Stored() const { return StoredOutputs(m_Animal); }

// A gear type of 0 or less means that none is needed. Otherwise, a farm without gear lacks it.
bool AnimalProgress::LacksGear(Tid gearType) const {
  return gearType > 0 && !(m_Gear && m_Gear->type.Contains(gearType));
}

std::vector<int> GearEntriesFor(const CultivateGearInfoTable& gear, const CultivatePrimaryAnimalInfoTable* kind,
                                int64_t state) {
  // A shorter column reads as absent.
  const auto at = [](const auto& column, int entry) { return entry < column.Count() ? column[entry] : 0; };
  std::vector<int> entries;
  for (int entry = 0; entry < gear.influence_animal_type.Count(); ++entry) {
    // The state must match exactly, even for an entry that acts on every kind.
    if (at(gear.influence_animal_state, entry) != state) continue;
    if (at(gear.influence_all_type, entry) || (kind && kind->animal_type.Contains(gear.influence_animal_type[entry])))
      entries.push_back(entry);
  }
  return entries;
}

// Only the first matching entry counts: if it has no buff, later matches are not tried.
Tid GearBuffFor(const CultivateGearInfoTable& gear, const CultivatePrimaryAnimalInfoTable& kind, int64_t state) {
  const std::vector<int> entries = GearEntriesFor(gear, &kind, state);
  return entries.empty() || entries.front() >= gear.buff.Count() ? 0 : gear.buff[entries.front()];
}

Tid AnimalProgress::CalcGearBuff() const { return m_Gear ? GearBuffFor(*m_Gear, m_Kind, m_Animal.State->Value()) : 0; }

Tid AnimalProgress::SatietyLevel() const { return SatietyLevelFor(m_Kind, m_Animal.SatietyValue->Value(), false); }

BuffsByEntity AnimalProgress::BuffsFor(Tid buffCondition) const {
  Buffs buffs = m_Param.entity->BuffList()->Value();
  // The gear's buff goes in before the filter and must meet the condition like the farm's own. The
  // hunger buff is added after it, so its own condition is not tested here.
  if (m_GearBuff) buffs.insert(buffs.begin(), m_GearBuff);
  std::erase_if(buffs, [&](const Ref<Buff>& buff) {
    const auto row = TwBuffTable::Get(buff->Tid()->Value());
    return !row || row->condition != buffCondition;
  });
  if (m_HungerBuff && buffCondition == kOutput.buffCondition) buffs.push_back(m_HungerBuff);
  return {{m_Param.entity->Uid(), std::move(buffs)}};
}

// Ends at whichever limit comes first, the duration or the amount `most`. WorkIn lifts the limit
// on the amount and reads the value; TimeFor makes the duration practically endless and reads the
// time.
TarnwickBuffSettlement::Work<double> AnimalProgress::Work(Pace pace, int64_t duration, double most) const {
  const double speed = RequireRow<CultivatePrimaryAnimalTimeFactorTable>(pace.timeFactor).speed;
  return TarnwickBuffSettlement::CalcBuffEffectWorkValue(m_Param.entity, BuffsFor(pace.buffCondition), m_StartTime,
                                                         duration, tarnwick::BuffTypeCode::STATIC_PROPERTY, speed,
                                                         most);
}

double AnimalProgress::WorkIn(Pace pace, int64_t duration) const {
  return Work(pace, duration, std::numeric_limits<double>::max()).value;
}

int64_t AnimalProgress::TimeFor(Pace pace, double amount) const {
  // An amount already reached may be negative; the caller then gets 0, an event due now.
  return std::max<int64_t>(Work(pace, SaturatingAdd(m_StartTime, kEndlessLife), amount).duration, 0);
}

/// What finds no room is lost.
void AnimalProgress::Store(Tid packageTid, const BuffsByEntity& buffs, int64_t duration, int64_t storeSize) {
  for (const auto& [tid, configured] : ResourceManager::Instance()->ParsePackageResourceCount(packageTid)) {
    const int64_t count =
        TarnwickBuffSettlement::CalcBuffEffectValue(m_Param.nowMillisecond, m_Param.entity, buffs, m_StartTime,
                                                    duration, tarnwick::BuffTypeCode::RESOURCE_OUTPUT, configured);
    // Worked out anew for each sort, since the one before has used up room. It stays at 0 if the
    // animal holds more than storeSize.
    const int64_t room = std::max<int64_t>(storeSize - Stored(), 0);
    m_Animal.OutputTidCountMap->SetItem(tid, ValueOf(m_Animal.OutputTidCountMap->GetItem(tid)) + std::min(count, room));
    // With room for 2 and a count of 5, 2 are stored and the package's remaining sorts are
    // skipped.
    if (count > room) return;
  }
}

// Only ever pauses. Resuming is left to AdvanceAdult, once there is room again.
void AnimalProgress::PauseIfFull(int64_t storeSize) {
  if (Stored() >= storeSize) m_Animal.State->SetValue(CultivateAnimalStateCode::OUTPUT_PAUSE_STATE);
}

}  // namespace rules::logic
