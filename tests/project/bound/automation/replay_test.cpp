#include "automation_fixture.h"
#include "base/system/fresh_start.h"
#include "project/bound/automation/offline_calc_processor.h"
#include "project/common.h"
#include "rules/protobuf/net_logic.pb.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::Pair;
using Code = logic::DynamicPropertyCode;

class Replay : public AutomationTest {
 public:
  /// An hour ago.
  int64_t start = 0;

  /// Each run of the field's step harvests, then waits 20 seconds: on the client while replaying, recorded for the
  /// server; in live play it only counts.
  void HarvestEvery20Seconds() {
    ScriptStep::s_Run = [this](AutomationTask& task) {
      ranAt.push_back(task.ExecuteTime);  // before the count, which the main thread waits on
      ++runs;
      if (AutomationTaskManager::OfflineCalcState() &&
          TarnwickManager::Instance()->DoClient(kFieldUid, kHarvest, {}, false)) {
        FlowOfflineCalcProcessor::AddFlow(kFieldUid, kHarvest, std::nullopt);
        times.push_back(task.ExecuteTime - start);
      }
      AutomationTaskInfo::MoveStep(task, 20'000, 0);
      return StepResultInfo::Success();
    };
  }
  static std::vector<std::pair<Uid, Tid>> Flows(const pb::net_tarnwick& batch) {
    std::vector<std::pair<Uid, Tid>> flows;
    for (const auto& single : batch.requests()) flows.emplace_back(single.entity_uid(), single.flow_id());
    return flows;
  }
  static pb::net_tarnwick_back Answer(bool status) {
    pb::net_tarnwick_back answer;
    answer.set_status(status);
    return answer;
  }
  void PushOfflineStateOff() {
    pb::net_tarnwick_change change;
    (*change.mutable_dynamic_attribute())[Code::G_OFFLINE_CALCULATION_STATE] = Encoded(Boolean::New(false));
    server.Push(Port::TarnwickChange.id, change);
    Digest();
  }

  std::vector<int64_t> times;
  /// When each run was due, in the replay and live.
  std::vector<int64_t> ranAt;
  std::atomic<int> runs = 0;

 protected:
  void SetUp() override {
    AutomationTest::SetUp();
    start = kServerNow - 3'600'000;
    AddInsect(11, kFieldUid);
  }
};

TEST_F(Replay, TheAbsenceIsReplayedInSimulatedTimeRolledBackAndSentAsOneBatch) {
  HarvestEvery20Seconds();
  LogInAt(start + 1'000, start);
  // Ends at the start, plus the one-time 60 s, plus the free second: the run due exactly then is in.
  const pb::net_tarnwick batch = Expect(Cmd::TarnwickDo);
  EXPECT_THAT(times, ElementsAre(1'000, 21'000, 41'000, 61'000));
  EXPECT_THAT(Flows(batch), ElementsAre(Pair(kFieldUid, kHarvest), Pair(kFieldUid, kHarvest), Pair(kFieldUid, kHarvest),
                                        Pair(kFieldUid, kHarvest), Pair(kAutomationUid, kPost)));
  EXPECT_TRUE(batch.allow_partial_failure());
  EXPECT_EQ(TransactionManager::Instance()->Layer(), 0);
  EXPECT_FALSE(DataSyncManager::Instance()->LoginSuccess());

  const int ranInTheWindow = runs;
  const int64_t answered = Now();
  server.Reply(request, Answer(true));
  Digest();
  EXPECT_FALSE(DataSyncManager::Instance()->LoginSuccess());
  PushOfflineStateOff();
  Await([] { return DataSyncManager::Instance()->LoginSuccess(); });
  EXPECT_FALSE(AutomationTaskManager::OfflineCalcState());
  EXPECT_TRUE(Scheduler().NormalUpdate());
  // What fell due outside the window is not made up: the run due 20 s after the window's last one, which was under
  // way when the window closed, is due once the batch is answered, and runs once; the next waits its full 20 s.
  Await([&] { return runs == ranInTheWindow + 1; });
  EXPECT_GE(ranAt.back(), answered);
  EXPECT_LE(ranAt.back(), Now());
  const std::vector<Ref<AutomationTask>> listed = Scheduler().ListedTasks();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]->ExecuteTime, ranAt.back() + 20'000);
  EXPECT_EQ(runs, ranInTheWindow + 1);
  EXPECT_THAT(times, testing::SizeIs(4));
}

class CappedReplay : public Replay {
 public:
  CappedReplay() { capOfStarts = 2; }
};

TEST_F(CappedReplay, TheCapOnTaskStartsEndsTheReplayAfterTheStartThatExceedsIt) {
  HarvestEvery20Seconds();
  LogInAt(start + 1'000, start);
  // The first entry prices the step, and each run is a start too: the third start still runs.
  const pb::net_tarnwick batch = Expect(Cmd::TarnwickDo);
  EXPECT_THAT(times, ElementsAre(1'000, 21'000));
  EXPECT_EQ(Flows(batch).size(), 3u);
  server.Reply(request, Answer(true));
  PushOfflineStateOff();
  Await([] { return DataSyncManager::Instance()->LoginSuccess(); });
}

/// A cap beyond what 32 bits hold caps nothing: it is not taken modulo 2^32, which would make it 0.
class WideCappedReplay : public Replay {
 public:
  WideCappedReplay() { capOfStarts = int64_t{1} << 32; }
};

TEST_F(WideCappedReplay, ACapBeyondThirtyTwoBitsLetsTheWholeWindowRun) {
  HarvestEvery20Seconds();
  LogInAt(start + 1'000, start);
  Expect(Cmd::TarnwickDo);
  EXPECT_THAT(times, ElementsAre(1'000, 21'000, 41'000, 61'000));
}

TEST_F(Replay, WithNothingToReplayTheBatchIsThePostProcessingAlone) {
  saved.resources.Clear();
  LogInAt(start + 1'000, start);
  EXPECT_THAT(Flows(Expect(Cmd::TarnwickDo)), ElementsAre(Pair(kAutomationUid, kPost)));
  server.Reply(request, Answer(true));
  PushOfflineStateOff();
  Await([] { return DataSyncManager::Instance()->LoginSuccess(); });
}

// Once post-processing has begun the end time stays, and once the state has ended the scheduler keeps its own.
TEST_F(Replay, OnceSettledTheReplaysPropertiesNoLongerReachTheScheduler) {
  saved.resources.Clear();
  LogInAt(start + 1'000, start);
  Expect(Cmd::TarnwickDo);
  EXPECT_EQ(Scheduler().OfflineCalcEndTime(), start + 61'000);
  std::vector<bool> heard;
  const Subscription heardState =
      AutomationTaskManager::OnOfflineCalcStateChanged.Subscribe([&](bool state) { heard.push_back(state); });
  const auto push = [&](Tid tid, Ptr<Object> value) {
    pb::net_tarnwick_change change;
    (*change.mutable_dynamic_attribute())[tid] = Encoded(value);
    server.Push(Port::TarnwickChange.id, change);
    Digest();
  };
  push(Code::G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME, Int64::New(600'000));
  EXPECT_EQ(Scheduler().OfflineCalcEndTime(), start + 61'000);

  server.Reply(request, Answer(true));
  PushOfflineStateOff();
  Await([] { return DataSyncManager::Instance()->LoginSuccess(); });
  push(Code::G_OFFLINE_CALCULATION_STATE, Boolean::New(true));
  EXPECT_FALSE(AutomationTaskManager::OfflineCalcState());
  EXPECT_THAT(heard, ElementsAre(false));
}

TEST_F(Replay, APostProcessingThatFailsGoesAgainAtEachReconnectUntilTheServerTakesIt) {
  saved.resources.Clear();
  LogInAt(start + 1'000, start);
  Expect(Cmd::TarnwickDo);
  server.Reply(request, Answer(false));
  // The batch failed: the post-processing goes alone.
  EXPECT_THAT(Flows(Expect(Cmd::TarnwickDo)), ElementsAre(Pair(kAutomationUid, kPost)));
  server.Reply(request, Answer(false));
  Digest();
  EXPECT_TRUE(WaitUntil([] { return FlowOfflineCalcProcessor::Instance()->PostProcessingOwed(); }));

  SendLogin();
  EXPECT_THAT(Flows(Expect(Cmd::TarnwickDo)), ElementsAre(Pair(kAutomationUid, kPost)));
  server.Reply(request, Answer(true));
  Digest();
  EXPECT_TRUE(WaitUntil([] { return !FlowOfflineCalcProcessor::Instance()->PostProcessingOwed(); }));
  PushOfflineStateOff();
  Await([] { return DataSyncManager::Instance()->LoginSuccess(); });
  EXPECT_THAT(TakeErrors(), testing::Contains(testing::HasSubstr("143233")));
}

TEST_F(Replay, WithoutAReplayOwedOnlineRunningStartsAtOnceAndTheStateStaysFalse) {
  LogInAt(start + 1'000);
  EXPECT_TRUE(Scheduler().NormalUpdate());
  EXPECT_FALSE(AutomationTaskManager::OfflineCalcState());
  // An hour late, it is due about now, not an hour ago. (Within a minute: the scheduler may have run it once already,
  // and the test's clock runs on meanwhile.)
  ASSERT_EQ(Scheduler().ListedTasks().size(), 1u);
  EXPECT_NEAR(Scheduler().ListedTasks()[0]->ExecuteTime, Now(), 60'000);
  EXPECT_EQ(TransactionManager::Instance()->Layer(), 0);
}

TEST_F(Replay, WithoutAnAutomationEntityTheLoginEndsAndTheStateStaysUnbound) {
  saved.logic.mutable_entity_map()->erase(kAutomationUid);
  AddEntity(kFieldUid, kField);
  SetGlobal(Code::G_OFFLINE_CALCULATION_STATE, Boolean::New(false));
  LogIn();
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("没有创建自动化entity")));
  EXPECT_TRUE(AutomationTaskManager::OfflineCalcState());
  EXPECT_FALSE(Scheduler().IsOfflineCalcStateBound());
  EXPECT_FALSE(Scheduler().NormalUpdate());
}

// Without a scheduler the state is whatever was last set: a logout ends the replay there too.
TEST(ReplayWithoutAScheduler, ALogoutEndsIt) {
  AutomationTaskManager::SetOfflineCalcState(true);
  ASSERT_TRUE(AutomationTaskManager::OfflineCalcState());
  FreshStart::Raise();
  EXPECT_FALSE(AutomationTaskManager::OfflineCalcState());
}

// A batch that is done with takes its parameters along: the next batch's flows carry only their own.
TEST(ReplayFlows, ABatchDoneWithLeavesNoParametersToTheNext) {
  FlowOfflineCalcProcessor& processor = *FlowOfflineCalcProcessor::Instance();
  processor.Reset();
  FlowOfflineCalcProcessor::ParamMapOfFlow params;
  params[7].push_back("seven");
  FlowOfflineCalcProcessor::AddFlow(1, 2, params);
  processor.Reset();
  FlowOfflineCalcProcessor::AddFlow(3, 4, std::nullopt);
  const std::vector<FlowRequest> flows = processor.Flows();
  processor.Reset();
  ASSERT_EQ(flows.size(), 1u);
  EXPECT_EQ(flows[0].entityUid, 3);
  EXPECT_EQ(flows[0].param.Size(), 0u);
}

// A process without the game's codec still records the flow: each value keeps its place, as none.
TEST(ParamsWithoutACodecInItsOwnProcess, EachValueIsQueuedAsNone) {
  ForgetExternalActions();
  const FlowOfflineCalcProcessor::ParamMapOfFlow map =
      FlowOfflineCalcProcessor::GetNewParamMap({{7, Int64::New(1)}, {9, Int64::New(2)}, {7, Int64::New(3)}});
  ASSERT_EQ(map.Size(), 2u);
  EXPECT_THAT(map.At(7), ElementsAre("", ""));
  EXPECT_THAT(map.At(9), ElementsAre(""));
}

}  // namespace
}  // namespace project
