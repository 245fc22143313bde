// The steps that do a task's work by running a logic flow for its entity. Online the flow takes the normal path and
// the scheduler pauses until it answers; during the replay of an absence it runs here, inside the replay's
// transaction, and goes into the batch for the server; in check mode it runs in a transaction that is rolled back.
#pragma once

#include "orvanta/data_structure/object.h"
#include "project/bound/automation/automation_task.h"

namespace tarnwick {
class Entity;
}  // namespace tarnwick

namespace project {

/// A flow's client parameters: (compute-unit tid, value), in the order the flow reads them.
using ClientParams = std::vector<std::pair<Tid, Ref<Object>>>;

/// Where a run-flow step takes one client parameter from. Values of 64 bits are sent as Int64, 0 when absent.
struct ClientParam {
  enum class From : int32_t {
    Param = 0,                ///< the task's 64-bit parameter `code`
    ParamObject = 1,          ///< the task's parameter `code` as it is (a map, a list); none when absent
    ExecuteTime = 2,          ///< the task's ExecuteTime
    Constant = 3,             ///< `constant`
    FirstFreeAnimalSlot = 4,  ///< the smallest slot of the entity's animal map that holds no animal
    DoubleParam = 5,          ///< the task's parameter `code` as a Double, 0 when absent
  };
  Tid unit = 0;
  From from = From::Param;
  ParamCode code = ParamCode::Entity;
  int64_t constant = 0;

  /// The value for a task and its entity.
  Ref<Object> ValueFor(const AutomationTask& task, Ptr<Entity> entity) const;
};

/// A row of the table of run-flow steps: what distinguishes one from another.
struct RunFlowRow {
  /// The AutomationTaskFlowTable row, by AutomationTaskTypeCode.
  Tid flowRow = 0;
  /// Whether a flow that fails during the replay still parks the task.
  bool freezeOnOfflineCalcFail = true;
  /// A failed flow parks the task on the container of its ResContainerTid too.
  bool freezeOnContainer = false;
  /// The step cannot run for a task that has no insect resource.
  bool needsInsect = false;
  std::vector<ClientParam> params;

  ClientParams ParamsFor(const AutomationTask& task, Ptr<Entity> entity) const;
};

/// The base of the steps that run a flow. It keeps nothing of a task's: what the flow's end needs travels with it.
class AutomationStepInfoRunFlow : public AutomationStepInfo {
  REFLECTED(AutomationStepInfoRunFlow);

 public:
  /// Set while the automation tries a flow in a transaction that it will roll back. Worker thread.
  static inline std::atomic<bool> m_CheckState = false;

  /// Always Ignore once the flow has been started; Error when it cannot be.
  Ref<StepResultInfo> Run(AutomationTask& task, const Step& step) override;

  /// Whether a flow that fails during the replay still parks the task.
  virtual bool m_FreezeOnOfflineCalcFail() const { return true; }
  /// The flow to run for the task's entity.
  virtual bool TryGetFlowTid(const AutomationTask& task, Tid& flowTid) = 0;
  /// Turns the flow's outcome into the step's result and hands it to RunEndProcess of the task's current task type.
  /// `workTid` is the tid of that task type when the flow was prepared.
  virtual void OnFlowEnd(AutomationTask& task, const Step& step, Uid entityUid, bool success, Tid workTid);
  /// In place of OnFlowEnd, for a live flow that succeeded while its task was scheduled again: what the success
  /// stands for, without moving the task. Nothing by default.
  virtual void OnFlowSucceededMeanwhile(Uid entityUid, Tid workTid) {}
  /// A live flow that failed because the connection went may have been done by the server before the cut. Once the
  /// login after it has been applied, each such flow whose building's last execute time has moved on to its execute
  /// time counts as succeeded meanwhile; the rest are let go. Worker thread.
  static void SettleCutFlows();
  /// Lets them all go, as a logout does.
  static void DropCutFlows();
  /// The flow's client parameters; none when the step cannot run.
  virtual std::optional<ClientParams> GetClientParams(AutomationTask& task, Ptr<Entity> entity) {
    return ClientParams();
  }

  /// The flow of an AutomationTaskFlowTable row for the task's entity: at the match that the task type's
  /// GetFlowTidTableOffset names. False with 0 without a row, an entity or a match.
  static bool TryGetFlowTid(const AutomationTask& task, Tid flowRowTid, Tid& flowTid);

 protected:
  /// The Failure of a failed flow, parked on the entity unless the replay runs and the step says not to.
  Ref<StepResultInfo> FailureOf(Uid entityUid) const;
};

/// A run-flow step that a row describes completely: the insects' ten.
class RunFlowStepOfRow : public AutomationStepInfoRunFlow {
  REFLECTED(RunFlowStepOfRow);

 public:
  explicit RunFlowStepOfRow(const RunFlowRow& row) : m_Row(row) {}

  bool m_FreezeOnOfflineCalcFail() const override { return m_Row.freezeOnOfflineCalcFail; }
  bool TryGetFlowTid(const AutomationTask& task, Tid& flowTid) override {
    return AutomationStepInfoRunFlow::TryGetFlowTid(task, m_Row.flowRow, flowTid);
  }
  void OnFlowEnd(AutomationTask& task, const Step& step, Uid entityUid, bool success, Tid workTid) override;
  std::optional<ClientParams> GetClientParams(AutomationTask& task, Ptr<Entity> entity) override;

  const RunFlowRow& Row() const { return m_Row; }

 private:
  const RunFlowRow& m_Row;
};

}  // namespace project
