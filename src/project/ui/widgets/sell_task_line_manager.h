#pragma once

#include <deque>

#include "engine/scene/component.h"
#include "orvanta/task/task.h"
#include "rules/structure/records/orders.h"

namespace project {

/// Runs the soda-selling challenge lines: keeps at most `sellTaskLineCount` lines active as records in a global
/// variable, fills each slot of a line with its next task when the slot's task ends, holds the line's final task back
/// until the other slots have ended, and reports each finished challenge. Main thread.
class SellTaskLineManager : public Component {
  REFLECTED(SellTaskLineManager);

 public:
  /// The global variable whose value is the list of active line records.
  int64_t variableId = 0;
  int64_t sellTaskLineCount = 1;

  static Ptr<SellTaskLineManager> Instance() { return s_Instance; }

  void Init();
  void Recycle();
  void StartTaskLine();
  void FlushRunningTask();
  void OnTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState);
  void OnTaskCompleteChange(Ptr<Task> task);
  /// Null when the line has no row. An active record has its slots filled and their tasks started.
  static Ref<DSSellTaskline> InitSellTaskLine(Tid tid, bool isActivity);

  // For tests and tools.
  const std::vector<Tid>& RunningTaskList() const { return m_RunningTaskList; }
  const std::deque<Tid>& WaitingSellTaskLineQueue() const { return m_WaitingSellTaskLineQueue; }
  const OrderedMap<Tid, std::vector<Tid>>& TaskMonitorMap() const { return m_TaskMonitorMap; }

 private:
  void OnCreated() override;
  void OnEnabled() override { Init(); }
  void OnDisabled() override { Recycle(); }

  Ref<List<DSSellTaskline>> Records() const;
  /// Queues the lines waiting on the task whose conditions are all over now.
  void OnConditionOver(Tid taskTid);
  void AppendSlots(const DSSellTaskline& record);

  std::vector<Tid> m_RunningTaskList;
  std::deque<Tid> m_WaitingSellTaskLineQueue;
  OrderedMap<Tid, std::vector<Tid>> m_TaskMonitorMap;

  static inline Weak<SellTaskLineManager> s_Instance;
};

}  // namespace project
