// Where a touch becomes a logic flow: flow renderers that check without keeping anything, ignore touches during a
// run, or repeat a failed run; a task renderer that retries ending a task; and the trigger of a given-up retry.
#include "base/system/fresh_start.h"
#include "binding/renderer/flow.h"
#include "binding/renderer/renderer.h"
#include "binding/trigger/trigger.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/common.h"
#include "rules/base/data_sync_manager.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

/// The series of task-over attempts that wait for a login.
[[clang::no_destroy]] std::vector<std::shared_ptr<Subscription>> s_Reconnects;
ON_FRESH_START(TaskOverRetries) { s_Reconnects.clear(); }

/// A flow renderer that counts the touches of a run in flight, from none each time it is enabled or disabled.
class LockedFlowRenderer : public DRTarnwickDo {
 protected:
  int32_t m_Lock = 0;

  void OnEnabled() override {
    DRTarnwickDo::OnEnabled();
    m_Lock = 0;
  }
  void OnDisabled() override {
    DRTarnwickDo::OnDisabled();
    m_Lock = 0;
  }
};

}  // namespace

/// Only says whether the flow would succeed: it runs on the worker thread inside a transaction that is always rolled
/// back. Touches during a run each get a check of their own, one after another.
class DRTarnwickDoCheck : public LockedFlowRenderer {
  REFLECTED(DRTarnwickDoCheck);

 public:
  /// With `lockState`, a new request; without, the turn of one that has been waiting.
  void Do(bool lockState) {
    if (!CanRun()) {
      if (!lockState) m_Lock = 0;  // nothing would start those that wait
      return;
    }
    if (lockState && m_Lock++ > 0) return;
    if (!StartRun({this, &Self::Finish})) Abandon();
  }

 private:
  void Execute() override { Do(true); }

  void Run(FlowRequest request, Completion done) override {
    ThreadManager::Instance()->Do(
        this,
        [request = std::move(request), show = showError]() mutable {
          TransactionManager& transactions = *TransactionManager::Instance();
          transactions.Start();
          bool result = false;
          try {
            result = TarnwickManager::Instance()->DoClient(request.entityUid, request.flowTid, std::move(request.param),
                                                           show);
          } catch (...) {
            transactions.Break();
            throw;
          }
          transactions.Break();  // nothing that the check changed survives
          return result;
        },
        [done](bool result) { done(result); }, "DRTarnwickDoCheck.Do");
  }

  void Finish() {
    if (m_Lock < 2) {
      m_Lock = 0;
      return;
    }
    --m_Lock;
    Replay();
  }
  /// A waiting request must not be left behind one that could not start.
  void Abandon() {
    m_Lock = std::max(m_Lock - 1, 0);
    if (m_Lock > 0) Replay();
  }
  void Replay() {
    RoutineUtility::EndOfFrameRun(this, [this] { Do(false); }, "DRTarnwickDo.Do");
  }
};
DESCRIBE(DRTarnwickDoCheck, "Project.Tarnwick.DataRenderer");

/// Drops every touch that comes while a run is in flight.
class DRTarnwickDoIgnoreClickContinuously : public LockedFlowRenderer {
  REFLECTED(DRTarnwickDoIgnoreClickContinuously);

 public:
  void Do() {
    if (!CanRun()) return;
    if (m_Lock++ >= 1) return;
    if (!StartRun({this, [this](bool) { m_Lock = 0; }})) m_Lock = std::max(m_Lock - 1, 0);
  }

 private:
  void Execute() override { Do(); }
};
DESCRIBE(DRTarnwickDoIgnoreClickContinuously, "Project.Tarnwick.DataRenderer");

/// Repeats a failed run at the end of the frame until it succeeds or has used its retries, and then gives up with
/// OnRetryFailed. Touches during a run wait their turn. Its counts survive disabling.
class DRTarnwickDoRetryOnFail : public DRTarnwickDo {
  REFLECTED(DRTarnwickDoRetryOnFail);

 public:
  /// Negative: without end.
  int32_t retryCount = -1;
  /// When a request is given up. Handlers may be added and removed on any thread.
  Event<> OnRetryFailed;

  /// With `newRequest`, a new request; without, a retry or the turn of one that has been waiting.
  void Do(bool newRequest) {
    if (!CanRun()) {
      // Nothing would start those that wait: later touches start afresh.
      if (!newRequest) m_RequestCount = m_RetryedCount = 0;
      return;
    }
    if (newRequest && m_RequestCount++ > 0) return;
    if (StartRun({this, &Self::Finish})) return;
    m_RequestCount = std::max(m_RequestCount - 1, 0);
    m_RetryedCount = 0;
    Next();  // a waiting request must not be left behind one that could not start
  }

 private:
  int32_t m_RequestCount = 0;
  int32_t m_RetryedCount = 0;

  void Execute() override { Do(true); }

  void Finish(bool success) {
    if (success) {
      --m_RequestCount;
      m_RetryedCount = 0;
    } else if (retryCount >= 0 && ++m_RetryedCount > retryCount) {
      --m_RequestCount;
      m_RetryedCount = 0;
      OnRetryFailed();
    }
    Next();
  }
  void Next() {
    if (m_RequestCount >= 1) {
      RoutineUtility::EndOfFrameRun(this, [this] { Do(false); }, "DRTarnwickDo.Do");
      return;
    }
    m_RequestCount = 0;
    m_RetryedCount = 0;
  }
};
DESCRIBE(DRTarnwickDoRetryOnFail, "Project.Tarnwick.DataRenderer").Field(FIELD(retryCount));

/// Asks for a task to be over, retrying at once on failure, and from the start after the next login.
class DRTaskOverRetryOnFail : public SourceRenderer<Task, Int64> {
  REFLECTED(DRTaskOverRetryOnFail);

 public:
  /// A task, or an Int64 task tid.
  Input<> dataProvider;
  /// Immediate retries after a failure; negative: without end.
  int32_t retryCount = 5;

  static void OverTask(int64_t taskTid, int64_t taskUid, int32_t retry) {
    const auto reconnect = std::make_shared<Subscription>();
    s_Reconnects.push_back(reconnect);
    *reconnect = DataSyncManager::LoginSuccessEvent.Subscribe([reconnect, taskTid, taskUid, retry] {
      Drop(reconnect);
      OverTask(taskTid, taskUid, retry);
    });
    TryOverTask(taskTid, taskUid, retry, reconnect);
  }
  static void TryOverTask(int64_t taskTid, int64_t taskUid, int32_t retry, std::shared_ptr<Subscription> reconnect) {
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    if (!tasks) return;
    tasks->AsyncOver(
        [taskTid, taskUid, retry, reconnect](bool over) {
          if (over) return Drop(reconnect);
          if (retry == 0) return;  // the next login tries again
          TryOverTask(taskTid, taskUid, retry > 0 ? retry - 1 : retry, reconnect);
        },
        taskTid, Uid(taskUid));
  }

 private:
  void Execute() override {
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    if (!tasks) return;
    const Ptr<Object> value = dataProvider.Value();
    Ptr<Task> task = As<Task>(value);
    if (const Ptr<Int64> tid = As<Int64>(value)) task = tasks->GetTask(tid->Value());
    if (!task || tasks->IsOver(task->Tid())) return;
    OverTask(task->Tid(), task->Uid(), retryCount);
  }

  static void Drop(const std::shared_ptr<Subscription>& reconnect) {
    *reconnect = {};
    std::erase(s_Reconnects, reconnect);
  }
};
DESCRIBE(DRTaskOverRetryOnFail, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(dataProvider), DataProviderBySourceDataTypeAttribute{})
    .Field(FIELD(retryCount));

/// Runs its renderer when the watched flow renderer gives a request up.
class RTTarnwickDoRetryFailed : public SingleTrigger {
  REFLECTED(RTTarnwickDoRetryFailed);

  Weak<DRTarnwickDoRetryOnFail> drTarnwickDoRetry;

  Subscription m_Failed;

  void Initialize() override {
    if (drTarnwickDoRetry) m_Failed = drTarnwickDoRetry->OnRetryFailed.Subscribe(this, &Self::OnRetryFailed);
  }
  void UnRegisterEvent() override {
    SingleTrigger::UnRegisterEvent();
    m_Failed = {};
  }
  void OnRetryFailed() { React(); }
};
DESCRIBE(RTTarnwickDoRetryFailed, "Project.RendererTrigger")
    .Field(FIELD(drTarnwickDoRetry), "执行计算流程的数据渲染器");

}  // namespace project
