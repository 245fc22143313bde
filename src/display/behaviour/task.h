// The tasks of a behaviour tree: leaves that act or test, and parents that decide which child runs. A task object
// belongs to one tree and keeps its fields from one run to the next. See docs/engine/behaviour_trees.md.
#pragma once

#include "display/behaviour/tree_variable.h"
#include "display/common.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace display {

class BehaviourTree;
class Composite;
class ParentTask;

/// Class annotation: what the tree editor says of a task. `.With(TaskDescription{"Waits for a frame."})`
struct TaskDescription {
  std::string_view text;
};

/// Inactive: it has not run since it was started or ended.
enum class TaskStatus { Inactive, Failure, Success, Running };

class TreeTask : public PolymorphicRecord {
  REFLECTED(TreeTask);

 public:
  /// Shown in logs; the class name when empty.
  std::string name;

  /// The tree that it belongs to, and that tree's object.
  Ptr<BehaviourTree> Tree() const;
  Ptr<SceneObject> Owner() const;
  /// Between its start and its end.
  bool IsRunning() const { return m_Running; }
  /// What its last run ended with; Inactive before it ends for the first time, and after an abort.
  TaskStatus Status() const { return m_Status; }
  /// Its parent, and its place among that parent's children.
  Ptr<ParentTask> Parent() const { return m_Parent; }
  int ChildIndex() const { return m_ChildIndex; }
  std::string ToString() const;

 protected:
  /// Once, when the tree is built, before anything starts.
  virtual void OnAwake() {}
  /// Each time it becomes active.
  virtual void OnStart() {}
  /// Once a tree tick while it is active. Running keeps it active; Inactive counts as Failure.
  virtual TaskStatus OnTick() { return TaskStatus::Success; }
  /// When it stops: after a tick that ended it, or when the tree aborts it, pauses aside.
  virtual void OnEnd() {}

 private:
  friend class BehaviourTree;
  friend class TreeBuilder;

  BehaviourTree* m_Tree = nullptr;
  ParentTask* m_Parent = nullptr;
  /// This task, if it is a parent, or a composite; whether it is a condition. Ticks ask often, so the builder notes it.
  ParentTask* m_AsParent = nullptr;
  Composite* m_AsComposite = nullptr;
  bool m_IsCondition = false;
  int m_ChildIndex = -1;
  /// Its place in the tree, depth first: lower runs first.
  int m_Order = 0;
  TaskStatus m_Status = TaskStatus::Inactive;
  bool m_Running = false;
  /// Counts its starts, so that what was noted during one run can tell that it is over.
  int64_t m_Runs = 0;
  /// The tree tick in which it last ended: a task runs at most once a tick.
  int64_t m_EndedInTick = -1;
  /// The run of its parent in which it last ended.
  int64_t m_EndedInParentRun = -1;
};

/// Does something. A game's actions derive from it.
class ActionTask : public TreeTask {
  REFLECTED(ActionTask);
};

/// Tests something. A parent whose abort type asks for it tests its conditions again while later tasks run.
class ConditionalTask : public TreeTask {
  REFLECTED(ConditionalTask);
};

/// Decides which of its children run, and in what order. The tree asks it; it keeps its own place.
class ParentTask : public TreeTask {
  REFLECTED(ParentTask);

 public:
  std::span<const Ref<TreeTask>> Children() const { return m_Children; }
  virtual int MaxChildren() const = 0;

  /// The child that would run next.
  virtual int CurrentChildIndex() const = 0;
  /// Whether that child may run now. For a parallel parent: whether one more may start.
  virtual bool CanExecute() const = 0;
  /// Its children then run side by side, each started once CanExecute allows it.
  virtual bool CanRunParallelChildren() const { return false; }
  virtual void OnChildStarted(int childIndex) {}
  virtual void OnChildExecuted(int childIndex, TaskStatus status) = 0;
  /// Its own status: it is given Running while a child runs, else the status of the child that ended last (Inactive
  /// when none ran). A result other than Running ends it, and aborts whatever child still runs.
  virtual TaskStatus OverrideStatus(TaskStatus status) { return status; }
  /// A condition at `childIndex` has changed its answer: it runs again from there. The running child has been
  /// aborted; the condition's new status follows as OnChildExecuted.
  virtual void OnConditionalAbort(int childIndex) {}

 private:
  friend class BehaviourTree;
  friend class TreeBuilder;

  std::vector<Ref<TreeTask>> m_Children;
  /// Of a parent whose children run one at a time; -1 when none runs.
  int m_RunningChild = -1;
  /// Of a parallel parent.
  std::vector<bool> m_ActiveChildren;
  TaskStatus m_LastChildStatus = TaskStatus::Inactive;
};

/// When a composite's conditions are tested again: while its own later children run (Self), while the tasks after
/// it in its parent run (LowerPriority), or both. A changed answer aborts what runs and goes on from the condition.
enum class AbortType { None, Self, LowerPriority, Both };

/// A parent of any number of children.
class Composite : public ParentTask {
  REFLECTED(Composite);

 public:
  AbortType abortType = AbortType::None;

  int MaxChildren() const override { return std::numeric_limits<int>::max(); }
};

/// A parent of one child, whose result it may change.
class Decorator : public ParentTask {
  REFLECTED(Decorator);

 public:
  int MaxChildren() const override { return 1; }
};

}  // namespace display
