// The tasks that the trees of the tests are made of: each tells what it does, or checks a flag.
#include "display/behaviour/behaviour_tree_fixture.h"

#include "base/text/text.h"

namespace display {
namespace {

/// "+word" as it starts, "word" at each tick, "-word" as it ends. It runs for `ticks` ticks after the first.
class Say : public ActionTask {
  REFLECTED(Say);

 public:
  std::string word;
  int32_t ticks = 0;
  bool fail = false;

 private:
  void OnStart() override {
    m_Left = ticks;
    Tell("+" + word);
  }
  TaskStatus OnTick() override {
    Tell(word);
    if (m_Left-- > 0) return TaskStatus::Running;
    return fail ? TaskStatus::Failure : TaskStatus::Success;
  }
  void OnEnd() override { Tell("-" + word); }

  int32_t m_Left = 0;
};
DESCRIBE(Say, "Test").Field(FIELD(word)).Field(FIELD(ticks)).Field(FIELD(fail));

class Check : public ConditionalTask {
  REFLECTED(Check);

  std::string flag;

  // A task runs while it is asked for its answer, also when a condition is looked at again for an abort.
  TaskStatus OnTick() override {
    Tell("?" + flag + (IsRunning() ? "" : " (not running)"));
    return s_Flags[flag] ? TaskStatus::Success : TaskStatus::Failure;
  }
};
DESCRIBE(Check, "Test").Field(FIELD(flag));

/// Destroys its own tree's object in its tick, or the `other` one, at once or at the end of the updates; or restarts
/// its tree.
class DestroyOwner : public ActionTask {
  REFLECTED(DestroyOwner);

  bool now = false;
  bool restart = false;
  Ref<TreeObject> other;

  TaskStatus OnTick() override {
    Tell("destroy");
    if (restart) {
      Tree()->Restart();
      return TaskStatus::Success;
    }
    const Ptr<SceneObject> victim = other ? other->GetAs<SceneObject>() : Owner();
    now ? DestroyNow(victim) : Destroy(victim);
    return TaskStatus::Success;
  }
  void OnEnd() override { Tell("-destroy"); }
};
DESCRIBE(DestroyOwner, "Test").Field(FIELD(now)).Field(FIELD(restart)).Field(FIELD(other));

/// Counts its own starts, which shows that it is the same object from run to run, and writes the count out.
class Counter : public ActionTask {
  REFLECTED(Counter);

 public:
  Ref<TreeInt> into;

 private:
  void OnStart() override {
    ++m_Starts;
    if (into) into->Set(m_Starts);
  }

  int32_t m_Starts = 0;
};
DESCRIBE(Counter, "Test").Field(FIELD(into));

/// Runs every child, one after another; fails when any failed. A game's composite, on the parent protocol alone. It
/// tells "#index" as it hears of a child's start.
class EverySequence : public Composite {
  REFLECTED(EverySequence);

  int CurrentChildIndex() const override { return m_Index; }
  bool CanExecute() const override { return m_Index < std::ssize(Children()); }
  void OnChildStarted(int childIndex) override { Tell(Format("#{0}", childIndex)); }
  void OnChildExecuted(int, TaskStatus status) override {
    ++m_Index;
    if (m_Status != TaskStatus::Failure) m_Status = status;
  }
  TaskStatus OverrideStatus(TaskStatus) override {
    return m_Index < std::ssize(Children()) ? TaskStatus::Running : m_Status;
  }
  void OnConditionalAbort(int childIndex) override {
    m_Index = childIndex;
    m_Status = TaskStatus::Inactive;
  }
  void OnEnd() override { OnConditionalAbort(0); }

  int m_Index = 0;
  TaskStatus m_Status = TaskStatus::Inactive;
};
DESCRIBE(EverySequence, "Test");

/// Runs every child side by side, and then fails whatever they did.
class EveryParallel : public Composite {
  REFLECTED(EveryParallel);

  void OnAwake() override { m_Statuses.assign(Children().size(), TaskStatus::Inactive); }
  bool CanRunParallelChildren() const override { return true; }
  int CurrentChildIndex() const override { return m_Index; }
  bool CanExecute() const override { return m_Index < std::ssize(Children()); }
  void OnChildStarted(int childIndex) override {
    m_Statuses[childIndex] = TaskStatus::Running;
    ++m_Index;
  }
  void OnChildExecuted(int childIndex, TaskStatus status) override { m_Statuses[childIndex] = status; }
  TaskStatus OverrideStatus(TaskStatus) override {
    return std::ranges::count(m_Statuses, TaskStatus::Running) > 0 ? TaskStatus::Running : TaskStatus::Failure;
  }
  void OnEnd() override {
    m_Index = 0;
    std::ranges::fill(m_Statuses, TaskStatus::Inactive);
  }

  int m_Index = 0;
  std::vector<TaskStatus> m_Statuses;
};
DESCRIBE(EveryParallel, "Test");

/// Starts every child side by side and leaves its status to the tree: running while any child runs, and then what
/// the last to end did.
class SideBySide : public Composite {
  REFLECTED(SideBySide);

  bool CanRunParallelChildren() const override { return true; }
  int CurrentChildIndex() const override { return m_Index; }
  bool CanExecute() const override { return m_Index < std::ssize(Children()); }
  void OnChildStarted(int) override { ++m_Index; }
  void OnChildExecuted(int, TaskStatus) override {}
  void OnEnd() override { m_Index = 0; }

  int m_Index = 0;
};
DESCRIBE(SideBySide, "Test");

/// Tells that it woke, and where.
class Waker : public ActionTask {
  REFLECTED(Waker);

  void OnAwake() override { Tell(Format("awake on {0} in {1}", Owner()->Name(), Tree()->GetTypeInfo().Name())); }
};
DESCRIBE(Waker, "Test");

}  // namespace
}  // namespace display
