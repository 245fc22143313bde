// The rules that hold for every task, in chain order. A game handle places itself relative to one of them.
#pragma once

#include "orvanta/task/handle/task_handle.h"

namespace orvanta {

/// Makes the instance of every start, noting where its counters stand if it counts from there.
class TaskHandleResetCounter : public TaskHandle {
  REFLECTED(TaskHandleResetCounter);

 public:
  int32_t Priority() const override { return 0; }

 protected:
  bool OnStart(TaskChange& change) override;
};

/// Keeps tasks inside their type's window of time, and inside their lives.
///
/// A *time point* is 0 for no bound, a time in seconds, or -(P + s) for second s of every period of P seconds: a
/// minute, an hour, a day by UTC, or a week from Sunday. Any other negative one is always reached.
class TaskHandleLife : public TaskHandle {
  REFLECTED(TaskHandleLife);

 public:
  /// Whether the time point has been reached.
  static bool CheckTimeRight(int64_t time);
  /// Whether it is still ahead, as 0 always is.
  static bool CheckTimeLeft(int64_t time) { return time == 0 || !CheckTimeRight(time); }
  /// Whether the task is inside its window, its own life and its type's.
  static bool CheckLife(Ptr<const Task> task);

  int32_t Priority() const override;
  bool CanStart(Tid taskTid, Ptr<Task> task) const override;
  void OnLogin(TaskChange& change) override;

 protected:
  bool OnStart(TaskChange& change) override;
  bool OnComplete(TaskChange& change) override { return CheckLife(change.task); }
};

/// The order of states, the single instance, and the front and limit tasks.
class TaskHandleLimit : public TaskHandle {
  REFLECTED(TaskHandleLimit);

 public:
  int32_t Priority() const override;
  bool CanStart(Tid taskTid, Ptr<Task> task) const override;
  bool OnDelete(TaskChange& change) override;

 protected:
  bool OnStart(TaskChange& change) override { return CanStart(change.taskTid, change.task); }
  bool OnComplete(TaskChange& change) override;
  bool OnCompleteInput(TaskChange& change) override;
  bool OnOver(TaskChange& change) override;
  bool OnFailure(TaskChange& change) override;
};

/// Refuses a completion until the counters are reached.
class TaskHandleCheckComplete : public TaskHandle {
  REFLECTED(TaskHandleCheckComplete);

 public:
  /// Whether the counters have come far enough from their start values, which may be absent. They are read under the
  /// task's dynamic id; a condition task has no `task`. Any thread.
  static bool CheckReached(Ptr<const Task> task, Task::CounterType counterType,
                           Ptr<const Dictionary<Tid, Int64>> startValueMap, const TaskCounters& counterValueMap);
  /// The same, with the catalogue's counters and the task's own start values.
  static bool CheckReached(Tid taskTid, Ptr<const Task> task);

  int32_t Priority() const override;

 protected:
  bool OnComplete(TaskChange& change) override;

 private:
  using StartValues = Ptr<const Dictionary<Tid, Int64>>;
  static bool CheckReachedTotal(Ptr<const Task> task, StartValues counterStartValueMap,
                                const TaskCounters& counterValueMap);
  static bool CheckReachedAll(Ptr<const Task> task, StartValues counterStartValueMap,
                              const TaskCounters& counterValueMap);
  static bool CheckReachedAny(Ptr<const Task> task, StartValues counterStartValueMap,
                              const TaskCounters& counterValueMap);
};

/// Hands the input package in.
class TaskHandleResourceInput : public TaskHandle {
  REFLECTED(TaskHandleResourceInput);

 public:
  int32_t Priority() const override;

 protected:
  bool OnCompleteInput(TaskChange& change) override;
};

/// Grants the output package, all of which must fit.
class TaskHandleResourceOutput : public TaskHandle {
  REFLECTED(TaskHandleResourceOutput);

 public:
  int32_t Priority() const override;

 protected:
  bool OnOver(TaskChange& change) override;
};

/// Starts the next tasks of one that is over.
class TaskHandleAutoReceive : public TaskHandle {
  REFLECTED(TaskHandleAutoReceive);

 public:
  int32_t Priority() const override;

 protected:
  bool OnOver(TaskChange& change) override;
};

/// Passes every call on to the TaskHandleByType objects of the task's type.
class TaskHandleCustom : public TaskHandle {
  REFLECTED(TaskHandleCustom);

 public:
  /// Makes one of each TaskHandleByType class, in place of those of an earlier call. The task manager calls it first
  /// thing at its initialisation; every instance of this handle shares them.
  static void InitializeHandler();

  int32_t Priority() const override;
  bool CanStart(Tid taskTid, Ptr<Task> task) const override;
  void OnLogin(TaskChange& change) override;
  bool OnDelete(TaskChange& change) override;

 protected:
  bool OnStart(TaskChange& change) override { return Forward(TaskState::Start, change); }
  bool OnComplete(TaskChange& change) override { return Forward(TaskState::Complete, change); }
  bool OnCompleteInput(TaskChange& change) override { return Forward(TaskState::CompleteInput, change); }
  bool OnOver(TaskChange& change) override { return Forward(TaskState::Over, change); }
  bool OnFailure(TaskChange& change) override { return Forward(TaskState::Failure, change); }

 private:
  std::span<const Ref<TaskHandleByType>> HandlesOf(Tid taskTid) const;
  bool AskAll(TaskChange& change, const std::function<bool(TaskHandleByType&)>& ask, bool byStartedTid = false) const;
  bool Forward(TaskState state, TaskChange& change) const;
};

}  // namespace orvanta
