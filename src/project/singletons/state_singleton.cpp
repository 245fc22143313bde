/*
 * Holds the parts of the game-state singletons that need no template: the task-counting rules, the
 * readiness predicates, the wait for an entity and the start-up loop. TryToDerive asks the
 * predicates once a frame until all hold, then calls Derive a single time. Stop ends that loop for
 * good. The attach and detach functions give TaskWaits and the singletons one way to the task
 * state event.
 */
#include "project/singletons/state_singleton.h"

#include "binding/decorator/assert_task_state.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/scene/other_player_display_manager.h"
#include "rules/base/data_sync_manager.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

// Only AtCalcOver looks at `taskUid`; the other two ask by tid alone.
bool TaskCounts(TaskCounting counting, Tid taskTid, Uid taskUid) {
  switch (counting) {
    case TaskCounting::AtComplete:
      return TaskManager::Instance()->IsComplete(taskTid);
    case TaskCounting::AtOver:
      return TaskManager::Instance()->IsOver(taskTid);
    case TaskCounting::AtCalcOver:
      return DDAssertTaskState::CalcTaskState(DDAssertTaskState::TaskState::Over, taskTid, taskUid);
  }
  throw Error(Format("Unknown task counting {0}", static_cast<int>(counting)));
}

bool IsCountingState(TaskCounting counting, TaskState state) {
  // AtOver and AtCalcOver both wait for Over.
  return state == (counting == TaskCounting::AtComplete ? TaskState::Complete : TaskState::Over);
}

namespace ready {

bool LoggedIn() {
  const Ptr<DataSyncManager> sync = DataSyncManager::Instance();
  return sync && sync->LoginSuccess();
}
bool Tasks() { return static_cast<bool>(TaskManager::Instance()); }
bool Logic() { return static_cast<bool>(TarnwickManager::Instance()); }
bool LogicInitialized() {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  return logic && logic->Initialized();
}
bool Entities() {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  return logic && logic->GetEntities()->Count() > 0;
}
bool Resources() { return static_cast<bool>(ResourceManager::Instance()); }

}  // namespace ready

Ref<Entity> FirstEntityOf(Tid entityTid) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  if (!logic) return nullptr;
  for (const auto& [uid, entity] : logic->GetEntities()) {
    if (entity && entity->Tid() == entityTid && !OtherPlayerDisplayManager::EntityUidSet.Contains(uid)) return entity;
  }
  return nullptr;
}

void EntityWait::Start(Tid entityTid, std::function<void(Ptr<Entity>)> found) {
  Stop();
  if (const Ref<Entity> entity = FirstEntityOf(entityTid)) return found(entity);
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  // Without the logic runtime no wait begins, and Waiting() stays false.
  if (!logic) return;
  m_Subscription = logic->GetEntities()->OnGenericItemAdd.Subscribe(
      [this, entityTid, found](Ptr<Object>, const int64_t& uid, const Ref<Entity>& entity) {
        if (!entity || entity->Tid() != entityTid || OtherPlayerDisplayManager::EntityUidSet.Contains(uid)) return;
        // The wait ends before the call, so that `found` may start a new one on this object
        // without losing it afterwards.
        Stop();
        found(entity);
      });
}

void LogWrongPropertyClass(Tid propertyTid, const TypeInfo& expected, const Ref<Object>& value) {
  Log::Error("Dynamic property {0} is a {1}, not a {2}", propertyTid,
             value ? value->GetTypeInfo().FullName() : "nothing", expected.FullName());
}

void AttachToTaskStateChange(void (*handler)(Ptr<Task>, TaskState, TaskState)) {
  // AddUnique lets TaskWaits attach on every Add and still have its handler called once for each
  // change.
  TaskHandleAutoComplete::TaskStateChangeEvent.AddUnique(handler);
}

void DetachFromTaskStateChange(void (*handler)(Ptr<Task>, TaskState, TaskState)) {
  TaskHandleAutoComplete::TaskStateChangeEvent.Remove(handler);
}

void StateSingletonCore::TryToDerive(Ptr<Singleton> self, std::string_view className) {
  // Nothing sets m_Stopped back, so a retry that was queued before the shutdown ends here.
  if (m_Stopped || m_Derived) return;
  bool ready = !WaitsForLogin() || ready::LoggedIn();
  // Once one test fails, the later predicates are not called in this frame.
  for (const Precondition precondition : Ready()) ready = ready && precondition();
  if (!ready) {
    const ProfilerTag tag = ProfilerTag::Of(Format("{0}.Initialize", className));
    // The name is copied because the view may point into a temporary string, as it does from
    // Initialize, and the retry runs a frame later.
    const std::string name(className);
    RoutineUtility::DelayOneFrame(self, [this, self, name] { TryToDerive(self, name); }, tag);
    return;
  }
  m_Derived = true;
  Derive();
}

void StateSingletonCore::Stop() {
  m_Stopped = true;
  m_Derived = false;
}

}  // namespace project
