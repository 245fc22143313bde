/*
 * Tests the base classes for a building's flow and for the selector that switches a task to
 * another kind of work, through two small subclasses that supply only the hooks. The fixture sets
 * up the flow table, two kinds of work and the field before the login; the tests then make a task
 * and run a step on the worker. Online, a flow sends a request and pauses the scheduler, and the
 * reply decides whether the task moves on, is counted or fails. In the replay or a mere check the
 * flow runs locally, without waiting for a reply.
 */
#include "project/bound/automation/automation_fixture.h"
#include "project/bound/automation/entities/entity_step_bases.h"
#include "project/common.h"
#include "rules/logic/compute_unit_code.schema.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/table/automation.schema.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::Pair;
using Result = StepResultInfo::ResultCode;
using Type = AutomationTaskTypeCode;

/// A building's flow that sends one parameter of its own, the harvest flow of the field.
class TestEntityFlow final : public RunFlowBaseForEntity {
 public:
  // Fixes the task type and leaves the search in the flow table to the base, which matches the
  // kind of the task's building.
  bool TryGetFlowTid(const AutomationTask& task, Tid& flowTid) override {
    return AutomationStepInfoRunFlow::TryGetFlowTid(task, Type::ENTITY_FIELD_HARVEST, flowTid);
  }
  // This one parameter is sent after the three that the base puts first, which makes the four that
  // the tests count.
  std::optional<ClientParams> GetClientParamsForEntity(AutomationTask&) override {
    return ClientParams{{tarnwick::table::ComputeUnitCode::CLIENT_PARAM_INT64, Int64::New(7)}};
  }
};

/// Switches to the test's `s_To`, or finds nothing when it is 0.
class TestChanger final : public TaskInfoChangerStepBase {
 public:
  // Static because the step comes from GetInstance and is not built by the test, which has no
  // other way to pass it a target.
  static inline Tid s_To = 0;
  bool TryGetTaskInfoTid(AutomationTask&, Tid& tid) override {
    // Written even when nothing is found; the caller has to go by the result, not by the tid.
    tid = s_To;
    return tid != 0;
  }
};

// Without the reset, a target left by one test would make the selector switch in the next.
ON_EACH_TEST(AutomationTestChanger) { TestChanger::s_To = 0; }

/// The field (uid 2) with the steps' bases; kWork's failures are kept for the test to look at.
class StepBases : public AutomationTest {
 public:
  static constexpr Tid kOther = 900000001;

  // Set in the constructor so that it is there before SetUp runs. Entities and flows are paired by
  // position: in the second row 77 goes with 5, and 30 with both 31 and 32, so the row also tests
  // which match is taken.
  StepBases() {
    extraContent = R"(
      table AutomationTaskFlowTable
        100001008  entity=[30] flow=[31]
        200001002  entity=[77, 30, 30] flow=[5, 31, 32]
    )";
  }

  /// Runs the step on the worker, as the scheduler would.
  Ref<StepResultInfo> Run(Ptr<AutomationStepInfo> step, Ptr<AutomationTask> task) {
    Ref<StepResultInfo> result;
    OnWorker([&] { result = step->Run(*task, {step, step->GetDelayType(), false}); });
    return result;
  }
  // Sets the building by hand, as these tasks are run directly. The tests call it after LogInAt,
  // when the manager has the building.
  Ref<AutomationTask> FieldTask() {
    const Ref<AutomationTask> task = NewTask(Now());
    task->SetTempParam(ParamCode::Entity, TarnwickManager::Instance()->GetEntity(kFieldUid));
    return task;
  }

  // One entry for each reported failure of kWork; a default FreezeData stands for a failure that
  // carried none.
  std::vector<FreezeData> failures;

 protected:
  void SetUp() override {
    AutomationTest::SetUp();
    const auto script = [] {
      // One list of two steps, so that a task moved on from step 0 still has a step 1 to stand on.
      return std::vector<StepList>{
          {AutomationStepInfo::Step::Of<ScriptStep>(), AutomationStepInfo::Step::Of<ScriptStep>()}};
    };
    AutomationTaskInfo::SetKinds({{.tid = kWork,
                                   .initTask =
                                       [](AutomationTask& task, ParamMap& params) {
                                         // Without an associated building the parameter stays
                                         // unset, but the start is still accepted.
                                         if (const Ptr<Entity> entity = task.GetAssociatedObject<Entity>())
                                           params.Set(ParamCode::Entity, Ref<Entity>(entity));
                                         return true;
                                       },
                                   .onFailed =
                                       [this](AutomationTask&, Ptr<StepResultInfo> result) {
                                         failures.push_back(result->GetFreezeData() ? *result->GetFreezeData()
                                                                                    : FreezeData());
                                       },
                                   .stepLists = script},
                                  {.tid = kOther, .stepLists = script}});
    AddEntity(kFieldUid, kField);
  }
};
TEST_F(StepBases, ATaskStartedAgainAsAnotherKindTakesThatKindsInfo) {
  LogInAt(std::nullopt);
  const Ref<AutomationTask> task = FieldTask();
  // Gives 0 for a refused start, so a refusal cannot pass for either kind.
  const auto kindAfter = [&](Tid kind) {
    return OnWorker([&] { return task->ReInit(kind) ? task->TaskInfo()->GetTid() : Tid{0}; });
  };
  EXPECT_EQ(kindAfter(kOther), kOther);
  // The same kind once more: the task must keep it and not fall back to the one it was made with.
  EXPECT_EQ(kindAfter(kOther), kOther);
  EXPECT_EQ(kindAfter(kWork), kWork);
}

TEST_F(StepBases, ABuildingsFlowSendsItsInsectsTimeAndDistanceFirst) {
  using Unit = logic::ComputeUnitCode;
  LogInAt(std::nullopt);
  const Ref<AutomationTask> task = FieldTask();
  task->ExecuteTime = 1234;
  // Builds the parameters afresh from the task at each call, on the worker, and keeps them as text
  // in the order they are sent.
  const auto sent = [&] {
    std::vector<std::pair<int64_t, std::string>> params;
    OnWorker([&] {
      const Ptr<TestEntityFlow> flow = AutomationStepInfo::GetInstance<TestEntityFlow>();
      const std::optional<ClientParams> all =
          flow->GetClientParams(*task, TarnwickManager::Instance()->GetEntity(kFieldUid));
      for (const auto& [unit, value] : *all) {
        const Ref<List<Int64>> uids = As<List<Int64>>(value);
        // The list of insects is shown by its length; for other values the cast gives null and
        // their own text is used.
        params.emplace_back(unit, uids ? Format("{0} uids", uids->Count()) : value->ToString());
      }
    });
    return params;
  };
  // Without insects the list goes all the same, empty; without a distance, 0.
  EXPECT_THAT(sent(), ElementsAre(Pair(int64_t{Unit::F_AUTOMATION_WORK_INSECT_UID_LIST}, "0 uids"),
                                  Pair(int64_t{Unit::F_AUTOMATION_CHECK_ENTITY_EXECUTE_TIME}, "1234"),
                                  Pair(int64_t{Unit::F_AUTOMATION_UPDATE_DISTANCE_TEMP}, "0"),
                                  Pair(int64_t{tarnwick::table::ComputeUnitCode::CLIENT_PARAM_INT64}, "7")));
  task->SetTempParam(ParamCode::Distance, 2.5);
  // Index 2 is the distance, after the insects and the execute time. It follows the task's
  // parameter and is not kept from the first call.
  EXPECT_EQ(sent()[2].second, "2.5");
}

TEST_F(StepBases, OnlineTheSchedulerWaitsForTheFlowAndASuccessCountsOnce) {
  // The steps after the flow hold the task where the flow left it, so that the worker does not move it on meanwhile.
  ScriptStep::s_Run = [](AutomationTask&) { return StepResultInfo::Ignore(); };
  LogInAt(std::nullopt);
  const Ptr<TestEntityFlow> flow = AutomationStepInfo::GetInstance<TestEntityFlow>();
  const Ref<AutomationTask> task = FieldTask();
  // Ignore tells the caller to leave the task as it is: whether it moves on is not known before
  // the answer comes.
  EXPECT_EQ(Run(flow, task)->Result, Result::Ignore);
  EXPECT_TRUE(Scheduler().IsPausing());
  // The second match of the field in the row: the task type's offset is 0, so the first.
  const pb::net_tarnwick asked = Expect(Cmd::TarnwickDo);
  ASSERT_EQ(asked.requests_size(), 1);
  EXPECT_EQ(asked.requests(0).flow_id(), 31);
  EXPECT_EQ(asked.requests(0).entity_uid(), kFieldUid);
  EXPECT_EQ(asked.requests(0).parameter().size(), 4u);
  pb::net_tarnwick_back answer;
  answer.set_status(true);
  answer.add_entity_uid(kFieldUid);
  server.Reply(request, answer);
  Await([&] { return !Scheduler().IsPausing(); });
  // The success moved the task from step 0 to step 1.
  EXPECT_EQ(OnWorker([&] { return task->Step; }), 1u);
  EXPECT_EQ(EntityAutomationState::GetExecuteCount(kFieldUid, kWork), 1);

  // A failed flow adds nothing and parks nothing: the restart goes back to the selector.
  const Ref<AutomationTask> second = FieldTask();
  Run(flow, second);
  Expect(Cmd::TarnwickDo);
  answer.set_status(false);
  server.Reply(request, answer);
  Await([&] { return !Scheduler().IsPausing(); });
  EXPECT_EQ(EntityAutomationState::GetExecuteCount(kFieldUid, kWork), 1);
  // Exactly one failure, from the second flow, and without data to park the building; the first
  // flow added none.
  EXPECT_THAT(failures, ElementsAre(FreezeData()));
}

TEST_F(StepBases, AnAnswerForATaskThatWasStoppedMeanwhileOnlyEndsThePause) {
  LogInAt(std::nullopt);
  const Ptr<TestEntityFlow> flow = AutomationStepInfo::GetInstance<TestEntityFlow>();
  const Ref<AutomationTask> task = FieldTask();
  Run(flow, task);
  Expect(Cmd::TarnwickDo);
  // Stopped while the request is under way, so the answer finds a task that is no longer listed.
  // Even a success then counts nothing, but the pause still has to end or the scheduler would wait
  // forever.
  OnWorker([&] { Scheduler().StopTask(task); });
  pb::net_tarnwick_back answer;
  answer.set_status(true);
  answer.add_entity_uid(kFieldUid);
  server.Reply(request, answer);
  Await([&] { return !Scheduler().IsPausing(); });
  EXPECT_EQ(EntityAutomationState::GetExecuteCount(kFieldUid, kWork), 0);
  EXPECT_FALSE(Scheduler().IsTaskListed(task));
}

TEST_F(StepBases, ASuccessWhoseTaskWasScheduledAgainMeanwhileCountsAndMovesNothing) {
  // As the building's new execute time does when the flow's changes reach the client before its answer.
  LogInAt(std::nullopt);
  const Ptr<TestEntityFlow> flow = AutomationStepInfo::GetInstance<TestEntityFlow>();
  // Both answers meet a task that has been scheduled anew: the success is counted, the failure is
  // dropped without a report, and neither touches the new schedule.
  for (const bool succeeded : {true, false}) {
    const Ref<AutomationTask> task = FieldTask();
    // The counts carry over between the rounds: the first goes from 0 to 1 and the second stays at
    // 1.
    const int32_t before = EntityAutomationState::GetExecuteCount(kFieldUid, kWork);
    Run(flow, task);
    Expect(Cmd::TarnwickDo);
    // Due only in a minute, so the worker does not start the task again while the answer is on its
    // way.
    OnWorker([&] { Scheduler().ReInitTask(task, nullptr, Now() + 60'000); });
    pb::net_tarnwick_back answer;
    answer.set_status(succeeded);
    answer.add_entity_uid(kFieldUid);
    server.Reply(request, answer);
    Await([&] { return !Scheduler().IsPausing(); });
    EXPECT_EQ(EntityAutomationState::GetExecuteCount(kFieldUid, kWork), before + (succeeded ? 1 : 0)) << succeeded;
    EXPECT_TRUE(Scheduler().IsTaskListed(task)) << succeeded;
    EXPECT_EQ(OnWorker([&] { return task->Step; }), 0u) << "the task starts over where it was scheduled";
    EXPECT_THAT(failures, testing::IsEmpty()) << succeeded;
    // Takes the task off the list, so that it cannot interfere with the next round.
    OnWorker([&] { Scheduler().StopTask(task); });
  }
}

TEST_F(StepBases, DuringTheReplayTheFlowRunsHereAndJoinsTheBatch) {
  // Each pass prices 40 s, then runs the flow and moves on.
  ScriptStep::s_Delay = [](AutomationTask&, int64_t& delayMs) {
    delayMs = 20'000;
    return true;
  };
  static std::atomic<int> runs;
  // A static keeps its value when the test is repeated in one process, so it is cleared here. It
  // is atomic because the steps and the checks can be on different threads.
  runs = 0;
  ScriptStep::s_Run = [](AutomationTask& task) -> Ref<StepResultInfo> {
    ++runs;
    // Step 0 runs the flow and step 1 only moves on, so one pass adds two runs and one flow.
    if (task.Step > 0) return AutomationStepInfo::MoveOn(task);
    const Ptr<TestEntityFlow> flow = AutomationStepInfo::GetInstance<TestEntityFlow>();
    return flow->Run(task, {flow, flow->GetDelayType(), false});
  };
  AddInsect(11, kFieldUid);
  const int64_t start = kServerNow - 3'600'000;
  LogInAt(start + 1'000, start);
  const pb::net_tarnwick batch = Expect(Cmd::TarnwickDo);
  EXPECT_THAT(failures, testing::IsEmpty());
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(EntityAutomationState::EntityTaskMap().Size(), 1u);
  // One request for the flow and one that closes the batch, in this order: both go in a single
  // message instead of one for each flow.
  ASSERT_EQ(batch.requests_size(), 2);
  EXPECT_EQ(batch.requests(0).flow_id(), 31);
  EXPECT_EQ(batch.requests(0).parameter().size(), 4u) << "the flow's parameters go with it";
  EXPECT_EQ(batch.requests(1).flow_id(), kPost);
  // The count is the replay's, whatever the rollback undid.
  EXPECT_EQ(EntityAutomationState::GetExecuteCount(kFieldUid, kWork), 1);
  // No transaction of the replay may stay open, or later changes would land inside it.
  EXPECT_EQ(TransactionManager::Instance()->Layer(), 0);
}

TEST_F(StepBases, AFlowThatCannotStartErrsAndACheckRunsHereAndIsRolledBack) {
  LogInAt(std::nullopt);
  // The insects' harvest needs an insect; an entity of a kind that the row lacks has no flow.
  EXPECT_EQ(Run(AutomationStepCache::Get("AutomationStepInfoForHarvest"), FieldTask())->Result, Result::Error);
  // An entity of kind 78, which neither row of the table lists, so no flow can be found for it.
  const Ref<AutomationTask> stranger = NewTask(Now());
  stranger->SetTempParam(ParamCode::Entity, Entity::New(99, 78, 1, 0));
  EXPECT_EQ(Run(AutomationStepInfo::GetInstance<TestEntityFlow>(), stranger)->Result, Result::Error);
  // Has its kind of work but no building among its parameters; the step must answer with an error
  // and not use a null entity.
  const Ref<AutomationTask> bare = Make<AutomationTask>();
  bare->SetTaskInfo(Scheduler().GetTaskInfoByTid(kWork));
  EXPECT_EQ(Run(AutomationStepInfo::GetInstance<TestEntityFlow>(), bare)->Result, Result::Error) << "no entity";

  AutomationStepInfoRunFlow::m_CheckState = true;
  // The flag is static and would turn the flows of later tests into checks. The guard resets it
  // however this test is left.
  const ScopeExit executeAgain([] { AutomationStepInfoRunFlow::m_CheckState = false; });
  const Ref<AutomationTask> task = FieldTask();
  EXPECT_EQ(Run(AutomationStepInfo::GetInstance<TestEntityFlow>(), task)->Result, Result::Ignore);
  EXPECT_FALSE(Scheduler().IsPausing()) << "a check does not wait for the server";
  // With no answer to wait for, the task moves on within the same run.
  EXPECT_EQ(task->Step, 1u);
  EXPECT_EQ(TransactionManager::Instance()->Layer(), 0);
}

TEST_F(StepBases, ASelectorSwitchesInPlaceOrMovesOn) {
  LogInAt(std::nullopt);
  const Ptr<TestChanger> changer = AutomationStepInfo::GetInstance<TestChanger>();
  const Ref<AutomationTask> task = FieldTask();
  // Due later than now, so that a selector that reset the time to now would be noticed. The checks
  // rely on Now() standing still in between.
  task->ExecuteTime = Now() + 60'000;
  // With s_To at 0 nothing is found: the selector succeeds and moves on to step 1, keeping the
  // kind.
  EXPECT_EQ(Run(changer, task)->Result, Result::Success);
  EXPECT_EQ(task->Step, 1u);
  EXPECT_EQ(task->ExecuteTime, Now() + 60'000) << "no delay";

  TestChanger::s_To = kOther;
  const Ref<AutomationTask> switched = FieldTask();
  switched->ExecuteTime = Now() + 60'000;
  // Ignore, as the selector has already placed the task at step 0 of the new kind; moving on as
  // well would skip that kind's first step.
  EXPECT_EQ(Run(changer, switched)->Result, Result::Ignore);
  EXPECT_EQ(switched->TaskInfo()->GetTid(), kOther);
  // The original kind is remembered beside the current one, so the switch does not lose what the
  // task was made for.
  EXPECT_EQ(switched->OriginTaskInfo()->GetTid(), kWork);
  EXPECT_EQ(switched->Step, 0u);
  EXPECT_EQ(switched->ExecuteTime, Now() + 60'000) << "the new work is due when the old one was";
}

}  // namespace
}  // namespace project
