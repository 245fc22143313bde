// The animals of a farm between two calculations on the server: when the first is due again, their speeds, their
// progress now, their satiety level, and how far an animal's time may be hastened.
#include "binding/provider/entity/entity_provider.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "project/bound/buffs/buff_probe.h"
#include "project/bound/cultivation/animal.h"
#include "rules/logic/automation/satiety.h"
#include "rules/logic/cultivation/animal_progress.h"
#include "rules/table/buffs.schema.h"
#include "tarnwick/runtime/tarnwick_utility.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

using State = CultivateAnimalStateCode;
using Factor = CultivatePrimaryAnimalTimeFactorCode;
using Condition = BuffConditionCode;
constexpr int64_t kStatic = tarnwick::table::BuffTypeCode::STATIC_PROPERTY;
/// Satiety counts as none, or as at a level, within the single-precision 1e-5.
constexpr double kEpsilon = 1e-5F;

double Decimal(const Ref<Double>& value) { return ValueOf(value); }
int64_t Number(const Ref<Int64>& value) { return ValueOf(value); }

/// A timer that a calculation replaces.
class OneTimer {
 public:
  void Stop() {
    if (m_Id != 0) TimerManager::Remove(std::exchange(m_Id, 0));
  }
  void Set(uint32_t id) {
    Stop();
    m_Id = id;
  }

 private:
  uint32_t m_Id = 0;
};

}  // namespace

/// Pulses (false, then true) when the first animal of the farm is due to cross a stage: hatching, an output, the end
/// of its life, or the next satiety target. The farm's next calculation brings a new last calculation time.
class DPCultivatePrimaryFlushState : public DataProviderOf<Boolean> {
  REFLECTED(DPCultivatePrimaryFlushState);

 public:
  EntityInput dataProvider;
  int64_t entityLevel = 1;

  /// Ms until the first animal's next stage; 0 now; -1 none.
  int64_t CalcNextStateTime() {
    const Ref<Entity> farm = dataProvider.Provider()->GetEntity(entityLevel);
    const Ref<AnimalMap> animals = AnimalsOf(farm);
    const int64_t last = LastCalculateTime(farm);
    if (!animals || last == 0) return -1;
    const Tid gearTid = FarmNumber(farm, AnimalCode::CULTIVATE_GEAR_TID);
    const RowPtr<CultivateGearInfoTable> gear = CultivateGearInfoTable::Get(gearTid);
    int64_t best = std::numeric_limits<int64_t>::max();
    auto stage = [&](const std::vector<Tid>& gearBuffs, int64_t condition, Tid factor, double work) {
      Buffs buffs = AddBuff(*farm, gearBuffs, condition, last);
      best = std::max<int64_t>(std::min(best, StageTime(farm, std::move(buffs), last, factor, work)), 0);
    };
    for (const auto& [slot, record] : *animals) {
      const DSAnimalData animal = record->Value();
      const int64_t state = Number(animal.State);
      if (state == State::DEAD_STATE || state == State::INCUBATE_PAUSE_STATE) continue;
      const RowPtr<CultivatePrimaryAnimalInfoTable> kind = KindOf(animal);
      if (!kind) continue;  // nothing to reckon by
      CalcGearBuff(gearTid, ValueOf(animal.Tid), state);
      if (state == State::INCUBATE_STATE) {
        const int64_t needed = kind->incubate_need_gear_type;
        if (needed != 0 && (!gear || std::ranges::find(gear->type, needed) == gear->type.end())) continue;
        stage(m_BuffListForIncubateSpeed, Condition::CULTIVATE_INCUBATE_SPEED, Factor::INCUBATE_SPEED,
              kind->incubate_value - Decimal(animal.IncubateValue));
      }
      stage(m_BuffListForLifeSpeed, Condition::CULTIVATE_LIFE_SPEED, Factor::LIFE_CONSUME_SPEED,
            static_cast<double>(Number(animal.LifeInit) - Number(animal.Life)));
      if (state == State::OUTPUT_STATE) {
        stage(m_BuffListForOutputSpeed, Condition::CULTIVATE_OUTPUT_SPEED, Factor::OUTPUT_SPEED,
              kind->output_value - Decimal(animal.OutputValue));
      }
      const double satiety = Decimal(animal.SatietyValue);
      if (satiety > kEpsilon) {
        stage(m_BuffListForSatietyResumeSpeed, Condition::CULTIVATE_SATIETY_RESUME_SPEED, Factor::SATIETY_CONSUME_SPEED,
              logic::SatietyToNextEvent(*kind, satiety, Decimal(animal.SatietyValueResume)));
      }
    }
    if (best == std::numeric_limits<int64_t>::max()) return -1;
    return std::max<int64_t>(best + last - Time::NowMillisecond(), 0);
  }

  /// The gear's buffs for one animal: those of its first effect that acts on the animal, by their condition.
  void CalcGearBuff(Tid gearTid, Tid animalTid, int64_t state) {
    for (auto* list : {&m_BuffListForIncubateSpeed, &m_BuffListForOutputSpeed, &m_BuffListForLifeSpeed,
                       &m_BuffListForSatietyResumeSpeed}) {
      list->clear();
    }
    const RowPtr<CultivateGearInfoTable> gear = CultivateGearInfoTable::Get(gearTid);
    const RowPtr<CultivatePrimaryAnimalInfoTable> kind = CultivatePrimaryAnimalInfoTable::Get(animalTid);
    const Tid buff = gear && kind ? logic::GearBuffFor(*gear, *kind, state) : 0;
    switch (BuffCondition(buff)) {
      case Condition::CULTIVATE_INCUBATE_SPEED:
        return m_BuffListForIncubateSpeed.push_back(buff);
      case Condition::CULTIVATE_OUTPUT_SPEED:
        return m_BuffListForOutputSpeed.push_back(buff);
      case Condition::CULTIVATE_LIFE_SPEED:
        return m_BuffListForLifeSpeed.push_back(buff);
      case Condition::CULTIVATE_SATIETY_RESUME_SPEED:
        return m_BuffListForSatietyResumeSpeed.push_back(buff);
      default:
        return;
    }
  }

  /// The gear's buffs from `start`, then the farm's own of the condition.
  static Buffs AddBuff(const Entity& farm, const std::vector<Tid>& buffTids, int64_t condition, int64_t start) {
    Buffs buffs;
    for (const Tid tid : buffTids) buffs.push_back(GearBuff(tid, start));
    AppendOwnBuffs(farm, condition, buffs);
    return buffs;
  }

 private:
  Ref<Object> Initialize() override {
    Ref<Boolean> value = Boolean::New(false);
    if (const Ref<Entity> farm = dataProvider.Provider()->GetEntity(entityLevel)) {
      RegisterCollectionEvent(farm->DynamicPropertyMap());
      RegisterChangeEvent(farm->DynamicPropertyMap()->GetItem(AnimalCode::CULTIVATE_LAST_CALCULATE_TIME));
    }
    Calc(value);
    return value;
  }
  void OnValueChange() override { Calc(Result()); }
  void OnEachItemAdd(const ItemEvent& item) override {
    if (!item.key.Is<int64_t>() || item.key.int64Value() != AnimalCode::CULTIVATE_LAST_CALCULATE_TIME) return;
    RegisterChangeEvent(item.Element());
    Calc(Result());
  }

  void Calc(Ptr<Boolean> value) {
    const int64_t delay = CalcNextStateTime();
    m_Timer.Stop();
    if (delay < 0) return;
    if (delay == 0) return Pulse(value);
    // The wheel counts a start in 32 bits: a longer wait is handed its low bits and wakes early, only to reckon again.
    m_Timer.Set(StartTimer(static_cast<uint32_t>(delay), 0, 1, &Self::OnTimer, "DPCultivatePrimaryFlushState"));
  }
  // The wheel may run a timer up to a grain early. A pulse before the moment would have the farm calculated short of
  // the stage, where whole points of satiety and life are not reached yet: it would be asked again and again, and the
  // animal would never get there. So the timer only reckons again, and pulses once the moment has come.
  void OnTimer() {
    if (!Result()) return;
    Calc(Result());
  }
  static void Pulse(Ptr<Boolean> value) {
    if (!value) return;
    value->SetValue(false);
    value->SetValue(true);
  }

  OneTimer m_Timer;
  std::vector<Tid> m_BuffListForIncubateSpeed, m_BuffListForOutputSpeed, m_BuffListForLifeSpeed,
      m_BuffListForSatietyResumeSpeed;
};

DESCRIBE(DPCultivatePrimaryFlushState, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider))
    .Field(FIELD(entityLevel));

namespace {

/// What one speed of an animal is made of.
struct SpeedKind {
  std::array<int64_t, 2> states;
  Tid timeFactor;
  int64_t buffCondition;
  /// The kind's hunger buff slows a hungry animal.
  bool heedsHunger;
};

constexpr SpeedKind kIncubateSpeed{
    {State::INCUBATE_STATE, State::INCUBATE_STATE}, Factor::INCUBATE_SPEED, Condition::CULTIVATE_INCUBATE_SPEED, false};
constexpr SpeedKind kOutputSpeed{
    {State::OUTPUT_STATE, State::OUTPUT_PAUSE_STATE}, Factor::OUTPUT_SPEED, Condition::CULTIVATE_OUTPUT_SPEED, true};
constexpr SpeedKind kSatietySpeed{{State::OUTPUT_STATE, State::OUTPUT_PAUSE_STATE},
                                  Factor::SATIETY_CONSUME_SPEED,
                                  Condition::CULTIVATE_SATIETY_RESUME_SPEED,
                                  false};

}  // namespace

/// One animal's speed an hour under the farm's buffs, the gear's and its hunger, as it is at the calculation.
template <const SpeedKind& kKind>
class DPCultivatePrimaryAnimalSpeed : public DataProviderOf<Double> {
  REFLECTED(DPCultivatePrimaryAnimalSpeed);

 public:
  EntityInput entityDataProvider;
  int64_t entityLevel = 1;
  Input<DSAnimal> animalProvider;
  Input<List<Int64>> gearBuffListProvider;
  Input<Boolean> isHungryProvider;

  static void Describe(DescriptionOf<Self> type) {
    type.Relied(FIELD(entityDataProvider))
        .Field(FIELD(entityLevel))
        .Relied(FIELD(animalProvider))
        .Relied(FIELD(gearBuffListProvider));
    if constexpr (kKind.heedsHunger) type.Relied(FIELD(isHungryProvider));
  }

  double CalculateIncubateSpeedByBuff()
    requires(&kKind == &kIncubateSpeed)
  {
    return SpeedByBuff();
  }
  double CalculateOutputSpeedByBuff()
    requires(&kKind == &kOutputSpeed)
  {
    return SpeedByBuff();
  }
  double CalculateSatietySpeedByBuff()
    requires(&kKind == &kSatietySpeed)
  {
    return SpeedByBuff();
  }

 private:
  // The gear's buff list is read but not followed: the speed is the one of the farm's calculation, and the next one
  // comes with a new calculation time or a change of the animal.
  Ref<Object> Initialize() override {
    Watch(animalProvider);
    if constexpr (kKind.heedsHunger) Watch(isHungryProvider);
    if (const Ref<Entity> farm = entityDataProvider.Provider()->GetEntity(entityLevel))
      RegisterChangeEvent(farm->DynamicPropertyMap()->GetItem(AnimalCode::CULTIVATE_LAST_CALCULATE_TIME));
    return Double::New(SpeedByBuff());
  }
  // Once for each change, also for two in one frame.
  void OnEachValueChange(const ValueChange&) override { Publish(SpeedByBuff()); }

  /// The speed as the buffs make it now; no input is followed by asking.
  double SpeedByBuff() {
    const Ref<Entity> farm = entityDataProvider.Provider()->GetEntity(entityLevel);
    const int64_t last = LastCalculateTime(farm);
    const DSAnimalData animal = animalProvider->Value();
    const RowPtr<CultivatePrimaryAnimalInfoTable> kind = KindOf(animal);
    const int64_t state = Number(animal.State);
    if (last == 0 || !kind || std::ranges::find(kKind.states, state) == kKind.states.end()) return 0;
    Buffs buffs;
    if (kKind.heedsHunger && *isHungryProvider) buffs.push_back(GearBuff(kind->satiety_hungry_buff, last));
    AppendOwnBuffs(*farm, kKind.buffCondition, buffs);
    for (const Ref<Int64>& tid : gearBuffListProvider.Value()) {
      if (BuffCondition(tid->Value()) == kKind.buffCondition) buffs.push_back(GearBuff(tid->Value(), last));
    }
    BuffProbe probe(farm, std::move(buffs), last);
    return probe.Velocity(kStatic, BaseSpeed(kKind.timeFactor), Time::NowMillisecond());
  }
};

namespace {

/// What one progress value of an animal is made of.
struct ValueKind {
  Ref<Double> DSAnimalData::* stored;
  /// The bound that a rising value stops at; none for satiety, which falls to 0.
  int64_t CultivatePrimaryAnimalInfoTable::* bound;
  /// Only in this state, when not 0, does the value move.
  int64_t movesIn;
  uint32_t firstTick, interval;
  const char* speedField;
  ProfilerTag tag;
};

constexpr ValueKind kIncubateValue{
    &DSAnimalData::IncubateValue, &CultivatePrimaryAnimalInfoTable::incubate_value, 0, 0, 25,
    "incubateSpeedProvider",      "DPCultivatePrimaryAnimalIncubateValue"};
constexpr ValueKind kOutputValue{
    &DSAnimalData::OutputValue, &CultivatePrimaryAnimalInfoTable::output_value, State::OUTPUT_STATE, 0, 25,
    "outputSpeedProvider",      "DPCultivatePrimaryAnimalOutputValue"};
constexpr ValueKind kSatietyValue{
    &DSAnimalData::SatietyValue,           nullptr, 0, 500, 500, "satietyConsumeSpeedProvider",
    "DPCultivatePrimaryAnimalSatietyValue"};

}  // namespace

/// One animal's progress predicted for now: incubation and output rise to their bound, satiety falls to 0.
template <const ValueKind& kKind>
class DPCultivatePrimaryAnimalValue : public DataProviderOf<Double> {
  REFLECTED(DPCultivatePrimaryAnimalValue);

 public:
  Input<DSAnimal> animalProvider;
  Input<Int64> lastCalculateTimeProvider;
  Input<Double> speedProvider;

  static void Describe(DescriptionOf<Self> type) {
    type.Relied(FIELD(animalProvider))
        .Relied(FIELD(lastCalculateTimeProvider))
        .Relied(FIELD_AS(speedProvider, kKind.speedField));
  }

 private:
  static constexpr bool kRises = kKind.bound != nullptr;

  Ref<Object> Initialize() override {
    Watch(lastCalculateTimeProvider, animalProvider);
    Ref<Double> value = Double::New(0);
    value->SetValue(Calc());
    return value;
  }
  void OnValueChange() override { Publish(Calc()); }

  double Calc() {
    const DSAnimalData animal = animalProvider->Value();
    m_Last = Decimal(animal.*kKind.stored);
    m_LastCalculateTime = *lastCalculateTimeProvider;
    m_Timer.Stop();
    if constexpr (kRises) {
      const double bound = Bound();
      if (m_Last >= bound || Predicted() >= bound) return bound;
    } else {
      if (m_Last <= 0 || Predicted() <= 0) return 0;
    }
    m_Timer.Set(StartTimer(kKind.firstTick, kKind.interval, 0, &Self::OnTimer, kKind.tag));
    return Predicted();
  }
  void OnTimer() {
    if (!Result()) return;
    const double predicted = Predicted();
    if constexpr (kRises) {
      Publish(std::min(predicted, Bound()));
      if (predicted >= Bound()) m_Timer.Stop();
    } else {
      Publish(std::max(predicted, 0.0));
      if (predicted <= 0) m_Timer.Stop();
    }
  }
  double Bound() const {
    const RowPtr<CultivatePrimaryAnimalInfoTable> kind = KindOf(animalProvider->Value());
    return kind ? static_cast<double>((*kind).*kKind.bound) : 0;
  }
  /// With the speed, and the state, as they are now.
  double Predicted() const {
    double speed = speedProvider.Or(0);
    if (kKind.movesIn != 0 && Number(animalProvider->Value().State) != kKind.movesIn) speed = 0;
    const double moved = speed / 3'600'000 * static_cast<double>(Time::NowMillisecond() - m_LastCalculateTime);
    return kRises ? m_Last + moved : m_Last - moved;
  }

  OneTimer m_Timer;
  double m_Last = 0;
  int64_t m_LastCalculateTime = 0;
};

/// One animal's satiety level tid.
class DPCultivatePrimaryAnimalSatietyLevel : public ComputedProvider<Int64> {
  REFLECTED(DPCultivatePrimaryAnimalSatietyLevel);

 public:
  Input<DSAnimal> animalProvider;
  Input<Int64> lastCalculateTimeProvider;

  /// -1 for an animal of no known kind, 0 for a kind without levels. Any thread: it reads the record under its lock.
  static int64_t CalculateSatietyLevel(const DSAnimal& record) { return logic::SatietyLevelOf(record); }

 private:
  int64_t Compute() override { return CalculateSatietyLevel(*animalProvider.Value()); }
  // Once for each change, also for two in one frame.
  void OnValueChange() override {}
  void OnEachValueChange(const ValueChange&) override { Refresh(); }
};

DESCRIBE(DPCultivatePrimaryAnimalSatietyLevel, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(animalProvider))
    .Relied(FIELD(lastCalculateTimeProvider));

/// How far the time of a producing animal may be hastened: until its satiety is used up, at most the output time; 0
/// once its held outputs reach the farm's maximum.
class DPCultivatePrimaryAnimalMaxAccelerateTime : public DataProviderOf<Int64> {
  REFLECTED(DPCultivatePrimaryAnimalMaxAccelerateTime);

 public:
  Input<DSAnimal> animalDataProvider;
  Input<Int64> lastCalTimeProvider;
  Input<Int64> outputTimeProvider;
  EntityInput entityDataProvider;
  int64_t entityLevel = 1;
  int64_t maxOutputCountPropertyTid = 0;

  /// Ms from the last calculation until the satiety is used up; 0 when the animal does not produce or is full up.
  int64_t CalcInterruptTime() {
    const DSAnimalData animal = animalDataProvider->Value();
    const RowPtr<CultivatePrimaryAnimalInfoTable> kind = KindOf(animal);
    const int64_t state = Number(animal.State);
    if (state != State::OUTPUT_STATE) return 0;
    const Ref<Entity> farm = entityDataProvider.Provider()->GetEntity(entityLevel);
    if (!farm) return 0;
    if (logic::StoredOutputs(animal) >= MaxOutputs(farm)) return 0;

    const int64_t now = Time::NowMillisecond();
    Buffs buffs;
    const Tid gearTid = FarmNumber(farm, AnimalCode::CULTIVATE_GEAR_TID);
    const RowPtr<CultivateGearInfoTable> gear = CultivateGearInfoTable::Get(gearTid);
    for (const int effect : GearEffectsFor(gear, kind, state)) {
      const Tid buff = GearBuffOf(*gear, effect);
      if (BuffCondition(buff) == Condition::CULTIVATE_SATIETY_RESUME_SPEED) buffs.push_back(GearBuff(buff, now));
    }
    AppendOwnBuffs(*farm, Condition::CULTIVATE_SATIETY_RESUME_SPEED, buffs);
    return std::max<int64_t>(StageTime(farm, std::move(buffs), *lastCalTimeProvider, Factor::SATIETY_CONSUME_SPEED,
                                       Decimal(animal.SatietyValue)),
                             0);
  }

 private:
  Ref<Object> Initialize() override {
    Watch(animalDataProvider, lastCalTimeProvider, outputTimeProvider);
    return Int64::New(Calc());
  }
  void OnValueChange() override { Publish(Calc()); }

  int64_t Calc() {
    m_Timer.Stop();
    const int64_t output = *outputTimeProvider;
    if (output < 1) return 0;
    m_Timer.Set(StartTimer(0, 25, 0, &Self::OnTimer, "DPCultivatePrimaryAnimalMaxAccelerateTime"));
    return std::min(output, CalcInterruptTime());
  }
  void OnTimer() {
    if (!Result()) return;
    const int64_t output = *outputTimeProvider;
    if (output < 1) m_Timer.Stop();  // the tick still writes
    Publish(std::min(output, CalcInterruptTime()));
  }
  /// From a static property of the farm's variant; 0 when that is no whole number.
  int64_t MaxOutputs(Ptr<Entity> farm) const {
    const RowPtr<EntityVariant> variant = rules::TarnwickUtility::VariantOf(farm);
    if (!variant) return 0;
    return rules::TarnwickUtility::GetStaticNumber(variant, farm->Uid(), maxOutputCountPropertyTid).value_or(0);
  }

  OneTimer m_Timer;
};

DESCRIBE(DPCultivatePrimaryAnimalMaxAccelerateTime, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(animalDataProvider))
    .Relied(FIELD(lastCalTimeProvider))
    .Relied(FIELD(outputTimeProvider))
    .Relied(FIELD(entityDataProvider))
    .Field(FIELD(entityLevel))
    .Field(FIELD(maxOutputCountPropertyTid));

ON_LOAD(CultivationFamilies) {
  DescribeAs<DPCultivatePrimaryAnimalSpeed<kIncubateSpeed>>(
      "Project.Tarnwick.DataProvider.DPCultivatePrimaryAnimalIncubateSpeed");
  DescribeAs<DPCultivatePrimaryAnimalSpeed<kOutputSpeed>>(
      "Project.Tarnwick.DataProvider.DPCultivatePrimaryAnimalOutputSpeed");
  DescribeAs<DPCultivatePrimaryAnimalSpeed<kSatietySpeed>>(
      "Project.Tarnwick.DataProvider.DPCultivatePrimaryAnimalSatietySpeed");
  DescribeAs<DPCultivatePrimaryAnimalValue<kIncubateValue>>(
      "Project.Tarnwick.DataProvider.DPCultivatePrimaryAnimalIncubateValue");
  DescribeAs<DPCultivatePrimaryAnimalValue<kOutputValue>>(
      "Project.Tarnwick.DataProvider.DPCultivatePrimaryAnimalOutputValue");
  DescribeAs<DPCultivatePrimaryAnimalValue<kSatietyValue>>(
      "Project.Tarnwick.DataProvider.DPCultivatePrimaryAnimalSatietyValue");
}

}  // namespace project
