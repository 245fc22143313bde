#pragma once

#include "project/bound/automation/automation_task.h"
#include "tarnwick/runtime/flow_request.h"

namespace project {

/// Told when the replay of an absence starts and when it ends; each reports back through its events.
class IOfflineCalcProcessor : public RefCounted {
 public:
  Event<Ptr<IOfflineCalcProcessor>> OnCalcStartProcessComplete;
  Event<Ptr<IOfflineCalcProcessor>> OnCalcEndProcessComplete;
  /// The replay is to stop at the next due task.
  Event<Ptr<IOfflineCalcProcessor>> OnBreak;

  virtual void CalcStartProcess() = 0;
  virtual void CalcEndProcess() = 0;
  virtual void Reset() = 0;

 protected:
  void CalcStartProcessDone() { OnCalcStartProcessComplete(this); }
  void CalcEndProcessDone() { OnCalcEndProcessComplete(this); }
  void Break() { OnBreak(this); }
};

/// A processor made on first use.
template <class T>
class OfflineCalcProcessor : public IOfflineCalcProcessor {
 public:
  static Ptr<T> Instance() {
    static const Ref<T> instance = Make<T>();
    return instance;
  }
};

/// Owns the replay's transaction, caps the task starts, and gathers the flows that succeeded into one batch for the
/// server, which ends with the post-processing flow. The replay runs on the worker; the answer comes on the main
/// thread.
class FlowOfflineCalcProcessor : public OfflineCalcProcessor<FlowOfflineCalcProcessor> {
 public:
  /// The client parameters of a flow, each encoded for the server.
  using ParamMapOfFlow = RequestParams;

  FlowOfflineCalcProcessor();

  static void AddFlow(Uid entityUid, Tid flowTid, std::optional<ParamMapOfFlow> paramMap);
  static ParamMapOfFlow GetNewParamMap(const std::vector<std::pair<Tid, Ref<Object>>>& clientParams);
  static ParamMapOfFlow CloneParamMap(const ParamMapOfFlow& source) { return source; }
  static void RecycleParamMap(ParamMapOfFlow& map) { map.Clear(); }

  void CalcStartProcess() override;
  void CalcEndProcess() override;
  void Reset() override;

  uint32_t TaskExecuteCount() const { return m_TaskExecuteCount; }
  uint32_t TaskMaxExecuteCount() const { return m_TaskMaxExecuteCount; }
  /// The flows gathered so far, in order.
  std::vector<FlowRequest> Flows() const;
  /// The post-processing flow failed on its own too; it goes again at each reconnect until the server takes it.
  bool PostProcessingOwed() const { return m_PostProcessingOwed; }
  /// As after a logout.
  void DropOwedPostProcessing();

 private:
  void ReadCap();
  void OnTaskStart(Ptr<AutomationTask> task);
  void OnBatchAnswered(bool success);
  void SendPostProcessing();
  void OnPostProcessingAnswered(bool success);

  mutable std::mutex m_Mutex;
  std::vector<Uid> m_EntityUidList;
  std::vector<Tid> m_FlowTidList;
  std::vector<std::optional<ParamMapOfFlow>> m_ParamList;

  bool m_TransactionStarted = false;
  std::atomic<uint32_t> m_TaskExecuteCount = 0;
  std::atomic<uint32_t> m_TaskMaxExecuteCount = 0;
  Uid m_EntityUid = 0;
  std::atomic<bool> m_PostProcessingOwed = false;
  std::atomic<bool> m_PostProcessingInFlight = false;
  Subscription m_TaskStart;
  Subscription m_Reconnect;
};

}  // namespace project
