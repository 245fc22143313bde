// A live flow whose answer the connection's cut has lost.
#include "project/bound/automation/automation_fixture.h"
#include "project/bound/automation/automation_step_info_run_flow.h"
#include "project/common.h"
#include "rules/logic/compute_unit_code.schema.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/structure/records/creatures.h"
#include "rules/table/automation.schema.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace project {
namespace {

using Code = rules::logic::DynamicPropertyCode;

/// The field's harvest flow, counting the successes that it hears of only afterwards.
class CountedFlow final : public AutomationStepInfoRunFlow {
 public:
  // The count is static and atomic, so a test can read it without going through the instance,
  // whichever thread makes the call.
  static inline std::atomic<int> s_Meanwhile = 0;

  // The task type is fixed here to field harvest, so the base class's lookup is not told the kind
  // that the test's task was made with.
  bool TryGetFlowTid(const AutomationTask& task, Tid& flowTid) override {
    return AutomationStepInfoRunFlow::TryGetFlowTid(task, AutomationTaskTypeCode::ENTITY_FIELD_HARVEST, flowTid);
  }
  void OnFlowSucceededMeanwhile(Uid, Tid) override { ++s_Meanwhile; }
};

ON_EACH_TEST(AutomationCountedFlow) { CountedFlow::s_Meanwhile = 0; }

class CutFlows : public AutomationTest {
 public:
  CutFlows() {
    // The row is set in the constructor, so that it is in place before a test body calls LogInAt.
    extraContent = R"(
      table AutomationTaskFlowTable
        200001002  entity=[30] flow=[31]
    )";
  }

 protected:
  /// What the login screen does after a cut.
  void LogInAgainAfterACut() {
    // The login's answer and `done` are captured by value, because the action handed to the
    // ThreadManager may run after these callbacks have returned.
    client->SetReConnectDoCallback([](Action done) {
      Cmd::Login({}, [done](const pb::net_login_back& login) {
        ThreadManager::Instance()->Do(
            nullptr,
            [login, done] {
              // The login's records are taken in before `done` is called, so what follows the
              // reconnect meets the new last execute time and not the old one.
              DataSyncManager::Instance()->Login(login);
              done();
            },
            "Test.LogInAgain");
      });
    });
  }
  /// The connection is cut, and the next login's record of the field says the flow's work was done.
  void CutAndLogInWithTheWorkDone(int64_t lastAfter) {
    // The order matters: the pause has to be over after the cut, the field's new record has to be
    // there before LoginReply() builds the answer, and the Login request has to be seen before it
    // can be answered. The waits at the end keep a caller from counting before the login has been
    // worked through.
    server.CloseClient();
    Await([&] { return !Scheduler().IsPausing(); });
    AddEntity(kFieldUid, kField, {{Code::AUTOMATION_LAST_EXECUTE_TIME, Int64::New(lastAfter)}});
    Expect(Cmd::Login);
    server.Reply(request, LoginReply());
    Digest();
    Await([] { return DataSyncManager::Instance()->LoginSuccess(); });
    Settle();
  }
};

TEST_F(CutFlows, AFlowCutOffCountsOnceTheNextLoginShowsTheServerDidIt) {
  // The gap of 60'000 leaves room for times 1'000 before and after the old last execute time that
  // still fall short of kServerNow.
  constexpr int64_t kBefore = kServerNow - 60'000;
  LogInAt(kBefore);
  LogInAgainAfterACut();
  const Ptr<CountedFlow> flow = AutomationStepInfo::GetInstance<CountedFlow>();
  // The server's own record of the flow, in the next login: the building's last execute time, which only this flow can
  // have moved on to the task's own, but which another can have moved on short of it. Each case starts from the last.
  const struct {
    // Row one leaves the record at kBefore, so nothing was done. Row two has a task older than the
    // record, which did not move, so reaching the task's time is not enough. Row three moves the
    // record by 1'000, still 59'000 short of the task's time. Row four moves it from there to
    // exactly the task's time and counts. The rows cannot be reordered freely, since each login
    // leaves its record for the next row.
    int64_t executeTime, lastAfter;
    bool counts;
  } cases[] = {{kServerNow, kBefore, false},
               {kBefore - 1'000, kBefore, false},
               {kServerNow, kBefore + 1'000, false},
               {kServerNow, kServerNow, true}};
  for (const auto& [executeTime, lastAfter, counts] : cases) {
    SCOPED_TRACE(Format("{0} {1}", executeTime, lastAfter));
    const int before = CountedFlow::s_Meanwhile;
    const Ref<AutomationTask> task = NewTask(executeTime);
    // The field is fetched anew in each round, as a login has brought new records since the last
    // one.
    task->SetTempParam(ParamCode::Entity, TarnwickManager::Instance()->GetEntity(kFieldUid));
    OnWorker([&] { flow->Run(*task, {flow, flow->GetDelayType(), false}); });
    // The request is seen but left unanswered, so at the cut the client cannot know the flow's
    // outcome.
    Expect(Cmd::TarnwickDo);
    CutAndLogInWithTheWorkDone(lastAfter);
    EXPECT_EQ(CountedFlow::s_Meanwhile - before, counts ? 1 : 0);
  }
}

TEST_F(CutFlows, AFlowThatTheServerRefusedIsNoCutFlowAtALaterCut) {
  LogInAt(kServerNow - 60'000);
  LogInAgainAfterACut();
  const Ptr<CountedFlow> flow = AutomationStepInfo::GetInstance<CountedFlow>();
  const int before = CountedFlow::s_Meanwhile;
  const Ref<AutomationTask> task = NewTask(kServerNow);
  task->SetTempParam(ParamCode::Entity, TarnwickManager::Instance()->GetEntity(kFieldUid));
  OnWorker([&] { flow->Run(*task, {flow, flow->GetDelayType(), false}); });
  Expect(Cmd::TarnwickDo);
  pb::net_tarnwick_back refused;
  // The refusal arrives before the cut. Waiting for the pause to end makes sure that it has been
  // worked through, or the cut would still find an unanswered flow.
  refused.set_status(false);
  server.Reply(request, refused);
  Digest();
  Await([&] { return !Scheduler().IsPausing(); });
  // This is the record that counts in the last row of the test above, so only the earlier answer
  // can keep the count unchanged.
  CutAndLogInWithTheWorkDone(kServerNow);
  EXPECT_EQ(CountedFlow::s_Meanwhile, before) << "it was answered, so the login settles nothing for it";
}

// The answer of a live flow ends its step: a done flow moves the task on to its next step, a refused one parks the task
// on its field.
TEST_F(CutFlows, AnAnsweredFlowMovesItsTaskOnAndARefusedOneParksItOnItsField) {
  LogInAt(kServerNow - 60'000);
  const Ptr<CountedFlow> flow = AutomationStepInfo::GetInstance<CountedFlow>();
  for (const bool done : {true, false}) {
    SCOPED_TRACE(done ? "done" : "refused");
    const Ref<AutomationTask> task = NewTask(kServerNow);
    task->SetTempParam(ParamCode::Entity, TarnwickManager::Instance()->GetEntity(kFieldUid));
    OnWorker([&] { flow->Run(*task, {flow, flow->GetDelayType(), false}); });
    Expect(Cmd::TarnwickDo);
    pb::net_tarnwick_back answer;
    answer.set_status(done);
    server.Reply(request, answer);
    Digest();
    Await([&] { return !Scheduler().IsPausing(); });
    // The task has to be in exactly one of the two places: listed when done, freezing when
    // refused. It is stopped in the same worker action, so that it does not linger into the next
    // round.
    OnWorker([&] {
      EXPECT_EQ(Scheduler().IsTaskListed(task), done) << "moved on to its next step";
      EXPECT_EQ(Scheduler().IsTaskFreezing(task), !done);
      Scheduler().StopTask(task);
    });
    if (!done) EXPECT_EQ(TakeErrors().size(), 1u) << "the refusal is logged";
  }
}

/// A flow step that says whether a failure in the replay parks its task.
class ParkingFlow final : public AutomationStepInfoRunFlow {
 public:
  // The flag stands in for a step's own setting, so one class serves both kinds of step. No flow
  // is looked up, because the test calls FailureOf alone.
  explicit ParkingFlow(bool parksInReplay) : m_ParksInReplay(parksInReplay) {}
  bool m_FreezeOnOfflineCalcFail() const override { return m_ParksInReplay; }
  bool TryGetFlowTid(const AutomationTask&, Tid&) override { return false; }
  using AutomationStepInfoRunFlow::FailureOf;

 private:
  bool m_ParksInReplay;
};

TEST(FlowFailure, AFailedFlowParksItsEntityUnlessTheReplayRunsAndTheStepSaysNot) {
  const struct {
    // The entity is parked unless `replay` is true and `parksInReplay` is false. With false and
    // false the failure carries Entity 42; with true and false it carries nothing.
    bool replay, parksInReplay;
    FreezeData parked;
  } cases[] = {{false, false, {{FreezeType::Entity, 42}}}, {true, true, {{FreezeType::Entity, 42}}}, {true, false, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Format("replay {0}, parks in replay {1}", c.replay, c.parksInReplay));
    AutomationTaskManager::SetOfflineCalcState(c.replay);
    const Ref<StepResultInfo> result = ParkingFlow(c.parksInReplay).FailureOf(42);
    EXPECT_EQ(result->Result, StepResultInfo::ResultCode::Failure);
    // A result without freeze data answers null, which is compared here as an empty list.
    // Recycling waits until after this last read.
    EXPECT_EQ(result->GetFreezeData() ? *result->GetFreezeData() : FreezeData(), c.parked);
    result->Recycle();
  }
  // The replay state is static, so it is put back for the tests that follow.
  AutomationTaskManager::SetOfflineCalcState(false);
}

// What the insects' steps send, in the order their flows read the parameters.
TEST(InsectFlowParams, EachStepSendsItsOwnInTheFlowsOrder) {
  using Unit = rules::logic::ComputeUnitCode;
  using TUnit = tarnwick::table::ComputeUnitCode;
  // The gap at slot 2 tells the first free slot apart from the number of animals, which is 3.
  const Ref<Dictionary<int64_t, DSAnimal>> animals = Dictionary<int64_t, DSAnimal>::New();
  for (const int64_t slot : {0, 1, 3}) animals->SetItem(slot, DSAnimal::New());
  const Ref<Entity> farm = Entity::New(5, 77, 1, 0);
  farm->DynamicPropertyMap()->SetItem(Code::CULTIVATE_SLOT_ANIMAL_MAP, animals);
  const Ref<Object> counts = Dictionary<int64_t, Int64>::New();
  const Ref<AutomationTask> task = Make<AutomationTask>();
  task->ExecuteTime = 900;
  task->SetTempParam(ParamCode::InsectResUid, int64_t{11});
  task->SetTempParam(ParamCode::ResContainerTid, int64_t{12});
  task->SetTempParam(ParamCode::ResUid, int64_t{13});
  task->SetTempParam(ParamCode::ResUidCountMap, counts);

  // Turns a step's parameters into text, keeping their order: numbers as digits, the count map by
  // identity as "counts", and anything else as "?". A step that is not found, or that gives no
  // parameters, yields an empty list, so the comparison fails without a null being followed.
  const auto sent = [&](std::string_view step) {
    const auto flow = dynamic_cast<AutomationStepInfoRunFlow*>(AutomationStepCache::Get(step).Get());
    std::vector<std::pair<Tid, std::string>> shown;
    if (!flow) return shown;
    for (const auto& [unit, value] : flow->GetClientParams(*task, farm).value_or(ClientParams{})) {
      const Ptr<Int64> number = As<Int64>(value);
      shown.emplace_back(unit, number ? Format("{0}", number->Value()) : Same(value, counts) ? "counts" : "?");
    }
    return shown;
  };
  using Sent = std::vector<std::pair<Tid, std::string>>;
  const Sent lead{{Unit::F_INSECT_BOX_GET_INSECT_RES_BY_UID, "11"}, {Unit::F_INSECT_CHECK_INSECT_EXECUTE_TIME, "900"}};
  const auto led = [&](Sent more) {
    Sent all = lead;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // Slots 0, 1 and 3 hold animals: the first free one is 2.
  EXPECT_EQ(sent("AutomationStepInfoForIncubate"), led({{Unit::CLIENT_PARAM_RESOURCE_CONTAINER_TID, "12"},
                                                        {TUnit::CLIENT_PARAM_INT64, "2"},
                                                        {TUnit::CLIENT_PARAM_RESOURCE_UID_COUNT_MAP, "counts"}}));
  // The values 11, 12, 13 and 900 differ, so each shows which task parameter was read. The 10
  // comes from none of them: the step supplies it.
  EXPECT_EQ(sent("AutomationStepInfoForWater"), led({{TUnit::CLIENT_PARAM_RESOURCE_UID, "13"},
                                                     {TUnit::CLIENT_PARAM_RESOURCE_TID, "12"},
                                                     {TUnit::CLIENT_PARAM_INT64, "10"}}));
  // Here the container's 12 travels as a plain integer, behind the count map.
  EXPECT_EQ(sent("AutomationStepInfoForCompost"),
            led({{TUnit::CLIENT_PARAM_RESOURCE_UID_COUNT_MAP, "counts"}, {TUnit::CLIENT_PARAM_INT64, "12"}}));
  EXPECT_EQ(sent("AutomationStepInfoForMaterialsProcessingCollect"),
            led({{Unit::CLIENT_PARAM_RESOURCE_CONTAINER_TID, "12"}, {TUnit::CLIENT_PARAM_INT64, "0"}}));
}

}  // namespace
}  // namespace project
