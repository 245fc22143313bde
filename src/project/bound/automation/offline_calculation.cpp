// The replay of an absence: on login the tasks run through the time that passed while the game was closed, between
// the processors' start and end passes, before the online run takes over.
#include "project/bound/automation/automation_task_manager.h"

#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/bound/automation/offline_calc_processor.h"
#include "rules/logic/automation/execute_time.h"
#include "rules/logic/properties.schema.h"

namespace project {
namespace {

using logic::DynamicPropertyCode;

constexpr ProfilerTag kStartOfflineCalcTag = "AutomationTaskManager.StartOfflineCalc";

// Also false when there is no ThreadManager instance.
bool OnWorkerThread() {
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  return threads && threads->IsWorkerThread();
}

}  // namespace

// With a scheduler, its own state object decides, and one that is not set counts as replaying:
// null gives true. Without a scheduler, the answer is the static value that SetOfflineCalcState
// stores.
bool AutomationTaskManager::OfflineCalcState() {
  const Ptr<AutomationTaskManager> self = Instance();
  if (!self) return s_StateWithoutScheduler;
  const std::lock_guard lock(self->m_StateMutex);
  return !self->m_OfflineCalcState || self->m_OfflineCalcState->Value();
}

ON_LOAD(OfflineCalcSource) {
  OfflineCalc::SetSource(
      {[] { return static_cast<bool>(AutomationTaskManager::Instance()); }, &AutomationTaskManager::OfflineCalcState});
}

// The exchange hands back the old value, so the change is announced once: going from false to true
// and then setting true again calls OnOfflineCalcStateChanged a single time.
void AutomationTaskManager::SetOfflineCalcState(bool replaying) {
  if (s_StateWithoutScheduler.exchange(replaying) != replaying) OnOfflineCalcStateChanged(replaying);
}

void AutomationTaskManager::ComputeOfflineCalcEndTime() {
  const Lock lock(m_Mutex);
  const int64_t start = ValueOf(m_AutomationCalcStartTime), oneTime = ValueOf(m_AvailableTimeOneTime);
  try {
    m_OfflineCalcEndTime = logic::CUFInsectCheckInsectExecuteTime::GetOfflineCalcEndTime(start, oneTime);
  } catch (const std::exception& error) {
    // Without its row there is no free time; the replay must still start and end, or the login would wait for good.
    base::Log::Error("[自动化] 离线计算的免费时间: {0}", error.what());
    // A start of 1000 and a one-time allowance of 500 end the replay at 1500; the saturating sum
    // keeps very large values from wrapping round.
    m_OfflineCalcEndTime = SaturatingAdd(start, oneTime);
  }
}

void AutomationTaskManager::OnAvailableTimeOneTimeChanged(Ptr<Object>, const int64_t&, const int64_t&) {
  // Once the replay is done its end is settled, and later changes leave it alone.
  if (!m_OfflineCalcDone) ComputeOfflineCalcEndTime();
}

bool AutomationTaskManager::AddProcessor(Ptr<IOfflineCalcProcessor> processor) {
  const Lock lock(m_Mutex);
  if (!processor) return false;
  // A processor listed twice would count twice in m_ProcessingCount, while AddUnique hooks the
  // handler once and the first completion removes it, so the count might not reach zero and the
  // pass would hang.
  if (std::ranges::any_of(m_OfflineCalcProcessorList, [&](const auto& each) { return Same(each, processor); }))
    return false;
  m_OfflineCalcProcessorList.emplace_back(processor);
  return true;
}

void AutomationTaskManager::StartOfflineCalc() {
  if (!OnWorkerThread()) {
    ThreadManager::Instance()->Do(
        this,
        [this, session = m_Session.load()] {
          // The call belongs to the session in which it was queued; if another has begun since, it
          // is dropped.
          if (session == m_Session) StartOfflineCalc();
        },
        kStartOfflineCalcTag);
    return;
  }
  // With no absence to replay, both processor passes are skipped.
  if (!OfflineCalcState()) return StartOnlineCalc();
  std::vector<Ref<IOfflineCalcProcessor>> processors;
  {
    // The whole replay holds the lock, so that nothing changes the list while it runs.
    const Lock lock(m_Mutex);
    // Without tasks there is nothing to replay, but the end pass still runs. It locks m_Mutex
    // again on this thread, so the mutex has to be re-entrant.
    if (m_TaskList.empty()) return OfflineCalculationPostProcessing();
    processors = m_OfflineCalcProcessorList;
    // Set before the loop, since a processor may complete inside its own CalcStartProcess and the
    // handler counts down at once.
    m_ProcessingCount = static_cast<int32_t>(processors.size());
    if (processors.empty()) {
      RunReplayPass();
      return OfflineCalculationPostProcessing();
    }
    for (const Ref<IOfflineCalcProcessor>& processor : processors) {
      processor->OnCalcStartProcessComplete.AddUnique(this, &Self::OnStartProcessComplete);
      processor->CalcStartProcess();
    }
  }
}

void AutomationTaskManager::RunReplayPass() { UpdateInternal(std::numeric_limits<int32_t>::max()); }

// Three processors take the count from 3 to 0, and the third completion runs the replay, so the
// tasks do not advance before the last start process has finished.
void AutomationTaskManager::OnStartProcessComplete(Ptr<IOfflineCalcProcessor> processor) {
  processor->OnCalcStartProcessComplete.Remove(this, &Self::OnStartProcessComplete);
  if (--m_ProcessingCount != 0) return;
  const Lock lock(m_Mutex);
  RunReplayPass();
  OfflineCalculationPostProcessing();
}

void AutomationTaskManager::OfflineCalculationPostProcessing() {
  // Lets the end pass begin once. The flag also goes up before the available time is released, so
  // a late change of it no longer recomputes the end time.
  if (m_OfflineCalcDone.exchange(true)) return;
  std::vector<Ref<IOfflineCalcProcessor>> processors;
  {
    const Lock lock(m_Mutex);
    m_AvailableTimeHandler = {};
    m_AvailableTimeOneTime = nullptr;
    processors = m_OfflineCalcProcessorList;
  }
  // The start pass's counter serves the end pass too, so the two must not overlap.
  m_ProcessingCount = static_cast<int32_t>(processors.size());
  if (processors.empty()) return StartOnlineCalc();
  for (const Ref<IOfflineCalcProcessor>& processor : processors) {
    processor->OnCalcEndProcessComplete.AddUnique(this, &Self::OnEndProcessComplete);
    processor->CalcEndProcess();
  }
}

void AutomationTaskManager::OnEndProcessComplete(Ptr<IOfflineCalcProcessor> processor) {
  processor->OnCalcEndProcessComplete.Remove(this, &Self::OnEndProcessComplete);
  if (--m_ProcessingCount == 0) StartOnlineCalc();
}

void AutomationTaskManager::StartOnlineCalc() {
  EntityAutomationState::StartOnlineCalc();
  // What fell due outside the replayed window is not made up: all of it is due now, once.
  RaiseListTo(Time::NowMillisecond());
  m_NormalUpdate = true;
}

void AutomationTaskManager::OnBreak(Ptr<IOfflineCalcProcessor>) {
  if (OfflineCalcState()) m_BreakUpdate = true;
}

void AutomationTaskManager::OnOfflineCalcStateChange(Ptr<Object>, const bool&, const bool& newValue) {
  if (!newValue) {
    const std::lock_guard lock(m_StateMutex);
    m_OfflineCalcStateHandler = {};
    // A fresh object rather than null, because OfflineCalcState reads null as still replaying. The
    // lock ends with this block, so whoever is told of the change below can call OfflineCalcState,
    // which takes the same mutex.
    m_OfflineCalcState = Boolean::New();
  }
  OnOfflineCalcStateChanged(newValue);
}

}  // namespace project
