// A growth event is a task that starts at a drawn point of a crop's growth. The task's dynamic id is the plot's uid.
#include "rules/logic/planting/crop.h"
#include "rules/table/tasks.schema.h"
#include "rules/zendik_sdk/reporter/farming_reporters.h"

namespace rules::logic {
namespace {

/// Those of all plots, whatever their state.
std::vector<Ref<Task>> GrowthEventTasks() {
  std::vector<Ref<Task>> events;
  for (const auto& [tid, instances] : Tasks().GetTaskMap()) {
    const auto row = TaskTable::Get(tid);
    if (!row || row->type != TaskTypeCode::PLANTING) continue;
    for (const Ref<Task>& task : instances) {
      if (task->GetDynamicId()) events.push_back(task);
    }
  }
  return events;
}

}  // namespace

/// At sowing: drops the events of the plot's earlier crops, and draws the new crop's.
class CUFPlantingGrowthEventInitialize : public ComputeUnit {
  struct Drawn {
    Tid eventTid = 0;
    /// As a fraction of the seed's maximum.
    double growth = 0;
  };

  Status Run(ComputeUnitParam& param) override {
    const auto& seed = RequireRow<SeedInfoTable>(PlantedSeedTid(param));
    for (const Ref<Task>& task : GrowthEventTasks()) {
      if (task->DynamicId() == param.entity->Uid()) Tasks().Delete(task->Tid(), task->Uid());
    }

    // A crop with no event drawn has none: the last crop's event would strike it, at the last crop's point.
    const Drawn drawn = Draw(Candidates(param.entity->Tid(), seed.tid), seed);
    param.SetDynamicProperty(DynamicPropertyCode::PLANTING_EVENT_TID, drawn.eventTid);
    param.SetDynamicProperty(DynamicPropertyCode::PLANTING_EVENT_GROWTH_VALUE, drawn.growth);
    ReportOnSuccessUnlessOffline<PlantingEventReporter>({PlantingEventReporter::EventType::Planting, seed.tid});
    return Success;
  }

  static std::vector<const PlantingEventTable*> Candidates(Tid plotTid, Tid seedTid) {
    std::vector<const PlantingEventTable*> candidates;
    for (const TaskTable& task : TaskTable::Get()) {
      if (task.type != TaskTypeCode::PLANTING) continue;
      const auto event = PlantingEventTable::Get(task.tid);
      if (!event || !event->entities.Contains(plotTid)) continue;
      if (!event->seeds.empty() && !event->seeds.Contains(seedTid)) continue;
      if (Tasks().IsCompleteOrOver(task.limit)) candidates.push_back(event.Get());
    }
    return candidates;
  }

  /// The event, its stage and its point come from one generator of the run's own, seeded with the clock's ticks.
  static Drawn Draw(const std::vector<const PlantingEventTable*>& candidates, const SeedInfoTable& seed) {
    Random random = Random::SeededByLocalTicks();
    const std::optional<int32_t> candidate = PickIndexByWeight(candidates, &PlantingEventTable::weight, random);
    if (!candidate) return {};
    const PlantingEventTable& event = *candidates[*candidate];
    const std::optional<int32_t> eventStage =
        PickIndexByWeight(std::span<const int64_t>(event.lifecycle_weight), random);
    if (!eventStage) return {};
    // The seed's last stage has no end, and so no point inside it.
    const int stage = seed.lifecycle.IndexOf(event.lifecycle[*eventStage]);
    if (stage < 0 || stage + 1 >= seed.lifecycle_value.Count() || MaxGrowth(seed) == 0) return {};

    const int64_t from = seed.lifecycle_value[stage], to = seed.lifecycle_value[stage + 1];
    return {event.tid, (random.Fraction() * (to - from) + from) / MaxGrowth(seed)};
  }
};
COMPUTE_UNIT(CUFPlantingGrowthEventInitialize, ComputeUnitCode::F_PLANTING_GROWTH_EVENT_INITIALIZE)
    .Uses({DynamicPropertyCode::PLANTING_SEED_TID, DynamicPropertyCode::PLANTING_EVENT_TID,
           DynamicPropertyCode::PLANTING_EVENT_GROWTH_VALUE});

/// Starts the event in the window that crosses its point, and kills the crop whose event has run out of time. Of the
/// plots of one kind, only one has an event at a time. Accelerated windows are exempt.
class CUFPlantingGrowthEventCalculate : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    if (param.flowRunning->SkipDuration()->Value() > 0) return Success;
    const auto& seed = RequireRow<SeedInfoTable>(PlantedSeedTid(param));
    const Tid eventTid = ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::PLANTING_EVENT_TID));
    const Ref<Double> point = param.GetDynamicProperty<Double>(DynamicPropertyCode::PLANTING_EVENT_GROWTH_VALUE);
    if (eventTid == 0 || !point) return Success;

    if (const Ref<Task> running = RunningEvent(param.entity->Tid())) {
      if (running->DynamicId() == param.entity->Uid()) KillIfOverdue(param, eventTid, *running);
      return Success;
    }
    if (const auto& task = RequireRow<TaskTable>(eventTid); task.counter.empty() && task.input == 0) return Success;

    const int64_t duration = param.flowRunning->Duration()->Value();
    const double growth = PlotGrowth(param), trigger = point->Value() * MaxGrowth(seed);
    const double gain = GrowthInWindow(param, seed);
    if (growth >= trigger || growth + gain < trigger) return Success;

    param.flowRunning->Duration()->SetValue(duration);
    GrowthInWindow(param, seed, trigger - growth);
    return SucceedIf(StartEvent(param, RequireRow<PlantingEventTable>(eventTid), duration));
  }

  static int64_t Now(const ComputeUnitParam& param) { return param.GetMemory<int64_t>(role::NOW_TIME); }

  static Ref<Task> RunningEvent(Tid plotTid) {
    for (const Ref<Task>& task : GrowthEventTasks()) {
      if (task->GetState() == TaskState::Over || task->GetState() == TaskState::Failure) continue;
      const Ref<Entity> plot = TarnwickManager::Instance()->GetEntity(task->DynamicId());
      if (plot && plot->Tid() == plotTid) return task;
    }
    return nullptr;
  }

  static void KillIfOverdue(ComputeUnitParam& param, Tid eventTid, const Task& task) {
    const auto event = PlantingEventTable::Get(eventTid);
    if (!event || event->death < 1) return;
    const int64_t deadline = SaturatingAdd(ValueOf(task.GetStartTime()), ValueOf(task.GetLife()));
    if (SaturatingMultiply(deadline, 1000) > Now(param)) return;
    const auto dead = param.RequireStaticValue<Tid>(role::DEATH_STATE_TID);
    param.SetDynamicProperty(DynamicPropertyCode::PLANTING_STATE, dead);
  }

  /// The run's window ends where the event starts. It stays so if the event pauses the crop.
  static bool StartEvent(ComputeUnitParam& param, const PlantingEventTable& event, int64_t wholeDuration) {
    const FlowRunning& window = *param.flowRunning;
    const Ref<TaskExtraMap> extras = TaskExtraMap::New();
    if (event.death > 0) {
      extras->SetItem(Task::EXTRA_START_TIME, (window.StartTime()->Value() + window.Duration()->Value()) / 1000);
      extras->SetItem(Task::EXTRA_LIFE, event.death);
    }
    extras->SetItem(Task::EXTRA_COUNTER_DYNAMIC_ID, param.entity->Uid());
    if (!Tasks().Start(event.tid, extras)) return false;

    const auto pauses = [](Tid buffTid) { return IsBuffOfType(buffTid, BuffTypeCode::PLANTING_GROWTH_PAUSE); };
    if (std::ranges::none_of(event.running_buff, pauses)) {
      window.Duration()->SetValue(wholeDuration);
      return true;
    }
    const auto paused = param.RequireStaticValue<Tid>(role::STATE_TID);
    param.SetDynamicProperty(DynamicPropertyCode::PLANTING_STATE, paused);
    param.SetDynamicProperty(DynamicPropertyCode::PLANTING_LAST_CALCULATE_TIME, Now(param));
    return true;
  }
};
COMPUTE_UNIT(CUFPlantingGrowthEventCalculate, ComputeUnitCode::F_PLANTING_GROWTH_EVENT_CALCULATE)
    .Uses({DynamicPropertyCode::PLANTING_SEED_TID, DynamicPropertyCode::PLANTING_EVENT_TID,
           DynamicPropertyCode::PLANTING_EVENT_GROWTH_VALUE, DynamicPropertyCode::PLANTING_GROWTH_VALUE,
           DynamicPropertyCode::PLANTING_STATE, DynamicPropertyCode::PLANTING_LAST_CALCULATE_TIME});

}  // namespace rules::logic
