/*
 * Checks how the automation scheduler orders, runs, freezes, wakes, stops and recycles its tasks.
 * A test registers its own task kinds if it needs them, logs in, lists tasks, and scripts what a
 * step does through the static hooks of ScriptStep. Passes are driven either one at a time by
 * calling UpdateInternal on the worker, or by Step. The outcome is read from the scheduler's
 * lists, from the labels that runs have recorded, and from subscriptions to the task events. Where
 * a test sets its own kinds, it does so before LogInAt.
 */
#include "automation_fixture.h"
#include "base/system/clock.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class TaskList : public AutomationTest {
 protected:
  /// Each run of a task's step writes its label; the step then waits `delay`.
  void Label(int64_t delay = 1'000'000) {
    // The delay is captured by value because the script outlives this call. MoveStep takes the
    // task on before Success is returned, and the large default keeps it from coming due again
    // within a test.
    ScriptStep::s_Run = [this, delay](AutomationTask& task) {
      {
        // Steps run on the worker while the test's thread may be reading through Ran.
        const std::lock_guard lock(m_Mutex);
        ran.push_back(labels.at(&task));
      }
      AutomationTaskInfo::MoveStep(task, delay, 0);
      return StepResultInfo::Success();
    };
  }
  /// Its first block of delays is paid for already.
  Ref<AutomationTask> Listed(const std::string& label, int64_t executeTime) {
    Ref<AutomationTask> task = NewTask(executeTime);
    task->VirtualStep = 1;
    // The label is stored before the insert, because a due task may be run as soon as it is listed
    // and the script looks its label up. Assigning through the index also relabels an address that
    // the pool hands out again.
    labels[task.Get()] = label;
    Scheduler().InsertTaskToList(task, 0);
    return task;
  }
  std::vector<std::string> Order() {
    std::vector<std::string> order;
    for (const Ref<AutomationTask>& task : Scheduler().ListedTasks()) order.push_back(labels.at(task.Get()));
    return order;
  }
  // Takes the labels and leaves the list empty, so each call reports only the runs since the one
  // before.
  std::vector<std::string> Ran() {
    const std::lock_guard lock(m_Mutex);
    return std::exchange(ran, {});
  }

  // Keyed by address. A lookup with at() throws for a task that was not made through Listed.
  std::map<const AutomationTask*, std::string> labels;
  std::vector<std::string> ran;
  std::mutex m_Mutex;
};

TEST_F(TaskList, EqualTimesRunInInsertionOrderAndAReinsertGoesBehind) {
  LogInAt(std::nullopt);
  const Ref<AutomationTask> a = Listed("a", Now() + 5);
  // This ties with "a" only if Now() has not moved between the two calls.
  Listed("b", Now() + 5);
  Listed("early", Now() + 1);
  EXPECT_THAT(Order(), ElementsAre("early", "a", "b"));
  // The time stays equal to that of "b", so only the order of insertion can put "a" behind it.
  Scheduler().InsertTaskToList(a, 0);
  EXPECT_THAT(Order(), ElementsAre("early", "b", "a"));
  // "a" is last already, so the order cannot change. The size of 3 below shows that inserting
  // again replaces the old entry and does not add a second one.
  Scheduler().InsertTaskToList(a, 10);
  EXPECT_THAT(Order(), ElementsAre("early", "b", "a"));
  EXPECT_EQ(Scheduler().ListedTasks().size(), 3u);
}

TEST_F(TaskList, APassRunsFiveDueTasksAndAStoppedOneCountsAgainstTheBudget) {
  LogInAt(std::nullopt);
  Label();
  std::vector<Ref<AutomationTask>> tasks;
  for (const char* label : {"1", "2", "3", "4", "5", "6", "7"}) tasks.push_back(Listed(label, Now()));
  // Calling UpdateInternal directly gives exactly one pass. Of the seven due tasks it takes five,
  // and the next pass takes the other two, since the first five have been moved on by 1'000'000.
  OnWorker([] { Scheduler().UpdateInternal(AutomationTaskManager::k_MaxTaskCountPerFrame); });
  EXPECT_THAT(Ran(), ElementsAre("1", "2", "3", "4", "5"));
  OnWorker([] { Scheduler().UpdateInternal(AutomationTaskManager::k_MaxTaskCountPerFrame); });
  EXPECT_THAT(Ran(), ElementsAre("6", "7"));

  for (int i = 0; i < 7; ++i) Listed(std::to_string(i + 10), Now());
  // The front is the task labelled "10", as the earlier seven now lie far ahead in time. Stopped
  // while listed, it keeps its place but does not run, so only 11 to 16 are recorded. Seven
  // entries are more than one pass takes, hence several steps.
  Scheduler().StopTask(Scheduler().ListedTasks().front());
  Step(3);
  EXPECT_THAT(Ran(), ElementsAre("11", "12", "13", "14", "15", "16"));
}

TEST_F(TaskList, AStepThatPaysItsDelayAsItRunsRunsOnceTheDelayIsOver) {
  // DelayAndRun makes the step ask for its delay when it comes to run, not in a block beforehand.
  // The kind therefore spells out the delay type in its step list.
  AutomationTaskInfo::SetKinds(
      {{.tid = kWork, .stepLists = [] {
          return std::vector<AutomationTaskInfo::StepList>{
              {{AutomationStepInfo::GetInstance<ScriptStep>(), AutomationStepInfo::DelayType::DelayAndRun, false}}};
        }}});
  ScriptStep::s_Delay = [](AutomationTask&, int64_t& delay) {
    delay = 10;
    return true;
  };
  LogInAt(std::nullopt);
  Label();
  Listed("a", Now());
  OnWorker([] { Scheduler().UpdateInternal(AutomationTaskManager::k_MaxTaskCountPerFrame); });
  EXPECT_THAT(Ran(), IsEmpty()) << "it waits first";
  // The clock moves by exactly the delay of 10, which also pins the boundary: a task is due once
  // the time equals its execute time.
  Clock::AdvanceMilliseconds(10);
  OnWorker([] { Scheduler().UpdateInternal(AutomationTaskManager::k_MaxTaskCountPerFrame); });
  EXPECT_THAT(Ran(), ElementsAre("a"));
}

// A kind that needs dynamic properties takes only a building that has every one of them.
TEST_F(TaskList, AKindThatNeedsPropertiesRefusesATaskWithoutThemOrWithoutABuilding) {
  AutomationTaskInfo::SetKinds(
      {{.tid = kWork,
        .requiredProperties = {rules::logic::DynamicPropertyCode::AUTOMATION_LAST_EXECUTE_TIME},
        .stepLists = [] {
          return std::vector<AutomationTaskInfo::StepList>{{AutomationStepInfo::Step::Of<ScriptStep>()}};
        }}});
  // A time is passed here, not nullopt, so that the field has a last execute time and meets the
  // requirement.
  LogInAt(Now());
  const Ptr<TarnwickManager> entities = TarnwickManager::Instance();
  EXPECT_TRUE(AutomationTask::New(entities->GetEntity(kFieldUid), kWork)) << "the field has it";
  EXPECT_FALSE(AutomationTask::New(entities->GetEntity(kAutomationUid), kWork)) << "a building without it";
  // A refusal is an empty reference, not an exception, so callers have to test what New returns.
  EXPECT_FALSE(AutomationTask::New(nullptr, kWork)) << "no building at all";
}

// A kind whose list names a step that the build lacks cannot run, and is left out; the kinds beside it are there.
TEST_F(TaskList, AKindNamingAMissingStepIsLeftOutAndTheOthersRegister) {
  constexpr Tid kBroken = 200001077;
  // This kind gives its step by name, so a missing step shows only when the kinds are registered.
  // The other kind gives its step by type.
  AutomationTaskInfo::SetKinds({{.tid = kBroken, .stepNames = {{"AutomationStepInfoThatIsNot"}}},
                                {.tid = kWork, .stepLists = [] {
                                   return std::vector<AutomationTaskInfo::StepList>{
                                       {AutomationStepInfo::Step::Of<ScriptStep>()}};
                                 }}});
  LogInAt(Now());
  EXPECT_FALSE(Scheduler().GetTaskInfoByTid(kBroken));
  EXPECT_TRUE(Scheduler().GetTaskInfoByTid(kWork));
  EXPECT_TRUE(AutomationTask::New(TarnwickManager::Instance()->GetEntity(kFieldUid), kWork));
}

// A failure that hands the task to another kind restarts it under that kind; one that refuses the task drops it.
TEST_F(TaskList, AFailureHandingTheTaskToAKindThatRefusesItDropsTheTask) {
  constexpr Tid kPicky = 200001078;
  const auto steps = [] {
    return std::vector<AutomationTaskInfo::StepList>{{AutomationStepInfo::Step::Of<ScriptStep>()}};
  };
  // The task starts under kWork, which requires nothing. kPicky requires a property that the field
  // does not have, so it is the handover that fails and not the creation.
  AutomationTaskInfo::SetKinds(
      {{.tid = kWork, .stepLists = steps},
       {.tid = kPicky, .requiredProperties = {rules::logic::DynamicPropertyCode::SHOW_IN_SCENE}, .stepLists = steps}});
  LogInAt(Now());
  const Ref<AutomationTask> task = Listed("a", Now());
  ScriptStep::s_Run = [](AutomationTask&) {
    Ref<StepResultInfo> result = StepResultInfo::Failure();
    // The override on a failed result names the kind under which the task is to restart.
    result->OverrideTaskInfo = Scheduler().GetTaskInfoByTid(kPicky);
    return result;
  };
  Step(3);
  // Both flags have to be down before the lists are read, or a pass could still be moving the
  // task. Being neither listed nor freezing means that it was dropped.
  EXPECT_TRUE(WaitUntil([] { return !Scheduler().Updating() && !Scheduler().UpdatingInternal(); }));
  EXPECT_FALSE(Scheduler().IsTaskListed(task)) << "the field lacks what the kind needs";
  EXPECT_FALSE(Scheduler().IsTaskFreezing(task));
}

TEST_F(TaskList, PausingStopsThePassAndPostsNoMore) {
  LogInAt(std::nullopt);
  Listed("a", Now());
  Listed("b", Now());
  ScriptStep::s_Run = [this](AutomationTask& task) {
    ran.push_back(labels.at(&task));
    // The pause is set in the middle of a pass, with "b" due as well, so the pass has to notice it
    // between two tasks.
    Scheduler().SetIsPausing(true);
    return StepResultInfo::Ignore();
  };
  Step(3);
  EXPECT_THAT(ran, ElementsAre("a"));
  EXPECT_FALSE(Scheduler().Updating());
  Scheduler().SetIsPausing(false);
  // The run of "b" pauses the scheduler again, so this round also ends after one task.
  Step(3);
  EXPECT_THAT(ran, ElementsAre("a", "b"));
}

TEST_F(TaskList, AnErrorThatEscapesARunStopsThatTaskAndAutomationGoesOn) {
  LogInAt(std::nullopt);
  Label();
  Listed("bad", Now());
  Listed("good", Now());
  ScriptStep::s_Delay = [this](AutomationTask& task, int64_t& delay) {
    // The error is thrown while the delay is asked for, before the step runs, so the script set by
    // Label has no part in it and "bad" leaves no label.
    if (labels.at(&task) == "bad") throw Error("broken table");
    delay = 0;
    return true;
  };
  // Declared before the subscription that writes to it, so it is destroyed after that
  // subscription.
  std::vector<std::string> stopped;
  const Subscription hearing = AutomationTaskManager::OnTaskStop.Subscribe(
      [&](Ptr<AutomationTask> task) { stopped.push_back(labels.at(task.Get())); });
  Step(3);
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("broken table")));
  EXPECT_THAT(stopped, ElementsAre("bad"));
  EXPECT_THAT(Ran(), ElementsAre("good"));
  // The error must not leave either flag standing.
  EXPECT_TRUE(WaitUntil([] { return !Scheduler().Updating() && !Scheduler().UpdatingInternal(); }));
}

// A step whose failure is to be ignored moves its task on to the next step; one that throws is an Error, which stops
// its task.
TEST_F(TaskList, AnIgnoredFailureMovesOnAndAStepThatThrowsStopsItsTask) {
  AutomationTaskInfo::SetKinds({{.tid = kWork, .stepLists = [] {
                                   AutomationTaskInfo::StepList list;
                                   // The argument `true` marks the first step's failure as one to
                                   // ignore. The second step is added without it.
                                   StepListExtension::AddStep<ScriptStep>(list, true);
                                   StepListExtension::AddStep<ScriptStep>(list);
                                   return std::vector<AutomationTaskInfo::StepList>{list};
                                 }}});
  LogInAt(std::nullopt);
  ScriptStep::s_Run = [this](AutomationTask& task) -> Ref<StepResultInfo> {
    {
      const std::lock_guard lock(m_Mutex);
      ran.push_back(Format("{0}", task.Step));
    }
    // Step 0 fails and is passed over, so the same script runs again as step 1 and throws. That
    // gives "0" and then "1", with a single stop.
    if (task.Step == 0) return StepResultInfo::Failure();
    throw Error("broken");
  };
  std::vector<Ptr<AutomationTask>> stopped;
  const Subscription hearing =
      AutomationTaskManager::OnTaskStop.Subscribe([&](Ptr<AutomationTask> task) { stopped.push_back(task); });
  const Ref<AutomationTask> task = Listed("a", Now());
  Step(3);
  EXPECT_TRUE(WaitUntil([] { return !Scheduler().Updating() && !Scheduler().UpdatingInternal(); }));
  EXPECT_THAT(Ran(), ElementsAre("0", "1"));
  // Ignoring the failure moves the task on but still leaves a mark on it.
  EXPECT_TRUE(task->FailedLastTime);
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_TRUE(Same(stopped[0], task));
}

TEST_F(TaskList, AResultOfNoKnownCodeStopsTheTaskAndStaysOutOfThePool) {
  LogInAt(std::nullopt);
  Listed("a", Now());
  Ref<StepResultInfo> odd;
  ScriptStep::s_Run = [&odd](AutomationTask&) {
    odd = StepResultInfo::New();
    // The number 7 is none of the codes that the scheduler can act on.
    odd->Result = static_cast<StepResultInfo::ResultCode>(7);
    return odd;
  };
  // Taken before the run, so that the pool's change can be counted. From a pool of 3, New takes
  // one and 2 remain; from an empty pool it makes a new record and 0 remain. One more than that
  // would mean that the odd result had been recycled.
  const size_t pooled = StepResultInfo::PoolSize();
  std::vector<Ptr<AutomationTask>> stopped;
  const Subscription hearing =
      AutomationTaskManager::OnTaskStop.Subscribe([&](Ptr<AutomationTask> task) { stopped.push_back(task); });
  Step(3);
  EXPECT_TRUE(WaitUntil([] { return !Scheduler().Updating() && !Scheduler().UpdatingInternal(); }));
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("自动化步骤结果[7]无法处理")));
  EXPECT_EQ(stopped.size(), 1u);
  ASSERT_TRUE(odd);
  EXPECT_EQ(static_cast<int32_t>(odd->Result), 7) << "left as it was";
  EXPECT_EQ(StepResultInfo::PoolSize(), pooled - (pooled > 0 ? 1 : 0));
}

TEST_F(TaskList, AFailureRestartsFrozenAndTheFirstOfItsConditionsWakesIt) {
  LogInAt(std::nullopt);
  const Ref<AutomationTask> task = Listed("a", Now());
  ScriptStep::s_Run = [](AutomationTask&) {
    Ref<StepResultInfo> result = StepResultInfo::Failure();
    // Two conditions are given, and either is enough to wake the task. The test uses the second
    // one and then checks that the task's entry under the first is gone too.
    result->AddFreezeData(FreezeType::Entity, kFieldUid);
    result->AddFreezeData(FreezeType::ResContainer, 77);
    return result;
  };
  std::vector<std::string> heard;
  const Subscription frozen =
      AutomationTaskManager::OnTaskFrozen.Subscribe([&](Ptr<AutomationTask>) { heard.push_back("frozen"); });
  const Subscription unfrozen = AutomationTaskManager::OnTaskUnfrozen.Subscribe([&](Ptr<AutomationTask>) {
    heard.push_back(ThreadManager::Instance()->IsMainThread() ? "unfrozen on main" : "unfrozen elsewhere");
  });
  Step(3);
  EXPECT_TRUE(Scheduler().IsTaskFreezing(task));
  EXPECT_FALSE(Scheduler().IsTaskListed(task));

  // The failing script is taken away before the wake, or the woken task could freeze again before
  // it is checked.
  ScriptStep::s_Run = nullptr;
  OnWorker([] { Scheduler().UnfreezeTasks(FreezeType::ResContainer, 77); });
  EXPECT_FALSE(Scheduler().IsTaskFreezing(task));
  EXPECT_TRUE(Scheduler().IsTaskListed(task));
  EXPECT_THAT(*Scheduler().GetFreezeTaskList(FreezeType::Entity, kFieldUid, false), IsEmpty());
  // The wake happens on the worker but is announced on the main thread, so the main loop has to
  // turn before the event is heard.
  Step(2);
  EXPECT_THAT(heard, ElementsAre("frozen", "unfrozen on main"));
  // A freeze type outside the known range throws; it does not answer an empty list.
  EXPECT_THROW(Scheduler().GetFreezeTaskList(static_cast<FreezeType>(4), 1, false), std::out_of_range);
}

TEST_F(TaskList, EachWokenTaskIsHeardOfBeforeTheNextWakes) {
  LogInAt(std::nullopt);
  const Ref<AutomationTask> a = Listed("a", Now());
  const Ref<AutomationTask> b = Listed("b", Now());
  ScriptStep::s_Run = [](AutomationTask&) {
    Ref<StepResultInfo> result = StepResultInfo::Failure();
    result->AddFreezeData(FreezeType::Entity, kFieldUid);
    return result;
  };
  Step(3);
  ASSERT_TRUE(Scheduler().IsTaskFreezing(a) && Scheduler().IsTaskFreezing(b));
  ScriptStep::s_Run = nullptr;
  std::vector<bool> otherStillFrozen;
  const Subscription hearing = AutomationTaskManager::OnTaskUnfrozen.Subscribe([&](Ptr<AutomationTask> task) {
    // While the first task is announced the other is still frozen, which gives true; for the
    // second the other is already awake, which gives false. If both were woken before either was
    // announced, the list would read false, false.
    otherStillFrozen.push_back(Scheduler().IsTaskFreezing(task.Get() == a.Get() ? b : a));
  });
  // Called from the test's own thread, so the handlers have run by the time it returns and no
  // further step is needed.
  Scheduler().UnfreezeTasks(FreezeType::Entity, kFieldUid);
  EXPECT_THAT(otherStillFrozen, ElementsAre(true, false));
}

TEST_F(TaskList, ATaskStoppedWhileFrozenIsRecycledAtOnceAndItsEntriesAreSkipped) {
  LogInAt(std::nullopt);
  const Ref<AutomationTask> task = Listed("a", Now());
  ScriptStep::s_Run = [](AutomationTask&) {
    Ref<StepResultInfo> result = StepResultInfo::Failure();
    result->AddFreezeData(FreezeType::SceneResDrop, 5);
    return result;
  };
  Step(3);
  ASSERT_TRUE(Scheduler().IsTaskFreezing(task));
  int unfrozen = 0;
  const Subscription hearing = AutomationTaskManager::OnTaskUnfrozen.Subscribe([&] { ++unfrozen; });
  // Recycling raises the generation. That is how an entry left in a freeze list can be told from
  // the task's next life, although the address may be the same.
  const uint64_t generation = task->Generation();
  Scheduler().StopTask(task);
  EXPECT_GT(task->Generation(), generation);
  // The entry for scene 5 may still be in its list; waking that scene must neither announce the
  // task nor put it back in the task list.
  OnWorker([] { Scheduler().UnfreezeTasks(FreezeType::SceneResDrop, 5); });
  Step(2);
  EXPECT_EQ(unfrozen, 0);
  EXPECT_THAT(Scheduler().ListedTasks(), IsEmpty());

  // A listed one is only marked, and recycled when it comes due.
  const Ref<AutomationTask> listed = Listed("b", Now() + 1'000);
  Scheduler().StopTask(listed);
  EXPECT_TRUE(listed->IsStopped);
  EXPECT_TRUE(Scheduler().IsTaskListed(listed));
}

TEST_F(TaskList, ContainerChangesWakeOnTheWorkerOnlyWhereATaskWaits) {
  LogInAt(std::nullopt);
  using Change = std::function<void(Tid)>;
  const std::pair<const char*, Change> changes[] = {
      {"add", [](Tid container) { TaskHandleAutoComplete::ResourceAddEvent(container, nullptr); }},
      {"delete", [](Tid container) { TaskHandleAutoComplete::ResourceDeleteEvent(container, nullptr); }},
      {"count", [](Tid container) { TaskHandleAutoComplete::ResourceCountChangedEvent(container, nullptr, 1, 2); }}};
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    const Ref<AutomationTask> task = Listed(what, Now());
    ScriptStep::s_Run = [](AutomationTask&) {
      Ref<StepResultInfo> result = StepResultInfo::Failure();
      result->AddFreezeData(FreezeType::ResContainer, 77);
      return result;
    };
    Step(3);
    ASSERT_TRUE(Scheduler().IsTaskFreezing(task));
    // From here a woken task no longer freezes again. Otherwise the wait below could miss the
    // short time in which it is awake.
    ScriptStep::s_Run = [](AutomationTask&) { return StepResultInfo::Ignore(); };
    // Nobody waits for container 78. The steps after it give a mistaken wake time to show before
    // 77 is changed.
    change(78);
    Step(3);
    EXPECT_TRUE(Scheduler().IsTaskFreezing(task));
    change(77);
    EXPECT_TRUE(WaitUntil([&] { return !Scheduler().IsTaskFreezing(task); }));
    // Stopped on the worker, so that the next kind of change starts without this task.
    OnWorker([&] { Scheduler().StopTask(task); });
  }
}

TEST_F(TaskList, AGlobalPropertyThatAppearsWakesTheTasksWaitingForIt) {
  // One that the game holds only during a replay.
  constexpr Tid kStart = rules::logic::DynamicPropertyCode::G_AUTOMATION_CALCULATION_START_TIME;
  LogInAt(std::nullopt);
  const Ref<AutomationTask> task = Listed("a", Now());
  ScriptStep::s_Run = [](AutomationTask&) {
    Ref<StepResultInfo> result = StepResultInfo::Failure();
    result->AddFreezeData(FreezeType::GlobalDynamicProp, kStart);
    return result;
  };
  Step(3);
  ASSERT_TRUE(Scheduler().IsTaskFreezing(task));
  // Without the failing script the woken task stays awake, which is what the wait looks for.
  ScriptStep::s_Run = nullptr;
  OnWorker([&] { TarnwickManager::Instance()->GetDynamicProperties()->SetItem(kStart, Int64::New(1)); });
  EXPECT_TRUE(WaitUntil([&] { return !Scheduler().IsTaskFreezing(task); }));
}

TEST_F(TaskList, AGlobalPropertyThatGoesAndComesBackIsFollowedInItsNewValue) {
  constexpr Tid kStart = rules::logic::DynamicPropertyCode::G_AUTOMATION_CALCULATION_START_TIME;
  LogInAt(std::nullopt);
  // Shared with the step, which the scheduler may still run as the test ends.
  const auto runs = std::make_shared<std::atomic<int>>(0);
  ScriptStep::s_Run = [runs](AutomationTask&) {
    ++*runs;
    Ref<StepResultInfo> result = StepResultInfo::Failure();
    result->AddFreezeData(FreezeType::GlobalDynamicProp, kStart);
    return result;
  };
  const Ref<AutomationTask> task = Listed("a", Now());
  ASSERT_TRUE(WaitUntil([&] { return Scheduler().IsTaskFreezing(task); }));
  // Makes a change and waits for one whole round: the task wakes, runs and freezes again. Waiting
  // for the freeze as well matters, since the next change can only wake a task that is already
  // waiting for it.
  const auto wakes = [&](const std::function<void()>& change) {
    const int before = *runs;
    OnWorker(change);
    return WaitUntil([&] { return *runs > before && Scheduler().IsTaskFreezing(task); });
  };
  const auto properties = [] { return TarnwickManager::Instance()->GetDynamicProperties(); };
  ASSERT_TRUE(wakes([&] { properties()->SetItem(kStart, Int64::New(1)); })) << "it comes";
  // The property's removal wakes the task as well, not only its arrival or a new value.
  ASSERT_TRUE(wakes([&] { properties()->DelItem(kStart); })) << "it goes";
  const Ref<Int64> again = Int64::New(2);
  ASSERT_TRUE(wakes([&] { properties()->SetItem(kStart, again); })) << "it comes back";
  // The value is changed in place, without SetItem, so the wake can only come from listening to
  // the new object. It would fail if the listener were still tied to the value that was deleted.
  EXPECT_TRUE(wakes([&] { again->SetValue(3); })) << "a change of the value that came back";
}

TEST_F(TaskList, RecordsComeBackFromTheirPoolsClean) {
  LogInAt(std::nullopt);
  Ref<AutomationTask> task = NewTask(Now());
  const Ref<AutomationTaskInfo> origin = Scheduler().GetTaskInfoByTid(kWork);
  // Made directly and not registered with the scheduler, so ReInit is given a kind that differs
  // from the task's first one.
  const Ref<AutomationTaskInfo> other = Make<AutomationTaskInfo>(AutomationTaskInfo::Kind{.tid = 5});
  task->SetPersistentParam(ParamCode::Index, int64_t{3});
  task->SetTempParam(ParamCode::ResTid, int64_t{4});
  task->SetTempParam(ParamCode::ResTid, int64_t{5});
  int64_t value = 0;
  EXPECT_TRUE(task->TryGetParam(ParamCode::ResTid, value));
  EXPECT_EQ(value, 5);
  // Changing the kind drops the temporary parameters and keeps the persistent ones, as the reads
  // below show.
  ASSERT_TRUE(task->ReInit(other));
  EXPECT_TRUE(Same(task->TaskInfo(), other));
  // A read that finds nothing of its type answers the type's default, not what the variable held.
  EXPECT_FALSE(task->TryGetParam(ParamCode::ResTid, value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(task->TryGetPersistentParam(ParamCode::Index, value));
  std::string wrong = "held";
  // The type asked for does not match the stored integer, so the call answers false and clears the
  // variable, but the parameter is removed all the same.
  EXPECT_FALSE(task->DelPersistentParam(ParamCode::Index, wrong));
  EXPECT_EQ(wrong, "");
  EXPECT_FALSE(task->TryGetPersistentParam(ParamCode::Index, value));
  // With null the task goes back to the kind it was created with.
  ASSERT_TRUE(task->ReInit(nullptr));
  EXPECT_TRUE(Same(task->TaskInfo(), origin));

  // Kept as a bare address to show that the pool hands out the same object, now without its old
  // times and parameters.
  const AutomationTask* address = task.Get();
  task->Recycle();
  task = NewTask(0);
  EXPECT_EQ(task.Get(), address);
  EXPECT_EQ(task->ExecuteTime, 0);
  EXPECT_EQ(task->StepListIndex, 0);
  EXPECT_TRUE(task->TempParams().Empty());
  EXPECT_FALSE(task->TryGetPersistentParam(ParamCode::Index, value));
  EXPECT_FALSE(AutomationTask::New(nullptr, 12345));

  const Ref<StepResultInfo> failure = StepResultInfo::Failure();
  failure->AddFreezeData(FreezeType::Entity, 1);
  failure->AddFreezeData(FreezeType::Entity, 1);
  // The same condition given twice is kept twice; the list does not weed out duplicates.
  EXPECT_EQ(failure->GetFreezeData()->size(), 2u);
  failure->Recycle();
  const size_t pooled = StepResultInfo::PoolSize();
  // A second recycling is logged and leaves the pool as it was. If it were accepted, the pool
  // could hand one record to two owners.
  failure->Recycle();
  EXPECT_EQ(StepResultInfo::PoolSize(), pooled);
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("重复回收的实例")));
  EXPECT_EQ(StepResultInfo::Failure()->GetFreezeData(), nullptr);
}

// What hangs on a task's reset or recycling hears of it once: first the recycling, then the reset it brings. A handler
// that throws is logged and ends that raise, and is dropped with the rest.
TEST_F(TaskList, ATasksCleanUpsRunOnceInOrderAndAThrowOnlyEndsTheirRaise) {
  LogInAt(std::nullopt);
  const Ref<AutomationTask> task = NewTask(Now());
  std::vector<std::string> heard;
  task->ClearListening.Add([&] { heard.push_back("clear"); });
  task->ResetTemp();
  // The second reset finds no handler left, so "clear" is heard once.
  task->ResetTemp();
  EXPECT_THAT(heard, ElementsAre("clear"));

  heard.clear();
  task->ClearListening.Add([&] { heard.push_back("clear"); });
  task->Recycling.Add([&](Ptr<AutomationTask> recycled) {
    heard.push_back(Same(recycled, task) ? "recycling" : "recycling another");
    // The throw keeps the second recycling handler from running, but the reset that follows is a
    // raise of its own and still reports "clear".
    throw Error("a handler fails");
  });
  task->Recycling.Add([&](Ptr<AutomationTask>) { heard.push_back("after the throw"); });
  task->Recycle();
  EXPECT_THAT(heard, ElementsAre("recycling", "clear"));
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("a handler fails")));

  heard.clear();
  const Ref<AutomationTask> again = NewTask(Now());
  // Without the same object coming back, the silence checked below would prove nothing about
  // leftover handlers.
  ASSERT_EQ(again.Get(), task.Get()) << "the pooled task";
  again->Recycle();
  EXPECT_THAT(heard, IsEmpty()) << "the handlers went with the first life";
}

TEST_F(TaskList, ABlockOfDelaysIsPaidBeforeItsFirstStepAndStartsAreAnnouncedEachTime) {
  AutomationTaskInfo::SetKinds({{.tid = kWork, .stepLists = [] {
                                   using Step = AutomationStepInfo::Step;
                                   return std::vector<AutomationTaskInfo::StepList>{
                                       {Step::Of<ScriptStep>(), Step::Of<ScriptStep>()}};
                                 }}});
  LogInAt(std::nullopt);
  ScriptStep::s_Delay = [](AutomationTask&, int64_t& delay) {
    // Two steps of 300 each make one block, so the task is put off by 600 before its first step
    // runs.
    delay = 300;
    return true;
  };
  int starts = 0;
  const Subscription hearing = AutomationTaskInfo::OnTaskStart.Subscribe([&] { ++starts; });
  const int64_t start = Now();
  const Ref<AutomationTask> task = NewTask(start);
  // Inserted without Listed, which would mark the block of delays as paid.
  Scheduler().InsertTaskToList(task, 0);
  Step(2);
  EXPECT_EQ(task->ExecuteTime, start + 600);
  EXPECT_EQ(starts, 1);
  // One second is more than the 600 of the block, so the first step is due.
  StepSeconds(1);
  Step(2);
  EXPECT_EQ(starts, 3);  // the run of the first step, and the start of the next pass
}

// Resources dropped in a scene wake, on the worker, the tasks that wait for that scene's drops, and no others.
TEST_F(TaskList, ADropInASceneWakesTheTasksWaitingOnThatScene) {
  LogInAt(std::nullopt);
  const Ref<AutomationTask> task = Listed("a", Now());
  ScriptStep::s_Run = [](AutomationTask&) {
    Ref<StepResultInfo> result = StepResultInfo::Failure();
    result->AddFreezeData(FreezeType::SceneResDrop, 5);
    return result;
  };
  Step(3);
  ASSERT_TRUE(Scheduler().IsTaskFreezing(task));
  ScriptStep::s_Run = [](AutomationTask&) { return StepResultInfo::Ignore(); };
  // Scene 6 is raised first, and the steps after it give a mistaken wake time to show. Scene 5,
  // the one that the task waits for, then has to wake it.
  FightPersistenceDataManager::OnSceneResourceDrop.Raise(6, {}, 0, 0);
  Step(3);
  EXPECT_TRUE(Scheduler().IsTaskFreezing(task)) << "another scene's";
  FightPersistenceDataManager::OnSceneResourceDrop.Raise(5, {}, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return !Scheduler().IsTaskFreezing(task); }));
  OnWorker([&] { Scheduler().StopTask(task); });
}

}  // namespace
}  // namespace project
