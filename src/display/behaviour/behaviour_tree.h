#pragma once

#include "display/behaviour/tree_asset.h"
#include "display/common.h"
#include "engine/scene/component.h"

namespace display {

/// Runs a `.tree` on its object: the tasks are made for this tree alone and keep their fields from run to run. The
/// manager ticks it, once a frame, while it runs. See docs/engine/behaviour_trees.md.
class BehaviourTree : public Component {
  REFLECTED(BehaviourTree);

 public:
  enum class State { Stopped, Loading, Running, Paused, Completed };

  /// Read as it starts; another one takes effect at the next start.
  Ref<TreeAsset> tree;
  bool startWhenEnabled = true;
  /// Else disabling it stops it, and enabling starts it over.
  bool pauseWhenDisabled = false;
  bool restartWhenComplete = false;
  /// On a restart the variables that the file declares take their start values again.
  bool resetValuesOnRestart = false;
  /// Kept for the tools; the runtime does not log the tasks.
  bool logTaskChanges = false;
  /// The tasks are made in a later frame, after the rest of the object has started.
  bool asynchronousLoad = false;

  /// When it starts from its root; a resume or a restart is no start. The variables are there by then.
  Event<> OnStarted;
  /// When Restart, or its completion, starts it over.
  Event<> OnRestarted;

  State GetState() const { return m_State; }
  bool IsTicking() const { return m_State == State::Running; }
  /// Of its root: Running while it runs, then what it ended with.
  TaskStatus Status() const;
  /// Seconds of game time in which it has run, pauses left out.
  double Time() const;

  /// Starts it, or resumes it when it is paused. Does nothing unless the component runs.
  void Start();
  /// Keeps its place; Start resumes the running tasks.
  void Pause();
  /// Aborts the running tasks.
  void Stop();
  /// From the root again, with the variables reset when it is set so.
  void Restart();

  /// By name; null when there is none. The same object each time, until another is registered under the name.
  Ptr<TreeVariable> GetVariable(std::string_view name) const;
  template <class V>
  Ptr<V> GetVariable(std::string_view name) const {
    return As<V>(GetVariable(name));
  }
  /// Registers the variable under the name, in place of any other; it takes the name.
  void SetVariable(std::string name, Ref<TreeVariable> variable);
  /// Sets the named variable, or registers a new one of the class for that value. Throws CastError for a variable of
  /// another type.
  void SetVariableValue(std::string name, const Any& value);
  std::vector<Ptr<TreeVariable>> Variables() const;

  Ptr<TreeTask> Root() const { return m_Built.root; }
  /// Depth first, the root first. Empty until it is first built.
  std::span<const Weak<TreeTask>> Tasks() const { return m_Built.tasks; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  friend class BehaviourManager;

  /// A condition that is tested again while later tasks run.
  struct Watch {
    Weak<ConditionalTask> condition;
    Weak<Composite> composite;
    /// The task whose run it belongs to: the composite itself for Self, its parent for LowerPriority.
    Weak<ParentTask> scope;
    int64_t scopeRun;
    TaskStatus status;
    bool lowerPriority;
  };

  bool Build();
  void Begin();
  void FinishLoading();
  void Tick();
  void Complete(TaskStatus status);
  void EndPause();
  /// Aborts the running tasks, or has the tick that is under way do it once it has let go of them.
  void AbortAll();
  void Join();
  void Leave();

  TaskStatus Run(TreeTask& task);
  TaskStatus RunChildren(ParentTask& parent);
  TaskStatus RunParallel(ParentTask& parent);
  TaskStatus Override(ParentTask& parent, TaskStatus status);
  void StartTask(TreeTask& task);
  void EndTask(TreeTask& task, TaskStatus status);
  /// Ends the running tasks below the parent and the parent itself, deepest first.
  void AbortChildren(ParentTask& parent);
  void Abort(TreeTask& task);
  void NoteConditions(TreeTask& task, TaskStatus status);
  void TestConditions();
  bool StillWatched(const Watch& watch) const;
  void Redirect(const Watch& watch, TaskStatus status);

  /// True while the tick may go on: a hook may have paused, stopped or destroyed the tree.
  bool MayGoOn(int64_t serial) const { return serial == m_Serial && m_State == State::Running; }

  BuiltTree m_Built;
  Ref<TreeAsset> m_BuiltFrom;
  State m_State = State::Stopped;
  TaskStatus m_Status = TaskStatus::Inactive;
  /// Changes whenever the running tasks are torn down, so that a tick that is under way lets go of them.
  int64_t m_Serial = 0;
  /// Tree ticks so far.
  int64_t m_Ticks = 0;
  /// In scaled game time.
  double m_PausedSince = 0;
  double m_PausedFor = 0;
  /// Its place in the manager's list, or -1.
  int m_Slot = -1;
  bool m_Ticking = false;
  bool m_AbortDue = false;
  bool m_RestartDue = false;
  std::vector<Watch> m_Watches;
};

}  // namespace display
