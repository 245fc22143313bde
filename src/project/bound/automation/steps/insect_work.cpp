/*
 * Prices how long an insect's task waits before its work's flow, as sleep, then walk, then work,
 * and keeps the parts for each task. TryCalculateDelay reads the insect and its helpers through
 * Walker, gets the work points from the subclass, and lets SharedWorkMs spread them over starts at
 * different times. The subclasses at the end differ in that one answer. The records sit in one map
 * behind a mutex, shared by the step objects: pricing writes an entry, and a stop or freeze of the
 * task removes it. Changes are announced after the mutex is released, because handlers read the
 * map.
 */
#include "project/bound/automation/steps/insect_work.h"

#include "base/system/fresh_start.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "project/bound/automation/automation_task_manager.h"
#include "rules/logic/base/formula_output.h"
#include "rules/logic/insects/insect.h"
#include "rules/logic/insects/insect_energy.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/automation.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/insects.schema.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using DelayRecord = AutomationStepWaitForInsectWork::DelayRecord;

// The key is the task's bare address, used for lookup only and holding no reference. Tasks go back
// to a pool, so an entry must leave when its task stops, or a later task at the same address would
// find it.
struct Records {
  std::mutex mutex;
  OrderedMap<const AutomationTask*, DelayRecord> map;
};

Records& TheRecords() {
  [[clang::no_destroy]] static Records records;
  return records;
}

/// An insect's terms for walking and working; none without its records or its box's row.
struct Walker {
  Ref<Resource> insect;
  Ref<DSInsectData> data;
  Ref<DSInsectWorkData> work;
  RowPtr<InsectBoxInfoTable> box;

  // The box row is found through the insect's own data, so the data is checked first. A Walker
  // that is handed out has all four members set, and its methods rely on that.
  static std::optional<Walker> Of(Ptr<Resource> insect) {
    if (!insect) return std::nullopt;
    Walker walker{insect, logic::InsectDataOf(insect), logic::InsectWorkOf(insect), nullptr};
    if (!walker.data || !walker.work) return std::nullopt;
    walker.box = InsectBoxInfoTable::Get(ValueOf(walker.data->Value().InsectBoxCapsuleTid));
    if (!walker.box) return std::nullopt;
    return walker;
  }

  double MoveSpeed() const { return box->base_insect_move_speed * ValueOf(data->Value().MoveSpeedCoefficient); }
  /// Work points a second.
  double WorkRate() const {
    // The offset slows the insect: with an offset of 0.25, a base efficiency of 10 and a
    // coefficient of 1, this is 1 / 1.25 * 10 * 1 = 8.
    return 1 / (ValueOf(work->Value().WorkTimeOffsetCoefficient) + 1) * box->base_insect_work_efficiency *
           ValueOf(data->Value().WorkEfficiencyCoefficient);
  }
  bool Sleeping() const { return ValueOf(data->Value().IsSleeping); }
  /// None without the insect's resource row.
  std::optional<int64_t> WakeUpTime() const {
    const RowPtr<ResourceTable> kind = ResourceTable::Get(insect->Tid());
    if (!kind) return std::nullopt;
    return logic::InsectWakeUpTime(*box, *kind, *data);
  }
  double FirstLeg() const { return ValueOf(work->Value().WorkBuildingDistanceList->GetItem(0)); }
  double AllLegs() const {
    double total = 0;
    for (const Ref<Double>& leg : work->Value().WorkBuildingDistanceList) total += ValueOf(leg);
    return total;
  }
};

/// Written as the flow's check has it, so that the wait is never shorter than what the check demands.
double WalkMs(double scale, double distance, double speed) { return std::ceil(scale * (distance / speed)); }

/// Time is counted in doubles until the end: an unbounded one must not pass for a delay.
bool ToDelay(double ms, int64_t& delay) {
  // The bound lies just under 2^63, about 9.22e18, from which the cast would be undefined. Work at
  // a rate of 0 arrives here as infinity, or as NaN when there are no work points either, and is
  // refused.
  if (!std::isfinite(ms) || ms < 0 || ms >= 9.2e18) return false;
  delay = static_cast<int64_t>(ms);
  return true;
}

struct Starter {
  Uid uid = 0;
  double start = 0;
  double rate = 0;
};

/// The work time from the earliest start: each span between two starts is worked by everybody already there.
double SharedWorkMs(std::vector<Starter>& starters, double workPoint, double totalRate) {
  // Example: 10 points, one insect from 0 ms and one from 4000 ms, each at 1 point a second. Alone
  // the first needs 10000 ms, more than the span of 4000, so 4 points go and 6 remain. Both then
  // work 6 / 2 * 1000 = 3000 ms, which makes 7000 ms in all.
  std::ranges::stable_sort(starters, {}, &Starter::start);
  double remaining = workPoint, workMs = 0;
  std::optional<double> previous;
  for (size_t index = 0; index < starters.size(); ++index) {
    const double point = starters[index].start;
    if (previous && point == *previous) continue;
    if (!previous) {
      previous = point;
      continue;
    }
    double rate = 0;
    for (const Starter& each : starters)
      if (each.start < point) rate += each.rate;
    // The factor turns seconds into ms. If nobody there has a rate above 0, the need for the
    // remaining points is infinite, so the span passes in full and takes no points off.
    const double need = std::ceil(remaining / rate * 1000);
    if (need <= point - *previous) {
      workMs += need;
      remaining = 0;
      break;
    }
    remaining -= rate * (point - *previous) / 1000;
    workMs += point - *previous;
    previous = point;
  }
  // After the last start everybody works, hence the total rate. With a single distinct start the
  // loop adds nothing and this is the whole time.
  if (remaining > 0) workMs += std::ceil(remaining / totalRate * 1000);
  return workMs;
}

std::optional<Tid> LevelOf(Tid resourceTid) {
  const RowPtr<ResourceTable> row = ResourceTable::Get(resourceTid);
  if (!row) return std::nullopt;
  return row->level;
}

/// The first row of that level, in table order; false when there is none or its point is not positive.
bool PointOfLevel(int64_t level, double WorkInfoForResourceLevelTable::* column, double& workPoint) {
  workPoint = 0;
  const auto rows = WorkInfoForResourceLevelTable::Get();
  const auto row = std::ranges::find(rows, level, &WorkInfoForResourceLevelTable::level);
  if (row == rows.end()) return false;
  workPoint = (*row).*column;
  return workPoint > 0;
}

double FixedValue(Tid code) {
  const auto row = AutomationFixedValueTable::Get(code);
  return row ? row->float_value : 0;
}

}  // namespace

ON_FRESH_START(AutomationInsectDelayRecords) {
  Records& records = TheRecords();
  const std::lock_guard lock(records.mutex);
  records.map.Clear();
}

DESCRIBE(AutomationStepWaitForInsectWork, "Project.Runtime.Automation");

OrderedMap<const AutomationTask*, DelayRecord> AutomationStepWaitForInsectWork::TaskTimeRecordMap() {
  Records& records = TheRecords();
  const std::lock_guard lock(records.mutex);
  // The copy is made before the lock is released, so the caller's map does not change under it.
  return records.map;
}

std::optional<DelayRecord> AutomationStepWaitForInsectWork::TryGetDelayRecord(Ptr<const AutomationTask> task) {
  Records& records = TheRecords();
  const std::lock_guard lock(records.mutex);
  const DelayRecord* found = records.map.Find(task.Get());
  return found ? std::optional(*found) : std::nullopt;
}

// The waiting is all in the delay from TryCalculateDelay, so the run itself only moves on.
Ref<StepResultInfo> AutomationStepWaitForInsectWork::Run(AutomationTask& task, const Step&) {
  AutomationTaskInfo::MoveStep(task, 0, 1);
  return StepResultInfo::Success();
}

void AutomationStepWaitForInsectWork::ListenOnce() {
  // The flag belongs to the object, so each step object subscribes once for itself, even when two
  // pricings meet here. One stop is handled once per listening object, and the repeats find the
  // record already gone.
  std::call_once(m_ListenOnce, [this] {
    m_OnStop = AutomationTaskManager::OnTaskStop.Subscribe(&OnAutomationTaskStop);
    m_OnFrozen = AutomationTaskManager::OnTaskFrozen.Subscribe(&OnAutomationTaskStop);
    eventListened.store(true, std::memory_order_release);
  });
}

void AutomationStepWaitForInsectWork::OnTaskDelayChange(Ptr<AutomationTask> task) {
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  if (!threads || threads->IsMainThread()) return OnTaskDelayChanged.RaiseGuarded(task);
  // The posted call runs later; this reference keeps the task alive until then.
  const Ref<AutomationTask> held(task);
  threads->DoInMainThread(
      nullptr, [held] { OnTaskDelayChanged.RaiseGuarded(held); }, "AutomationStepWaitForInsectWork.TryCalculateDelay");
}

void AutomationStepWaitForInsectWork::OnAutomationTaskStop(Ptr<AutomationTask> task) {
  {
    // The lock ends with this block. On the main thread the event below is raised at once, and a
    // handler calling TryGetDelayRecord would otherwise lock a mutex that its own thread already
    // holds.
    Records& records = TheRecords();
    const std::lock_guard lock(records.mutex);
    records.map.Remove(task.Get());
  }
  OnTaskDelayChange(task);
}

// Adds up the own insect's sleep and walk and the work time, alone or shared, and records the
// parts before returning their sum. A refusal returns before the record is touched, so an earlier
// record stays and delayMs is 0.
bool AutomationStepWaitForInsectWork::TryCalculateDelay(AutomationTask& task, int64_t& delayMs) {
  ListenOnce();
  delayMs = 0;
  const std::optional<Walker> self = Walker::Of(task.GetAssociatedObject<Resource>());
  if (!self) return false;
  const double scale = [] {
    const auto row = InsectBoxFixedValueTable::Get(InsectBoxFixedValueCode::DISTANCE_TIME_COEFFICIENT);
    return row ? row->float_value : 0;
  }();
  const double executeTime = static_cast<double>(task.ExecuteTime);

  double sleepMs = 0;
  if (self->Sleeping()) {
    const std::optional<int64_t> wakeUp = self->WakeUpTime();
    if (!wakeUp) return false;
    // A wake-up already past gives no sleep: for an ExecuteTime of 3000, waking at 5000 gives 2000
    // ms and waking at 2500 gives 0.
    sleepMs = std::max<double>(0, static_cast<double>(*wakeUp - task.ExecuteTime));
  }
  const double speed = self->MoveSpeed();
  if (!(speed > 0)) return false;
  const double first = self->FirstLeg(), total = self->AllLegs();
  // The form of the sum matters: in doubles, first + (total - first) can differ from total in the
  // last bit, and the rounding up in WalkMs can turn that into a whole ms.
  const double moveMs = WalkMs(scale, first + (total - first), speed);
  const double ownStart = executeTime + sleepMs + moveMs;

  const double ownRate = self->WorkRate();
  double workPoint = 0;
  if (!TryGetWorkPoint(task, workPoint)) return false;
  // An unbounded time is not refused yet: helpers may still do the work, and without them ToDelay
  // refuses it further down.
  const double aloneMs = std::ceil(workPoint / ownRate * 1000);

  std::vector<Uid> helpers;
  if (const Ptr<TarnwickManager> logic = TarnwickManager::Instance()) {
    if (const auto map =
            logic->GetDynamicProperty<logic::CollaboratorMap>(logic::DynamicPropertyCode::G_INSECT_COLLABORATOR_MAP))
      helpers = ToPlain(map->GetItem(self->insect->Uid()));
  }

  double workMs = aloneMs;
  if (!helpers.empty()) {
    thread_local std::vector<Starter> starters;
    starters.clear();
    starters.push_back({self->insect->Uid(), ownStart, ownRate});
    for (const Uid uid : helpers) {
      const std::optional<Walker> helper = Walker::Of(logic::FindInsect(uid));
      if (!helper) return false;
      const double helperSpeed = helper->MoveSpeed();
      if (!(helperSpeed > 0)) return false;
      // A helper sets off at the later of its LastExecuteTimeMs and this task's ExecuteTime, and
      // if asleep not before it wakes.
      double start = std::max(static_cast<double>(ValueOf(helper->work->Value().LastExecuteTimeMs)), executeTime);
      if (helper->Sleeping()) {
        const std::optional<int64_t> wakeUp = helper->WakeUpTime();
        if (!wakeUp) return false;
        start = std::max(start, static_cast<double>(*wakeUp));
      }
      // It walks to the insect's route, then the rest of that route.
      start += WalkMs(scale, (total - first) + helper->FirstLeg(), helperSpeed);
      // One insect works once: a uid listed again, or the insect's own, takes the place of its earlier start.
      const Starter starter{uid, start, helper->WorkRate()};
      const auto same = std::ranges::find(starters, uid, &Starter::uid);
      same == starters.end() ? starters.push_back(starter) : void(*same = starter);
    }
    double totalRate = 0;
    // Summed only after repeated uids were replaced, so no insect's rate counts twice.
    for (const Starter& each : starters) totalRate += each.rate;
    workMs = SharedWorkMs(starters, workPoint, totalRate);
  }

  int64_t sleep = 0, move = 0, work = 0, delay = 0;
  if (!ToDelay(sleepMs, sleep) || !ToDelay(moveMs, move) || !ToDelay(workMs, work) ||
      !ToDelay(sleepMs + moveMs + workMs, delay))
    return false;
  int64_t alone = 0;
  // An insect that cannot work alone records no time of its own: its helpers carry the work.
  if (!ToDelay(aloneMs, alone)) alone = 0;

  // An ExecuteTime of 10000 with sleep 2000, walk 1500 and work 7000 gives a StartTimePoint of
  // 12000 and a delay of 10500.
  const DelayRecord record{task.ExecuteTime + sleep, sleep, move, work, static_cast<int32_t>(helpers.size()), alone};
  bool changed = false;
  {
    Records& records = TheRecords();
    const std::lock_guard lock(records.mutex);
    const DelayRecord* found = records.map.Find(&task);
    // An equal record is left as it is and raises nothing, so pricing the same wait again does not
    // notify the handlers.
    if (!found || !(*found == record)) {
      records.map.Set(&task, record);
      changed = true;
    }
  }
  if (changed) OnTaskDelayChange(&task);
  delayMs = delay;
  return true;
}

namespace {

class AutomationStepWaitForInsectWorkForHarvest final : public AutomationStepWaitForInsectWork {
  REFLECTED(AutomationStepWaitForInsectWorkForHarvest);

 public:
  bool TryGetWorkPoint(const AutomationTask& task, double& workPoint) override {
    workPoint = 0;
    Ref<Entity> field;
    if (!task.TryGetParam(ParamCode::Entity, field) || !field) return false;
    const auto seed = field->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::PLANTING_SEED_TID);
    // A seed without a resource row is looked up as level 0, which gives a price only if the table
    // has that level.
    return PointOfLevel(LevelOf(ValueOf(seed)).value_or(0), &WorkInfoForResourceLevelTable::work_point_for_harvest,
                        workPoint);
  }
};
DESCRIBE(AutomationStepWaitForInsectWorkForHarvest, "Project.Runtime.Automation");

class AutomationStepWaitForInsectWorkForMaterialsProcessing final : public AutomationStepWaitForInsectWork {
  REFLECTED(AutomationStepWaitForInsectWorkForMaterialsProcessing);

 public:
  bool TryGetWorkPoint(const AutomationTask& task, double& workPoint) override {
    workPoint = 0;
    int64_t formula = 0;
    if (!task.TryGetParam(ParamCode::FormulaTid, formula)) return false;
    const Tid product = logic::FirstOutputOf(formula);
    if (product == 0) return false;
    return PointOfLevel(LevelOf(product).value_or(0),
                        &WorkInfoForResourceLevelTable::work_point_for_materials_processing, workPoint);
  }
};
DESCRIBE(AutomationStepWaitForInsectWorkForMaterialsProcessing, "Project.Runtime.Automation");

class AutomationStepWaitForInsectWorkForPlant final : public AutomationStepWaitForInsectWork {
  REFLECTED(AutomationStepWaitForInsectWorkForPlant);

 public:
  bool TryGetWorkPoint(const AutomationTask& task, double& workPoint) override {
    workPoint = 0;
    Ref<Dictionary<int64_t, Int64>> taken;
    int64_t containerTid = 0;
    if (!task.TryGetParam(ParamCode::ResUidCountMap, taken) || !taken || taken->Count() == 0 ||
        !task.TryGetParam(ParamCode::ResContainerTid, containerTid))
      return false;
    const Ptr<ResourceManager> inventory = ResourceManager::Instance();
    // Of the resources taken only the first is looked at, and it must still be found in the
    // container; the counts play no part.
    const Ref<Resource> seed =
        inventory ? inventory->GetResourceFromContainer(taken->Keys().front(), containerTid) : nullptr;
    if (!seed) return false;
    return PointOfLevel(LevelOf(seed->Tid()).value_or(0), &WorkInfoForResourceLevelTable::work_point_for_planting,
                        workPoint);
  }
};
DESCRIBE(AutomationStepWaitForInsectWorkForPlant, "Project.Runtime.Automation");

/// The works that no table prices yet: their tasks stop at the first pricing.
class AutomationStepWaitForInsectWorkForTest final : public AutomationStepWaitForInsectWork {
  REFLECTED(AutomationStepWaitForInsectWorkForTest);

 public:
  bool TryGetWorkPoint(const AutomationTask&, double& workPoint) override {
    workPoint = 0;
    return false;
  }
};
DESCRIBE(AutomationStepWaitForInsectWorkForTest, "Project.Runtime.Automation");

/// By the load that an insect carries without buffs, as the transport flow prices it.
class AutomationStepWaitForInsectWorkForTransport final : public AutomationStepWaitForInsectWork {
  REFLECTED(AutomationStepWaitForInsectWorkForTransport);

 public:
  // Nothing of the task is read: a load of 20 at a coefficient of 1.5 makes 30 points. Unlike
  // PointOfLevel this accepts 0, so a missing row gives a work time of 0 ms to an insect whose
  // rate is above 0.
  bool TryGetWorkPoint(const AutomationTask&, double& workPoint) override {
    const int32_t load = ToInt32(FixedValue(AutomationFixedValueCode::INSECT_TRANSPORT_COUNT_DEFAULT_VALUE));
    workPoint = load * FixedValue(AutomationFixedValueCode::INSECT_TRANSPORT_WORK_POINT_COEFFICIENT);
    return true;
  }
};
DESCRIBE(AutomationStepWaitForInsectWorkForTransport, "Project.Runtime.Automation");

}  // namespace
}  // namespace project
