// Composites that run every child, whatever the children answer, and decide only once all have finished.
#include "project/behaviour/sprite_task.h"

namespace project::behaviour {
namespace {

/// Runs its children one after another, all of them, and keeps one status over them.
class SequentialAll : public display::Composite {
  REFLECTED(SequentialAll);

 protected:
  /// Whether a child's status may replace the one recorded so far.
  virtual bool Takes(TaskStatus recorded) const = 0;
  /// What it answers with nothing recorded: without children.
  virtual TaskStatus Empty() const = 0;

 private:
  int CurrentChildIndex() const override { return currentChildIndex; }
  // Asks only whether children are left, not how the last one ended; that is what keeps a failed
  // or successful child from ending the run early.
  bool CanExecute() const override { return currentChildIndex < std::ssize(Children()); }
  void OnChildExecuted(int, TaskStatus status) override {
    ++currentChildIndex;
    // The question is about the status already recorded, not the new one, so the first status that
    // a subclass refuses to replace stays to the end.
    if (Takes(m_Status)) m_Status = status;
  }
  TaskStatus OverrideStatus(TaskStatus status) override {
    // Answers Running as long as a child is left, so the recorded status stays hidden until the
    // last one has finished.
    if (status == TaskStatus::Running || CanExecute()) return TaskStatus::Running;
    return m_Status == TaskStatus::Inactive ? Empty() : m_Status;
  }
  // Goes back to the given child and forgets the recorded status; OnEnd reuses this with 0 to
  // prepare the next run.
  void OnConditionalAbort(int childIndex) override {
    currentChildIndex = childIndex;
    m_Status = TaskStatus::Inactive;
  }
  void OnEnd() override { OnConditionalAbort(0); }

  int currentChildIndex = 0;
  TaskStatus m_Status = TaskStatus::Inactive;
};
DESCRIBE(SequentialAll, "Project.Behaviour");

class SequenceAll : public SequentialAll {
  REFLECTED(SequenceAll);

  // Failure sticks: with children that answer Success, Failure, Success, the record goes from
  // Success to Failure and stays there.
  bool Takes(TaskStatus recorded) const override { return recorded != TaskStatus::Failure; }
  TaskStatus Empty() const override { return TaskStatus::Success; }
};
DESCRIBE(SequenceAll, "Project.Behaviour")
    .With(display::TaskDescription{"不同于Sequence，Sequence All会执行完所有任务，有一个子任务返回失败则返回失败。"});

class SelectorAll : public SequentialAll {
  REFLECTED(SelectorAll);

  // The mirror image: Success sticks, so Failure, Success, Failure ends as Success.
  bool Takes(TaskStatus recorded) const override { return recorded != TaskStatus::Success; }
  TaskStatus Empty() const override { return TaskStatus::Failure; }
};
DESCRIBE(SelectorAll, "Project.Behaviour")
    .With(display::TaskDescription{"不同于Selector，Selector All会执行完所有任务，有一个子任务返回成功则返回成功。"});

/// Runs all its children side by side, and decides once none runs any more.
class ParallelAllBase : public display::Composite {
  REFLECTED(ParallelAllBase);

 protected:
  // Called with at least one status, and with none of them Running.
  virtual TaskStatus Decide(std::span<const TaskStatus> statuses) const = 0;

 private:
  bool CanRunParallelChildren() const override { return true; }
  int CurrentChildIndex() const override { return currentChildIndex; }
  bool CanExecute() const override { return currentChildIndex < std::ssize(Children()); }
  // Gives the list one entry per child before the first of them starts; on an empty list `at`
  // would throw.
  void OnAwake() override { Reset(); }
  void OnChildStarted(int childIndex) override {
    m_Statuses.at(childIndex) = TaskStatus::Running;
    // Moves on when a child starts, not when it ends, so the next one can start while this one
    // still runs.
    ++currentChildIndex;
  }
  void OnChildExecuted(int childIndex, TaskStatus status) override { m_Statuses.at(childIndex) = status; }
  // Ignores the status passed in and goes by its own list; a composite without children fails.
  TaskStatus OverrideStatus(TaskStatus) override {
    if (std::ranges::count(m_Statuses, TaskStatus::Running) > 0) return TaskStatus::Running;
    return m_Statuses.empty() ? TaskStatus::Failure : Decide(m_Statuses);
  }
  // An abort starts the children over from the first, whichever index it names, and clears all
  // their statuses.
  void OnConditionalAbort(int) override { Reset(); }
  void OnEnd() override { Reset(); }
  void Reset() {
    currentChildIndex = 0;
    m_Statuses.assign(Children().size(), TaskStatus::Inactive);
  }

  int currentChildIndex = 0;
  std::vector<TaskStatus> m_Statuses;
};
DESCRIBE(ParallelAllBase, "Project.Behaviour");

/// Fails once all have finished, whatever they answered.
class ParallelAll : public ParallelAllBase {
  REFLECTED(ParallelAll);

  TaskStatus Decide(std::span<const TaskStatus>) const override { return TaskStatus::Failure; }
};
DESCRIBE(ParallelAll, "Project.Behaviour")
    .With(display::TaskDescription{"不同于Parallel，Parallel All会执行完所有任务，有一个子任务返回失败则返回失败。"});

class ParallelSelectorAll : public ParallelAllBase {
  REFLECTED(ParallelSelectorAll);

  TaskStatus Decide(std::span<const TaskStatus> statuses) const override {
    // One Success is enough: Failure, Success, Failure counts 1 and gives Success.
    return std::ranges::count(statuses, TaskStatus::Success) > 0 ? TaskStatus::Success : TaskStatus::Failure;
  }
};
DESCRIBE(ParallelSelectorAll, "Project.Behaviour")
    .With(display::TaskDescription{
        "不同于Parallel Selector，Parallel Selector All会执行完所有任务，有一个子任务返回成功则返回成功。"});

}  // namespace
}  // namespace project::behaviour
