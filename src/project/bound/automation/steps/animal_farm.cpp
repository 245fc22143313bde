// The steps of an automated animal farm's works: what each work is about, chosen from the farm's slots, its animals
// and the lists the player set on it.
#include "project/bound/automation/steps/animal_farm.h"

#include "base/system/random.h"
#include "project/bound/automation/automation_task_manager.h"
#include "project/bound/automation/steps/helpers.h"
#include "rules/logic/automation/satiety.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/animals.schema.h"
#include "rules/table/automation.schema.h"

namespace project {
namespace {

using logic::DynamicPropertyCode;
using AnimalMap = Dictionary<int64_t, DSAnimal>;
using Slot = std::pair<int64_t, Ref<DSAnimal>>;

void Restart(Ptr<AutomationTask> task) {
  if (const Ptr<AutomationTaskManager> scheduler = AutomationTaskManager::Instance())
    scheduler->RestartTask(task, nullptr);
}

/// The slots that hold an animal, in a fresh random order.
std::vector<Slot> ShuffledAnimals(const AnimalMap& animals) {
  std::vector<Slot> slots;
  for (const auto& [slot, animal] : animals)
    if (animal) slots.emplace_back(slot, animal);
  Random::Shared().Shuffle(slots);
  return slots;
}

bool Listed(const std::vector<int64_t>& list, int64_t tid) { return std::ranges::find(list, tid) != list.end(); }

/// Restarts the task the first time `matches` holds for a deleted key, and ends there; the task's reset ends it too.
template <class Map, class Matches>
void RestartOnDelete(AutomationTask& task, Map& map, Matches matches) {
  auto held = std::make_shared<Subscription>();
  const step::TaskPass pass(task);
  *held = map.OnGenericItemDeleted.Subscribe([pass, held, matches](Ptr<Object>, const int64_t& key, const auto&) {
    if (!matches(key)) return;
    held->End();
    if (pass.Live()) Restart(pass.task);
  });
  task.ClearListening.Add([held] { held->End(); });
}

}  // namespace

bool AnimalFarm::IsHungry(const DSAnimal& animal) {
  const auto level = CultivateSatietyLevelTable::Get(logic::SatietyLevelOf(animal));
  return level && level->tid == CultivateSatietyLevelCode::HUNGRY;
}

Ref<AnimalMap> AnimalFarm::SlotsOf(Ptr<const Entity> farm) {
  return step::PropertyOf<AnimalMap>(farm, DynamicPropertyCode::CULTIVATE_SLOT_ANIMAL_MAP);
}

namespace {

bool IsDead(const DSAnimal& animal) { return ValueOf(animal.Value().State) == CultivateAnimalStateCode::DEAD_STATE; }

bool HasOutputs(const DSAnimal& animal) {
  const Ref<Dictionary<int64_t, Int64>> outputs = animal.Value().OutputTidCountMap;
  return outputs && outputs->Count() > 0;
}

/// Takes, in a random order, the first slot whose animal is of a kind on the task's list `kindsParam` and passes
/// `test`, sets it as the task's slot, and lets `chosen(slot, animal, slots)` keep what else the work needs. The step
/// fails without a farm, a list, a slot map or such an animal.
template <class Test, class Chosen>
Ref<StepResultInfo> SelectListedAnimal(AutomationTask& task, ParamCode kindsParam, Test test, Chosen chosen) {
  const Ref<Entity> farm = step::EntityOf(task);
  const std::optional<std::vector<int64_t>> kinds = step::ListOf(task, kindsParam);
  if (!farm || !kinds || kinds->empty()) return StepResultInfo::Error();
  const Ref<AnimalMap> animals = AnimalFarm::SlotsOf(farm);
  if (!animals) return StepResultInfo::Error();
  for (const auto& [slot, animal] : ShuffledAnimals(*animals)) {
    if (!Listed(*kinds, ValueOf(animal->Value().Tid)) || !test(*animal)) continue;
    task.SetTempParam(ParamCode::Index, slot);
    chosen(slot, *animal, *animals);
    return step::Advance(task);
  }
  return StepResultInfo::Error();
}

/// A dead animal of a listed kind.
class AutomationStepAnimalFarmSelectAbandonAnimal final : public AutomationStepInfo {
  REFLECTED(AutomationStepAnimalFarmSelectAbandonAnimal);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    return SelectListedAnimal(task, ParamCode::ResTidList, IsDead,
                              [&](int64_t slot, const DSAnimal& animal, AnimalMap& animals) {
                                task.SetTempParam(ParamCode::ResTid, ValueOf(animal.Value().Tid));
                                RestartOnDelete(task, animals, [slot](int64_t key) { return key == slot; });
                              });
  }
};
DESCRIBE(AutomationStepAnimalFarmSelectAbandonAnimal, "Project.Runtime.Automation");

/// An animal of a listed kind whose outputs wait to be collected.
class AutomationStepAnimalFarmSelectCollectAnimal final : public AutomationStepInfo {
  REFLECTED(AutomationStepAnimalFarmSelectCollectAnimal);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    return SelectListedAnimal(task, ParamCode::ResTidList, HasOutputs,
                              [&](int64_t slot, const DSAnimal& animal, AnimalMap& animals) {
                                const Ref<Dictionary<int64_t, Int64>> outputs = animal.Value().OutputTidCountMap;
                                task.SetTempParam(ParamCode::ResTidCountMap, outputs);
                                RestartOnDelete(task, animals, [slot](int64_t key) { return key == slot; });
                                RestartOnDelete(task, *outputs, [](int64_t) { return true; });
                              });
  }
};
DESCRIBE(AutomationStepAnimalFarmSelectCollectAnimal, "Project.Runtime.Automation");

/// A random empty slot below SLOT_COUNT. While the insects come, an animal put there restarts the task; a farm that
/// has no slot map yet is watched until it has one.
class AutomationStepAnimalFarmSelectEmptySlot final : public AutomationStepInfo {
  REFLECTED(AutomationStepAnimalFarmSelectEmptySlot);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    const Ref<Entity> farm = step::EntityOf(task);
    if (!farm) return StepResultInfo::Error();
    const Ref<AnimalMap> animals = AnimalFarm::SlotsOf(farm);
    const int64_t count = ValueOf(step::PropertyOf<Int64>(farm, DynamicPropertyCode::SLOT_COUNT));
    thread_local std::vector<int64_t> candidates;
    candidates.clear();
    for (int64_t slot = count - 1; slot >= 0; --slot) candidates.push_back(slot);
    Random::Shared().Shuffle(candidates);
    const auto empty = std::ranges::find_if(
        candidates, [&](int64_t slot) { return !animals || !animals->ContainsKey(slot) || !animals->GetItem(slot); });
    if (empty == candidates.end()) return StepResultInfo::Error();
    const int64_t slot = *empty;
    task.SetTempParam(ParamCode::Index, slot);

    const step::TaskPass pass(task);
    // The slot map's handler stays after it fires; the task's reset ends both.
    auto onSlotMap = std::make_shared<Subscription>();
    auto onProperties = std::make_shared<Subscription>();
    const auto watch = [pass, slot, onSlotMap](AnimalMap& map) {
      *onSlotMap = map.OnGenericItemAdd.Subscribe([pass, slot](Ptr<Object>, const int64_t& key, const auto&) {
        if (key == slot && pass.Live()) Restart(pass.task);
      });
    };
    if (animals) {
      watch(*animals);
    } else {
      *onProperties = farm->DynamicPropertyMap()->OnGenericItemAdd.Subscribe(
          [pass, slot, watch, onProperties](Ptr<Object>, const int64_t& property, const Ref<Object>& value) {
            if (property != DynamicPropertyCode::CULTIVATE_SLOT_ANIMAL_MAP) return;
            const Ref<AnimalMap> map = As<AnimalMap>(value);
            if (!map) return;
            onProperties->End();
            if (map->ContainsKey(slot) && map->GetItem(slot)) {
              if (pass.Live()) Restart(pass.task);
              return;
            }
            watch(*map);
          });
    }
    task.ClearListening.Add([onSlotMap, onProperties] {
      onSlotMap->End();
      onProperties->End();
    });
    return step::Advance(task);
  }
};
DESCRIBE(AutomationStepAnimalFarmSelectEmptySlot, "Project.Runtime.Automation");

/// A hungry animal of a kind to feed. It watches nothing.
class AutomationStepAnimalFarmSelectHungryAnimal final : public AutomationStepInfo {
  REFLECTED(AutomationStepAnimalFarmSelectHungryAnimal);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    return SelectListedAnimal(task, ParamCode::Int64List, AnimalFarm::IsHungry,
                              [](int64_t, const DSAnimal&, AnimalMap&) {});
  }
};
DESCRIBE(AutomationStepAnimalFarmSelectHungryAnimal, "Project.Runtime.Automation");

}  // namespace

// The work selector's choice

bool AnimalFarm::CanDoIncubate(Ptr<const Entity> farm, Ptr<const AnimalMap> animals) {
  const Ref<Int64> count = step::PropertyOf<Int64>(farm, DynamicPropertyCode::SLOT_COUNT);
  if (!count || count->Value() < 1) return false;
  if (!animals || animals->Count() < count->Value()) return true;
  for (const auto& [slot, animal] : animals)
    if (!animal) return true;
  return false;
}

namespace {

template <class Test>
bool AnyListedAnimal(Ptr<const AnimalMap> animals, const std::vector<int64_t>* kinds, Test test) {
  if (!animals || !kinds) return false;
  for (const auto& [slot, animal] : animals)
    if (animal && Listed(*kinds, ValueOf(animal->Value().Tid)) && test(*animal)) return true;
  return false;
}

}  // namespace

bool AnimalFarm::CanDoFeed(Ptr<const AnimalMap> animals, const std::vector<int64_t>* kinds) {
  return AnyListedAnimal(animals, kinds, IsHungry);
}

bool AnimalFarm::CanDoCollect(Ptr<const AnimalMap> animals, const std::vector<int64_t>* kinds) {
  return AnyListedAnimal(animals, kinds, HasOutputs);
}

bool AnimalFarm::CanDoAbandon(Ptr<const AnimalMap> animals, const std::vector<int64_t>* kinds) {
  return AnyListedAnimal(animals, kinds, IsDead);
}

bool AnimalFarm::TryGetTaskInfoTid(const AutomationTask& task, Tid& tid) {
  tid = 0;
  const Ref<Entity> farm = step::EntityOf(task);
  if (!farm) return false;
  const Ref<AnimalMap> animals = SlotsOf(farm);
  // Read once, when a test first needs it.
  std::optional<std::optional<std::vector<int64_t>>> kinds;
  const auto GetAniTidList = [&]() -> const std::vector<int64_t>* {
    if (!kinds) {
      std::optional<std::vector<int64_t>> list = step::ListOf(task, ParamCode::ResTidList);
      if (list && list->empty()) list.reset();
      kinds = std::move(list);
    }
    return *kinds ? &**kinds : nullptr;
  };
  using TaskType = AutomationTaskTypeCode;
  struct Candidate {
    Tid work;
    std::function<bool()> test;
  };
  std::vector<Candidate> candidates{
      {TaskType::ENTITY_ANIMAL_FARM_INCUBATE, [&] { return CanDoIncubate(farm, animals); }},
      {TaskType::ENTITY_ANIMAL_FARM_FEED, [&] { return CanDoFeed(animals, GetAniTidList()); }},
      {TaskType::ENTITY_ANIMAL_FARM_COLLECT, [&] { return CanDoCollect(animals, GetAniTidList()); }},
      {TaskType::ENTITY_ANIMAL_FARM_ABANDON, [&] { return CanDoAbandon(animals, GetAniTidList()); }},
  };
  std::ranges::stable_sort(candidates, {}, [](const Candidate& each) {
    const auto row = AutomationTaskOrderTable::Get(each.work);
    return row ? row->order : 0;
  });
  for (const Candidate& candidate : candidates) {
    if (!candidate.test()) continue;
    tid = candidate.work;
    return true;
  }
  return false;
}

}  // namespace project
