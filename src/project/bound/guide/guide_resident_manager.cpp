/*
 * Plays a talk again and again for as long as its task runs. Once the guide table is loaded and
 * the player is logged in, guides whose tasks already run get a timer, and later task state
 * changes arm or disarm the rest. A timer that ends stamps the guide's global variable, waits for
 * a free screen, hands the talk to the provider and follows it to its end. Then the trigger event
 * is raised and the guide is armed anew if its task still runs, which is what makes the reminder
 * repeat.
 */
#include "project/bound/guide/guide_resident_manager.h"

#include "display/ui/canvas.h"
#include "forms/form/form_manager.h"
#include "orvanta/data_structure/reference.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/global_variable.h"
#include "project/bound/guide/guide_ids.h"
#include "project/singletons/state_singleton.h"
#include "project/talk_window/talk_controller.h"
#include "rules/table/guides.schema.h"

namespace project {
namespace {

int64_t VariableOf(int64_t guideTid) { return FlipGuideId(guideTid); }

// A missing variable reads as 0, the same as a guide that has not been triggered, so Arm then
// picks the first delay.
int64_t LastTrigger(int64_t guideTid) {
  const Ptr<Int64> time = As<Int64>(GlobalVariable::GetVariable(VariableOf(guideTid)));
  return time ? time->Value() : 0;
}

/// Whether a talk runs or an ordinary form covers the screen.
bool ScreenBusy() {
  if (TalkController::IsShowing()) return true;
  for (const Ptr<Form>& form : FormManager::AllForms()) {
    const Ptr<Canvas> canvas = form->Owner()->FindComponent<Canvas>();
    // Integer division sorts layers into bands of 1000: 2005 and 2990 share band 2, while 3000 is
    // in the next.
    if (form->Layer() / 1000 == FormManager::DefaultLayer / 1000 && canvas && canvas->Enabled()) return true;
  }
  return false;
}

}  // namespace

void GuideResidentManager::OnFirstFrame() { StartRoutine(Start(this)); }

Routine GuideResidentManager::Start(Weak<GuideResidentManager> self) {
  co_await Wait::Until("the resident guides",
                       [] { return GuideResidentInfoTable::s_Table.IsLoaded() && ready::LoggedIn(); });
  // The component may have been destroyed during the wait, so the weak pointer is resolved only
  // now.
  if (const Ptr<GuideResidentManager> manager = self) manager->Load();
}

void GuideResidentManager::Load() {
  for (const auto& row : GuideResidentInfoTable::Get()) {
    // Without a task nothing would start or stop the guide.
    if (row.task == 0) continue;
    m_TaskGuideMap[row.task].push_back(row.tid);
    // Tasks that run already had their state change before the subscription below, so their guides
    // are armed here.
    if (TaskRunning(row.tid)) Arm(row.tid);
  }
  m_TaskState = TaskHandleAutoComplete::TaskStateChangeEvent.Subscribe(this, &Self::OnTaskStateChange);
}

void GuideResidentManager::OnDestroyed() {
  m_TaskState = {};
  // The timer callbacks hold a bare this, so no pending timer may outlive the component.
  for (const auto& [guide, timer] : m_GuideTimerMap) TimerManager::Remove(timer);
  m_GuideTimerMap.Clear();
}

bool GuideResidentManager::TaskRunning(int64_t guideTid) const {
  const auto row = GuideResidentInfoTable::Get(guideTid);
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  return row && tasks && tasks->IsRunning(row->task);
}

void GuideResidentManager::OnTaskStateChange(Ptr<Task> task, TaskState, TaskState now) {
  if (!task) return;
  const std::vector<int64_t>* guides = m_TaskGuideMap.Find(task->Tid());
  if (!guides) return;
  for (const int64_t guide : std::vector<int64_t>(*guides)) {
    // Any state but Start cancels the guide's timer.
    if (now == TaskState::Start) {
      Arm(guide);
    } else {
      Disarm(guide);
    }
  }
}

void GuideResidentManager::Arm(int64_t guideTid) {
  const auto row = GuideResidentInfoTable::Get(guideTid);
  if (!row) return;
  // The full delay counts from this call; time passed since the last trigger is not taken off.
  // With an interval of 60, a guide triggered 50 seconds ago still waits 60.
  const auto seconds = static_cast<int32_t>(LastTrigger(guideTid) == 0 ? row->first_time : row->interval);
  // Keeps one timer for each guide: arming again drops the pending one and starts the delay over.
  // The id is read before the map entry it lies in is removed.
  if (const uint32_t* pending = m_GuideTimerMap.Find(guideTid)) {
    TimerManager::Remove(*pending);
    m_GuideTimerMap.Remove(guideTid);
  }
  // The table holds seconds and the timer takes milliseconds, so 30 becomes 30000; a negative
  // delay is raised to 0 before the unsigned cast.
  const uint32_t timer = TimerManager::Add(
      this, static_cast<uint32_t>(std::max(seconds, 0)) * 1000u, 0, 1, [this, guideTid] { OnTimer(guideTid); },
      "GuideResidentManager.Register");
  m_GuideTimerMap.Set(guideTid, timer);
}

// Stops the timer and withdraws the guide as the last triggered one. A talk already handed on is
// not stopped here; WaitForTalk asks for the task's state before it arms again.
void GuideResidentManager::Disarm(int64_t guideTid) {
  if (TriggeredGuideId == guideTid) TriggeredGuideId = 0;
  if (const uint32_t* pending = m_GuideTimerMap.Find(guideTid)) {
    TimerManager::Remove(*pending);
    m_GuideTimerMap.Remove(guideTid);
  }
}

void GuideResidentManager::OnTimer(int64_t guideTid) {
  // The entry goes first, so IsArmed is false from here until the talk has ended and Arm is called
  // again.
  if (const uint32_t* pending = m_GuideTimerMap.Find(guideTid)) {
    TimerManager::Remove(*pending);
    m_GuideTimerMap.Remove(guideTid);
  }
  // Stamped when the timer ends, not when the talk does. From now on Arm finds a value other than
  // 0 and takes the interval instead of the first delay.
  if (const Ref<Object> time = GlobalVariable::GetVariable(VariableOf(guideTid)))
    time->SetValue(Any(Time::NowMillisecond()));
  DoTalk(guideTid);
}

void GuideResidentManager::DoTalk(int64_t guideTid) {
  if (ScreenBusy()) {
    // Tries again a frame later, for as long as something covers the screen.
    RoutineUtility::DelayOneFrame(this, [this, guideTid] { DoTalk(guideTid); }, "TimerManager.DoTalk");
    return;
  }
  const auto row = GuideResidentInfoTable::Get(guideTid);
  if (!row) return;
  if (const Ptr<DPStorageForInt64> storage = talkIdProvider) {
    // Passing through 0 makes the value change even when the same talk is handed over twice in a
    // row.
    storage->SetValue(int64_t{0});
    storage->SetValue(row->talk);
  }
  StartRoutine(WaitForTalk(this, guideTid, row->talk));
}

Routine GuideResidentManager::WaitForTalk(Weak<GuideResidentManager> self, int64_t guideTid, int64_t talk) {
  // Gives the window the rest of this frame to wake before the talk is handed over a second time.
  co_await Wait::EndOfFrame();
  // The window may take frames to wake: the talk is handed to it again until it does, and then shown to its end.
  for (Ptr<TalkController> controller = TalkController::Instance(); controller && !controller->IsRunning();
       controller = TalkController::Instance()) {
    const Ptr<GuideResidentManager> waiting = self;
    if (!waiting) co_return;
    if (const Ptr<DPStorageForInt64> storage = waiting->talkIdProvider) {
      storage->SetValue(int64_t{0});
      storage->SetValue(talk);
    }
    // Looked at again once that frame's late pass, which wakes the window, is over.
    co_await Wait::EndOfFrame();
  }
  while (TalkController::IsShowing()) co_await Wait::NextFrame();
  const Ptr<GuideResidentManager> manager = self;
  if (!manager) co_return;
  // Set before the event, so that its handlers already find the id here.
  TriggeredGuideId = guideTid;
  TriggerEvent(guideTid);
  // Arming after the talk makes the interval run from its end: a talk of 20 seconds with an
  // interval of 60 starts about 80 seconds after the last start.
  if (manager->TaskRunning(guideTid)) manager->Arm(guideTid);
}

DESCRIBE(GuideResidentManager, "Project.Effect").Field(FIELD(talkIdProvider));

}  // namespace project
