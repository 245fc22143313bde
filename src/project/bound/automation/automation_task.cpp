/*
 * Drives an automation task through its step list and keeps the pools and shared steps behind it.
 * AutomationTask::New takes a task from the pool and lets its task type fill it;
 * AutomationTaskInfo::Run then carries out at most one step per call and relies on the scheduler
 * to call it again. A step that succeeds has scheduled its successor through MoveStep, while
 * RunEndProcess deals with Error and Failure. Recycle clears a task, raises its generation and
 * pools it. Tasks, results and kinds share one mutex; the step cache has its own.
 */
#include "project/bound/automation/automation_task.h"

#include <typeindex>

#include "base/system/fresh_start.h"
#include "project/bound/automation/automation_task_manager.h"
#include "rules/structure/records/creatures.h"
#include "rules/table/automation.schema.h"

namespace project {
namespace {

/// The pools: tasks are made on the main thread and recycled on the worker, so each takes its lock.
struct Pools {
  std::mutex mutex;
  std::vector<Ref<AutomationTask>> tasks;
  std::vector<Ref<StepResultInfo>> results;
  std::vector<AutomationTaskInfo::Kind> kinds = AutomationTaskInfo::GameKinds();
};

Pools& Shared() {
  [[clang::no_destroy]] static Pools pools;
  return pools;
}

Ptr<AutomationTaskManager> Scheduler() {
  const Ptr<AutomationTaskManager> scheduler = AutomationTaskManager::Instance();
  if (!scheduler) ThrowAbsent("the automation's task manager");
  return scheduler;
}

/// Raises the event once, logging what a handler throws, and drops its handlers.
template <class... Args>
void RaiseOnce(Event<Args...>& event, const Args&... args) {
  if (event.Empty()) return;
  try {
    event.Raise(args...);
  } catch (const std::exception& error) {
    Log::Error("{0}", error.what());
  }
  // Cleared even after a logged exception, because the event belongs to a pooled task whose next
  // user must not inherit the handlers.
  event.Clear();
}

/// The shared step instances. Made while the kinds register, and by tests on any thread, so it takes its lock.
struct StepCache {
  std::mutex mutex;
  std::unordered_map<std::type_index, Ref<AutomationStepInfo>> byType;
};

StepCache& Steps() {
  [[clang::no_destroy]] static StepCache cache;
  return cache;
}

constexpr std::string_view kStepNamespace = "Project.Runtime.Automation.";

}  // namespace

DESCRIBE(AutomationStepInfo, "Project.Runtime.Automation");

// Steps

Ref<StepResultInfo> AutomationStepInfo::MoveOn(AutomationTask& task) {
  // Success alone does not advance a task: it is this call that schedules the next step, with no
  // delay.
  AutomationTaskInfo::MoveStep(task, 0, 1);
  return StepResultInfo::Success();
}

Ref<Entity> AutomationStepInfo::EntityOf(const AutomationTask& task) {
  Ref<Entity> entity;
  task.TryGetParam(ParamCode::Entity, entity);
  return entity;
}

Ref<StepResultInfo> EntityStepInfo::Run(AutomationTask& task, const Step& step) {
  const Ref<Entity> entity = EntityOf(task);
  return entity ? RunOn(task, step, entity) : StepResultInfo::Error();
}

Ref<StepResultInfo> AutomationStepInfo::FrozenOn(std::initializer_list<std::pair<FreezeType, int64_t>> conditions) {
  Ref<StepResultInfo> result = StepResultInfo::Failure();
  for (const auto& [type, id] : conditions) result->AddFreezeData(type, id);
  return result;
}

Ptr<AutomationStepInfo> AutomationStepCache::Get(const std::type_info& type, Ref<AutomationStepInfo> (*make)()) {
  StepCache& cache = Steps();
  {
    const std::lock_guard lock(cache.mutex);
    if (const auto found = cache.byType.find(type); found != cache.byType.end()) return found->second;
  }
  // Made outside the lock: a constructor may ask for other steps.
  Ref<AutomationStepInfo> made = make();
  const std::lock_guard lock(cache.mutex);
  // Two threads may both have made one; try_emplace keeps the first and drops the other, so
  // callers share a single instance.
  return cache.byType.try_emplace(type, std::move(made)).first->second;
}

Ptr<AutomationStepInfo> AutomationStepCache::Get(std::string_view name) {
  const TypeInfo* type = TypeRegistry::Find(Format("{0}{1}", kStepNamespace, name));
  if (!type || !type->CanCreate() || !type->IsA(TypeOf<AutomationStepInfo>()))
    ThrowAbsent(Format("the automation step {0}", name));
  StepCache& cache = Steps();
  {
    const std::lock_guard lock(cache.mutex);
    for (const auto& [_, step] : cache.byType)
      if (&step->GetTypeInfo() == type) return step;
  }
  const Ref<AutomationStepInfo> step = Cast<AutomationStepInfo>(type->Create());
  const std::lock_guard lock(cache.mutex);
  // typeid of a reference to the object yields its actual class and not AutomationStepInfo, so
  // different steps do not collide on one key.
  const AutomationStepInfo& instance = *step;
  return cache.byType.try_emplace(typeid(instance), step).first->second;
}

std::vector<std::string> AutomationStepCache::Names() {
  std::vector<std::string> names;
  for (const TypeInfo* type : TypeRegistry::SubclassesOf(TypeOf<AutomationStepInfo>())) {
    const std::string name = type->FullName();
    // Lists just what Get by name accepts, without the prefix, so each result can be passed back
    // to it.
    if (type->CanCreate() && name.starts_with(kStepNamespace)) names.emplace_back(name.substr(kStepNamespace.size()));
  }
  return names;
}

ON_FRESH_START(AutomationTaskKinds) {
  Pools& pools = Shared();
  std::lock_guard lock(pools.mutex);
  // Only the kinds start afresh; pooled tasks and results stay, as they were cleared when
  // recycled.
  pools.kinds = AutomationTaskInfo::GameKinds();
}

// Results

Ref<StepResultInfo> StepResultInfo::New() {
  Pools& pools = Shared();
  std::lock_guard lock(pools.mutex);
  if (pools.results.empty()) return Make<StepResultInfo>();
  Ref<StepResultInfo> result = std::move(pools.results.back());
  pools.results.pop_back();
  return result;
}

Ref<StepResultInfo> StepResultInfo::Of(ResultCode code) {
  Ref<StepResultInfo> result = New();
  result->Result = code;
  return result;
}

void StepResultInfo::Recycle() {
  Pools& pools = Shared();
  std::lock_guard lock(pools.mutex);
  // A result pooled twice would be handed to two users at once. The second call is logged and
  // changes nothing, so the one already pooled stays as it is.
  if (std::ranges::any_of(pools.results, [this](const Ref<StepResultInfo>& each) { return each.Get() == this; })) {
    Log::Error("重复回收的实例！确保断开已回收实例的引用！");
    return;
  }
  Reset();
  pools.results.emplace_back(this);
}

void StepResultInfo::Reset() {
  Result = ResultCode::Error;
  m_FreezeData.clear();
}

size_t StepResultInfo::PoolSize() {
  std::lock_guard lock(Shared().mutex);
  return Shared().results.size();
}

// Kinds

std::vector<AutomationTaskInfo::Kind> AutomationTaskInfo::Kinds() {
  std::lock_guard lock(Shared().mutex);
  return Shared().kinds;
}

void AutomationTaskInfo::SetKinds(std::vector<Kind> kinds) {
  std::lock_guard lock(Shared().mutex);
  Shared().kinds = std::move(kinds);
}

// Task infos

Tid AutomationTaskInfo::GetTid() const {
  if (!m_Kind.workPlaceTid) return m_Kind.tid;
  // -1 means not looked up yet. Two threads may both read the table at first and then store the
  // same value; a missing row is remembered as 0, so it is not looked up again.
  Tid tid = m_Tid.load(std::memory_order_acquire);
  if (tid != -1) return tid;
  const auto workPlace = AutomationWorkPlaceTable::Get(m_Kind.workPlaceTid);
  tid = workPlace ? workPlace->default_task : 0;
  m_Tid.store(tid, std::memory_order_release);
  return tid;
}

void AutomationTaskInfo::Initialize() {
  // A kind's own list builder wins; stepNames is read only without it.
  if (m_Kind.stepLists) {
    for (const StepList& list : m_Kind.stepLists()) SaveStepList(list);
    return;
  }
  for (const std::vector<Kind::StepName>& names : m_Kind.stepNames) {
    StepList list;
    for (const Kind::StepName& entry : names) {
      const Ptr<AutomationStepInfo> step = AutomationStepCache::Get(entry.name);
      StepListExtension::AddStep(list, step, entry.delayType.value_or(step->GetDelayType()), false);
    }
    SaveStepList(list);
  }
}

void AutomationTaskInfo::OnFailed(AutomationTask& task, Ptr<StepResultInfo> result) {
  // The kind's handler replaces the restart, so it has to schedule the task itself if the work is
  // to go on.
  if (m_Kind.onFailed) return m_Kind.onFailed(task, result);
  Scheduler()->RestartTask(&task, result);
}

bool AutomationTaskInfo::InitTask(AutomationTask& task, ParamMap& params) {
  if (!m_Kind.requiredProperties.empty()) {
    const Ptr<Entity> entity = task.GetAssociatedObject<Entity>();
    if (!entity) return false;
    for (const Tid property : m_Kind.requiredProperties) {
      if (!entity->DynamicPropertyMap()->ContainsKey(property)) return false;
    }
  }
  return !m_Kind.initTask || m_Kind.initTask(task, params);
}

void AutomationTaskInfo::OnUnfreeze(AutomationTask& task, int64_t unfreezeTime) {
  if (m_Kind.onUnfreeze) m_Kind.onUnfreeze(task, unfreezeTime);
}

void AutomationTaskInfo::MoveStep(AutomationTask& task, int64_t delayMs, int32_t offset) {
  // The index may go past the list's end; Run recognises that on its next call and restarts the
  // task or lets it wait.
  task.Step += offset;
  Scheduler()->InsertTaskToList(&task, delayMs);
}

void AutomationTaskInfo::Run(AutomationTask& task) {
  // Keeps the task alive to the end of Run, even if a step or the scheduler lets go of it.
  const Ref<AutomationTask> held(&task);
  if (task.Step == 0) OnTaskStart(&task);
  const StepList& steps = At(m_StepLists, task.StepListIndex);
  const auto count = static_cast<uint32_t>(steps.size());
  const Ptr<AutomationTaskManager> scheduler = Scheduler();
  if (task.Step >= count) {
    // A kind that does not loop waits until something re-initialises its task.
    if (m_Kind.loop) scheduler->RestartTask(&task, nullptr);
    return;
  }

  int64_t delay = 0;
  if (task.Step >= task.VirtualStep) {
    // The delays of a block of Delay steps are paid together, before its first step.
    task.VirtualStep = task.Step;
    // With Delay steps of 1000 and 2000 ms at 0 and 1, the sum is 3000 and VirtualStep becomes 2.
    // The task waits 3000 ms with Step still 0; steps 0 and 1 then run without further waiting,
    // because Step is below VirtualStep until step 2.
    int64_t sum = 0;
    while (task.VirtualStep < count && steps[task.VirtualStep].delayType == AutomationStepInfo::DelayType::Delay) {
      if (!steps[task.VirtualStep].StepInfo->TryCalculateDelay(task, delay)) return scheduler->StopTask(&task);
      task.CurrentStepDelay = delay;
      sum = SaturatingAdd(sum, delay);
      ++task.VirtualStep;
    }
    if (task.VirtualStep != task.Step) return scheduler->InsertTaskToList(&task, sum);
  }

  const Step& step = steps[task.Step];
  if (!step.StepInfo->TryCalculateDelay(task, delay)) return scheduler->StopTask(&task);
  task.CurrentStepDelay = delay;
  // A DelayAndRun step takes two passes: the first sets RunNextStep and schedules the wait, the
  // second finds it set and runs. With a delay below 1 it runs at once.
  if (step.delayType == AutomationStepInfo::DelayType::DelayAndRun && delay >= 1 && !task.RunNextStep) {
    task.RunNextStep = true;
    return scheduler->InsertTaskToList(&task, delay);
  }
  // Cleared before running, or the next DelayAndRun step would skip its own wait.
  task.RunNextStep = false;
  Ref<StepResultInfo> result;
  try {
    result = step.StepInfo->Run(task, step);
  } catch (const std::exception&) {
    result = nullptr;
  }
  if (!result) result = StepResultInfo::Error();
  // The step has ended itself or will do so later, as the run-flow steps do through OnFlowEnd;
  // going on here would end it twice.
  if (result->Result == StepResultInfo::ResultCode::Ignore) return;
  RunEndProcess(step, task, result);
}

void AutomationTaskInfo::RunEndProcess(const Step& step, AutomationTask& task, Ref<StepResultInfo> result) {
  using Code = StepResultInfo::ResultCode;
  if (result->Result != Code::Error && result->Result != Code::Success && result->Result != Code::Failure) {
    // A programming error: the result stays out of the pool, as it was, for whoever catches this.
    throw std::out_of_range(Format("自动化步骤结果[{0}]无法处理", static_cast<int32_t>(result->Result)));
  }
  const Ptr<AutomationTaskManager> scheduler = Scheduler();
  // The result returns to the pool when this function ends, so whoever gets it through OnFailed
  // has to take what it needs before returning.
  const ScopeExit recycle([&] { result->Recycle(); });
  switch (result->Result) {
    case Code::Error:
      scheduler->StopTask(&task);
      break;
    case Code::Success:
      break;
    case Code::Failure:
      task.FailedLastTime = true;
      if (step.IgnoreFailure) {
        MoveStep(task, 0, 1);
      } else {
        OnFailed(task, result);
      }
      break;
    default:
      break;
  }
}

void AutomationTaskInfo::RefreshDelay(AutomationTask& task) {
  const Ptr<AutomationTaskManager> scheduler = Scheduler();
  const StepList& steps = At(m_StepLists, task.StepListIndex);
  if (task.Step >= steps.size()) return;
  int64_t delay = 0;
  if (!steps[task.Step].StepInfo->TryCalculateDelay(task, delay)) return scheduler->StopTask(&task);
  if (delay != task.CurrentStepDelay && !scheduler->IsTaskFreezing(&task))
    scheduler->InsertTaskToList(&task, delay - task.CurrentStepDelay);
}

// Tasks

Ref<AutomationTask> AutomationTask::Take() {
  Pools& pools = Shared();
  std::lock_guard lock(pools.mutex);
  if (pools.tasks.empty()) return Make<AutomationTask>();
  Ref<AutomationTask> task = std::move(pools.tasks.back());
  pools.tasks.pop_back();
  task->m_Pooled = false;
  return task;
}

size_t AutomationTask::PoolSize() {
  std::lock_guard lock(Shared().mutex);
  return Shared().tasks.size();
}

Ref<AutomationTask> AutomationTask::New(Ptr<RefCounted> associatedObject, Tid taskTid) {
  const Ptr<AutomationTaskManager> scheduler = AutomationTaskManager::Instance();
  const Ref<AutomationTaskInfo> info = scheduler ? scheduler->GetTaskInfoByTid(taskTid) : nullptr;
  if (!info) return nullptr;
  Ref<AutomationTask> task = Take();
  // Set before InitTask, which reads the associated entity to check the required properties.
  task->m_AssociatedObject = associatedObject;
  task->m_OriginTaskInfo = info;
  if (!info->InitTask(*task, task->m_ParamMap)) {
    task->Recycle();
    return nullptr;
  }
  return task;
}

Ref<AutomationTask> AutomationTask::New(Ptr<RefCounted> insect, const rules::DSInsectWorkData& workData) {
  const rules::DSInsectWorkDataData work = workData.Value();
  Ref<AutomationTask> task = New(insect, ValueOf(work.WorkTypeTid));
  // Set after InitTask has run, so the recorded time wins over whatever the kind's hook put there.
  if (task) task->ExecuteTime = ValueOf(work.LastExecuteTimeMs);
  return task;
}

void AutomationTask::Recycle() {
  // Handlers run first, while the task still has its object, parameters and type.
  RaiseOnce(Recycling, Ptr<AutomationTask>(this));
  ResetTemp();
  m_OriginTaskInfo = nullptr;
  m_OverrideTaskInfo = nullptr;
  ExecuteTime = 0;
  m_ParamMap.Clear();
  m_PersistentParamMap.Clear();
  m_AssociatedObject = nullptr;
  StepListIndex = 0;
  Pools& pools = Shared();
  std::lock_guard lock(pools.mutex);
  // Tested under the lock, so a second Recycle neither pools the task twice nor raises the
  // generation.
  if (m_Pooled) return;
  m_Pooled = true;
  // A live flow compares this number when its answer comes, and drops the answer if the task was
  // recycled in between.
  m_Generation.fetch_add(1, std::memory_order_acq_rel);
  pools.tasks.emplace_back(this);
}

void AutomationTask::ResetTemp() {
  // Leaves ExecuteTime, StepListIndex, the associated object and the other two parameter maps as
  // they are; Recycle and ReInit clear what they need beyond this.
  RaiseOnce(ClearListening);
  Step = VirtualStep = 0;
  CurrentStepDelay = 0;
  RunNextStep = IsStopped = FailedLastTime = false;
  m_TempParamMap.Clear();
}

bool AutomationTask::ReInit(Ptr<AutomationTaskInfo> overrideTaskInfo) {
  ResetTemp();
  m_OverrideTaskInfo = overrideTaskInfo;
  m_ParamMap.Clear();
  const Ptr<AutomationTaskInfo> info = TaskInfo();
  return info && info->InitTask(*this, m_ParamMap);
}

bool AutomationTask::ReInit(Tid taskInfoTid) {
  const Ptr<AutomationTaskInfo> current = TaskInfo();
  if (!current || current->GetTid() != taskInfoTid) {
    const Ptr<AutomationTaskManager> scheduler = AutomationTaskManager::Instance();
    m_OriginTaskInfo = scheduler ? scheduler->GetTaskInfoByTid(taskInfoTid) : nullptr;
  }
  ResetTemp();
  // InitTask is given this map empty; m_PersistentParamMap is left alone, so its values outlive a
  // ReInit and are cleared in Recycle.
  m_ParamMap.Clear();
  const Ptr<AutomationTaskInfo> info = TaskInfo();
  return info && info->InitTask(*this, m_ParamMap);
}

}  // namespace project
