/*
 * Takes the task manager through starts, completions, deletions, logins, pushes and the clock,
 * together with its built-in handles. A spy among those handles writes down each step that reaches
 * it and can refuse it, alter it or throw, so a test sees both the order of the work and what a
 * refusal leaves behind. A test calls Begin before its changes: it removes the watcher, adds the
 * spy and logs in, after which the record of steps starts empty. Changes run on a worker, and
 * their outcome is read from the texts of tasks and stacks, the requests and the logged errors.
 * Rules bound to one task type show whom such rules reach.
 */
#include "orvanta/task/handle/built_in_handles.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_inputs.h"
#include "orvanta/time/time.h"
#include "support/orvanta/memory_tasks.h"

namespace orvanta {
namespace {

/// Notes each step that reaches it, and then does what the test says.
class Spy : public TaskHandle {
  REFLECTED(Spy);

 public:
  std::string steps;
  // Agrees to everything until a test replaces it. The change comes by reference, so a test can
  // also swap the task or fill the lists.
  std::function<bool(std::string_view, TaskChange&)> act = [](auto, auto&) { return true; };
  std::function<void()> up = [] {};
  std::function<void()> down = [] {};

  int32_t Priority() const override {
    // Looked up by type at each call, so it depends on the manager still knowing the priority of a
    // handle that has been removed.
    return TaskManager::Instance()->GetTaskHandlePriority<TaskHandleAutoReceive>() + 1;
  }
  void Initialize() override {
    steps += "up ";
    up();
  }
  void Shutdown() override {
    steps += "down ";
    down();
  }
  // A login cannot be refused: the answer is dropped here, while the steps below pass it on.
  void OnLogin(TaskChange& change) override { Note("Login", change); }
  bool OnDelete(TaskChange& change) override { return Note("Delete", change); }
  bool OnStart(TaskChange& change) override { return Note("Start", change); }
  bool OnComplete(TaskChange& change) override { return Note("Complete", change); }
  bool OnCompleteInput(TaskChange& change) override { return Note("Input", change); }
  bool OnOver(TaskChange& change) override { return Note("Over", change); }
  bool OnFailure(TaskChange& change) override { return Note("Failure", change); }

 private:
  bool Note(std::string_view step, TaskChange& change) {
    // Written before the test's function runs, so a step that throws is still on record.
    steps += Format("{0}{1} ", step, change.taskTid);
    return act(step, change);
  }
};

constexpr int32_t kOrderType = 77;

/// The tasks whose logins reached the rules of the order type, each marked by the rules that saw it.
std::string orderLogins;

// Refuses the start of task 2 and every giving up. At a start it names task 8 to begin and task 3
// to go, neither of which should happen, since the rules after it have the last word on the lists.
class OrderRulesA : public TaskHandleByType {
  REFLECTED(OrderRulesA);
  int32_t TaskType() const override { return kOrderType; }
  void OnLogin(TaskChange& change) override { orderLogins += Format("A{0} ", change.taskTid); }
  bool CanStart(Tid taskTid, Ptr<Task>) const override { return taskTid != 2; }
  bool OnFailure(TaskChange&) override { return false; }
  // The comma operator runs both assignments in turn and returns the last operand, true.
  bool OnStart(TaskChange& change) override { return change.newTaskList = {8}, change.deleteTaskList = {{3, 0}}, true; }
};
DESCRIBE(OrderRulesA, "Tests.Task");

// Appends to the list where the other rules replace it. An 8 passed on from them would therefore
// still be there beside the 9, so the absence of task 8 shows that the lists are not shared.
class OrderRulesB : public TaskHandleByType {
  REFLECTED(OrderRulesB);
  int32_t TaskType() const override { return kOrderType; }
  void OnLogin(TaskChange& change) override { orderLogins += Format("B{0} ", change.taskTid); }
  bool OnStart(TaskChange& change) override {
    // Stays true once set and is shared by the whole run, so a test clears it before it looks.
    sawExtras = sawExtras || change.extraMap;
    return change.newTaskList.push_back(9), true;
  }

 public:
  /// Whether a start has shown these rules the extra values that its caller gave.
  static inline bool sawExtras = false;
};
DESCRIBE(OrderRulesB, "Tests.Task");

/// Counts how often the rules of its type are made.
class CountedRules : public TaskHandleByType {
  // Bound to a type that no row here uses, so that only the making of the rules matters.
  REFLECTED(CountedRules);
  int32_t TaskType() const override { return kOrderType + 1; }

 public:
  CountedRules() { ++made; }
  // Grows over the whole run, so a test compares it with an earlier reading, not with a fixed
  // number.
  static inline int made = 0;
};
DESCRIBE(CountedRules, "Tests.Task");

/// Without the watcher, so that a task moves only when a test says so.
class TaskManagerTest : public TaskTest {
 protected:
  using Texts = std::vector<std::string>;
  static constexpr TaskState Complete = TaskState::Complete, CompleteInput = TaskState::CompleteInput,
                             Over = TaskState::Over, Failure = TaskState::Failure;
  static constexpr Tid kFish = MemoryCounters::kFish, kWood = MemoryResources::kWood, kAxe = MemoryResources::kAxe;

  void Begin(const std::vector<Ref<Task>>& instances = {}, const CountMap& counts = {}, const CountMap& holdings = {}) {
    // The handles can be exchanged only on a manager that exists, so the first call logs in once
    // just to get it.
    if (!tasks) LogIn();
    tasks->RemoveTaskHandle<TaskHandleAutoComplete>();
    spy = tasks->AddTaskHandle<Spy>();
    // Logs in after the exchange, so that the test's tasks pass the spy and are not seen by the
    // watcher.
    LogIn(instances, counts, holdings);
    // The login has left its own steps, such as "down" and "up", which no test should have to
    // expect.
    spy->steps.clear();
  }
  bool Starts(Tid tid) {
    // A change opens a transaction, which the main thread is refused.
    return OnWorker([&] { return tasks->Start(tid); });
  }
  bool Finishes(Tid tid, Uid uid = 0) {
    return OnWorker([&] { return tasks->Over(tid, uid); });
  }

  OrderedMap<Tid, MemoryTasks::Row>& rows = catalogue->rows;
  Ref<Spy> spy;
  Texts answers;
  const ResultCallback note = [this](bool done) { answers.push_back(done ? "true" : "false"); };
};

TEST_F(TaskManagerTest, ClimbsEveryRungPaysAndStartsTheNext) {
  inventory->packages = {{1, {.resources = {{kWood, 4}}}}, {2, {.resources = {{kAxe, 1}}}}};
  // With resetCounter the 7 fish held at the start do not count: the target of 2 is reached at 9,
  // so the attempt at 8 fails.
  rows[1] = {.counters = {{kFish, 2}}, .input = 1, .output = 2, .next = {2}, .resetCounter = true};
  Begin({}, {{kFish, 7}}, {{kWood, 5}});
  ASSERT_TRUE(Starts(1));
  Count(kFish, 1);
  EXPECT_FALSE(Finishes(1));
  Count(kFish, 1);

  tasks->AsyncOver(note, 1);
  Settle();
  EXPECT_EQ(answers, Texts{"true"});
  // The failed attempt left no step, so it was turned down before the spy was asked. The next task
  // starts after the first is over.
  EXPECT_EQ(spy->steps, "Start1 Complete1 Input1 Over1 Start2 ");
  EXPECT_EQ(TasksText(), "1:Over 2:Start");
  // 5 wood less the input of 4, and the axe from the output.
  EXPECT_EQ(StacksText(MemoryResources::kBag), "101x1 103x1");
}

// The ladder itself holds, even without the limits' rule of which state may follow which.
TEST_F(TaskManagerTest, ATaskWhoseCompletionIsRefusedCannotEnd) {
  rows[1] = {};
  Begin({MakeTask(1)});
  tasks->RemoveTaskHandle<TaskHandleLimit>();
  // With the limits gone, the refusal of this one step is all that stands in the way. Ending a
  // task goes through its completion first, so no later step is tried.
  spy->act = [](std::string_view step, TaskChange&) { return step != "Complete"; };
  EXPECT_FALSE(Finishes(1));
  EXPECT_EQ(spy->steps, "Complete1 ");
  EXPECT_EQ(TasksText(), "1:Start");
}

TEST_F(TaskManagerTest, TheInputsOfTasksAreEnoughWhileTheBagHoldsThemAllTogether) {
  inventory->packages = {
      {1, {.resources = {{kWood, 4}}}}, {2, {.resources = {{kWood, 2}}}}, {3, {.resources = {{kWood, 1}}}}};
  rows[1] = {.input = 1};
  rows[2] = {.input = 2};
  rows[3] = {};
  rows[4] = {.input = 3};
  Begin({}, {}, {{kWood, 5}});
  const auto enough = [this](std::vector<Tid> tids) { return OnWorker([&] { return TaskInputs::Enough(tids); }); };
  // Task 3 has no input and adds nothing to the 4.
  EXPECT_TRUE(enough({1, 3}));
  EXPECT_TRUE(enough({2}));
  EXPECT_TRUE(enough({1, 4})) << "4 and 1 of 5";
  EXPECT_FALSE(enough({1, 2})) << "4 and 2 of 5";
}

TEST_F(TaskManagerTest, AnyRefusalLeavesEveryTaskOfTheCallAndTheInventoryAsTheyWere) {
  inventory->packages = {{1, {.resources = {{kWood, 4}}}}, {2, {.resources = {{kAxe, 50}}}}};
  rows[1] = {.input = 1};
  // Task 1 could end alone, with 4 of the 5 wood. Task 2 fails for another reason in each case:
  // one wood left for its 4, an output of 50 axes, a next task that already has an instance, a
  // limit nobody has met, or a fish not counted.
  const std::pair<std::string_view, MemoryTasks::Row> cases[] = {
      {"input", {.input = 1}},
      {"output", {.output = 2}},
      {"next", {.next = {1}}},
      {"late limit", {.limits = {3}, .lateLimits = true}},
      {"counter", {.counters = {{kFish, 1}}}},
  };
  for (const auto& [name, row] : cases) {
    rows[2] = row;
    Begin({MakeTask(1), MakeTask(2)}, {}, {{kWood, 5}});
    // Both tasks go in one call, so task 1 still at Start and all 5 wood in the bag show that its
    // share was undone too.
    EXPECT_FALSE(OnWorker([&] { return tasks->Over(std::vector<Tid>{1, 2}); })) << name;
    EXPECT_EQ(TasksText() + " " + StacksText(MemoryResources::kBag), "1:Start 2:Start 101x5") << name;
  }
}

TEST_F(TaskManagerTest, StartsOnlyWhatItsFrontLimitsAndInstancesAllow) {
  catalogue->types[5] = {.limits = {2}};
  Begin({MakeTask(1, Over), MakeTask(2, Complete), MakeTask(3, Failure)});
  // Task 1 is over and task 2 merely complete, so leaning on 2 is refused, whether through front,
  // limits or the type. Late limits may stay open at a start, but front tasks may not. A condition
  // does not start at all.
  const std::pair<MemoryTasks::Row, bool> cases[] = {
      {{.front = {1}, .limits = {1}}, true},
      {{.front = {1, 2}}, false},
      {{.limits = {2}}, false},
      {{.type = 5}, false},
      {{.limits = {2}, .lateLimits = true}, true},
      {{.front = {2}, .lateLimits = true}, false},
      {{.isCondition = true}, false},
  };
  // The tid is raised before its use, so the cases run from 11. The question and the real attempt
  // must agree.
  for (Tid tid = 10; const auto& [row, allowed] : cases) {
    rows[++tid] = row;
    EXPECT_EQ(tasks->CanStart(tid), allowed) << tid;
    EXPECT_EQ(Starts(tid), allowed) << tid;
  }

  // The failed instance is in the way of a new one until it is deleted, as the last line does.
  EXPECT_FALSE(Starts(3));
  EXPECT_FALSE(OnWorker([&] { return tasks->GiveUp(1); }));
  EXPECT_TRUE(OnWorker([&] { return tasks->Delete(3) && tasks->Start(3); }));
}

TEST_F(TaskManagerTest, AConditionIsNotDeletedEvenWhenItHasAnInstance) {
  rows[9] = {.isCondition = true};
  // The instance comes in by the login, since a condition cannot be started.
  Begin({MakeTask(9)});
  ASSERT_TRUE(tasks->GetTask(9));
  EXPECT_FALSE(OnWorker([&] { return tasks->Delete(9); }));
  EXPECT_TRUE(tasks->GetTask(9));
}

TEST_F(TaskManagerTest, NumbersInstancesAboveEveryLoginAndCountsEachUnderItsDynamicId) {
  rows[1] = {.counters = {{MemoryCounters::kPetted, 1}}, .resetCounter = true, .multiple = true};
  // The highest number here is 9. The next login brings no tasks, yet numbering goes on from there
  // with 10 and 11.
  Begin({MakeTask(1, Failure, 9), MakeTask(1, Failure, 3)});
  Begin();
  // 5 are counted under 42 before the start, so instance 10 begins from 5 and still lacks one.
  // Instance 11 begins from 0 under 43 and needs only the single count below.
  Count(MemoryCounters::kPetted, 5, 42);
  for (const int64_t dynamicId : {42, 43}) {
    const auto extras = TaskExtraMap::New();
    extras->SetItem(Task::EXTRA_COUNTER_DYNAMIC_ID, dynamicId);
    tasks->AsyncStart(nullptr, 1, extras);
  }
  Count(MemoryCounters::kPetted, 1, 43);
  EXPECT_FALSE(Finishes(1, 10));
  EXPECT_TRUE(Finishes(1, 11));
  EXPECT_EQ(TasksText(), "1/10:Start 1/11:Over");
}

TEST_F(TaskManagerTest, AStartUnderANewDynamicIdMakesTheValueItCountsFrom) {
  rows[1] = {.counters = {{MemoryCounters::kPetted, 1}, {kFish, 1}}, .resetCounter = true, .multiple = true};
  Begin();
  const auto extras = TaskExtraMap::New();
  extras->SetItem(Task::EXTRA_COUNTER_DYNAMIC_ID, 44);
  ASSERT_TRUE(OnWorker([&] { return tasks->Start(1, extras); }));

  const Ref<CounterMap> petted = TaskCounterManager::Instance()->GetCounters(MemoryCounters::kPetted);
  ASSERT_TRUE(petted);
  // The start alone has made the entry for 44, at 0; nothing has been counted under it.
  EXPECT_EQ(petted->Count(), 1);
  EXPECT_EQ(ValueOf(petted->GetItem(44)), 0);
  // A plain counter has no value under a dynamic id: it says so and starts from 0.
  EXPECT_EQ(tasks->GetTask(1)->StartValueMap()->Count(), 2);
  EXPECT_EQ(TakeErrors(), Texts{Format("计数器[{0}]是不是动态类型计数器！", kFish)});
}

TEST_F(TaskManagerTest, AnAutomaticTaskGoesAsFarAsItCanAndComesBackWhenDeleted) {
  // Task 1 has no counters, so its start carries it through to Over. Task 2 starts at the login
  // and stops there for want of a fish.
  rows[1] = {.autoComplete = true};
  rows[2] = {.counters = {{kFish, 1}}, .autoStart = true, .autoComplete = true};
  Begin();
  EXPECT_TRUE(Starts(1));
  EXPECT_EQ(TasksText(), "2:Start 1:Over");
  // Both instances read the same as text, so only the object tells them apart. Holding the old one
  // also keeps its address from being used again.
  const Ref<Task> first = tasks->GetTask(2);
  EXPECT_TRUE(OnWorker([&] { return tasks->Delete(2); }));
  EXPECT_EQ(TasksText(), "2:Start 1:Over");
  EXPECT_FALSE(Same(first, tasks->GetTask(2)));
}

TEST_F(TaskManagerTest, AnAutomaticTaskThatIsGivenUpStaysGivenUp) {
  // It completes by itself but does not start by itself, so giving it up is not followed by a new
  // start.
  rows[1] = {.counters = {{kFish, 1}}, .autoComplete = true};
  Begin();
  EXPECT_TRUE(Starts(1));
  EXPECT_EQ(TasksText(), "1:Start") << "its counters are not reached";
  EXPECT_TRUE(OnWorker([&] { return tasks->GiveUp(1); }));
  EXPECT_EQ(TasksText(), "1:Failure");
}

TEST_F(TaskManagerTest, AnswersQuestionsAndTriesToCompleteWhatIsAskedAbout) {
  rows[9] = {.counters = {{kFish, 1}}, .isCondition = true};
  rows[5] = {.counters = {{kFish, 9}}};
  Begin({MakeTask(1), MakeTask(2), MakeTask(3, CompleteInput), MakeTask(4, Over, 7), MakeTask(5)});
  // CompleteInput counts as complete in general, but not for the questions that ask for a task
  // whose input is still to be handed in.
  EXPECT_TRUE(tasks->IsComplete(3) && !tasks->IsCompleteNoInput(3) && !tasks->IsCompleteOrOverNoInput(3));
  // Without a number the question means instance 0, so instance 7 is not found. An empty list
  // counts as over.
  EXPECT_TRUE(tasks->IsOver(4, 7) && !tasks->IsOver(4) && tasks->IsOver(TaskTids()));
  // A condition has no instance: it runs while its counters are short and is over once they are
  // reached, but it does not fail.
  EXPECT_TRUE(tasks->IsRunning(9) && !tasks->IsOver(9));
  Count(kFish, 1);
  EXPECT_TRUE(!tasks->IsRunning(9) && tasks->IsOver(9) && !tasks->IsFailure(9));
  EXPECT_FALSE(tasks->IsOver(1));
  // None of the questions so far has put a step to the handles.
  EXPECT_EQ(spy->steps, "");

  tasks->IsRunning(1);
  EXPECT_FALSE(tasks->IsComplete(2)) << "the main thread only asks for the completion";
  // On a worker the question completes the task on the spot and answers true. Task 5 has 1 of its
  // 9 fish, stays running and does not reach the spy.
  EXPECT_TRUE(OnWorker([&] { return tasks->IsComplete(2) && !tasks->IsComplete(5) && tasks->IsRunning(5); }));
  EXPECT_EQ(spy->steps, "Complete1 Complete2 ");
}

TEST_F(TaskManagerTest, AQuestionOnTheMainThreadPostsAnAsynchronousCompletion) {
  Begin({MakeTask(1)});
  std::mutex mutex;
  Texts tags;
  // The tags can come from another thread, hence the lock, which is taken again to read them.
  const Subscription heard = ThreadManager::Instance()->WorkDoOverEvent.Subscribe([&](std::string_view tag) {
    std::lock_guard lock(mutex);
    tags.emplace_back(tag);
  });
  EXPECT_TRUE(tasks->IsRunning(1));
  // An empty job, which gives the posted completion time to finish before the tags are counted.
  OnWorker([] {});
  std::lock_guard lock(mutex);
  EXPECT_EQ(std::ranges::count(tags, "TaskManager.AsyncDoInternal"), 1);
  EXPECT_EQ(spy->steps, "Complete1 ");
}

TEST_F(TaskManagerTest, AChangeOnTheMainThreadIsRefusedAndLeavesNothing) {
  Begin({MakeTask(1)});
  // With a server too, the refusal comes before anything is sent, so no request is left behind.
  for (const bool hasServer : {false, true}) {
    catalogue->hasServer = hasServer;
    EXPECT_FALSE(tasks->Over(1));
    EXPECT_EQ(TakeErrors(), Texts{"不允许在主线程中启动事务"});
  }
  EXPECT_EQ(TasksText(), "1:Start");
  EXPECT_EQ(catalogue->requests, Texts{});
  EXPECT_FALSE(OnWorker([&] { return tasks->Over(6); })) << "a task that nobody has cannot end";
  EXPECT_EQ(catalogue->requests, Texts{});
}

TEST_F(TaskManagerTest, WithAServerItTriesThenAsksAndLeavesTheVerdictToTheReply) {
  catalogue->hasServer = true;
  inventory->packages[1] = {.resources = {{kWood, 4}}};
  rows[1] = {.input = 1};
  // Instance 6 of task 2 has failed already, so the attempt to end it is answered here with false
  // and not sent.
  Begin({MakeTask(1), MakeTask(2, Failure, 6)}, {}, {{kWood, 5}});
  tasks->AsyncStart(note, 3);
  tasks->AsyncComplete(note, 1);
  tasks->AsyncCompleteInput(note, 1);
  tasks->AsyncGiveUp(note, 1);
  tasks->AsyncDelete(note, TaskKeys{{1}, {2, 6}});
  tasks->AsyncOver(note, 1);
  tasks->AsyncOver(note, 2, 6);
  // An empty list has nothing to ask for: it is answered true without a request.
  tasks->AsyncOver(note, TaskTids());
  Settle();
  EXPECT_EQ(catalogue->requests,
            (Texts{"Start 3/0", "Complete 1/0", "Input 1/0", "GiveUp 1/0", "Delete 1/0 2/6", "Over 1/0"}));
  // Each attempt was undone after its trial: task 1 has not moved and the 4 wood of its input are
  // still in the bag.
  EXPECT_EQ(TasksText() + " " + StacksText(MemoryResources::kBag), "1:Start 2/6:Failure 101x5");
  catalogue->reply(true);
  // The false for the failed task and the true for the empty list came without the server; the
  // last true is the reply's.
  EXPECT_EQ(answers, (Texts{"false", "true", "true"}));
}

TEST_F(TaskManagerTest, APushDeletesThenCopiesOrAppendsWithoutAskingAnyHandle) {
  catalogue->hasServer = true;
  Begin({MakeTask(1, TaskState::Start, 4), MakeTask(1, TaskState::Start, 5), MakeTask(2, Over)});
  // Held across the push to show that the instance in the list is changed in place and not
  // replaced.
  const Ref<Task> held = tasks->GetTask(1, 4);
  const Ref<Task> pushed = MakeTask(1, Over, 4);
  pushed->SetLife(60);
  catalogue->writes = 0;
  // Task 2 is both deleted and pushed. Deletion goes first, so it comes back at Start; in the
  // other order it would be missing. Number 99 is unknown, as an instance and as a task, and is
  // passed over.
  catalogue->push({{pushed, MakeTask(2), MakeTask(3, Complete)}, {{1, {5, 99}}, {2, {0}}, {99, {0}}}});
  Settle();
  EXPECT_EQ(TasksText(), "1/4:Over 2:Start 3:Complete");
  EXPECT_EQ(ValueOf(held->GetLife()), 60);
  // The pushed object is emptied once its values are copied, so nothing may be read from it
  // afterwards.
  EXPECT_EQ(pushed->Tid(), 0);
  EXPECT_EQ(spy->steps, "");
  // One write for the whole push, however many tasks it touches.
  EXPECT_EQ(catalogue->writes, 1);
}

TEST_F(TaskManagerTest, ALoginReplacesTheTasksAndWithAServerUndoesWhatTheHandlesChangeOnTheirWayUp) {
  Begin({MakeTask(1), MakeTask(2)});
  // A null list still counts as a login: the old tasks go.
  OnWorker([&] { catalogue->login(nullptr); });
  Settle();
  EXPECT_EQ(TasksText(), "");
  EXPECT_EQ(spy->steps, "down up ") << "a login without tasks still brings the handles up";

  catalogue->hasServer = true;
  // Changes the task while the handles come up, at the end of the login.
  spy->up = [&] {
    if (const Ref<Task> task = tasks->GetTask(1)) task->SetState(Over);
  };
  LogIn({MakeTask(1)});
  EXPECT_EQ(TasksText(), "1:Start") << "the server's tasks stand as it sent them";

  catalogue->writes = 0;
  // A commit inside another transaction only hands its changes outward; the outermost one writes,
  // and writes once.
  OnWorker([&] {
    TransactionScope outer;
    TransactionScope inner;
    inner.Commit(/*requireSync=*/false);
    EXPECT_EQ(catalogue->writes, 0) << "not for an inner layer";
    outer.Commit(/*requireSync=*/false);
  });
  EXPECT_EQ(catalogue->writes, 1);
}

// A login that a handle's shutdown breaks off leaves the handles counted as up, so the next login takes them all down.
TEST_F(TaskManagerTest, AHandleThatFailsToGoDownAtALoginIsTakenDownAgainAtTheNext) {
  Begin({MakeTask(1)});
  // The spy outlives the test's body: the manager's own shutdown calls it again at the end.
  spy->down = [fails = true]() mutable {
    if (std::exchange(fails, false)) throw std::runtime_error("stuck");
  };
  // Calls the login directly on the worker, so that the exception comes back to the test.
  EXPECT_THROW(OnWorker([&] { catalogue->Login({MakeTask(2)}); }), std::runtime_error);
  LogIn({MakeTask(3)});
  // Two shutdowns with no "up" between them. Task 2 was not reviewed, since the first login ended
  // before that.
  EXPECT_EQ(spy->steps, "down down Login3 up ");
  EXPECT_EQ(TasksText(), "3:Start");
}

TEST_F(TaskManagerTest, HandlesMayMoveDropOrVetoInTheReviewAfterALogin) {
  Begin();
  spy->act = [](std::string_view step, TaskChange& change) {
    // Outside the login everything about task 3 is refused, so its move to Failure is vetoed and
    // it stays at Start.
    if (step != "Login") return change.taskTid != 3;
    // Clearing the task in the review means dropping it: a deletion follows, and then the start of
    // task 5.
    if (change.taskTid == 2) change.task = nullptr, change.newTaskList = {5};
    if (change.taskTid == 4) return change.newTaskList = {6}, true;  // staying as it is
    // The check is needed for task 2, whose task has just been cleared. Tasks 1 and 3 are moved
    // here.
    if (change.task) change.task->SetState(Failure);
    return true;
  };
  LogIn({MakeTask(1), MakeTask(2), MakeTask(3), MakeTask(4)});
  // The moves made in the review are put to the handles as steps of their own, task by task,
  // before the handles come up.
  EXPECT_EQ(spy->steps, "down Login1 Failure1 Login2 Delete2 Start5 Login3 Failure3 Login4 Start6 up ");
  EXPECT_EQ(TasksText(), "1:Failure 3:Start 4:Start 5:Start 6:Start");
}

// What a handle changed in the review after a login before it threw is undone; the other tasks are still reviewed.
TEST_F(TaskManagerTest, AHandleThatThrowsInTheReviewLeavesItsTaskAsItCame) {
  Begin();
  spy->act = [](std::string_view step, TaskChange& change) {
    if (step == "Login" && change.taskTid == 1) {
      change.task->SetState(Failure);
      throw Error("broken");
    }
    return true;
  };
  LogIn({MakeTask(1), MakeTask(2)});
  EXPECT_EQ(TasksText(), "1:Start 2:Start");
  // No "Failure1" follows "Login1": the move made before the throw is not carried on.
  EXPECT_EQ(spy->steps, "down Login1 Login2 up ");
  EXPECT_EQ(TakeErrors().size(), 1);
}

TEST_F(TaskManagerTest, AHandleThatThrowsOrClearsADeletedTaskFailsTheChange) {
  Begin({MakeTask(1)});
  spy->act = [](std::string_view step, TaskChange& change) {
    // Both steps lose their task. The deletion then agrees, so the cleared task alone makes it
    // fail, while the start fails by the throw.
    change.task = nullptr;
    return step == "Delete" ? true : throw Error("broken");
  };
  // The start is tried only because the deletion has returned false, so two errors are expected.
  EXPECT_FALSE(OnWorker([&] { return tasks->Delete(1) || tasks->Start(2); }));
  EXPECT_EQ(TasksText(), "1:Start");
  const Texts errors = TakeErrors();
  ASSERT_EQ(errors.size(), 2);
  EXPECT_TRUE(errors[0].ends_with("Spy处理任务1清空了任务对象！")) << errors[0];
}

TEST_F(TaskManagerTest, PrioritiesOutlastARemovedHandle) {
  Begin();
  EXPECT_EQ(tasks->GetTaskHandlePriority<TaskHandleCustom>(), std::numeric_limits<int32_t>::max() - 1);
  EXPECT_TRUE(tasks->RemoveTaskHandle<TaskHandleAutoReceive>());
  // 500 for the handle just removed, plus one.
  EXPECT_EQ(spy->Priority(), 501);
  // Begin has removed the watcher, whose priority is known all the same.
  EXPECT_EQ(tasks->GetTaskHandlePriority<TaskHandleAutoComplete>(), std::numeric_limits<int32_t>::min());

  // This handle makes the instance at a start, so without it a start has nothing to keep and
  // fails.
  tasks->RemoveTaskHandle<TaskHandleResetCounter>();
  EXPECT_FALSE(Starts(1)) << "nobody makes the instance";
}

TEST_F(TaskManagerTest, TheRulesOfATypeReachOnlyItsTasks) {
  rows[1] = rows[2] = {.type = kOrderType};
  Begin({MakeTask(3)});
  EXPECT_FALSE(tasks->CanStart(2));
  EXPECT_TRUE(Starts(1));
  // Task 1 is an order, whose rules refuse to let it fail. Task 9 came from the lists of those
  // rules but has no type, so it may be given up.
  EXPECT_TRUE(OnWorker([&] { return !tasks->GiveUp(1) && tasks->GiveUp(9); }));
  EXPECT_EQ(TasksText(), "3:Start 1:Start 9:Failure") << "only the last rules' lists are followed";
}

TEST_F(TaskManagerTest, TheRulesOfATypeAreMadeAtInitialisationAndOutlastTheHandle) {
  rows[2] = {.type = kOrderType};
  Begin();
  // Read after Begin, so the number already includes the rules of this manager.
  const int made = CountedRules::made;
  ASSERT_GT(made, 0);
  ASSERT_TRUE(tasks->RemoveTaskHandle<TaskHandleCustom>());
  // With the handle gone nobody asks the rules, and task 2, which they refuse, may start.
  EXPECT_TRUE(tasks->CanStart(2));
  tasks->AddTaskHandle<TaskHandleCustom>();
  EXPECT_FALSE(tasks->CanStart(2)) << "a handle put back asks the same rules";
  EXPECT_EQ(CountedRules::made, made) << "only the manager's initialisation makes them";
}

TEST_F(TaskManagerTest, EveryRuleOfATypeReviewsItsTasksAtALogin) {
  rows[1] = {.type = kOrderType};
  Begin();
  // The logins of earlier tests may have written here.
  orderLogins.clear();
  LogIn({MakeTask(1), MakeTask(3)});
  // Each set of rules sees task 1 in turn; task 3 is of no such type and reaches neither.
  EXPECT_EQ(orderLogins, "A1 B1 ");
}

TEST_F(TaskManagerTest, TheRulesOfATypeAreNotShownTheExtraValuesOfAStart) {
  rows[1] = {.type = kOrderType, .multiple = true};
  Begin();
  OrderRulesB::sawExtras = false;
  const auto extras = TaskExtraMap::New();
  extras->SetItem(Task::EXTRA_COUNTER_DYNAMIC_ID, 42);
  ASSERT_TRUE(OnWorker([&] { return tasks->Start(1, extras); }));
  EXPECT_FALSE(OrderRulesB::sawExtras);
  EXPECT_EQ(ValueOf(As<Int64>(tasks->GetTask(1)->GetExtra(Task::EXTRA_COUNTER_DYNAMIC_ID))), 42)
      << "the handles before them still take the values in";
}

TEST_F(TaskManagerTest, TheRulesOfATypeGoByTheInstanceThatTheChangeHolds) {
  rows[1] = {.type = kOrderType};
  Begin({MakeTask(3)});
  // A rule before them puts an order in the place of the task that is given up.
  spy->act = [](std::string_view step, TaskChange& change) {
    // Task 3 has no type, but the change now holds an order, so the order's rules are asked and
    // refuse. The swap is undone with the rest.
    if (step == "Failure") change.task = Task::New(1, TaskState::Start);
    return true;
  };
  EXPECT_FALSE(OnWorker([&] { return tasks->GiveUp(3); })) << "the order's rules refuse";
  EXPECT_EQ(TasksText(), "3:Start");
}

/// Tuesday 2023-11-14, 10:30:20 by UTC.
constexpr int64_t kTuesday = 1'699'957'820;

TEST_F(TaskManagerTest, ReadsTimePointsAndDatesAnAutomaticTaskFromThem) {
  const struct {
    // In seconds. A positive point is a fixed time. A negative one is a period plus an offset into
    // it: -119 is a minute and 59, so 10:30:59, which is kTuesday + 39. With an hour, 1800 gives
    // 10:30:00; with a day, 11 hours give 11:00:00. Days of the week count from Sunday: 2 is
    // Tuesday's midnight, 37820 seconds back, and 3 is Wednesday's.
    int64_t point;
    bool reached;
    // Empty where the point sets no date, as for 0 and -200.
    std::optional<int64_t> start;
  } cases[] = {
      {0, true, std::nullopt},
      {-200, true, std::nullopt},
      {-120, true, std::nullopt},  // a minute's points end one short of two minutes back
      {kTuesday, true, kTuesday},
      {kTuesday + 5, false, kTuesday + 5},
      {-60, true, kTuesday - 20},
      {-119, false, kTuesday + 39},
      {-3600 - 1800, true, kTuesday - 20},
      {-86400 - 11 * 3600, false, kTuesday + 1780},
      {-604800 - 2 * 86400, true, kTuesday - 37820},
      {-604800 - 3 * 86400, false, kTuesday - 37820 + 86400},
  };
  Begin();
  // The clock takes milliseconds, while the points are in seconds.
  Time::SetServerTime(kTuesday * 1000, 0);
  for (Tid tid = 0; const auto& each : cases) {
    ++tid;
    // Each task gets a type of its own under the same number. The rows come after the login, so
    // none of them has started by itself.
    rows[tid] = {.type = tid, .autoStart = true};
    catalogue->types[tid] = {.startTime = each.point, .life = 10};
    EXPECT_EQ(tasks->CanStart(tid), each.reached) << each.point;
    // A direct start goes through even where CanStart has said no, and dates the task at the point
    // still to come.
    ASSERT_TRUE(Starts(tid));
    const Ref<Int64> start = tasks->GetTask(tid)->GetStartTime();
    EXPECT_EQ(start ? std::optional(start->Value()) : std::nullopt, each.start) << each.point;
  }
}

TEST_F(TaskManagerTest, ATaskPastEitherLifeCannotCompleteAndFailsAtTheNextLogin) {
  rows[1] = rows[2] = rows[3] = rows[5] = rows[6] = {.type = 5};
  // The type allows 50 seconds and the task may have a life of its own; whichever ends first
  // counts, and reaching it is enough. Task 1 has 100 but is 50 old, and task 2 is 20 old with 20.
  catalogue->types[5] = {.life = 50};
  rows[4] = {.type = 6};
  catalogue->types[6] = {.endTime = kTuesday};
  const auto aged = [](Tid tid, int64_t age, int64_t life) {
    const Ref<Task> task = MakeTask(tid);
    task->SetStartTime(kTuesday - age);
    task->SetLife(life);
    return task;
  };
  // Set before the login, because its review compares the tasks with this clock.
  Time::SetServerTime(kTuesday * 1000, 0);
  // Task 3 is 40 old and still lives. Its start plus its life would overflow, so the age has to be
  // compared, not an end time. Task 4 has no start and fails by the end time of its type, which is
  // this very second.
  Begin({aged(1, 50, 100), aged(2, 20, 20), aged(3, 40, std::numeric_limits<int64_t>::max()), MakeTask(4),
         aged(5, 1, 1), aged(6, kTuesday - 1, 0)});  // 6 began in the clock's first second, which is a start too
  EXPECT_EQ(TasksText(), "1:Failure 2:Failure 3:Start 4:Failure 5:Failure 6:Failure");
  // Ten seconds later task 3 is 50 old, the life of its type, so it cannot be completed even
  // before another login fails it.
  Time::SetServerTime((kTuesday + 10) * 1000, 0);
  EXPECT_FALSE(Finishes(3));
}

}  // namespace
}  // namespace orvanta
