// The tasks that every tree may use. A game's own derive from the same bases.
#include "display/behaviour/behaviour_tree.h"

namespace display {
namespace {

/// Success for failure, and failure for success.
constexpr TaskStatus Opposite(TaskStatus status) {
  return status == TaskStatus::Failure ? TaskStatus::Success : TaskStatus::Failure;
}

/// Runs its children in order until one ends with `Stop`, and then ends with it too; after the last child, or without
/// children, it ends with the other status.
template <TaskStatus Stop>
class InTurnUntil : public Composite {
  int CurrentChildIndex() const override { return m_Index; }
  bool CanExecute() const override { return m_Index < std::ssize(Children()) && m_ChildStatus != Stop; }
  void OnChildExecuted(int, TaskStatus status) override {
    ++m_Index;
    m_ChildStatus = status;
  }
  TaskStatus OverrideStatus(TaskStatus status) override {
    return status == TaskStatus::Inactive ? Opposite(Stop) : status;
  }
  void OnConditionalAbort(int childIndex) override {
    m_Index = childIndex;
    m_ChildStatus = TaskStatus::Inactive;
  }
  void OnStart() override { OnConditionalAbort(0); }
  void OnEnd() override { OnConditionalAbort(0); }

  int m_Index = 0;
  TaskStatus m_ChildStatus = TaskStatus::Inactive;
};

/// Runs its children in order while they succeed. Without children it succeeds.
class Sequence : public InTurnUntil<TaskStatus::Failure> {
  REFLECTED(Sequence);
};
DESCRIBE(Sequence, "Engine");

/// Runs its children in order until one succeeds. Without children it fails.
class Selector : public InTurnUntil<TaskStatus::Success> {
  REFLECTED(Selector);
};
DESCRIBE(Selector, "Engine");

/// Runs all its children side by side. What decides is `Decide` over their statuses, of which some may still run;
/// the rest are aborted once it has decided.
class ParallelBase : public Composite {
  REFLECTED(ParallelBase);

 protected:
  virtual TaskStatus Decide(std::span<const TaskStatus> statuses) const = 0;

 private:
  bool CanRunParallelChildren() const override { return true; }
  int CurrentChildIndex() const override { return m_Index; }
  bool CanExecute() const override { return m_Index < std::ssize(Children()); }
  void OnChildStarted(int childIndex) override {
    m_Statuses.at(childIndex) = TaskStatus::Running;
    ++m_Index;
  }
  void OnChildExecuted(int childIndex, TaskStatus status) override { m_Statuses.at(childIndex) = status; }
  TaskStatus OverrideStatus(TaskStatus) override { return Decide(m_Statuses); }
  void OnConditionalAbort(int) override { Reset(); }
  void OnStart() override { Reset(); }
  void OnEnd() override { Reset(); }
  void Reset() {
    m_Index = 0;
    m_Statuses.assign(Children().size(), TaskStatus::Inactive);
  }

  int m_Index = 0;
  std::vector<TaskStatus> m_Statuses;
};
DESCRIBE(ParallelBase, "Engine");

/// Ends with `Stop` as soon as a child does, and with the other status once every child has.
template <TaskStatus Stop>
class ParallelUntil : public ParallelBase {
  TaskStatus Decide(std::span<const TaskStatus> statuses) const override {
    if (std::ranges::count(statuses, Stop) > 0) return Stop;
    return std::ranges::all_of(statuses, [](TaskStatus each) { return each == Opposite(Stop); }) ? Opposite(Stop)
                                                                                                 : TaskStatus::Running;
  }
};

/// Fails as soon as a child fails, and succeeds once all have succeeded.
class Parallel : public ParallelUntil<TaskStatus::Failure> {
  REFLECTED(Parallel);
};
DESCRIBE(Parallel, "Engine");

/// Succeeds as soon as a child succeeds, and fails once all have failed.
class ParallelSelector : public ParallelUntil<TaskStatus::Success> {
  REFLECTED(ParallelSelector);
};
DESCRIBE(ParallelSelector, "Engine");

/// Success for failure and failure for success.
class Inverter : public Decorator {
  REFLECTED(Inverter);

  int CurrentChildIndex() const override { return 0; }
  bool CanExecute() const override { return m_ChildStatus == TaskStatus::Inactive; }
  void OnChildExecuted(int, TaskStatus status) override { m_ChildStatus = status; }
  TaskStatus OverrideStatus(TaskStatus status) override {
    if (status == TaskStatus::Success) return TaskStatus::Failure;
    if (status == TaskStatus::Failure) return TaskStatus::Success;
    return status;
  }
  void OnStart() override { m_ChildStatus = TaskStatus::Inactive; }
  void OnEnd() override { m_ChildStatus = TaskStatus::Inactive; }

  TaskStatus m_ChildStatus = TaskStatus::Inactive;
};
DESCRIBE(Inverter, "Engine");

/// Runs its child `count` times, or for ever, at most once a tick; it ends with the child's last status.
class Repeater : public Decorator {
  REFLECTED(Repeater);

  int32_t count = 1;
  bool repeatForever = false;
  /// Stops at the first failure.
  bool endOnFailure = false;

  int CurrentChildIndex() const override { return 0; }
  bool CanExecute() const override {
    return (repeatForever || m_Executions < count) && !(endOnFailure && m_ChildStatus == TaskStatus::Failure);
  }
  void OnChildExecuted(int, TaskStatus status) override {
    ++m_Executions;
    m_ChildStatus = status;
  }
  TaskStatus OverrideStatus(TaskStatus status) override {
    return status == TaskStatus::Inactive ? TaskStatus::Success : status;
  }
  void OnStart() override { OnEnd(); }
  void OnEnd() override {
    m_Executions = 0;
    m_ChildStatus = TaskStatus::Inactive;
  }

  int32_t m_Executions = 0;
  TaskStatus m_ChildStatus = TaskStatus::Inactive;
};
DESCRIBE(Repeater, "Engine").Field(FIELD(count)).Field(FIELD(repeatForever)).Field(FIELD(endOnFailure));

/// Running for `waitTime` seconds of the tree's time, pauses left out; read as it starts.
class Wait : public ActionTask {
  REFLECTED(Wait);

  Ref<TreeFloat> waitTime = Make<TreeFloat>(1.f);

  void OnStart() override { m_Until = Tree()->Time() + (waitTime ? waitTime->Get() : 0); }
  TaskStatus OnTick() override {
    // Frame times are sums of rounded steps; without the slack a wait of whole frames would often take one more.
    constexpr double kSlack = 1e-6;
    return Tree()->Time() + kSlack >= m_Until ? TaskStatus::Success : TaskStatus::Running;
  }

  double m_Until = 0;
};
DESCRIBE(Wait, "Engine").With(TaskDescription{"Waits for a number of seconds."}).Field(FIELD(waitTime));

}  // namespace
}  // namespace display
