/*
 * Drives the dots of tasks, automation and the guide. Each Initialize reads its starting data and
 * subscribes to the events that can change the answer, and UpdateState turns a cached flag or, for
 * the task leaf, a fresh check into a state. The two guide leaves share one template, which asks
 * the leaf's static Exists whether the id is valid and Matches whether the dot is due.
 */
#include "project/bound/red_dot/tasks.h"

#include "binding/decorator/assert_task_state.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/singletons/state_singleton.h"
#include "project/singletons/task_books/guide_task.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/guides.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/sprites.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

bool RedDotTaskIsCompleteAndInputEnough::Initialize() {
  if (!TaskTable::Get(param())) return false;
  m_InputTides.clear();
  const auto catalogue = TaskManager::Catalogue();
  // Without a catalogue or an input package the set stays empty, and the task is then treated as
  // one that takes nothing.
  if (const RowPtr<ResourcePackageTable> input =
          ResourcePackageTable::Get(catalogue ? catalogue->GetTaskInput(param()) : 0)) {
    m_InputTides.insert(input->resource.begin(), input->resource.end());
  }
  // The state follows the task and what it takes, so that the dot comes when the task can be handed in and goes when
  // it has been.
  using Tasks = TaskHandleAutoComplete;
  const auto onTask = [this](Ptr<Task> task) {
    if (task && task->Tid() == param()) UpdateState();
  };
  // onTask is captured by copy, since it is a local and the subscription outlives this call.
  m_Subscriptions.push_back(Tasks::TaskStateChangeEvent.Subscribe(
      this, [onTask](Ptr<Task> task, Task::State, Task::State) { onTask(task); }));
  m_Subscriptions.push_back(Tasks::TaskCompleteEvent.Subscribe(this, onTask));
  m_Subscriptions.push_back(Tasks::TaskUnCompleteEvent.Subscribe(this, onTask));
  // A task without input depends on its own events alone, so stock changes are not followed for
  // it.
  if (!m_InputTides.empty()) {
    m_Subscriptions.push_back(
        Tasks::ResourceCountChangedEvent.Subscribe(this, [this](Tid, Ptr<Resource> stack, int64_t, int64_t) {
          if (stack && m_InputTides.contains(stack->Tid())) UpdateState();
        }));
    // This handler takes no arguments, so any currency change triggers a new check, whether or not
    // the input contains that currency.
    m_Subscriptions.push_back(Tasks::CurrencyCountChangedEvent.Subscribe(this, [this] { UpdateState(); }));
  }
  return true;
}

void RedDotTaskIsCompleteAndInputEnough::OnRelease() { m_Subscriptions.clear(); }

void RedDotTaskIsCompleteAndInputEnough::UpdateState() {
  using Assert = DDAssertTaskState;
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  const Ref<Task> task = tasks ? tasks->GetTask(param()) : nullptr;
  // A task without a live instance is still checked, with uid 0. Without a task manager or
  // catalogue the check is not made and the dot is None.
  const bool ready = tasks && TaskManager::Catalogue() &&
                     Assert::CalcTaskState(Assert::TaskState::CompleteAndInputEnough, param(), task ? task->Uid() : 0);
  SetState(ready ? State::Strong : State::None);
}

bool RedDotHasAutomationShipMainExp::Initialize() {
  using Prop = logic::DynamicPropertyCode;
  // The property may not exist yet, so the flag starts out false until Follow reads the real
  // count.
  m_HasExp = false;
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  WaitToFollow(m_Wait, logic ? logic->GetDynamicProperties() : nullptr, Prop::G_AUTOMATION_SHIP_MAIN_EXP_COUNT,
               &RedDotHasAutomationShipMainExp::Follow);
  return true;
}

void RedDotHasAutomationShipMainExp::Follow(Ptr<Int64> count) {
  m_Count = count;
  m_HasExp = count->Value() > 0;
  m_OnValueChange = count->OnValueChanged.Subscribe(this, [this](Ptr<Object>, const int64_t&, const int64_t& value) {
    // Only crossing zero matters: 3 to 5 returns here, 5 to 0 goes on and takes the dot away.
    if ((value > 0) == m_HasExp) return;
    m_HasExp = value > 0;
    UpdateState();
  });
}

void RedDotHasAutomationShipMainExp::OnRelease() {
  m_HasExp = false;
  m_OnValueChange.End();
  m_Count = nullptr;
  m_Wait.Stop();
}

bool RedDotAutomationBubbleNoEnough::Initialize() {
  // The event reports changes only, so the present state is read first.
  m_NoEnough = EntityAutomationState::BubbleNoEnough();
  // The automation steps raise it on the worker too; the dots are the main thread's.
  m_Subscription = EntityAutomationState::OnBubbleNoEnoughStateChanged.Subscribe(this, [this](bool lacking) {
    const auto apply = [this, lacking] {
      // The node may have been released between the event and this run on the main thread, so
      // liveness is checked here and not when the event arrives.
      if (!m_Live) return;
      m_NoEnough = lacking;
      UpdateState();
    };
    const Ptr<ThreadManager> threads = ThreadManager::Instance();
    // With no thread manager there is nowhere to post to, and the change is applied on the calling
    // thread.
    if (!threads) return apply();
    threads->DoInMainThread(this, apply, "RedDotAutomationBubbleNoEnough.OnBubbleNoEnoughStateChanged");
  });
  return true;
}

template <class T>
bool RedDotGuideMatched<T>::Initialize() {
  if (!T::Exists(this->param())) return false;
  m_Matched = T::Matches(this->param());
  m_OnTask = GuideTask::OnCurrentTaskChanged.Subscribe(this, &RedDotGuideMatched::Recompute);
  m_OnActive = GuideTask::OnTaskActiveChanged.Subscribe(this, &RedDotGuideMatched::Recompute);
  return true;
}

template <class T>
void RedDotGuideMatched<T>::Recompute() {
  // The match is worked out anew from the guide's current state, so both events can share this
  // handler.
  m_Matched = T::Matches(this->param());
  UpdateState();
}

namespace {
// Hiding the guide or completing its task makes both guide leaves stop matching, whatever their
// id.
bool GuideShown() { return GuideTask::DisplayState() && !GuideTask::TaskCompleted(); }
}  // namespace

bool RedDotGuideTaskReddotSpriteMatched::Exists(Tid spriteTid) { return bool(SpriteTable::Get(spriteTid)); }

bool RedDotGuideTaskReddotSpriteMatched::Matches(Tid spriteTid) {
  const RowPtr<GuideTaskTable> task = GuideTaskTable::Get(GuideTask::CurrentTask());
  return GuideShown() && task && task->reddot_sprite == spriteTid;
}

bool RedDotGuideTaskTypeActivated::Exists(Tid taskTypeTid) { return bool(GuideTaskTypeTable::Get(taskTypeTid)); }

bool RedDotGuideTaskTypeActivated::Matches(Tid taskTypeTid) {
  return GuideShown() && GuideTask::CurrentTaskGuideType() == taskTypeTid;
}

// The template's bodies are defined here and not in the header, so a new leaf needs its own
// instantiation line.
template class RedDotGuideMatched<RedDotGuideTaskReddotSpriteMatched>;
template class RedDotGuideMatched<RedDotGuideTaskTypeActivated>;

RED_DOT_NODE(RedDotTaskIsCompleteAndInputEnough);
RED_DOT_NODE(RedDotAutomationBubbleNoEnough);
RED_DOT_NODE(RedDotHasAutomationShipMainExp);
RED_DOT_NODE(RedDotAutomationConfigEntry);
RED_DOT_NODE(RedDotGuideTaskReddotSpriteMatched);
RED_DOT_NODE(RedDotGuideTaskTypeActivated);

}  // namespace project
