// The pieces of automated work: a task walks through the step lists of its task info, one step at a time, each due at
// a time in milliseconds. Task infos are rows of one table (AutomationTaskInfo::Kind); steps are shared, stateless
// objects. See docs/game/automation.md.
#pragma once

#include <mutex>

#include "project/common.h"

namespace tarnwick {
class Entity;
}  // namespace tarnwick

namespace rules {
class DSInsectWorkData;
}  // namespace rules

namespace project {

class AutomationTask;
class AutomationTaskInfo;

/// The keys of a task's parameters.
enum class ParamCode : int32_t {
  Entity = 0,
  InsectResUid = 1,
  ResContainerTid = 2,
  ResContainerTidList = 3,
  CollectResContainerTidList = 4,
  ResUid = 5,
  ResUidCountMap = 6,
  ResTid = 7,
  ResTidList = 8,
  Int64List = 9,
  ResTidCountMap = 10,
  FormulaTid = 11,
  FormulaTidList = 12,
  Index = 13,
  DelayMs = 14,
  WorkPoint = 15,
  Distance = 16,
};

/// What wakes a frozen task, with the id that goes with it.
enum class FreezeType : int32_t {
  Entity = 0,             ///< a logic entity's uid
  GlobalDynamicProp = 1,  ///< a global dynamic property's code
  ResContainer = 2,       ///< a resource container's tid
  SceneResDrop = 3,       ///< a scene id
};

using FreezeData = std::vector<std::pair<FreezeType, int64_t>>;
using ParamMap = OrderedMap<ParamCode, Any>;

/// What one step's run returns. Pooled: take it with New or one of the four, hand it back with Recycle.
class StepResultInfo : public RefCounted {
 public:
  enum class ResultCode : int32_t {
    Error = 0,    ///< the task is stopped
    Success = 1,  ///< the step has moved the task on
    Failure = 2,  ///< the task restarts, frozen when there is freeze data
    Ignore = 3,   ///< the step has arranged the task's continuation itself
  };

  static Ref<StepResultInfo> New();
  static Ref<StepResultInfo> Error() { return Of(ResultCode::Error); }
  static Ref<StepResultInfo> Success() { return Of(ResultCode::Success); }
  static Ref<StepResultInfo> Failure() { return Of(ResultCode::Failure); }
  static Ref<StepResultInfo> Ignore() { return Of(ResultCode::Ignore); }

  ResultCode Result = ResultCode::Error;
  /// The task info that a restart re-initialises the task with; none for its own.
  Weak<AutomationTaskInfo> OverrideTaskInfo;

  /// A pair that is there already is added again.
  void AddFreezeData(FreezeType type, int64_t value) { m_FreezeData.emplace_back(type, value); }
  /// None without a pair.
  const FreezeData* GetFreezeData() const { return m_FreezeData.empty() ? nullptr : &m_FreezeData; }
  void Recycle();
  void Reset();

  /// Free results, for tests.
  static size_t PoolSize();

 private:
  static Ref<StepResultInfo> Of(ResultCode code);

  FreezeData m_FreezeData;
};

/// A step of automated work. One shared instance a class serves every task: it keeps nothing of a task's. Step
/// classes describe themselves in "Project.Runtime.Automation", so that step lists can name them.
class AutomationStepInfo : public Reflected {
  REFLECTED(AutomationStepInfo);

 public:
  enum class DelayType : int32_t {
    Delay = 0,        ///< paid before the block of consecutive Delay steps that it belongs to
    DelayAndRun = 1,  ///< paid just before the step runs
  };
  struct Step;

  ~AutomationStepInfo() override = default;

  /// The shared instance of a step class.
  template <class T>
  static Ptr<T> GetInstance();

  virtual DelayType GetDelayType() const { return DelayType::Delay; }

  /// What a step that succeeds answers: the task moves to the next step at the same time.
  static Ref<StepResultInfo> MoveOn(AutomationTask& task);
  /// The task's Entity parameter; none when it has none.
  static Ref<Entity> EntityOf(const AutomationTask& task);
  /// A Failure parked on these conditions, in order.
  static Ref<StepResultInfo> FrozenOn(std::initializer_list<std::pair<FreezeType, int64_t>> conditions);
  virtual Ref<StepResultInfo> Run(AutomationTask& task, const Step& step) = 0;
  /// False stops the task. Worker thread.
  virtual bool TryCalculateDelay(AutomationTask& task, int64_t& delayMs) {
    delayMs = 0;
    return true;
  }
};

/// A step on the task's entity: a task without one is an Error before the member runs.
class EntityStepInfo : public AutomationStepInfo {
 public:
  Ref<StepResultInfo> Run(AutomationTask& task, const Step& step) final;
  virtual Ref<StepResultInfo> RunOn(AutomationTask& task, const Step& step, Ptr<Entity> entity) = 0;
};

/// An entry of a step list.
struct AutomationStepInfo::Step {
  Weak<AutomationStepInfo> StepInfo;
  DelayType delayType = DelayType::Delay;
  /// A Failure of this step only moves on to the next one.
  bool IgnoreFailure = false;

  template <class T>
  static Step Of(bool ignoreFailure = false) {
    const Ptr<T> step = AutomationStepInfo::GetInstance<T>();
    return {step, step->GetDelayType(), ignoreFailure};
  }
};

/// The shared step instances, made on first request. Any thread.
class AutomationStepCache {
 public:
  /// The instance of the class with that std::type_info, made by `make` when there is none yet.
  static Ptr<AutomationStepInfo> Get(const std::type_info& type, Ref<AutomationStepInfo> (*make)());
  /// The instance of a described step class by its plain name ("AutomationStepFreezeForEntity"); throws for a name
  /// that no step class has.
  static Ptr<AutomationStepInfo> Get(std::string_view name);
  /// Every described step class that can be made, by name.
  static std::vector<std::string> Names();
};

template <class T>
Ptr<T> AutomationStepInfo::GetInstance() {
  return static_cast<T*>(AutomationStepCache::Get(typeid(T), [] { return Ref<AutomationStepInfo>(Make<T>()); }).Get());
}

using StepList = std::vector<AutomationStepInfo::Step>;

/// Appends entries to a step list; each answers the list, so that calls chain.
struct StepListExtension {
  using DelayType = AutomationStepInfo::DelayType;

  /// With the step's own delay rule.
  template <class T>
  static StepList& AddStep(StepList& list, bool ignoreFailure = false) {
    const Ptr<T> step = AutomationStepInfo::GetInstance<T>();
    return AddStep(list, step, step->GetDelayType(), ignoreFailure);
  }
  template <class T>
  static StepList& AddStep(StepList& list, DelayType delayType, bool ignoreFailure = false) {
    return AddStep(list, AutomationStepInfo::GetInstance<T>(), delayType, ignoreFailure);
  }
  static StepList& AddStep(StepList& list, Ptr<AutomationStepInfo> step, DelayType delayType, bool ignoreFailure) {
    list.push_back({step, delayType, ignoreFailure});
    return list;
  }
};

/// A kind of automated work: its steps, and what a task of it needs. One instance a kind, shared by its tasks.
class AutomationTaskInfo : public RefCounted {
 public:
  using Step = AutomationStepInfo::Step;
  using StepList = project::StepList;

  /// A row of the table of kinds.
  struct Kind {
    /// An AutomationTaskTypeCode; for a work selector, see workPlaceTid.
    Tid tid = 0;
    /// For the log.
    std::string_view name;
    /// A work selector's work place: its tid is then the default_task of that AutomationWorkPlaceTable row, read on
    /// first use, 0 without the row.
    Tid workPlaceTid = 0;
    /// A task that has run its last step starts over; otherwise it waits to be re-initialised.
    bool loop = true;
    /// Dynamic properties that the building must have, or the task is refused.
    std::vector<Tid> requiredProperties;
    /// Fills the parameters from the task's associated object; false refuses it. None accepts every task.
    std::function<bool(AutomationTask& task, ParamMap& params)> initTask;
    /// Moves a woken task on for the time it was frozen; it may stop it. None leaves it as it is.
    std::function<void(AutomationTask& task, int64_t unfreezeTime)> onUnfreeze;
    /// After a Failure of a step not marked IgnoreFailure. None restarts the task with the result.
    std::function<void(AutomationTask& task, Ptr<StepResultInfo> result)> onFailed;
    /// An entry of a list by name: a step class, with its own delay rule unless one is given.
    struct StepName {
      StepName(const char* name) : name(name) {}
      StepName(std::string_view name, std::optional<AutomationStepInfo::DelayType> delayType = std::nullopt)
          : name(name), delayType(delayType) {}
      std::string_view name;
      std::optional<AutomationStepInfo::DelayType> delayType;
    };
    /// The step lists by the names of their step classes.
    std::vector<std::vector<StepName>> stepNames;
    /// Builds the step lists, once, when the kind is registered; in place of stepNames.
    std::function<std::vector<StepList>()> stepLists;
  };

  /// The kinds that the scheduler registers, in order; the first of a tid wins. Tests may replace them; a fresh start
  /// puts the game's back.
  static std::vector<Kind> Kinds();
  static void SetKinds(std::vector<Kind> kinds);
  static std::vector<Kind> GameKinds();

  explicit AutomationTaskInfo(Kind kind) : m_Kind(std::move(kind)) {}

  /// The registry's key.
  Tid GetTid() const;
  bool Loop() const { return m_Kind.loop; }
  const Kind& GetKind() const { return m_Kind; }
  const std::vector<StepList>& StepLists() const { return m_StepLists; }

  /// Builds the step lists. Once, before any task runs; throws for a list that names an unknown step.
  void Initialize();
  /// Appends a list: the first saved is list 0.
  void SaveStepList(const StepList& stepList) { m_StepLists.push_back(stepList); }
  /// Which match of the task's entity in an AutomationTaskFlowTable row a run-flow step takes.
  int32_t GetFlowTidTableOffset(const AutomationTask&) const { return 0; }
  /// For a Failure: restarts the task with the result, unless the kind says otherwise.
  void OnFailed(AutomationTask& task, Ptr<StepResultInfo> result);
  bool InitTask(AutomationTask& task, ParamMap& params);
  /// One step of a due task, taken off the list. Worker thread, under the scheduler's lock.
  void Run(AutomationTask& task);
  /// Turns a step's result into the task's next move, and recycles the result.
  void RunEndProcess(const Step& step, AutomationTask& task, Ref<StepResultInfo> result);
  void OnUnfreeze(AutomationTask& task, int64_t unfreezeTime);
  /// After the current step's inputs changed: moves the task by the change of its delay, unless it is frozen.
  void RefreshDelay(AutomationTask& task);
  /// The next `offset` steps, `delayMs` after the task's ExecuteTime.
  static void MoveStep(AutomationTask& task, int64_t delayMs, int32_t offset);

  /// Whenever a task is at its first step on entering Run. Worker thread.
  [[clang::no_destroy]] static inline Event<Ptr<AutomationTask>> OnTaskStart;

 private:
  const Kind m_Kind;
  std::vector<StepList> m_StepLists;
  mutable std::atomic<Tid> m_Tid = -1;
};

/// One running piece of automated work. Pooled: New takes one, Recycle gives it back and bumps Generation, so that a
/// continuation that kept a Ref can tell that its task is gone.
class AutomationTask : public RefCounted {
 public:
  /// A task of the kind registered under `taskTid`, for a building's entity or an insect; none when there is no such
  /// kind or it refuses.
  static Ref<AutomationTask> New(Ptr<RefCounted> associatedObject, Tid taskTid);
  /// An insect's task of the work that its record names, due when the record says the insect last worked.
  static Ref<AutomationTask> New(Ptr<RefCounted> insect, const rules::DSInsectWorkData& workData);
  /// Free tasks, for tests.
  static size_t PoolSize();

  void Recycle();
  /// Back to the origin when `overrideTaskInfo` is none. False when the new info refuses the task.
  bool ReInit(Ptr<AutomationTaskInfo> overrideTaskInfo);
  bool ReInit(Tid taskInfoTid);
  /// Starts its steps over; the parameters stay.
  void ResetTemp();

  Ptr<AutomationTaskInfo> TaskInfo() const { return m_OverrideTaskInfo ? m_OverrideTaskInfo : m_OriginTaskInfo; }
  void SetTaskInfo(Ptr<AutomationTaskInfo> info) { m_OriginTaskInfo = info; }
  Ptr<AutomationTaskInfo> OverrideTaskInfo() const { return m_OverrideTaskInfo; }
  void SetOverrideTaskInfo(Ptr<AutomationTaskInfo> info) { m_OverrideTaskInfo = info; }
  Ptr<AutomationTaskInfo> OriginTaskInfo() const { return m_OriginTaskInfo; }

  /// When it was recycled last; a continuation compares it with the one it began under.
  uint64_t Generation() const { return m_Generation.load(std::memory_order_acquire); }

  void SetTempParam(ParamCode code, Any param) { m_TempParamMap.Set(code, std::move(param)); }
  void SetPersistentParam(ParamCode code, Any param) { m_PersistentParamMap.Set(code, std::move(param)); }
  /// In the temporary parameters, then in those of the task info; a value of another type counts as absent. Each
  /// read that finds nothing leaves `value` at the type's default.
  template <class T>
  bool TryGetParam(ParamCode code, T& value) const {
    return TryIn(m_TempParamMap, code, value) || TryIn(m_ParamMap, code, value);
  }
  template <class T>
  bool TryGetPersistentParam(ParamCode code, T& value) const {
    return TryIn(m_PersistentParamMap, code, value);
  }
  /// Removes the entry whatever its type; true only when it was a T.
  template <class T>
  bool DelPersistentParam(ParamCode code, T& value) {
    const bool found = TryIn(m_PersistentParamMap, code, value);
    m_PersistentParamMap.Remove(code);
    return found;
  }
  /// The object it works for, when it is a T.
  template <class T>
  Ptr<T> GetAssociatedObject() const {
    return As<T>(m_AssociatedObject.Get());
  }
  Ptr<RefCounted> AssociatedObject() const { return m_AssociatedObject; }
  const ParamMap& Params() const { return m_ParamMap; }
  const ParamMap& TempParams() const { return m_TempParamMap; }

  /// Raised once when the task is recycled, then cleared.
  Event<Ptr<AutomationTask>> Recycling;
  /// Raised once when its temporary state is reset, then cleared: steps detach their listeners here.
  Event<> ClearListening;

  int32_t StepListIndex = 0;
  /// When its current step is due. A running schedule: each delay is added to it, not to the clock.
  int64_t ExecuteTime = 0;
  uint32_t Step = 0;
  /// How far the delays of the current block have been paid.
  uint32_t VirtualStep = 0;
  /// The delay of the current DelayAndRun step has been waited for.
  bool RunNextStep = false;
  /// Stopped while in the list; the pass recycles it when it comes due.
  bool IsStopped = false;
  bool FailedLastTime = false;
  int64_t CurrentStepDelay = 0;

 private:
  friend class AutomationTaskManager;

  template <class T>
  static bool TryIn(const ParamMap& map, ParamCode code, T& value) {
    const Any* found = map.Find(code);
    if (!found || !found->Is<T>()) {
      value = T();
      return false;
    }
    value = found->Get<T>();
    return true;
  }
  static Ref<AutomationTask> Take();

  Ref<RefCounted> m_AssociatedObject;
  Ref<AutomationTaskInfo> m_OverrideTaskInfo;
  Ref<AutomationTaskInfo> m_OriginTaskInfo;
  ParamMap m_ParamMap;
  ParamMap m_PersistentParamMap;
  ParamMap m_TempParamMap;
  std::atomic<uint64_t> m_Generation = 0;
  bool m_Pooled = false;

  // The scheduler's: where the task is in its list. Under its lock.
  bool m_InList = false;
  std::multimap<int64_t, Ref<AutomationTask>>::iterator m_Position;
};

}  // namespace project
