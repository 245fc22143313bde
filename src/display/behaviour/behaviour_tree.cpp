/*
 * Runs a tree of tasks tick by tick, staying in the manager's list while it runs. Start builds the
 * tasks from the asset if needed, and Begin joins the list. A tick first tests the watched
 * conditions, which may redirect the run, then descends from the root through Run into RunChildren
 * or RunParallel. Because hooks may interfere anywhere, AbortAll raises a serial: steps that see
 * it changed unwind with Running, and tasks are aborted once the tick has unwound.
 */
#include "display/behaviour/behaviour_tree.h"

#include "display/behaviour/behaviour_manager.h"
#include "engine/frame/frame.h"
#include "engine/scene/scene_object.h"

namespace display {

DESCRIBE(BehaviourTree, "Engine")
    .Field(FIELD(tree))
    .Field(FIELD(startWhenEnabled))
    .Field(FIELD(pauseWhenDisabled))
    .Field(FIELD(restartWhenComplete))
    .Field(FIELD(resetValuesOnRestart))
    .Field(FIELD(logTaskChanges))
    .Field(FIELD(asynchronousLoad));

namespace {

constexpr TaskStatus kRunning = TaskStatus::Running;

}  // namespace

TaskStatus BehaviourTree::Status() const { return m_Status; }

// Leaves out the pauses. Paused at 10 and resumed at 14, it stands at 10 meanwhile, and at frame
// time 20 it gives 16.
double BehaviourTree::Time() const {
  const double now = m_State == State::Paused ? m_PausedSince : Frame::Time();
  return now - m_PausedFor;
}

void BehaviourTree::Start() {
  if (!IsRunning()) return;
  switch (m_State) {
    case State::Running:
    case State::Loading:
      return;
    case State::Paused:
      EndPause();
      m_State = State::Running;
      return Join();
    case State::Stopped:
    case State::Completed:
      break;
  }
  if (!tree) return Log::Error("{0} has no tree to run", *this);
  // Loading is put off only when there is something to build; a tree that is already built starts
  // at once.
  if (asynchronousLoad && !Same(m_BuiltFrom, tree)) {
    m_State = State::Loading;
    return Frame::Post(Action(this, &Self::FinishLoading));
  }
  if (Build()) Begin();
}

void BehaviourTree::FinishLoading() {
  // Stop and Pause end the loading state, so a posted call that comes after them does nothing.
  if (m_State != State::Loading) return;
  // Left first, so that a build that fails does not leave the tree loading for ever.
  m_State = State::Stopped;
  if (IsRunning() && tree && Build()) Begin();
}

bool BehaviourTree::Build() {
  if (Same(m_BuiltFrom, tree)) return true;
  try {
    TreeBuilder::Build(*tree, this, m_Built);
  } catch (const Error& error) {
    m_Built.root = nullptr;
    m_Built.tasks.clear();
    Log::Error("{0}: {1}: {2}", *this, *tree, error.what());
    return false;
  }
  // Set only after success, so the next start with a tree that failed tries to build it again.
  m_BuiltFrom = tree;
  m_Watches.clear();
  // A copy, because OnAwake may cause another build, which changes the list being walked.
  const std::vector<Ptr<TreeTask>> tasks(m_Built.tasks.begin(), m_Built.tasks.end());
  for (Ptr<TreeTask> task : tasks) Guarded([&] { task->OnAwake(); });
  return true;
}

void BehaviourTree::Begin() {
  m_State = State::Running;
  m_Status = kRunning;
  m_Watches.clear();
  Join();
  // Raised last, so that a handler finds the tree running and may stop it.
  OnStarted.Raise();
}

void BehaviourTree::Pause() {
  // Pausing during a load cancels it; there is nothing yet to resume.
  if (m_State == State::Loading) m_State = State::Stopped;
  if (m_State != State::Running) return;
  m_State = State::Paused;
  m_PausedSince = Frame::Time();
  Leave();
}

void BehaviourTree::EndPause() { m_PausedFor += Frame::Time() - m_PausedSince; }

void BehaviourTree::Stop() {
  // Ends the pause first, so that the time spent in it stays out of Time.
  if (m_State == State::Paused) EndPause();
  AbortAll();
  m_State = State::Stopped;
  m_Status = TaskStatus::Inactive;
  Leave();
}

// Aborts the run and begins another without going through Begin, so OnRestarted is raised and not
// OnStarted. A tree never built goes to Start. Since it leaves and joins again, it moves to the
// end of the ticking order.
void BehaviourTree::Restart() {
  if (m_State == State::Loading) return;
  if (!m_BuiltFrom) return Start();
  if (m_State == State::Paused) EndPause();
  AbortAll();
  if (resetValuesOnRestart) TreeBuilder::ResetVariables(*m_BuiltFrom, m_Built.variables);
  m_State = State::Stopped;
  m_Status = TaskStatus::Inactive;
  Leave();
  // By now the tree is stopped and out of the list, so that is how it remains when it cannot run.
  // Build does work only if `tree` has changed.
  if (!IsRunning() || !tree || !Build()) return;
  m_State = State::Running;
  m_Status = kRunning;
  Join();
  OnRestarted.Raise();
}

// Ends the running tasks, or puts that off during a tick, when they are still on the call stack.
// The new serial makes the tick unwind, and Tick then aborts the root it was running.
void BehaviourTree::AbortAll() {
  m_RestartDue = false;
  m_Watches.clear();
  ++m_Serial;
  if (m_Ticking) {
    m_AbortDue = true;
  } else if (m_Built.root && m_Built.root->m_Running) {
    Abort(*m_Built.root);
  }
}

void BehaviourTree::OnEnabled() {
  // A paused tree resumes even when it is not set to start by itself.
  if (m_State == State::Paused || startWhenEnabled) Start();
}

void BehaviourTree::OnDisabled() {
  if (pauseWhenDisabled && m_State == State::Running) return Pause();
  Stop();
}

void BehaviourTree::OnDestroyed() { Stop(); }

void BehaviourTree::Join() {
  // The slot tells whether it is in the list, so joining twice adds it once.
  if (m_Slot < 0) BehaviourManager::Add(*this);
}

void BehaviourTree::Leave() {
  if (m_Slot >= 0) BehaviourManager::Remove(*this);
}

// Variables.

Ptr<TreeVariable> BehaviourTree::GetVariable(std::string_view name) const {
  const Ref<TreeVariable>* found = m_Built.variables.Find(std::string(name));
  return found ? found->Get() : nullptr;
}

void BehaviourTree::SetVariable(std::string name, Ref<TreeVariable> variable) {
  if (!variable) {
    m_Built.variables.Remove(name);
    return;
  }
  // The variable takes the name it is stored under, whatever it was called before.
  variable->name = name;
  m_Built.variables.Set(name, std::move(variable));
}

void BehaviourTree::SetVariableValue(std::string name, const Any& value) {
  // An existing variable keeps its class and identity, so tasks that hold it see the new value.
  if (const Ptr<TreeVariable> found = GetVariable(name)) return found->SetValue(value);
  // An empty value counts as a null object and gets a TreeObject.
  const bool isObject = !value.HasValue() || value.Object();
  const TypeInfo* type = isObject ? &TypeOf<TreeObject>() : TreeVariableClassFor(value.Type());
  if (!type) throw Error(Format("no class of tree variable holds a {0}", ReadableName(value.Type())));
  const Ref<TreeVariable> variable = Cast<TreeVariable>(type->Create());
  variable->SetValue(value);
  SetVariable(std::move(name), variable);
}

std::vector<Ptr<TreeVariable>> BehaviourTree::Variables() const {
  std::vector<Ptr<TreeVariable>> variables;
  for (const auto& [name, variable] : m_Built.variables) variables.push_back(variable.Get());
  return variables;
}

// Ticking. Every hook may pause, stop, restart or destroy the tree; each step checks the serial after a hook, and lets
// go when it has changed. A task runs at most once in a tick: one that ended in it waits for the next, which keeps a
// repeater over an instant task from looping for ever.

void BehaviourTree::Tick() {
  if (m_State != State::Running) return;
  const Ref<BehaviourTree> hold(this);
  // A hook may rebuild the tree; what it aborted is the tree that was ticking.
  const Ref<TreeTask> root = m_Built.root;
  ++m_Ticks;
  const int64_t serial = m_Serial;
  TaskStatus status = TaskStatus::Failure;
  {
    ScopedValue ticking(m_Ticking, true);
    // Tested before the run, so that a redirected branch already runs in this tick.
    if (!m_Watches.empty()) TestConditions();
    // A tree without a root leaves the status at Failure and completes with it.
    if (root && MayGoOn(serial)) status = Run(*root);
  }
  // The root held above is aborted, even if a hook has built another since. It comes after
  // `ticking` ends, so an abort asked for by these OnEnd hooks is carried out at once.
  if (std::exchange(m_AbortDue, false) && root && root->m_Running) Abort(*root);
  if (serial != m_Serial || status == kRunning) return;
  Complete(status);
}

void BehaviourTree::Complete(TaskStatus status) {
  m_Status = status;
  m_State = State::Completed;
  m_Watches.clear();
  if (restartWhenComplete) {
    // Stays in the list, because LateTick finds the trees to restart there.
    m_RestartDue = true;
  } else {
    Leave();
  }
}

// Starts the task if it is not running, ticks it or its children, and ends it when they are done.
// Running is also the answer when the serial has changed, so callers must compare the serial
// before they believe it.
TaskStatus BehaviourTree::Run(TreeTask& task) {
  const int64_t serial = m_Serial;
  if (!task.m_Running) {
    // If a parent offers the same child again right after it ended, this answers Running. The
    // parent's loop then stops, and the child starts again in the next tick.
    if (task.m_EndedInTick == m_Ticks || !MayGoOn(serial)) return kRunning;
    StartTask(task);
  }
  if (!MayGoOn(serial)) return kRunning;

  TaskStatus status = TaskStatus::Failure;
  if (ParentTask* parent = task.m_AsParent) {
    status = parent->CanRunParallelChildren() ? RunParallel(*parent) : RunChildren(*parent);
  } else if (!Guarded([&] { status = task.OnTick(); })) {
    // When Guarded reports false, the task fails, whatever status was written.
    status = TaskStatus::Failure;
  }
  if (serial != m_Serial || status == kRunning) return kRunning;
  // Inactive marks an aborted task, so as a result it counts as failure. This also covers a parent
  // that ends without having run a child.
  if (status == TaskStatus::Inactive) status = TaskStatus::Failure;
  EndTask(task, status);
  return status;
}

// Runs one child after another within a tick, until one keeps running or the parent offers no
// more. m_RunningChild lasts between ticks: if child 0 ends and child 1 runs on, the next tick
// goes straight to child 1 without asking CanExecute.
TaskStatus BehaviourTree::RunChildren(ParentTask& parent) {
  const int64_t serial = m_Serial;
  const int count = static_cast<int>(parent.m_Children.size());
  for (;;) {
    if (parent.m_RunningChild < 0) {
      if (!MayGoOn(serial)) return kRunning;
      bool may = false;
      int index = -1;
      Guarded([&] {
        may = parent.CanExecute();
        if (may) index = parent.CurrentChildIndex();
      });
      // An index out of range ends the parent just as a refusal does.
      if (!may || index < 0 || index >= count) break;
      parent.m_RunningChild = index;
      Guarded([&] { parent.OnChildStarted(index); });
      if (serial != m_Serial) return kRunning;
    }
    const TaskStatus status = Run(*parent.m_Children[parent.m_RunningChild]);
    if (serial != m_Serial) return kRunning;
    if (status == kRunning) {
      const TaskStatus result = Override(parent, kRunning);
      // The parent may finish while its child still runs; the child must then be aborted, or it
      // would stay marked as running.
      if (result != kRunning && serial == m_Serial) AbortChildren(parent);
      return result;
    }
    // Cleared before the hook, so that the next round asks the parent for a child again.
    const int index = std::exchange(parent.m_RunningChild, -1);
    parent.m_LastChildStatus = status;
    Guarded([&] { parent.OnChildExecuted(index, status); });
    if (serial != m_Serial) return kRunning;
  }
  return Override(parent, parent.m_LastChildStatus);
}

// First starts the children the parent offers, then runs each active one once. The offers are
// asked for in every tick, so children can join later. Unlike RunChildren, it goes on to the
// others when one is still running.
TaskStatus BehaviourTree::RunParallel(ParentTask& parent) {
  const int64_t serial = m_Serial;
  std::vector<bool>& active = parent.m_ActiveChildren;
  while (MayGoOn(serial)) {
    bool may = false;
    int index = -1;
    Guarded([&] {
      may = parent.CanExecute();
      if (may) index = parent.CurrentChildIndex();
    });
    // An offer of a child that is already active ends the round; otherwise a parent that repeats
    // itself would loop for ever.
    if (!may || index < 0 || index >= std::ssize(active) || active[index]) break;
    active[index] = true;
    Guarded([&] { parent.OnChildStarted(index); });
    if (serial != m_Serial) return kRunning;
  }
  bool anyRunning = false;
  for (int index = 0; index < std::ssize(active); ++index) {
    if (!active[index]) continue;
    const TaskStatus status = Run(*parent.m_Children[index]);
    if (serial != m_Serial) return kRunning;
    if (status == kRunning) {
      anyRunning = true;
      continue;
    }
    active[index] = false;
    parent.m_LastChildStatus = status;
    Guarded([&] { parent.OnChildExecuted(index, status); });
    if (serial != m_Serial) return kRunning;
  }
  if (!MayGoOn(serial)) return kRunning;
  const TaskStatus result = Override(parent, anyRunning ? kRunning : parent.m_LastChildStatus);
  // A result other than Running ends the children that are still active, as when the first to
  // finish decides.
  if (result != kRunning && serial == m_Serial) AbortChildren(parent);
  return result;
}

TaskStatus BehaviourTree::Override(ParentTask& parent, TaskStatus status) {
  // Stands if the hook does not get as far as giving a status.
  TaskStatus result = TaskStatus::Failure;
  Guarded([&] { result = parent.OverrideStatus(status); });
  return result;
}

void BehaviourTree::StartTask(TreeTask& task) {
  task.m_Running = true;
  // The run number tells this run from earlier ones: watches and m_EndedInParentRun compare
  // against it, so what they noted in an old run no longer counts.
  ++task.m_Runs;
  if (ParentTask* parent = task.m_AsParent) {
    // Reset before OnStart, because these still hold what the last run left.
    parent->m_RunningChild = -1;
    parent->m_ActiveChildren.assign(parent->m_Children.size(), false);
    parent->m_LastChildStatus = TaskStatus::Inactive;
  }
  Guarded([&] { task.OnStart(); });
}

void BehaviourTree::EndTask(TreeTask& task, TaskStatus status) {
  // Cleared before OnEnd, so that an abort from within that hook does not end the task twice.
  task.m_Running = false;
  task.m_Status = status;
  task.m_EndedInTick = m_Ticks;
  // Tells NoteConditions later whether a condition was tested in the current run of its parent or
  // in an earlier one.
  task.m_EndedInParentRun = task.m_Parent ? task.m_Parent->m_Runs : 0;
  const int64_t serial = m_Serial;
  Guarded([&] { task.OnEnd(); });
  if (serial == m_Serial) NoteConditions(task, status);
}

void BehaviourTree::AbortChildren(ParentTask& parent) {
  if (parent.m_RunningChild >= 0) {
    TreeTask& child = *parent.m_Children[std::exchange(parent.m_RunningChild, -1)];
    if (child.m_Running) Abort(child);
  }
  // Parallel children end in reverse order. Each mark is cleared before its abort, so that a
  // nested call does not reach the same child.
  for (int index = static_cast<int>(parent.m_ActiveChildren.size()) - 1; index >= 0; --index) {
    if (!parent.m_ActiveChildren[index]) continue;
    parent.m_ActiveChildren[index] = false;
    if (TreeTask& child = *parent.m_Children[index]; child.m_Running) Abort(child);
  }
}

void BehaviourTree::Abort(TreeTask& task) {
  // Children end before their parent, so a parent's OnEnd finds none of them running.
  if (ParentTask* parent = task.m_AsParent) AbortChildren(*parent);
  if (!task.m_Running) return;  // a child's end aborted it already
  task.m_Running = false;
  task.m_Status = TaskStatus::Inactive;
  Guarded([&] { task.OnEnd(); });
}

// Conditional aborts.

void BehaviourTree::NoteConditions(TreeTask& task, TaskStatus status) {
  const auto note = [this](Watch watch) {
    const auto same = [&](const Watch& each) {
      return each.condition.Get() == watch.condition.Get() && each.lowerPriority == watch.lowerPriority;
    };
    // A newer result replaces the older watch of the same kind, so changes are measured against
    // the latest.
    std::erase_if(m_Watches, same);
    m_Watches.push_back(watch);
  };
  const auto asks = [](const Composite& composite, AbortType type) {
    return composite.abortType == type || composite.abortType == AbortType::Both;
  };

  if (task.m_IsCondition) {
    Composite* composite = task.m_Parent ? task.m_Parent->m_AsComposite : nullptr;
    if (composite && asks(*composite, AbortType::Self))
      note({static_cast<ConditionalTask*>(&task), composite, composite, composite->m_Runs, status, false});
    return;
  }
  Composite* composite = task.m_AsComposite;
  ParentTask* scope = task.m_Parent;
  if (!composite || !scope || !asks(*composite, AbortType::LowerPriority) || scope->CanRunParallelChildren()) return;
  for (const Ref<TreeTask>& child : composite->m_Children) {
    if (child->m_IsCondition && child->m_Status != TaskStatus::Inactive &&
        child->m_EndedInParentRun == composite->m_Runs) {
      note({static_cast<ConditionalTask*>(child.Get()), composite, scope, scope->m_Runs, child->m_Status, true});
    }
  }
}

// A watch holds for one run of its scope. A lower-priority watch also ends when its composite runs
// again, since the run is then back inside it.
bool BehaviourTree::StillWatched(const Watch& watch) const {
  if (!watch.scope->m_Running || watch.scope->m_Runs != watch.scopeRun || watch.condition->m_Running) return false;
  return watch.lowerPriority ? !watch.composite->m_Running : true;
}

void BehaviourTree::TestConditions() {
  std::erase_if(m_Watches, [this](const Watch& watch) { return !StillWatched(watch); });
  // Conditions are tested by m_Order, so when several have changed, the lowest one redirects.
  std::ranges::stable_sort(m_Watches, {}, [](const Watch& watch) { return watch.condition->m_Order; });
  // Hooks and Redirect change m_Watches, so both the loop and the watch passed on need a copy.
  const std::vector<Watch> watches = m_Watches;
  const int64_t serial = m_Serial;
  for (const Watch& watch : watches) {
    // Asked again, since the hooks of an earlier test may have ended its scope.
    if (!StillWatched(watch)) continue;
    ConditionalTask& condition = *watch.condition;
    TaskStatus status = kRunning;
    // Runs the hooks directly, not through Run, so the test does not count as the condition's one
    // run in this tick.
    condition.m_Running = true;
    Guarded([&] { condition.OnStart(); });
    if (serial == m_Serial) Guarded([&] { status = condition.OnTick(); });
    condition.m_Running = false;
    if (serial == m_Serial) Guarded([&] { condition.OnEnd(); });
    if (serial != m_Serial) return;
    // Only a changed result redirects: a condition that failed and fails again is passed over,
    // while one that now succeeds goes on to Redirect. At most one redirect happens in a tick.
    if (status == kRunning || status == TaskStatus::Inactive || status == watch.status) continue;
    condition.m_Status = status;
    return Redirect(watch, status);
  }
}

// Moves the run to just behind the changed condition. Suppose a scope runs child 1, and the
// condition at index 0 of its child 0 now succeeds. Child 1 is aborted, child 0 becomes the
// running child and starts, and it is told that its own child 0 ended with success. The run that
// follows in this tick goes on from there.
void BehaviourTree::Redirect(const Watch& watch, TaskStatus status) {
  const int64_t serial = m_Serial;
  Composite& composite = *watch.composite;
  const int at = watch.condition->m_ChildIndex;
  if (watch.lowerPriority) {
    ParentTask& scope = *watch.scope;
    AbortChildren(scope);
    if (serial != m_Serial) return;
    Guarded([&] { scope.OnConditionalAbort(composite.m_ChildIndex); });
    // Set here without asking CanExecute, so RunChildren will resume in this composite.
    scope.m_RunningChild = composite.m_ChildIndex;
    Guarded([&] { scope.OnChildStarted(composite.m_ChildIndex); });
    if (serial != m_Serial) return;
    StartTask(composite);
  } else {
    // The composite is already running, so just its children end and it is not started again.
    AbortChildren(composite);
  }
  if (serial != m_Serial) return;
  // With no running child, RunChildren asks the composite what follows the condition.
  composite.m_RunningChild = -1;
  composite.m_LastChildStatus = status;
  // These hooks replay the condition as if it had just run as a child, so the composite can move
  // its own position on.
  Guarded([&] { composite.OnConditionalAbort(at); });
  Guarded([&] { composite.OnChildStarted(at); });
  Guarded([&] { composite.OnChildExecuted(at, status); });
  if (serial != m_Serial) return;
  // Starting the composite may have raised its run number. Without this, the condition would seem
  // untested in this run when the composite ends.
  watch.condition->m_EndedInParentRun = composite.m_Runs;
  std::erase_if(m_Watches, [&](const Watch& each) { return !StillWatched(each); });
  // Watches the condition again with its new result, so that a change back is noticed too.
  NoteConditions(*watch.condition, status);
}

}  // namespace display
