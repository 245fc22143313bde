/*
 * Computes the dots for tasks that can be handed in, for automation short of bubbles and for the
 * current guide task. Each node takes its starting value or builds its filters in Initialize,
 * subscribes to the events that can change the result, and recomputes when one arrives. The guide
 * dots share RedDotGuideMatched, whose type parameter supplies Exists to accept the id and Matches
 * to test it against the current guide task.
 */
#include "project/red_dot/tasks.h"

#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "project/automation/entity_automation_state.h"
#include "project/singletons/guide_task.h"
#include "project/table/guides.schema.h"
#include "project/table/resource.schema.h"
#include "project/table/sprites.schema.h"
#include "project/table/tasks.schema.h"
#include "tarnwick/data_rendering/decorator/assert_task_state.h"

namespace project {

bool RedDotTaskIsCompleteAndInputEnough::Initialize() {
  if (!TaskTable::Get(param())) return false;
  // Cleared so that a repeated Initialize does not keep the input of an earlier one.
  m_InputTides.clear();
  const auto catalogue = TaskManager::Catalogue();
  // Without a catalogue the package id is 0; when no row is found the input set stays empty.
  if (const RowPtr<ResourcePackageTable> input =
          ResourcePackageTable::Get(catalogue ? catalogue->GetTaskInput(param()) : 0)) {
    m_InputTides.insert(input->resource.begin(), input->resource.end());
  }
  // The state follows the task and what it takes, so that the dot comes when the task can be handed in and goes when
  // it has been.
  using Tasks = TaskHandleAutoComplete;
  // The events report any task, so this filter passes on only the node's own. It captures just the
  // node, so the copies held by the subscriptions outlive this call.
  const auto onTask = [this](Ptr<Task> task) {
    if (task && task->Tid() == param()) UpdateState();
  };
  m_Subscriptions.push_back(Tasks::TaskStateChangeEvent.Subscribe(
      this, [onTask](Ptr<Task> task, Task::State, Task::State) { onTask(task); }));
  m_Subscriptions.push_back(Tasks::TaskCompleteEvent.Subscribe(this, onTask));
  m_Subscriptions.push_back(Tasks::TaskUnCompleteEvent.Subscribe(this, onTask));
  // A task that takes no resources cannot be affected by their counts, so those events are
  // followed only when there is input.
  if (!m_InputTides.empty()) {
    m_Subscriptions.push_back(
        Tasks::ResourceCountChangedEvent.Subscribe(this, [this](Tid, Ptr<Resource> stack, int64_t, int64_t) {
          if (stack && m_InputTides.contains(stack->Tid())) UpdateState();
        }));
    // This handler is not told which currency changed, so each change recomputes the state.
    m_Subscriptions.push_back(Tasks::CurrencyCountChangedEvent.Subscribe(this, [this] { UpdateState(); }));
  }
  return true;
}

void RedDotTaskIsCompleteAndInputEnough::OnRelease() { m_Subscriptions.clear(); }

void RedDotTaskIsCompleteAndInputEnough::UpdateState() {
  using Assert = DDAssertTaskState;
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  const Ref<Task> task = tasks ? tasks->GetTask(param()) : nullptr;
  // The manager and the catalogue must both exist before the state is calculated. A task that the
  // manager does not hold is passed with uid 0.
  const bool ready = tasks && TaskManager::Catalogue() &&
                     Assert::CalcTaskState(Assert::TaskState::CompleteAndInputEnough, param(), task ? task->Uid() : 0);
  SetState(ready ? State::Strong : State::None);
}

bool RedDotAutomationBubbleNoEnough::Initialize() {
  // The event tells only of later changes, so the present value is read first.
  m_NoEnough = EntityAutomationState::BubbleNoEnough();
  m_Subscription = EntityAutomationState::OnBubbleNoEnoughStateChanged.Subscribe(this, [this](bool lacking) {
    m_NoEnough = lacking;
    UpdateState();
  });
  return true;
}

template <class T>
bool RedDotGuideMatched<T>::Initialize() {
  if (!T::Exists(this->param())) return false;
  // The first match is worked out here; afterwards a change of the current task or of its activity
  // leads to Recompute.
  m_Matched = T::Matches(this->param());
  m_OnTask = GuideTask::OnCurrentTaskChanged.Subscribe(this, &RedDotGuideMatched::Recompute);
  m_OnActive = GuideTask::OnTaskActiveChanged.Subscribe(this, &RedDotGuideMatched::Recompute);
  return true;
}

template <class T>
void RedDotGuideMatched<T>::Recompute() {
  m_Matched = T::Matches(this->param());
  UpdateState();
}

namespace {
// Both guide dots need this: a guide that is not displayed, or whose task is completed, matches
// nothing.
bool GuideShown() { return GuideTask::DisplayState() && !GuideTask::TaskCompleted(); }
}  // namespace

bool RedDotGuideTaskReddotSpriteMatched::Exists(Tid spriteTid) { return bool(SpriteTable::Get(spriteTid)); }

bool RedDotGuideTaskReddotSpriteMatched::Matches(Tid spriteTid) {
  const RowPtr<GuideTaskTable> task = GuideTaskTable::Get(GuideTask::CurrentTask());
  // With a reddot_sprite of 12 in the current task's row, only the node for sprite 12 matches;
  // without a row none does.
  return GuideShown() && task && task->reddot_sprite == spriteTid;
}

bool RedDotGuideTaskTypeActivated::Exists(Tid taskTypeTid) { return bool(GuideTaskTypeTable::Get(taskTypeTid)); }

bool RedDotGuideTaskTypeActivated::Matches(Tid taskTypeTid) {
  return GuideShown() && GuideTask::CurrentTaskGuideType() == taskTypeTid;
}

template class RedDotGuideMatched<RedDotGuideTaskReddotSpriteMatched>;
template class RedDotGuideMatched<RedDotGuideTaskTypeActivated>;

}  // namespace project
