// The steps of an automated processing machine's works: start a formula when its queue has room, and carry a
// finished product to a storage.
#include "project/bound/automation/steps/materials_processing.h"

#include "base/system/fresh_start.h"
#include "base/system/random.h"
#include "base/text/text.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "project/bound/automation/automation_task_manager.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/bound/automation/steps/entity_static_props.h"
#include "project/bound/automation/steps/helpers.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/automation.schema.h"
#include "rules/table/entities.schema.h"
#include "tarnwick/external_action/external_action.h"
#include "tarnwick/external_action/formula_catalogues.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/runtime/tarnwick_utility.h"
#include "tarnwick/table/logic.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

using TaskType = AutomationTaskTypeCode;
using QueueCode = tarnwick::DynamicPropertyCode;

Ref<ICollectionList> QueueOf(Ptr<const Entity> entity, Tid property) {
  return step::PropertyOf<ICollectionList>(entity, property);
}

int64_t CountOf(Ptr<const ICollectionList> list) { return list ? list->Count() : 0; }

/// The processing slot: the machine's first child.
Ref<Entity> SlotOf(Ptr<const Entity> machine) {
  // Children is read without a null check, so callers must have a machine. AnyQueueFree gets here
  // only after its capacity was read, which fails without one.
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  const Ref<List<Int64>> children = machine->Children();
  if (!logic || !children || children->Count() == 0) return nullptr;
  return logic->GetEntity(ValueOf(children->GetItem(0)));
}

/// The positions of the finished entries that are formulas, in queue order.
std::vector<std::pair<int32_t, Tid>> CompletedFormulas(Ptr<const ICollectionList> completed) {
  // Entries of other classes are left out but still counted in the positions: formula 7, something
  // else, formula 9 gives (0, 7) and (2, 9). The positions therefore stay valid as indexes into
  // the queue itself, which is what the Index parameter holds.
  std::vector<std::pair<int32_t, Tid>> formulas;
  if (!completed) return formulas;
  const std::vector<Ref<Object>> entries = completed->Value();
  for (size_t index = 0; index < entries.size(); ++index)
    if (const Ref<Int64> formula = As<Int64>(entries[index]))
      formulas.emplace_back(static_cast<int32_t>(index), formula->Value());
  return formulas;
}

/// What the input packages hold, parsed once each: it depends on the package's tid alone, until the tables change.
struct InputPackages {
  std::mutex mutex;
  OrderedMap<Tid, CountMap> parsed;
};

InputPackages& TheInputPackages() {
  [[clang::no_destroy]] static InputPackages packages;
  return packages;
}

}  // namespace

ON_FRESH_START(MaterialsProcessingInputPackages) {
  InputPackages& cache = TheInputPackages();
  // Without this, NeedsOf would go on answering from packages parsed before the fresh start.
  const std::lock_guard lock(cache.mutex);
  cache.parsed.Clear();
}

// The count without extensions, from the entity table: the machine's Index picks a group,
// SelectEntity a variant in it, and the variant's first value for propIdForQueueCount is parsed. A
// failure on the way returns false with count at 0, which keeps an unreadable capacity apart from
// a real 0.
bool MaterialsProcessing::TryGetStaticQueueCount(Ptr<const Entity> machine, int64_t& count) {
  count = 0;
  const Ptr<MaterialsProcessingStaticProps> props = MaterialsProcessingStaticProps::Instance();
  if (!props || !machine) return false;
  const auto row = tarnwick::table::EntityTable::Get(EntityCodeCode::MATERIALS_PROCESSING);
  if (!row) return false;
  const auto variant =
      rules::TarnwickUtility::SelectEntity(rules::TarnwickUtility::GroupAt(row->entities, machine->Index()), machine);
  if (!variant) return false;
  const auto values = rules::TarnwickUtility::GetStaticValue(variant, machine->Uid(), props->propIdForQueueCount);
  if (!values || values->empty()) return false;
  const std::optional<int64_t> parsed = ParseBareInt64(values->front());
  if (!parsed) return false;
  count = *parsed;
  return true;
}

// Finished entries hold their place until they leave the queue. A table count of 4 extended by 2
// gives 6; with 3 finished, 2 waiting and 1 in the slot, 6 - 3 - 2 - 1 = 0 and nothing is free. An
// unreadable capacity also answers false.
bool MaterialsProcessing::AnyQueueFree(Ptr<const Entity> machine) {
  int64_t capacity = 0;
  if (!TryGetStaticQueueCount(machine, capacity)) return false;
  capacity += ValueOf(step::PropertyOf<Int64>(machine, logic::DynamicPropertyCode::EXTEND_QUEUE_COUNT));
  const Ref<Entity> slot = SlotOf(machine);
  // The running formula is read from the slot entity, not from the machine's own lists, and takes
  // one place; without a slot it takes none.
  const int64_t busy = slot && slot->DynamicPropertyMap()->GetItem(QueueCode::QUEUE_CURRENT_TASK) ? 1 : 0;
  const int64_t free = capacity - CountOf(QueueOf(machine, QueueCode::QUEUE_COMPLETED_TASK)) -
                       CountOf(QueueOf(machine, QueueCode::QUEUE_ALL_TASK)) - busy;
  return free > 0;
}

// Only formula entries count, so a queue holding nothing but other entries answers false here
// although it still takes up room in AnyQueueFree.
bool MaterialsProcessing::AnyCompleted(Ptr<const Entity> machine) {
  return !CompletedFormulas(QueueOf(machine, QueueCode::QUEUE_COMPLETED_TASK)).empty();
}

bool MaterialsProcessing::TryGetTaskInfoTid(AutomationTask& task, Tid& tid) {
  tid = 0;
  const Ref<Entity> machine = step::EntityOf(task);
  int64_t size = 0;
  // The size itself is not used. AnyQueueFree is false both for a full machine and for an
  // unreadable one, so without this test an unreadable one could go on to the collect work.
  if (!machine || !TryGetStaticQueueCount(machine, size)) return false;
  // Starting a formula comes before collecting, so finished products are fetched only once the
  // places are used up. With no free place and nothing finished, there is work only in the replay.
  if (AnyQueueFree(machine)) {
    tid = TaskType::ENTITY_MATERIALS_PROCESSING_PROCESS;
  } else if (AnyCompleted(machine)) {
    tid = TaskType::ENTITY_MATERIALS_PROCESSING_COLLECT;
    // The collect work then tries every storage again.
    step::ClearUntriedStorages(task);
  } else if (AutomationTaskManager::OfflineCalcState()) {
    tid = TaskType::ENTITY_MATERIALS_PROCESSING_REFRESH;
  }
  return tid != 0;
}

namespace {

class AutomationStepMaterialsProcessingCheckAnyQueueFree final : public AutomationStepInfo {
  REFLECTED(AutomationStepMaterialsProcessingCheckAnyQueueFree);

 public:
  // Asks again when the step runs, since the queue can fill between the choice of the work and its
  // steps. A full queue marks the lockout and parks the task on the machine.
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    const Ref<Entity> machine = step::EntityOf(task);
    if (!machine) return StepResultInfo::Error();
    if (MaterialsProcessing::AnyQueueFree(machine)) return step::Advance(task);
    EntityAutomationState::MarkEntityLockout(machine->Uid(),
                                             EntityLockoutCode::MATERIALS_PROCESSING_PROCESS_QUEUE_FULL);
    return step::FrozenOn({{FreezeType::Entity, machine->Uid()}});
  }
};
DESCRIBE(AutomationStepMaterialsProcessingCheckAnyQueueFree, "Project.Runtime.Automation");

/// A formula that one of the listed storages can feed alone, and that storage; each chosen at random.
class AutomationStepMaterialsProcessingSelectInputContainerAndFormula final : public AutomationStepInfo {
  REFLECTED(AutomationStepMaterialsProcessingSelectInputContainerAndFormula);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    const std::optional<std::vector<int64_t>> storages = step::ListOf(task, ParamCode::ResContainerTidList);
    const std::optional<std::vector<int64_t>> formulas = step::ListOf(task, ParamCode::FormulaTidList);
    const Ptr<ResourceManager> inventory = ResourceManager::Instance();
    if (!storages || storages->empty() || !formulas || formulas->empty() || !inventory) return StepResultInfo::Error();
    // The storages are all resolved before a choice is made, so one that cannot be found ends the
    // step with an Error even if another could feed a formula. The two lists run in parallel, and
    // the index below relies on it.
    std::vector<Ref<ResourceContainer>> containers;
    for (const int64_t tid : *storages) {
      Ref<ResourceContainer> container = inventory->GetResourceContainer(tid);
      if (!container) return StepResultInfo::Error();
      containers.push_back(std::move(container));
    }
    IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();

    std::vector<std::pair<Tid, std::vector<int64_t>>> feedable;
    for (const int64_t formula : *formulas) {
      const CountMap needs = catalogue ? NeedsOf(*inventory, catalogue->GetInput(formula)) : CountMap();
      std::vector<int64_t> candidates;
      for (size_t index = 0; index < containers.size(); ++index)
        if (Holds(*containers[index], needs)) candidates.push_back((*storages)[index]);
      if (!candidates.empty()) feedable.emplace_back(formula, std::move(candidates));
    }
    if (!feedable.empty()) {
      // The formula is drawn first, then its storage: a formula that five storages can feed has
      // one entry here, the same as one with a single storage.
      const auto& [formula, candidates] = Random::Shared().Pick(feedable);
      // AutomationStepWaitForInsectWorkForMaterialsProcessing prices the work from this parameter,
      // so it has to be set before that step is priced.
      task.SetTempParam(ParamCode::FormulaTid, formula);
      task.SetTempParam(ParamCode::ResContainerTid, Random::Shared().Pick(candidates));
      return step::Advance(task);
    }

    const Ref<Entity> machine = step::EntityOf(task);
    if (!machine) return StepResultInfo::Error();
    EntityAutomationState::MarkEntityLockout(machine->Uid(),
                                             EntityLockoutCode::MATERIALS_PROCESSING_PROCESS_NO_RESOURCE);
    // Parked on the storages as well as the machine, since more stock in one of them could feed a
    // formula. The slot comes last and is left out when the machine has none.
    Ref<StepResultInfo> result = StepResultInfo::Failure();
    for (const int64_t tid : *storages) result->AddFreezeData(FreezeType::ResContainer, tid);
    result->AddFreezeData(FreezeType::Entity, machine->Uid());
    if (const Ref<Entity> slot = SlotOf(machine)) result->AddFreezeData(FreezeType::Entity, slot->Uid());
    return result;
  }

 private:
  // The lock is not held while a package is parsed. Two threads may then parse the same one, and
  // the later Set replaces an equal value.
  static CountMap NeedsOf(const ResourceManager& inventory, Tid package) {
    InputPackages& cache = TheInputPackages();
    {
      const std::lock_guard lock(cache.mutex);
      if (const CountMap* found = cache.parsed.Find(package)) return *found;
    }
    CountMap needs = inventory.ParsePackageResourceCount(package, nullptr, false);
    const std::lock_guard lock(cache.mutex);
    cache.parsed.Set(package, needs);
    return needs;
  }

  /// Whether the container alone holds all of it; stacks of one kind add up.
  static bool Holds(const ResourceContainer& container, const CountMap& needs) {
    // A formula that needs nothing is fed by any storage, even an empty one.
    if (needs.Empty()) return true;
    // Worked off on a copy. For 5 of a kind and stacks of 3 and 4, the first stack leaves 2 and
    // the second gives 2 - 4 = -2, which removes the kind; once no kind is left, the answer is
    // true.
    CountMap left = needs;
    for (const Ref<Resource>& stack : container.Resources()) {
      if (!stack) continue;
      const int64_t* need = left.Find(stack->Tid());
      if (!need) continue;
      // The pointer leads into the map that Remove and Set change, so the rest is worked out
      // first.
      const int64_t rest = *need - stack->Count();
      if (rest <= 0) {
        left.Remove(stack->Tid());
      } else {
        left.Set(stack->Tid(), rest);
      }
      if (left.Empty()) return true;
    }
    return false;
  }
};
DESCRIBE(AutomationStepMaterialsProcessingSelectInputContainerAndFormula, "Project.Runtime.Automation");

/// While the insects fetch the inputs, a queue that the player fills sends the task back to the work selector.
class AutomationStepListenMaterialsProcessingFreeQueueCount final : public AutomationStepInfo {
  REFLECTED(AutomationStepListenMaterialsProcessingFreeQueueCount);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    if (AutomationTaskManager::OfflineCalcState()) return step::Advance(task);
    const Ref<Entity> machine = step::EntityOf(task);
    if (!machine) return StepResultInfo::Error();
    if (const Ref<ICollectionList> waiting = QueueOf(machine, QueueCode::QUEUE_ALL_TASK)) {
      // The handler may still be called after the task went back to its pool; the pass lets it
      // notice that and do nothing.
      const step::TaskPass pass(task);
      // Weak, so that a handler on the machine's own list does not keep the machine alive.
      const Weak<Entity> held(machine);
      step::EndOnClear(task,
                       waiting->OnItemAdd.Subscribe([pass, held](Ptr<Object>, const Reference&, const Reference&) {
                         // An added entry that still leaves room changes nothing; only when no
                         // place is left does the task start over.
                         if (!pass.Live() || MaterialsProcessing::AnyQueueFree(held.Get())) return;
                         EntityAutomationState::ReInitTask(pass.task, Time::NowMillisecond(), nullptr);
                       }));
    }
    return step::Advance(task);
  }
};
DESCRIBE(AutomationStepListenMaterialsProcessingFreeQueueCount, "Project.Runtime.Automation");

class AutomationStepMaterialsProcessingSelectProcessingTask final : public AutomationStepInfo {
  REFLECTED(AutomationStepMaterialsProcessingSelectProcessingTask);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    const Ref<Entity> machine = step::EntityOf(task);
    const auto formulas = CompletedFormulas(QueueOf(machine, QueueCode::QUEUE_COMPLETED_TASK));
    if (!machine || formulas.empty()) return StepResultInfo::Error();
    // The first formula in queue order is taken. Its Index counts all entries of the queue,
    // formulas or not.
    task.SetTempParam(ParamCode::Index, int64_t{formulas.front().first});
    task.SetTempParam(ParamCode::FormulaTid, formulas.front().second);
    return step::Advance(task);
  }
};
DESCRIBE(AutomationStepMaterialsProcessingSelectProcessingTask, "Project.Runtime.Automation");

/// Follows the chosen finished entry while entries before it are collected; when no entry of its formula is left,
/// the task goes back to the work selector.
class AutomationStepListenMaterialsProcessingSelectedCompletedTask final : public AutomationStepInfo {
  REFLECTED(AutomationStepListenMaterialsProcessingSelectedCompletedTask);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    if (AutomationTaskManager::OfflineCalcState()) return step::Advance(task);
    const Ref<Entity> machine = step::EntityOf(task);
    const Ref<ICollectionList> completed = QueueOf(machine, QueueCode::QUEUE_COMPLETED_TASK);
    int64_t index = 0;
    if (!machine || !completed || !task.TryGetParam(ParamCode::Index, index)) return StepResultInfo::Error();
    const step::TaskPass pass(task);
    const Weak<ICollectionList> list(completed);
    // Read here, on the worker: nothing later in the pass changes it.
    std::optional<int64_t> formula;
    if (int64_t tid = 0; task.TryGetParam(ParamCode::FormulaTid, tid)) formula = tid;
    // The handler keeps its own index because the task's parameters belong to the worker. It is
    // shared and atomic so that one deletion after another sees the latest choice.
    auto remembered = std::make_shared<std::atomic<int64_t>>(index);
    step::EndOnClear(task, completed->OnItemDeleted.Subscribe([pass, list, remembered, formula](
                                                                  Ptr<Object>, const Reference&, const Reference&) {
      if (!pass.Live() || !list || !formula) return;
      const auto formulas = CompletedFormulas(list.Get());
      // With formulas 7, 9, 7 and index 0, deleting the first leaves 9, 7: position 0 now holds 9,
      // so the choice moves to 1. With 7, 7, 9 the same deletion leaves a 7 at position 0 and the
      // index stays, as entries of one formula stand in for each other.
      const auto at =
          std::ranges::find(formulas, static_cast<int32_t>(remembered->load()), &std::pair<int32_t, Tid>::first);
      if (at != formulas.end() && at->second == *formula) return;
      std::vector<int64_t> same;
      for (const auto& [position, tid] : formulas)
        if (tid == *formula) same.push_back(position);
      if (same.empty()) return EntityAutomationState::ReInitTask(pass.task, Time::NowMillisecond(), nullptr);
      const int64_t chosen = Random::Shared().Pick(same);
      // Stored before the worker gets it, so that a further deletion is compared with this choice
      // and not with the old one.
      remembered->store(chosen);
      // The task's parameters are the worker's: the choice goes there.
      ThreadManager::Instance()->Do(
          nullptr,
          [pass, chosen] {
            // Checked again, because the task may have gone back to its pool between the posting
            // and this run.
            if (pass.Live()) pass.task->SetTempParam(ParamCode::Index, chosen);
          },
          "AutomationStepListenMaterialsProcessingSelectedCompletedTask.OnItemDeleted");
    }));
    return step::Advance(task);
  }
};
DESCRIBE(AutomationStepListenMaterialsProcessingSelectedCompletedTask, "Project.Runtime.Automation");

}  // namespace
}  // namespace project
