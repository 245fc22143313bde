#include "project/bound/automation/automation_fixture.h"
#include "project/bound/automation/offline_calc_processor.h"
#include "project/common.h"
#include "rules/protobuf/net_logic.pb.h"
#include "support/figure.h"

namespace project {
namespace {

using Code = logic::DynamicPropertyCode;

/// The runs of the buildings' steps while replaying.
std::atomic<int64_t> s_ReplayedRuns = 0;

/// Each run of a building's step moves it on by `delayMs`; with `harvests` it harvests first, as a field would.
void RunEvery(int64_t delayMs, bool harvests) {
  ScriptStep::s_Run = [delayMs, harvests](AutomationTask& task) {
    if (AutomationTaskManager::OfflineCalcState()) ++s_ReplayedRuns;
    if (harvests && AutomationTaskManager::OfflineCalcState()) {
      const Uid uid = task.GetAssociatedObject<Entity>()->Uid();
      if (TarnwickManager::Instance()->DoClient(uid, AutomationTest::kHarvest, {}, false))
        FlowOfflineCalcProcessor::AddFlow(uid, AutomationTest::kHarvest, std::nullopt);
    }
    AutomationTaskInfo::MoveStep(task, delayMs, 0);
    return StepResultInfo::Success();
  };
}

/// Told after the replay's own processor at both ends: from the opening of the replay's transaction to the batch's
/// sending, the replay pass and the rollback between. Both ends are on the worker, and what a busy machine keeps it
/// waiting for a processor in that span is left out, as RunningSeconds does.
class ReplayStopwatch final : public IOfflineCalcProcessor {
 public:
  void CalcStartProcess() override {
    m_Start = std::chrono::steady_clock::now();
    m_Waited = bench::WaitedSeconds();
    CalcStartProcessDone();
  }
  void CalcEndProcess() override {
    const double waited = bench::WaitedSeconds() - m_Waited;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count() - waited;
    CalcEndProcessDone();
  }
  void Reset() override {}

  double seconds = 0;

 private:
  std::chrono::steady_clock::time_point m_Start;
  double m_Waited = 0;
};

/// Replays of an absence, one after another in one client: the server ends each as it would, and the scheduler starts
/// again over the same world, which the replay's rollback has left as it was.
class Replays : public AutomationTest {
 public:
  /// Buildings of the field's kind at uids from 100, each with an insect; rocks with ten values each, at uids from
  /// 100,000; the window of the replay, past the free second.
  Replays(int buildings, int rocks, int64_t windowMs, int64_t delayMs, bool harvests) {
    base::CleanSlate();
    RunEvery(delayMs, harvests);
    capOfStarts = 100'000'000;
    extraContent = R"(
      properties OnRock = 3
        Weight = 900001  structure=INT64
        Hardness = 900002  structure=INT64
        Colour = 900003  structure=INT64
        Vein = 900004  structure=INT64
        Moss = 900005  structure=INT64
        Age = 900006  structure=INT64
        Grain = 900007  structure=INT64
        Crack = 900008  structure=INT64
        Shine = 900009  structure=INT64
      entity Rock = 40  infinitely
    )";
    SetUp();
    const int64_t start = kServerNow - windowMs - 3'600'000;
    for (Uid uid = 100; uid < 100 + buildings; ++uid) {
      AddEntity(uid, kField, {{Code::AUTOMATION_LAST_EXECUTE_TIME, Int64::New(start + 1)}});
      AddInsect(1'000 + uid, uid);
    }
    (*saved.resources.mutable_resource_container_map())[ResourceContainerCode::INSECT_PACK].set_capacity(buildings + 1);
    for (Uid uid = 100'000; uid < 100'000 + rocks; ++uid) {
      std::vector<std::pair<Tid, Ref<Object>>> values;
      for (Tid property = 900'001; property <= 900'009; ++property) values.emplace_back(property, Int64::New(uid));
      AddEntity(uid, 40, values);
    }
    SetGlobal(Code::G_OFFLINE_CALCULATION_STATE, Boolean::New(true));
    SetGlobal(Code::G_AUTOMATION_CALCULATION_START_TIME, Int64::New(start));
    SetGlobal(Code::G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME, Int64::New(windowMs - 1'000));
    SendLogin();
    flows = EndReplay();
    // A field harvests twelve times in two hours, and the batch ends with the post-processing.
    if (harvests && flows < buildings * static_cast<int>(windowMs / delayMs) + 1)
      throw Error(Format("The first replay sent {0} flows", flows));
    Await([] { return DataSyncManager::Instance()->LoginSuccess(); });
    if (!Scheduler().AddProcessor(m_Stopwatch)) throw Error("The stopwatch is not among the processors");
  }
  ~Replays() override {
    ScriptStep::s_Run = nullptr;
    TearDown();
  }
  void TestBody() override {}

  /// The replay's own time, on the worker. The replay must have run the buildings' steps at least `leastRuns` times.
  double Time(int64_t leastRuns) {
    EntityAutomationState::ShutdownState();
    s_ReplayedRuns = 0;
    OnWorker([] {
      TarnwickManager::Instance()->GetDynamicProperty<Boolean>(Code::G_OFFLINE_CALCULATION_STATE)->SetValue(true);
    });
    Scheduler().Restart();
    const std::optional<int> sent = EndReplay();
    if (sent != flows) throw Error(Format("{0} flows in place of {1}", sent.value_or(-1), flows));
    if (s_ReplayedRuns < leastRuns) throw Error(Format("{0} runs in place of {1}", s_ReplayedRuns.load(), leastRuns));
    Await([] { return Scheduler().NormalUpdate(); });
    return m_Stopwatch->seconds;
  }

  /// The flows that the first replay sent, its post-processing among them.
  int flows = 0;

 private:
  const Ref<ReplayStopwatch> m_Stopwatch = Make<ReplayStopwatch>();

  /// Takes the batch, and ends the replay as the server does.
  int EndReplay() {
    const int count = Expect(Cmd::TarnwickDo).requests_size();
    pb::net_tarnwick_back answer;
    answer.set_status(true);
    server.Reply(request, answer);
    pb::net_tarnwick_change change;
    (*change.mutable_dynamic_attribute())[Code::G_OFFLINE_CALCULATION_STATE] = Encoded(Boolean::New(false));
    server.Push(Port::TarnwickChange.id, change);
    Digest();
    return count;
  }
};

// One building whose task starts again every 15 ms, over every 152 ms, in a window of 61 s: 4,000 starts over 400.
FIGURE("automation.starts", 13) {
  Replays replays(1, 0, 61'000, 152, /*harvests=*/false);
  const auto every = [&](int64_t delayMs) {
    RunEvery(delayMs, /*harvests=*/false);
    return replays.Time(61'000 / delayMs);
  };
  return RatioOfTimes([&] { return every(15); }, [&] { return every(152); });
}

// Two hours of 100 fields, each harvesting every ten minutes, among 5,000 rocks of ten values each, over among 500.
// The worlds take turns, one client at a time. A world takes a second to build and a replay some 20 ms, which a busy
// machine stretches by half from one replay to the next, so each world replays five times and a sample is all five.
FIGURE("automation.replay", 2) {
  constexpr int kReplaysPerWorld = 5;
  const auto among = [](int rocks) {
    Replays replays(100, rocks, 7'200'000, 600'000, /*harvests=*/true);
    double seconds = 0;
    for (int replay = 0; replay < kReplaysPerWorld; ++replay) seconds += replays.Time(100 * 12);
    return seconds;
  };
  return RatioOfTimes([&] { return among(5'000); }, [&] { return among(500); });
}

}  // namespace
}  // namespace project
