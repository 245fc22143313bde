// Small pieces that the buildings' steps share: reading the task's inputs, moving on, parking, listening.
#pragma once

#include "project/bound/automation/automation_task.h"
#include "project/bound/automation/selection_steps.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/plain_value.h"

namespace project::step {

/// Moves the task to its next step, due at once, and says so.
inline Ref<StepResultInfo> Advance(AutomationTask& task) {
  AutomationTaskInfo::MoveStep(task, 0, 1);
  return StepResultInfo::Success();
}

/// A Failure parked on these conditions, in this order.
inline Ref<StepResultInfo> FrozenOn(std::initializer_list<std::pair<FreezeType, int64_t>> conditions) {
  Ref<StepResultInfo> result = StepResultInfo::Failure();
  for (const auto& [type, id] : conditions) result->AddFreezeData(type, id);
  return result;
}

/// The task's Entity parameter; none when it has none.
inline Ref<Entity> EntityOf(const AutomationTask& task) {
  Ref<Entity> entity;
  task.TryGetParam(ParamCode::Entity, entity);
  return entity;
}

/// A 64-bit parameter, 0 when absent.
inline int64_t Int64Of(const AutomationTask& task, ParamCode code) {
  int64_t value = 0;
  task.TryGetParam(code, value);
  return value;
}

/// An observable list of Int64 as plain values; none when the task has no such list.
inline std::optional<std::vector<int64_t>> ListOf(const AutomationTask& task, ParamCode code) {
  Ref<List<Int64>> list;
  if (!task.TryGetParam(code, list) || !list) return std::nullopt;
  return ToPlain(list);
}

/// A dynamic property of the entity as a T, none when absent or of another class.
template <class T>
Ref<T> PropertyOf(Ptr<const Entity> entity, Tid property) {
  return entity ? As<T>(entity->DynamicPropertyMap()->GetItem(property)) : nullptr;
}

/// Ends a subscription when the task's temporary state is reset; the handler list is replaced atomically.
inline void EndOnClear(AutomationTask& task, Subscription subscription) {
  auto held = std::make_shared<Subscription>(std::move(subscription));
  task.ClearListening.Add([held] { held->End(); });
}

/// Whether a handler that a step left on `task` still belongs to the task it was left for: one that went back to its
/// pool since is another. (A reset of the task ends the handlers themselves.) Any thread.
struct TaskPass {
  Ref<AutomationTask> task;
  uint64_t generation = 0;

  explicit TaskPass(AutomationTask& of) : task(&of), generation(of.Generation()) {}
  bool Live() const { return task->Generation() == generation; }
};

}  // namespace project::step

namespace project::step {

/// The storages that a delivery has not tried yet; false when the task keeps no such list.
inline bool TryGetUntriedStorages(const AutomationTask& task, std::vector<Tid>& storages) {
  const Ref<CollectContainerList> list = CollectContainerList::Of(task);
  storages = list ? list->tids : std::vector<Tid>();
  return static_cast<bool>(list);
}

/// Empties the list, when the task has one: the next delivery tries every storage again.
inline void ClearUntriedStorages(AutomationTask& task) {
  if (const Ref<CollectContainerList> list = CollectContainerList::Of(task)) list->tids.clear();
}

}  // namespace project::step
