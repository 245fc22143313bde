/*
 * Checks what the completing and the starting handle do as counters, stock, tasks and logins
 * change. The first fixture subscribes to the watcher's events before a test logs in and appends
 * them to one string, so an expectation fixes their order as well as their content. Tests fill the
 * catalogue's rows, log in, make a change and compare. With a server switched on, a due step
 * becomes a request, which the test answers by a reply or a push. The second fixture looks at the
 * tasks that started or at the requests sent.
 */
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/handle/task_handle_auto_start.h"
#include "support/base/heard_events.h"
#include "support/orvanta/memory_tasks.h"

namespace orvanta {
namespace {

using Watcher = TaskHandleAutoComplete;

class TaskWatcherTest : public TaskTest {
 protected:
  using Texts = std::vector<std::string>;
  static constexpr Tid kFish = MemoryCounters::kFish, kPetted = MemoryCounters::kPetted;
  static constexpr Tid kWood = MemoryResources::kWood, kCoin = MemoryResources::kCoin;

  TaskWatcherTest() {
    // Package 1 is 4 wood and package 2 is 10 coins. The input of a row names a package, not a
    // task.
    inventory->packages = {{1, {.resources = {{kWood, 4}}}}, {2, {.resources = {{kCoin, 10}}}}};
    // The handler outlives this call, so it copies the view; the literals behind it last as long
    // as the program.
    const auto noteTask = [this](std::string_view what) {
      return [=, this](Ptr<Task> task) { Note("{0} {1}", what, task->Tid()); };
    };
    Hear(Watcher::TaskCompleteEvent, noteTask("complete"));
    Hear(Watcher::TaskUnCompleteEvent, noteTask("incomplete"));
    Hear(Watcher::TaskDeleteEvent, noteTask("deleted"));
    Hear(Watcher::TaskStateChangeEvent, [this](Ptr<Task> task, TaskState oldState, TaskState state) {
      Note("{0} {1}>{2}", task->Tid(), EnumName(oldState), EnumName(state));
    });
    Hear(Watcher::ResourceAddEvent, [this](Tid container, Ptr<Resource>) { Note("in {0}", container); });
    Hear(Watcher::ResourceDeleteEvent, [this](Tid container, Ptr<Resource>) { Note("out {0}", container); });
    Hear(Watcher::ResourceCountChangedEvent, [this](Tid, Ptr<Resource> stack, int64_t oldCount, int64_t count) {
      Note("{0} {1}>{2}", stack->Tid(), oldCount, count);
    });
    Hear(Watcher::CurrencyCountChangedEvent,
         [this](Tid, int64_t oldAmount, int64_t amount) { Note("coins {0}>{1}", oldAmount, amount); });
  }

  // Each entry ends in a comma and a space, which is why the expected strings do too.
  void Note(std::string_view pattern, const auto&... values) { heard += Format(pattern, values...) + ", "; }
  std::string Heard() {
    Settle();
    return std::exchange(heard, {});
  }
  /// Gives, or takes for a negative count.
  void Give(Tid resourceTid, int64_t count, Tid containerTid = 0) {
    const auto resources = ResourceManager::Instance();
    ResourceChangeSet change;
    if (count > 0) change.addList = resources->Create(resourceTid, count);
    // The amounts to take are positive here: a count of -4 goes in as 4.
    if (count < 0) change.subTidMap = {{resourceTid, -count}};
    // Runs on a worker because the main thread may not open a transaction.
    EXPECT_TRUE(OnWorker([&] { return resources->Change(containerTid, change); }));
    Settle();
  }

  OrderedMap<Tid, MemoryTasks::Row>& rows = catalogue->rows;
  std::string heard;
};

TEST_F(TaskWatcherTest, ALoginAsksOnlyForTheTasksThatAreReady) {
  catalogue->hasServer = true;
  // Task 1 has its one fish and its 4 wood. Task 2 has one fish of two, task 3 has none of its 10
  // coins, 4 is over and 5 is complete already, so a single request is due.
  rows[1] = {.counters = {{kFish, 1}}, .input = 1};
  rows[2] = {.counters = {{kFish, 2}}};
  rows[3] = {.input = 2};
  // Asked before any login, the question answers false instead of failing.
  EXPECT_FALSE(Watcher::IsComplete(1));
  LogIn({MakeTask(1), MakeTask(2), MakeTask(3), MakeTask(4, TaskState::Over), MakeTask(5, TaskState::Complete, 7)},
        {{kFish, 1}}, {{kWood, 4}});
  EXPECT_EQ(catalogue->requests, Texts{"Complete 1/0"});
  // Task 1 counts as complete although the server has not yet replied.
  EXPECT_TRUE(Watcher::IsComplete(1) && Watcher::IsComplete(5, 7));
  EXPECT_FALSE(Watcher::IsComplete(2) || Watcher::IsComplete(3) || Watcher::IsComplete(4));
  // The state that a login brings in is not told as events.
  EXPECT_EQ(Heard(), "");
}

TEST_F(TaskWatcherTest, AWatcherThatIsShutDownTellsNoTaskComplete) {
  LogIn({MakeTask(5, TaskState::Complete, 7)});
  const Ref<Watcher> watcher = tasks->AddTaskHandle<Watcher>();  // the one that watches, kept beyond the end
  ASSERT_TRUE(Watcher::IsComplete(5, 7));
  Stop();
  EXPECT_FALSE(Watcher::IsComplete(5, 7));
}

TEST_F(TaskWatcherTest, FollowsATaskFromItsStartToItsDeletion) {
  rows[1] = {.counters = {{kFish, 2}}};
  LogIn();
  // A watch left over from the first login would make the events below come twice.
  LogIn();
  tasks->AsyncStart(nullptr, 1);
  Count(kFish, 1);
  // A new instance begins at Failure, so its start is told as a change from there.
  EXPECT_EQ(Heard(), "1 Failure>Start, ");
  Count(kFish, 1);
  EXPECT_EQ(Heard(), "complete 1, 1 Start>Complete, ");
  // The counter falls back to 0, but a task that has reached Complete is not taken back by it.
  Count(kFish, -2);
  EXPECT_TRUE(Watcher::IsComplete(1));
  tasks->AsyncOver(nullptr, 1);
  EXPECT_EQ(Heard(), "1 Complete>CompleteInput, incomplete 1, 1 CompleteInput>Over, ");
  // Holds the task weakly, so a failed Lock later shows that neither the list nor the watch keeps
  // it.
  const Weak<Task> deleted = tasks->GetTask(1);
  tasks->AsyncDelete(nullptr, 1);
  EXPECT_EQ(Heard(), "deleted 1, ");
  EXPECT_FALSE(deleted.Lock()) << "the watch lets it go";
}

// A whole list of tasks going, as when the tasks are replaced, takes each of its tasks out of the watch.
TEST_F(TaskWatcherTest, ATaskListThatGoesTakesItsTasksOutOfTheWatch) {
  LogIn({MakeTask(5, TaskState::Complete, 7), MakeTask(6, TaskState::Complete)});
  ASSERT_TRUE(Watcher::IsComplete(5, 7) && Watcher::IsComplete(6));
  Heard();
  // The outer map is keyed by tid, so this drops the whole list that holds instance 7, without the
  // manager's Delete.
  OnWorker([&] { tasks->GetTaskMap()->DelItem(5); });
  EXPECT_EQ(Heard(), "deleted 5, ");
  EXPECT_FALSE(Watcher::IsComplete(5, 7));
  EXPECT_TRUE(Watcher::IsComplete(6)) << "the other list stays watched";
}

TEST_F(TaskWatcherTest, InputCountsOnlyInItsHomeContainerAndComesAndGoes) {
  rows[1] = {.input = 1};
  rows[2] = {.input = 2};
  LogIn({MakeTask(1), MakeTask(2, TaskState::Complete)});
  // 9 wood would cover the 4 needed, but the chest is not its home. Without a container the wood
  // goes to container 1, where it counts.
  Give(kWood, 9, MemoryResources::kChest);
  EXPECT_EQ(Heard(), "101 0>9, in 3, ");
  Give(kWood, 4);
  // The watcher judges the input before it tells of the stack, so "complete" stands ahead of the
  // count and the arrival, and the change of state comes last.
  EXPECT_EQ(Heard(), "complete 1, 101 0>4, in 1, 1 Start>Complete, ");
  Give(kWood, -1);
  // Losing input takes back the readiness alone: task 1 keeps its state, so no change of state is
  // told.
  EXPECT_EQ(Heard(), "incomplete 1, 101 4>3, ");
  Give(kWood, 1);
  Give(kWood, -4);
  // Taking the last 4 empties the stack; the events of that are left out of the comparison.
  EXPECT_TRUE(Heard().starts_with("complete 1, 101 3>4, incomplete 1, "));
  Give(kCoin, 10);
  Give(kCoin, -1);
  EXPECT_EQ(Heard(), "complete 2, coins 0>10, incomplete 2, coins 10>9, ");
}

// Without the inventory's rules no stack has a home container, so none counts as input, wherever it arrives.
TEST_F(TaskWatcherTest, StockThatArrivesWithoutRulesCountsAsNoInput) {
  rows[1] = {.input = 1};
  LogIn({MakeTask(1)});
  ResourceManager::SetExternalAction(nullptr);
  const auto resources = ResourceManager::Instance();
  OnWorker([&] {
    // Sets the container straight into the map. The 4 wood are just what the input asks for, so
    // only the lack of a home keeps task 1 from being complete.
    resources->GetAllResourceContainers()->SetItem(MemoryResources::kBag,
                                                   ResourceContainer::New(9, {Resource::New(1, kWood, 4)}));
  });
  EXPECT_EQ(Heard(), "101 0>4, in 1, ");
  EXPECT_FALSE(Watcher::IsComplete(1));
}

// Input that comes in completes a started task only once its counters are reached too; one that is complete already
// waits for its input alone.
TEST_F(TaskWatcherTest, InputCompletesAStartedTaskOnlyWithItsCountersReached) {
  // No fish are counted yet. The wood finishes task 2, whose 0 of 5 fish no longer matter, while
  // task 1 waits for its 2 fish.
  rows[1] = {.counters = {{kFish, 2}}, .input = 1};
  rows[2] = {.counters = {{kFish, 5}}, .input = 1};
  LogIn({MakeTask(1), MakeTask(2, TaskState::Complete)});
  Give(kWood, 4);
  EXPECT_EQ(Heard(), "complete 2, 101 0>4, in 1, ");
  EXPECT_FALSE(Watcher::IsComplete(1));
  Count(kFish, 2);
  EXPECT_EQ(Heard(), "complete 1, 1 Start>Complete, ");
}

// A task that is complete already has nothing more to ask of the server when its input comes in.
TEST_F(TaskWatcherTest, InputForACompleteTaskAsksTheServerForNothing) {
  catalogue->hasServer = true;
  rows[2] = {.input = 1};
  LogIn({MakeTask(2, TaskState::Complete)});
  Give(kWood, 4);
  EXPECT_EQ(Heard(), "complete 2, 101 0>4, in 1, ");
  EXPECT_EQ(catalogue->requests, Texts{});
}

TEST_F(TaskWatcherTest, FollowsContainersThatComeAndGo) {
  LogIn({}, {}, {{kCoin, 5}});
  const auto resources = ResourceManager::Instance();
  // Kept by the test so that its count can still be changed after its container is gone.
  const Ref<Resource> stone = Resource::New(2, MemoryResources::kStone, 2);
  OnWorker([&] {
    resources->GetAllResourceContainers()->SetItem(50, ResourceContainer::New(9, {Resource::New(1, kWood, 1), stone}));
  });
  // The stacks are told from the last of the container to the first.
  EXPECT_EQ(Heard(), "102 0>2, in 50, 101 0>1, in 50, ");
  OnWorker([&] {
    // A container that goes tells each stack as falling to 0 and then as out; the purse tells its
    // 5 coins as gone.
    resources->GetAllResourceContainers()->DelItem(50);
    resources->GetAllCurrencyContainers()->DelItem(MemoryResources::kPurse);
  });
  EXPECT_EQ(Heard(), "102 2>0, out 50, 101 1>0, out 50, coins 5>0, ");
  // Silence here shows that the watch on the stack ended with its container.
  stone->SetCount(1);
  EXPECT_EQ(Heard(), "");
}

TEST_F(TaskWatcherTest, ADynamicCounterPromotesOnlyTheTaskWithThatId) {
  rows[1] = rows[2] = {.counters = {{kPetted, 2}}};
  const Ref<Task> first = MakeTask(1), second = MakeTask(2);
  first->SetDynamicId(41);
  second->SetDynamicId(42);
  LogIn({first, second});
  // Both tasks count the same counter and differ in their id alone: 1 under 41 is short of 2,
  // while 2 under 42 is enough.
  Count(kPetted, 1, 41);
  Count(kPetted, 2, 42);
  EXPECT_EQ(TasksText(), "1:Start 2:Complete");
  Count(kPetted, 1, 41);
  EXPECT_EQ(TasksText(), "1:Complete 2:Complete");
}

TEST_F(TaskWatcherTest, ChangesFromBeforeTheWatchAreNotToldAgain) {
  rows[1] = {.autoComplete = true};
  LogIn();
  tasks->AsyncStart(nullptr, 1);
  // The rungs between were climbed within the start itself, so one change from first to last state
  // is told.
  EXPECT_EQ(Heard(), "1 Failure>Over, ");
}

TEST_F(TaskWatcherTest, AChangeThatWasUncommittedWhenTheWatchBeganIsStillTold) {
  rows[1] = {.counters = {{kFish, 1}}};
  LogIn();
  OnWorker([&] { tasks->Start(1); });
  // These hold the other transaction open until the start has been heard. Waiting on an atomic
  // compares its value first, so a notice given before the wait is not lost.
  std::atomic<bool> changed = false, seen = false;
  ThreadManager::Instance()->Do(
      nullptr,
      [&] {
        TransactionScope transaction;
        tasks->GiveUp(1);
        changed = true;
        changed.notify_one();
        seen.wait(false);
        transaction.Commit(false);
      },
      "Test.GiveUp");
  changed.wait(false);
  while (heard.empty()) ThreadManager::Instance()->Update(0, 0);
  seen = true;
  seen.notify_one();
  // Giving up is told as a change of its own, not folded into the start.
  EXPECT_EQ(Heard(), "1 Failure>Start, 1 Start>Failure, ");
}

TEST_F(TaskWatcherTest, ARefusedCompletionIsTriedAgainWhileItIsDue) {
  catalogue->hasServer = true;
  // The task has no counters or input to wait for, so the login itself asks for its completion.
  LogIn({MakeTask(1)});
  catalogue->reply(false);
  // Five frames short of the retry there is still one request; settling then runs past it and
  // brings the second.
  Step(Watcher::kRetryFrames - 5);
  EXPECT_EQ(catalogue->requests.size(), 1);
  Settle();
  EXPECT_EQ(catalogue->requests.size(), 2);

  // The push completes the task while the second request is open. Its refusal then finds nothing
  // due, and no third request goes out.
  catalogue->push({{MakeTask(1, TaskState::Complete)}});
  Settle();
  catalogue->reply(false);
  Settle();
  EXPECT_EQ(catalogue->requests.size(), 2);
}

TEST_F(TaskWatcherTest, ASubscriberThatThrowsDoesNotHoldUpTheNextTask) {
  rows[1] = rows[2] = {.counters = {{kFish, 1}}};
  LogIn({MakeTask(2), MakeTask(1)});
  Hear(Watcher::TaskCompleteEvent, [] { throw Error("broken"); });
  Count(kFish, 1);
  EXPECT_TRUE(Heard().starts_with("complete 2, complete 1, "));
  // One error for each task: the throw is caught per event, so task 1 is still told after task 2.
  EXPECT_EQ(TakeErrors().size(), 2);
}

TEST_F(TaskWatcherTest, AConditionStaysCompleteUntilAnotherRoleLogsIn) {
  rows[9] = {.counters = {{kFish, 1}}, .isCondition = true};
  LogIn();
  Count(kFish, 1);
  EXPECT_EQ(Heard(), "complete 9, ");
  EXPECT_EQ(TasksText(), "");
  EXPECT_FALSE(Watcher::IsComplete(9, 1)) << "an instance is looked for among the tasks alone";
  // The same role again, so the condition stays complete, though no counts come with this login.
  LogIn();
  EXPECT_TRUE(Watcher::IsComplete(9));
  catalogue->role = {.roleId = 2};
  LogIn();
  EXPECT_FALSE(Watcher::IsComplete(9));
}

class AutoStartTest : public TaskTest {
 protected:
  /// It starts by itself, and never gets further.
  void AddAutomatic(Tid tid, MemoryTasks::Row row) {
    // The row is a copy, so both fields can be set over what the test gave. Nothing here counts
    // depth, which keeps the task at Start.
    row.autoStart = true;
    row.counters = {{MemoryCounters::kDepth, 1}};
    catalogue->rows[tid] = row;
  }
};

TEST_F(AutoStartTest, WaitsForTheOwnerTheConditionOrTheLimit) {
  // Task 11 waits for its owner 1, task 12 for condition 9 and task 13 for the limit of its type,
  // task 2. Task 10 waits for nothing.
  catalogue->rows[1] = catalogue->rows[2] = {.counters = {{MemoryCounters::kFish, 1}}};
  catalogue->rows[9] = {.counters = {{MemoryCounters::kCrops, 1}}, .isCondition = true};
  catalogue->types[5] = {.limits = {2}};
  AddAutomatic(10, {});
  AddAutomatic(11, {.owner = 1});
  AddAutomatic(12, {.condition = 9});
  AddAutomatic(13, {.type = 5});
  LogIn({MakeTask(2)});
  EXPECT_EQ(TasksText(), "2:Start 10:Start");

  tasks->AsyncStart(nullptr, 1);
  Settle();
  Count(MemoryCounters::kCrops, 1);
  Count(MemoryCounters::kFish, 1);
  // Task 2 is complete, yet 13 is missing: a limit is met once its task is over.
  EXPECT_EQ(TasksText(), "2:Complete 10:Start 1:Complete 11:Start 12:Start");
  tasks->AsyncOver(nullptr, 2);
  Settle();
  EXPECT_TRUE(tasks->GetTask(13));
}

TEST_F(AutoStartTest, ALimitThatIsMetStartsNothingWhoseOwnerHasGone) {
  catalogue->rows[1] = {.counters = {{MemoryCounters::kCrops, 1}}};
  catalogue->rows[2] = {.counters = {{MemoryCounters::kFish, 1}}, .isCondition = true};
  AddAutomatic(11, {.limits = {2}, .owner = 1});
  LogIn({MakeTask(1)});
  // The owner goes while the limit is still open. The fish then meets condition 2, which alone
  // must not start task 11.
  tasks->AsyncDelete(nullptr, 1);
  Settle();
  Count(MemoryCounters::kFish, 1);
  EXPECT_EQ(TasksText(), "");
}

TEST_F(AutoStartTest, EveryLimitOnOneCounterIsLookedAtAgain) {
  // Both conditions watch one counter. 2 fish meet the second; the watch must go on for the first,
  // which is met at 2 + 1 + 2 = 5.
  catalogue->rows[1] = {.counters = {{MemoryCounters::kFish, 5}}, .isCondition = true};
  catalogue->rows[2] = {.counters = {{MemoryCounters::kFish, 2}}, .isCondition = true};
  AddAutomatic(11, {.limits = {1}});
  AddAutomatic(12, {.limits = {2}});
  LogIn();
  Count(MemoryCounters::kFish, 2);
  EXPECT_EQ(TasksText(), "12:Start");
  Count(MemoryCounters::kFish, 1);
  Count(MemoryCounters::kFish, 2);
  EXPECT_EQ(TasksText(), "12:Start 11:Start");
}

TEST_F(AutoStartTest, TasksWaitingOnOneLimitAreAskedForOnceEach) {
  catalogue->hasServer = true;
  catalogue->rows[1] = {.counters = {{MemoryCounters::kFish, 2}}, .isCondition = true};
  for (const Tid tid : {11, 12, 13}) AddAutomatic(tid, {.limits = {1}});
  LogIn();
  Count(MemoryCounters::kFish, 2);
  // The waiting tasks are asked for from the last to the first.
  EXPECT_EQ(catalogue->requests, (std::vector<std::string>{"Start 13/0", "Start 12/0", "Start 11/0"}));
}

// Removed while a start it asked for is still unanswered, the handle lets the answer be: it has no watch left.
TEST_F(AutoStartTest, AStartAnsweredAfterTheHandleWasRemovedIsLetBe) {
  catalogue->hasServer = true;
  catalogue->rows[1] = {.counters = {{MemoryCounters::kFish, 2}}, .isCondition = true};
  AddAutomatic(11, {.limits = {1}});
  LogIn();
  Count(MemoryCounters::kFish, 2);
  ASSERT_EQ(catalogue->requests, (std::vector<std::string>{"Start 11/0"}));
  const Ref<TaskHandleAutoStart> removed = tasks->RemoveTaskHandle<TaskHandleAutoStart>();  // kept for the answer
  catalogue->reply(true);
  Settle();
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

}  // namespace
}  // namespace orvanta
