// Announces world books as they unlock, and keeps those not yet shown for the world book's screen.
#pragma once

#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/task/task.h"
#include "project/common.h"

namespace project {

/// Writes the tid of a book that has just unlocked and is to be announced.
class DCWorldBookLocked : public DataControl {
  REFLECTED(DCWorldBookLocked);

 public:
  /// The book first reported and not yet shown; 0 for none. Main thread.
  static int64_t GetWorldBookShowedState();
  /// Marks a reported book as shown. Another tid changes nothing.
  static void SetWorldBookShowedState(int64_t tid);

 private:
  void Initialize() override;
  void Dispose() override { m_WatchingTaskBookListMap.Clear(); }
  void OnTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState);
  void OnTaskComplete(Ptr<Task> task);
  void Report(int64_t taskTid);

  Weak<DPStorageForInt64> storageProvider;
  /// Books by the task they wait for, in table order.
  OrderedMap<int64_t, std::vector<int64_t>> m_WatchingTaskBookListMap;
};

}  // namespace project
