// Steps that matter during the replay of an absence: breakers park a task whose building has nothing to work on, and
// failure times make a task wait a whole growing or production period, then start over at the replay's end.
#include "orvanta/resource/resource_manager.h"
#include "orvanta/time/time.h"
#include "project/bound/automation/automation_task_manager.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/planting.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/external_action/external_action.h"
#include "tarnwick/external_action/formula_catalogues.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

using Queue = tarnwick::DynamicPropertyCode;

bool NonEmpty(Ptr<const ICollectionList> list) { return list && list->Count() > 0; }

/// When the replay ends, the task leaves its replay-priced wait and starts over at that time. The handler lives until
/// the task's temporary state is reset.
void RestartWhenReplayEnds(AutomationTask& task) {
  // Weak, as the task keeps its listener until its clean-up ends it.
  const uint64_t generation = task.Generation();
  auto listening = std::make_shared<Subscription>(AutomationTaskManager::OnOfflineCalcStateChanged.Subscribe(
      [weak = Weak<AutomationTask>(&task), generation](bool replaying) {
        const Ptr<AutomationTask> held = weak.Get();
        if (replaying || !held || held->Generation() != generation) return;
        EntityAutomationState::ReInitTask(held, Time::NowMillisecond(), nullptr);
      }));
  task.ClearListening.Add([listening] { listening->End(); });
}

/// During the replay: passes only a field that grows or is ripe.
class OfflineCalcBreakerForHarvest final : public AutomationStepInfo {
  REFLECTED(OfflineCalcBreakerForHarvest);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    if (!AutomationTaskManager::OfflineCalcState()) return MoveOn(task);
    const Ref<Entity> field = EntityOf(task);
    if (!field) return StepResultInfo::Error();
    const Ref<Int64> state = field->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::PLANTING_STATE);
    const int64_t planting = state ? state->Value() : 0;
    if (planting != PlantStateCode::GROWING && planting != PlantStateCode::RIPENING)
      return FrozenOn({{FreezeType::Entity, field->Uid()}});
    return MoveOn(task);
  }
};

/// Passes a machine that has queued or finished work, or a slot at work; parks it otherwise, in and out of the replay.
class OfflineCalcBreakerForMaterialsProcessingCollect final : public AutomationStepInfo {
  REFLECTED(OfflineCalcBreakerForMaterialsProcessingCollect);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    const Ref<Entity> machine = EntityOf(task);
    if (!machine) return StepResultInfo::Error();
    if (NonEmpty(machine->GetDynamicProperty<ICollectionList>(Queue::QUEUE_ALL_TASK)) ||
        NonEmpty(machine->GetDynamicProperty<ICollectionList>(Queue::QUEUE_COMPLETED_TASK)))
      return MoveOn(task);
    if (machine->Children()) {
      const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
      for (const Ref<Int64>& childUid : *machine->Children()) {
        const Ref<Entity> slot = logic && childUid ? logic->GetEntity(childUid->Value()) : nullptr;
        // A slot that is gone is a machine out of order: the task stops.
        if (!slot) return StepResultInfo::Error();
        if (slot->GetDynamicProperty<Object>(Queue::QUEUE_CURRENT_TASK)) return MoveOn(task);
      }
    }
    return FrozenOn({{FreezeType::Entity, machine->Uid()}});
  }
};

/// During the replay: waits one growing period of the field's seed.
class OfflineCalcFailureTimeForHarvest final : public AutomationStepInfo {
  REFLECTED(OfflineCalcFailureTimeForHarvest);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override { return MoveOn(task); }
  bool TryCalculateDelay(AutomationTask& task, int64_t& delayMs) override {
    delayMs = 0;
    if (!AutomationTaskManager::OfflineCalcState()) return true;
    const Ref<Entity> field = EntityOf(task);
    if (!field) return false;
    const Ref<Int64> seedTid = field->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::PLANTING_SEED_TID);
    const auto seed = SeedInfoTable::Get(seedTid ? seedTid->Value() : 0);
    if (!seed) return false;
    double stages = 0;
    for (const int64_t value : seed->lifecycle_value) stages += static_cast<double>(value);
    const double hours = stages / static_cast<double>(seed->grow_speed);
    const double ms = std::ceil(hours * 3'600'000.0);
    delayMs = std::isfinite(ms) ? ToInt64(ms) : std::numeric_limits<int64_t>::min();
    if (delayMs <= 0) return false;
    RestartWhenReplayEnds(task);
    return true;
  }
};

/// During the replay: waits the production time of the machine's current, or else first queued, formula.
class OfflineCalcFailureTimeForMaterialsProcessingCollect final : public AutomationStepInfo {
  REFLECTED(OfflineCalcFailureTimeForMaterialsProcessingCollect);

 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override { return MoveOn(task); }
  bool TryCalculateDelay(AutomationTask& task, int64_t& delayMs) override {
    delayMs = 0;
    if (!AutomationTaskManager::OfflineCalcState()) return true;
    const Ref<Entity> machine = EntityOf(task);
    if (!machine) return false;
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    const Ref<List<Int64>>& children = machine->Children();
    const Ref<Int64> firstChild = children && children->Count() > 0 ? children->GetItem(0) : nullptr;
    const Ref<Entity> slot = logic && firstChild ? logic->GetEntity(firstChild->Value()) : nullptr;
    if (const Ref<Int64> current = slot ? slot->GetDynamicProperty<Int64>(Queue::QUEUE_CURRENT_TASK) : nullptr)
      return TryGetProductTime(task, current->Value(), delayMs);
    const Ref<ICollectionList> queued = machine->GetDynamicProperty<ICollectionList>(Queue::QUEUE_ALL_TASK);
    if (const Ref<Int64> first = queued && queued->Count() > 0 ? As<Int64>(queued->GetItem(0)) : nullptr)
      return TryGetProductTime(task, first->Value(), delayMs);
    return TryGetProductTime(task, 0, delayMs);
  }

  /// The time of the formula's input package, in ms; false below 1 ms.
  static bool TryGetProductTime(AutomationTask& task, Tid formulaTid, int64_t& time) {
    time = 0;
    auto* catalogue = tarnwick::GetExternalAction<tarnwick::IResourceConversion>();
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    if (!catalogue || !resources) return false;
    const Tid package = catalogue->GetInput(formulaTid);
    if (package == 0) return false;
    resources->ParsePackageResourceCount(package, time);
    if (time < 1) return false;
    RestartWhenReplayEnds(task);
    return true;
  }
};

}  // namespace

DESCRIBE(OfflineCalcBreakerForHarvest, "Project.Runtime.Automation");
DESCRIBE(OfflineCalcBreakerForMaterialsProcessingCollect, "Project.Runtime.Automation");
DESCRIBE(OfflineCalcFailureTimeForHarvest, "Project.Runtime.Automation");
DESCRIBE(OfflineCalcFailureTimeForMaterialsProcessingCollect, "Project.Runtime.Automation");

}  // namespace project
