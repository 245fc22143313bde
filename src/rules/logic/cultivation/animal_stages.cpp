// Animals are not ticked. A farm's flow goes from one event of any animal to the next.
#include "rules/logic/cultivation/animal_progress.h"
#include "rules/table/buffs.schema.h"
#include "rules/table/counters.schema.h"

namespace rules::logic {

using AnimalState = CultivateAnimalStateCode;

/// Lengthens the run's wait by the time to the next event, at most up to the given time. It does not foresee hunger's
/// effect on output.
class CUFCultivatePrimaryCalcStageTime : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto time = param.GetMemory<int64_t>(role::FLOW_EXECUTE_TIME);
    if (!param.GetDynamicProperty(DynamicPropertyCode::CULTIVATE_LAST_CALCULATE_TIME))
      param.SetDynamicProperty(DynamicPropertyCode::CULTIVATE_LAST_CALCULATE_TIME, time);
    const int64_t last = param.GetDynamicProperty<Int64>(DynamicPropertyCode::CULTIVATE_LAST_CALCULATE_TIME)->Value();
    const std::vector<Ref<DSAnimal>> animals = AnimalsOf(param);
    if (animals.empty()) return Success;

    int64_t step = time - last;
    for (const Ref<DSAnimal>& animal : animals) {
      if (const std::optional<int64_t> next = TimeToNextEvent(param, *animal, last))
        step = std::max<int64_t>(std::min(step, *next), 0);
    }
    const Ref<Int64>& duration = param.flowRunning->Duration();
    duration->SetValue(SaturatingAdd(duration->Value(), step));
    return Success;
  }

  /// Nothing for an animal that is dead, or an egg that waits for its gear.
 public:
  static std::optional<int64_t> TimeToNextEvent(ComputeUnitParam& param, const DSAnimal& animal, int64_t startTime) {
    const Tid state = animal.Members().State->Value();
    if (state == AnimalState::DEAD_STATE || state == AnimalState::INCUBATE_PAUSE_STATE) return std::nullopt;
    const AnimalProgress progress(param, animal, startTime);
    if (state == AnimalState::INCUBATE_STATE && progress.CannotIncubate()) return std::nullopt;

    const int64_t time = std::min(progress.TimeToDie(), progress.TimeToSatietyEvent());
    if (state == AnimalState::INCUBATE_STATE) return std::min(time, progress.TimeToHatch());
    return state == AnimalState::OUTPUT_STATE ? std::min(time, progress.TimeToOutput()) : time;
  }
};
COMPUTE_UNIT(CUFCultivatePrimaryCalcStageTime, ComputeUnitCode::F_CULTIVATE_PRIMARY_CALC_STAGE_TIME)
    .Uses({DynamicPropertyCode::CULTIVATE_LAST_CALCULATE_TIME, DynamicPropertyCode::CULTIVATE_SLOT_ANIMAL_MAP,
           DynamicPropertyCode::CULTIVATE_GEAR_TID});

/// Advances every animal by the run's duration, and then from event to event up to the run's time: the run's duration
/// ends at the next event, and the rest of a long absence (hunger, the end of a life) must not be lost.
class CUFCultivatePrimaryCalcAnimData : public ComputeUnit {
  /// Steps of no length in a row after which the animals are taken to be stuck; a threshold reached takes one.
  static constexpr int kMostEmptySteps = 3;

  Status Run(ComputeUnitParam& param) override {
    const auto storeSize = param.RequireStaticValue<int64_t>(role::OUTPUT_COUNT_MAX);
    const auto time = param.GetMemory<int64_t>(role::FLOW_EXECUTE_TIME);
    const Ref<Int64> last = param.RequireDynamicProperty<Int64>(DynamicPropertyCode::CULTIVATE_LAST_CALCULATE_TIME);
    const std::vector<Ref<DSAnimal>> animals = AnimalsOf(param);
    int64_t start = last->Value();
    int64_t duration = param.flowRunning->Duration()->Value();
    for (int emptySteps = 0; emptySteps < kMostEmptySteps;) {
      const int64_t endTime = std::min(time, SaturatingAdd(start, duration));
      Advance(param, animals, start, duration, endTime, storeSize);
      if (endTime >= time) break;
      start = endTime;
      const int64_t rest = time - start;
      duration = rest;
      for (const Ref<DSAnimal>& animal : animals) {
        if (const std::optional<int64_t> next =
                CUFCultivatePrimaryCalcStageTime::TimeToNextEvent(param, *animal, start))
          duration = std::max<int64_t>(std::min(duration, *next), 0);
      }
      emptySteps = duration == 0 ? emptySteps + 1 : 0;
    }
    last->SetValue(time);
    return Success;
  }

  static void Advance(ComputeUnitParam& param, const std::vector<Ref<DSAnimal>>& animals, int64_t start,
                      int64_t duration, int64_t endTime, int64_t storeSize) {
    for (const Ref<DSAnimal>& animal : animals) {
      const Tid state = animal->Members().State->Value();
      if (state == AnimalState::DEAD_STATE) continue;
      AnimalProgress progress(param, *animal, start);
      if (state == AnimalState::INCUBATE_STATE || state == AnimalState::INCUBATE_PAUSE_STATE) {
        AdvanceEgg(animal->Members(), progress, duration, endTime);
      } else {
        AdvanceAdult(animal->Members(), progress, duration, storeSize);
      }
    }
  }

  static void AdvanceEgg(const DSAnimalData& egg, AnimalProgress& progress, int64_t duration, int64_t endTime) {
    if (progress.CannotIncubate()) {
      egg.State->SetValue(AnimalState::INCUBATE_PAUSE_STATE);
    } else if (egg.State->Value() == AnimalState::INCUBATE_PAUSE_STATE) {
      egg.State->SetValue(AnimalState::INCUBATE_STATE);
    } else if (progress.Incubate(duration)) {
      Counters().Add(CounterTypeCode::CULTIVATION_ANIMAL_INCUBATE_COUNT, 1, nullptr, {egg.Tid->Value()});
      egg.BirthTime->SetValue(endTime);
      egg.State->SetValue(AnimalState::OUTPUT_STATE);
      egg.SatietyValue->SetValue(progress.Kind().satiety_value_init);
    }
  }

  static void AdvanceAdult(const DSAnimalData& animal, AnimalProgress& progress, int64_t duration, int64_t storeSize) {
    if (progress.Age(duration)) {
      animal.State->SetValue(AnimalState::DEAD_STATE);
      return;
    }
    const Tid stateBefore = animal.State->Value();
    const bool wasFed = animal.SatietyValue->Value() > 0;
    if (stateBefore == AnimalState::OUTPUT_STATE && progress.CannotProduce()) {
      animal.State->SetValue(AnimalState::OUTPUT_PAUSE_STATE);
    } else if (stateBefore == AnimalState::OUTPUT_STATE) {
      progress.HeedHunger();
      progress.Produce(duration, storeSize);
    }
    progress.Digest(duration, storeSize);

    const bool mayResume = !progress.CannotProduce() && wasFed && progress.Stored() < storeSize;
    if (stateBefore == AnimalState::OUTPUT_PAUSE_STATE && mayResume) animal.State->SetValue(AnimalState::OUTPUT_STATE);
  }
};
COMPUTE_UNIT(CUFCultivatePrimaryCalcAnimData, ComputeUnitCode::F_CULTIVATE_PRIMARY_CALC_ANIM_DATA)
    .Uses({DynamicPropertyCode::CULTIVATE_LAST_CALCULATE_TIME, DynamicPropertyCode::CULTIVATE_SLOT_ANIMAL_MAP,
           DynamicPropertyCode::CULTIVATE_GEAR_TID, DynamicPropertyCode::CULTIVATE_SHIP_MAIN_EXP});

/// Skips the requested time for one producing animal, at most until its output is ready. It does not age meanwhile,
/// and needs no gear. The time really skipped is the output, for a later step to charge.
class CUFCultivatePrimaryAccelerateOutputAnimalData : public ComputeUnit {
  /// By how much a request may exceed what can be skipped.
  static constexpr int64_t kSlack = 60'000;

  Status Run(ComputeUnitParam& param) override {
    const Ref<DSAnimal> animal = AnimalInSlot(param, param.GetMemory<int64_t>(role::SLOT_ID));
    const auto time = param.GetMemory<int64_t>(role::FLOW_EXECUTE_TIME);
    const int64_t requested = param.RequireRequestParam<Int64>()->Value();
    const auto storeSize = param.RequireStaticValue<int64_t>(role::MAX_COUNT);
    if (!animal || requested < 0) return Fail();

    int64_t skipped = 0;
    while (const int64_t step = CalcAnimNextStateDuration(param, *animal, storeSize, SaturatingAdd(time, skipped),
                                                          requested - skipped)) {
      skipped += step;
    }
    if (requested - skipped > kSlack) return Fail();

    const Ref<Int64>& skipDuration = param.flowRunning->SkipDuration();
    skipDuration->SetValue(SaturatingAdd(skipDuration->Value(), skipped));
    param.SetMemory(role::ACCELERATE_TIME, skipped);
    return Success;
  }

  /// Advances the animal to its next event, and gives the time that took; 0 when it can go no further.
  static int64_t CalcAnimNextStateDuration(ComputeUnitParam& param, const DSAnimal& animal, int64_t storeSize,
                                           int64_t startTime, int64_t maxDuration) {
    if (animal.Members().State->Value() != AnimalState::OUTPUT_STATE) return 0;
    AnimalProgress progress(param, animal, startTime, std::numeric_limits<int64_t>::max());
    const auto hungerBuff = TwBuffTable::Get(progress.Kind().satiety_hungry_buff);
    if (hungerBuff && hungerBuff->condition == BuffConditionCode::CULTIVATE_OUTPUT_SPEED) progress.HeedHunger();

    const int64_t step =
        std::min({maxDuration, progress.TimeToDie(), progress.TimeToOutput(), progress.TimeToSatietyEvent()});
    if (step == 0) return 0;
    progress.Produce(step, storeSize);
    progress.Digest(step, storeSize);
    return step;
  }
};
COMPUTE_UNIT(CUFCultivatePrimaryAccelerateOutputAnimalData,
             ComputeUnitCode::F_CULTIVATE_PRIMARY_ACCELERATE_OUTPUT_ANIMAL_DATA)
    .Uses({DynamicPropertyCode::CULTIVATE_SLOT_ANIMAL_MAP, DynamicPropertyCode::CULTIVATE_GEAR_TID,
           DynamicPropertyCode::CULTIVATE_SHIP_MAIN_EXP})
    .TakesRequestParam();

}  // namespace rules::logic
