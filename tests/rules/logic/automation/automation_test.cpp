/*
 * Tests the automation units by running short lists of steps against tables installed for the
 * tests, with an hour already on the clock. Times and crews go in as the client's parameters, and
 * a Script step after a time check records what that check passed on as the present. The insect
 * tests look for the exact millisecond at which a work is done; the building tests add placement,
 * crews and payment in bubbles; the rest cover the replay's end, distances, work points and
 * transport loads. Accepted steps change shared state, such as the last task's time, so the order
 * of calls within a test matters.
 */
#include "rules/logic/automation/execute_time.h"
#include "rules/logic/automation/work_points.h"
#include "support/rules/insect_test.h"
#include "support/rules/recorded_analytics.h"

namespace rules::logic {
namespace {

using testing::ElementsAre;
using testing::Pair;

/// An hour has passed. Times count from the test's beginning.
class AutomationTest : public InsectTest {
 public:
  static constexpr int64_t kNow = 3'600'000;

  /// Leaves 30 seconds of the replay, and half a second for free.
  void ReplayFrom(int64_t start) {
    // The window runs from start to start + 30,500 ms, the free half second included:
    // ReplayFrom(5'000) allows 5,000 to 35,500.
    Set(DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE, true);
    Set(DynamicPropertyCode::G_AUTOMATION_CALCULATION_START_TIME, kStartTime + start);
    Set(DynamicPropertyCode::G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME, 30'000);
  }
  /// What the steps after the check took for the present.
  int64_t present = 0;

 protected:
  void SetUp() override {
    InsectTest::SetUp();
    Install(R"(
      properties Own = 1
        AUTOMATION_LAST_EXECUTE_TIME
        AUTOMATION_WORK_EXECUTE_COUNT_MAP
        AUTOMATION_DISTANCE_TEMP
      properties Shared = 2  target=Group
        G_OFFLINE_CALCULATION_STATE
        G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME
        G_AUTOMATION_LAST_TASK_EXECUTE_TIME
        G_AUTOMATION_CALCULATION_START_TIME
        G_INSECT_COLLABORATOR_MAP
        G_AUTOMATION_WORKING_INSECT_COUNT
        G_AUTOMATION_MAX_WORK_INSECT_COUNT
        G_AUTOMATION_BUBBLE_CURRENT
      table AutomationFixedValueTable
        FREE_AVAILABLE_TIME_S  float_value=0.5
        INSECT_TRANSPORT_COUNT_DEFAULT_VALUE  float_value=12.9
        INSECT_TRANSPORT_WORK_POINT_COEFFICIENT  float_value=2
        INSECT_TRANSPORT_ENERGY_SPENT_COEFFICIENT  float_value=0.5
    )");
    Clock::AdvanceMilliseconds(kNow);
    // Script reads the time out of the parameter, so present shows what the check wrote there and
    // not the time the test asked for.
    script = [this](ComputeUnitParam& param) {
      present = param.nowMillisecond - kStartTime;
      return ComputeUnit::Success;
    };
  }
};

class InsectWorkTimeTest : public AutomationTest {
 protected:
  bool DoneAt(int64_t time, double workPoints) {
    Give({FindInsect(kAnt), workPoints});
    return RunSteps(
        "F_INSECT_CHECK_INSECT_EXECUTE_TIME WORK_TYPE_TID=INSECT_WATER INSECT_RESOURCE=given.1 "
        "WORK_POINT=given.2\nScript",
        {{ComputeUnitCode::F_INSECT_CHECK_INSECT_EXECUTE_TIME, kStartTime + time}});
  }
  void ExpectFirstDoneAt(int64_t time, double workPoints) {
    // The early time has to be tried first: a success moves the last task's time, after which time
    // - 1 would be refused for that reason and prove nothing about the work.
    EXPECT_FALSE(DoneAt(time - 1, workPoints)) << time;
    EXPECT_TRUE(DoneAt(time, workPoints)) << time;
    EXPECT_EQ(present, time);
  }
  void SetHelpers(const std::vector<Uid>& uids) {
    const auto helpers = CollaboratorMap::New();
    helpers->SetItem(kAnt, List<Int64>::New(uids));
    Set(DynamicPropertyCode::G_INSECT_COLLABORATOR_MAP, helpers);
  }
};

TEST_F(InsectWorkTimeTest, AWorkTakesTheSleepTheWalkAndTheLabour) {
  EXPECT_TRUE(DoneAt(0, 0)) << "a work of no points is done the moment the insect is free";
  // Each work counts from the end of the one before, so the expected times add up. Here 10 points
  // take 10 seconds.
  ExpectFirstDoneAt(10'000, 10);
  Write(Work(kAnt).WorkBuildingDistanceList, std::vector{3.0, 5.0});
  // 14 seconds after the last: the way of 3 + 5 = 8 takes 4 and the labour 10.
  ExpectFirstDoneAt(24'000, 10);
  Write(Work(kAnt).WorkTimeOffsetCoefficient, -0.5);
  // The offset halves the labour and leaves the walk alone: 4 + 5 = 9 seconds more.
  ExpectFirstDoneAt(33'000, 10);
  Write(Data(kAnt).IsSleeping, true);
  Write(Data(kAnt).SleepTime, kStartTime + 33'000);
  EXPECT_FALSE(DoneAt(33'001, 1)) << "asleep: nothing is done before it wakes";
  // 19 seconds more: 10 of sleep come before the 9 of walk and labour.
  ExpectFirstDoneAt(52'000, 10);
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::G_AUTOMATION_LAST_TASK_EXECUTE_TIME), kStartTime + 52'000);
}

TEST_F(InsectWorkTimeTest, HelpersWalkTheirOwnFirstLegAndCountInWholePoints) {
  Write(Work(kAnt).WorkBuildingDistanceList, std::vector{2.0, 2.0});
  Write(Work(kBee).WorkBuildingDistanceList, std::vector{6.0});
  // The moth's last work lies later than the times tried here, so as a helper it adds no points.
  Write(Work(kMoth).LastExecuteTimeMs, kStartTime + kNow);
  SetHelpers({kMoth, kBee});
  // The ant has done 5.001 points, and the bee's 3.001 count as 4.
  ExpectFirstDoneAt(7'001, 9);

  // Uid 99 is unknown, and the bee listed after it does not count either: ten seconds on, the ant
  // alone has 10 - 2 = 8 points.
  SetHelpers({99, kBee});
  EXPECT_FALSE(DoneAt(17'001, 9));
  EXPECT_TRUE(DoneAt(17'001, 8));
}

TEST_F(InsectWorkTimeTest, TheTimeMustLieInTheAutomationsWindow) {
  ReplayFrom(5'000);
  // One point needs only a second, which has long passed, so it is the window that refuses this
  // time and the next.
  EXPECT_FALSE(DoneAt(4'999, 1));
  EXPECT_FALSE(DoneAt(35'501, 1));
  EXPECT_TRUE(DoneAt(35'500, 1));

  Set(DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE, false);
  // Outside a replay the window runs from the last task's time to the present, both ends included.
  Set(DynamicPropertyCode::G_AUTOMATION_LAST_TASK_EXECUTE_TIME, kStartTime + 90'000);
  EXPECT_FALSE(DoneAt(89'999, 1));
  EXPECT_TRUE(DoneAt(90'000, 1)) << "a work may be done at the moment of the last one";
  EXPECT_FALSE(DoneAt(kNow + 1, 1));
  EXPECT_TRUE(DoneAt(kNow, 1));
}

TEST_F(InsectWorkTimeTest, ATrialAcceptsAnyTimeButOnlyForTheWorkThatWasStarted) {
  CUFInsectCheckInsectExecuteTime::Trying = [] { return true; };
  // The hook is static and outlives the test, so it is cleared on every way out; otherwise later
  // tests would run as trials.
  const ScopeExit trialEnds([] { CUFInsectCheckInsectExecuteTime::Trying = nullptr; });
  EXPECT_TRUE(DoneAt(2 * kNow, 1e9));
  // The trial let a future time and a billion points through, but left the insect's own record
  // where it was.
  EXPECT_EQ(Work(kAnt).LastExecuteTimeMs->Value(), kStartTime);
  Write(Work(kAnt).WorkTypeTid, AutomationTaskTypeCode::INSECT_FEED);
  EXPECT_FALSE(DoneAt(kNow, 1));
  Write(Work(kAnt).WorkTypeTid, AutomationTaskTypeCode::INSECT_WATER);
  // The type matches again, so the refusal below comes from the zero time, which stands for a work
  // that was not started.
  Write(Work(kAnt).LastExecuteTimeMs, 0);
  EXPECT_FALSE(DoneAt(kNow, 1));
}

/// The subject is a field. There the ant does 1.5 work points a second, the bee 0.5 and the moth none; each uses 3
/// bubbles an hour.
class BuildingWorkTest : public AutomationTest {
 protected:
  void SetUp() override {
    AutomationTest::SetUp();
    Install(R"(
      table AutomationEntityWorkplaceQueueTable
        Subject  workplace=5
      table InsectTable  bubble_consumption=1
        Ant
        Bee
        Moth
      table InsectBubbleConsumptionTable
        1  speed=3
      table CounterTypeTable
        ALL_INSECT_PLACE_COUNT
      table CounterTable
        Placed = 1  type=ALL_INSECT_PLACE_COUNT
    )");
    // The efficiency map is keyed by workplace, and 5 is the subject's in the queue table. The
    // moth gets no entry and so can do no work there.
    OnWorker([] {
      Data(kAnt).WorkEfficiencyMap->SetItem(5, 1.5);
      Data(kBee).WorkEfficiencyMap->SetItem(5, 0.5);
    });
    Set(DynamicPropertyCode::G_AUTOMATION_MAX_WORK_INSECT_COUNT, 2);
    Set(DynamicPropertyCode::G_AUTOMATION_BUBBLE_CURRENT, 4);
  }
  // Building 0 dismisses the insect instead of placing it.
  bool Place(Uid insect, Uid building) {
    Give({insect, building});
    return RunSteps("F_AUTOMATION_SET_INSECT_ENTITY_UID INSECT_UID=given.1 ENTITY_UID=given.2");
  }
  bool Place(Uid insect) { return Place(insect, Subject()->Uid()); }
  bool Execute(int64_t time, const std::vector<Uid>& crew, double workPoints = 10, int64_t earliest = 0) {
    // With the default earliest start, a work may have begun at the test's beginning, which leaves
    // ample time for small works.
    Give({workPoints, kStartTime + earliest});
    return RunSteps(R"(
      crew = F_AUTOMATION_WORK_INSECT_UID_LIST
      F_AUTOMATION_CHECK_ENTITY_EXECUTE_TIME  WORK_TID=9 INSECT_UID_LIST=crew WORK_POINT=given.1 EARLIEST_START_TIME=given.2
      Script)",
                    {{ComputeUnitCode::F_AUTOMATION_WORK_INSECT_UID_LIST, List<Int64>::New(crew)},
                     {ComputeUnitCode::F_AUTOMATION_CHECK_ENTITY_EXECUTE_TIME, kStartTime + time}});
  }
  int64_t Bubbles() { return Get<Int64>(DynamicPropertyCode::G_AUTOMATION_BUBBLE_CURRENT); }
};

TEST_F(BuildingWorkTest, InsectsArePlacedWithinTheLimitAndDismissedByTheirOwnBuilding) {
  const auto analytics = RecordedAnalytics::Start();
  // An insect that has not been placed cannot be dismissed.
  EXPECT_FALSE(Place(kAnt, 0));
  ASSERT_TRUE(Place(kAnt));
  ASSERT_TRUE(Place(kBee));
  EXPECT_FALSE(Place(kMoth));
  // The limit of two is reached, but a move does not raise the number of working insects.
  ASSERT_TRUE(Place(kBee, 77));
  // The bee belongs to building 77 now, while the step runs on the subject.
  EXPECT_FALSE(Place(kBee, 0));
  ASSERT_TRUE(Place(kAnt, 0));
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::G_AUTOMATION_WORKING_INSECT_COUNT), 1);
  // The bee's move is not counted as another placement, though it is reported below.
  EXPECT_EQ(Counted("Placed"), 2);

  Settle();
  const auto report = [](int action, Tid insect) {
    return testing::HasSubstr(Format(R"("bettle_action":{0},"bettle_id":{1},"mach_id":990000000)", action, insect));
  };
  // The four accepted calls in order; the three refused ones report nothing.
  EXPECT_THAT(analytics->Take(), ElementsAre(report(2, 11), report(2, 12), report(2, 12), report(3, 11)));
}

TEST_F(BuildingWorkTest, TheCrewsTimeIsPaidForInBubbles) {
  ASSERT_TRUE(Place(kAnt) && Place(kBee));
  // Outside a replay, a time more than 60 seconds old is refused.
  EXPECT_FALSE(Execute(kNow - 60'001, {kAnt, kBee}));
  // Together the two do 2 points a second, so 10 points take 5,000 ms, and this start leaves only
  // 4,999.
  EXPECT_FALSE(Execute(kNow - 60'000, {kAnt, kBee}, 10, kNow - 64'999));
  ASSERT_TRUE(Execute(kNow - 60'000, {kAnt, kBee}, 10, kNow - 65'000));
  EXPECT_EQ(present, kNow - 60'000);
  // Two insects use far less than a bubble in five seconds. The sum is rounded up once, not for
  // each insect, so one bubble goes.
  EXPECT_EQ(Bubbles(), 3);

  // Two thirds of an hour, which the decimal quotient rounds up; as though the field had stood idle since the start.
  Set(DynamicPropertyCode::AUTOMATION_LAST_EXECUTE_TIME, kStartTime);
  // 1,200 points at 0.5 a second take 2,400 seconds. A quotient just above 2/3, times 3 bubbles an
  // hour, comes out just above 2, so 3 bubbles are paid.
  ASSERT_TRUE(Execute(kNow, {kBee}, 1200));
  EXPECT_EQ(Bubbles(), 0);
  // There is time enough for 10 points, but no bubble is left.
  EXPECT_FALSE(Execute(kNow, {kBee}));
  EXPECT_EQ(Dump(Property(DynamicPropertyCode::AUTOMATION_WORK_EXECUTE_COUNT_MAP)), "{9: 2}");
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::AUTOMATION_LAST_EXECUTE_TIME), kStartTime + kNow);
}

TEST_F(BuildingWorkTest, AWorkIsDoneNoSoonerThanItsOwnTimeAfterTheEarliestStart) {
  ASSERT_TRUE(Place(kAnt));
  constexpr int64_t kLast = kNow - 50'000, kWork = 6'667;  // ten work points at one and a half a second
  Set(DynamicPropertyCode::AUTOMATION_LAST_EXECUTE_TIME, kStartTime + kLast);
  // Ten points take 6,666.7 ms, rounded up to 6,667, so 6,666 is not enough.
  EXPECT_FALSE(Execute(kLast + kWork - 1, {kAnt}, 10, kLast));
  ASSERT_TRUE(Execute(kLast + kWork, {kAnt}, 10, kLast));
  ASSERT_TRUE(Execute(kLast + kWork, {kAnt}, 10, 0)) << "the building's last time counts only as the flow hands it on";

  // A field's flow hands on the end of its last work: a batch that comes twice, or the next work too soon, is refused.
  const auto harvest = [&](int64_t time) {
    return RunSteps(R"(
      crew = F_AUTOMATION_WORK_INSECT_UID_LIST
      since = DYNAMIC_PROPERTY_FOR_INT64  on=AUTOMATION_LAST_EXECUTE_TIME
      F_AUTOMATION_CHECK_ENTITY_EXECUTE_TIME  WORK_TID=9 INSECT_UID_LIST=crew WORK_POINT=given.1 EARLIEST_START_TIME=since
      Script)",
                    {{ComputeUnitCode::F_AUTOMATION_WORK_INSECT_UID_LIST, List<Int64>::New(std::vector<Uid>{kAnt})},
                     {ComputeUnitCode::F_AUTOMATION_CHECK_ENTITY_EXECUTE_TIME, kStartTime + time}});
  };
  Give({10.0});
  // The accepted work moved the building's record to this very time, so a repeat has no time left
  // to work in.
  EXPECT_FALSE(harvest(kLast + kWork));
  EXPECT_FALSE(harvest(kLast + 2 * kWork - 1));
  EXPECT_TRUE(harvest(kLast + 2 * kWork));
  // Two works were accepted before the harvests, and one harvest passed.
  EXPECT_EQ(Dump(Property(DynamicPropertyCode::AUTOMATION_WORK_EXECUTE_COUNT_MAP)), "{9: 3}");
}

TEST_F(BuildingWorkTest, AWorkOfLessThanAMillisecondTakesOne) {
  ASSERT_TRUE(Place(kAnt));
  Set(DynamicPropertyCode::AUTOMATION_LAST_EXECUTE_TIME, kStartTime + kNow - 1);
  EXPECT_TRUE(Execute(kNow, {kAnt}, 0.001));
  // Two thirds of a millisecond still costs the least there is, one bubble.
  EXPECT_EQ(Bubbles(), 3);
}

TEST_F(BuildingWorkTest, RefusesABadCrewAndTimesOutsideTheReplay) {
  ASSERT_TRUE(Place(kAnt) && Place(kMoth));
  // In turn: nobody, one insect that is not placed, one that does no points here, one named twice,
  // and an unknown one.
  for (const std::vector<Uid>& crew :
       std::vector<std::vector<Uid>>{{}, {kAnt, kBee}, {kAnt, kMoth}, {kAnt, kAnt}, {99}}) {
    EXPECT_FALSE(Execute(kNow, crew)) << testing::PrintToString(crew);
  }
  EXPECT_FALSE(Execute(kNow, {kAnt}, 0));
  EXPECT_FALSE(Execute(kNow + 1, {kAnt}));
  ReplayFrom(5'000);
  // Three points take 2 seconds, counted from the replay's start at 5,000 although the earliest
  // start given is 0. So 7,000 is the first time accepted.
  EXPECT_FALSE(Execute(6'999, {kAnt}, 3));
  EXPECT_FALSE(Execute(35'501, {kAnt}, 3));
  EXPECT_EQ(Bubbles(), 4);
  EXPECT_TRUE(Execute(7'000, {kAnt}, 3));
}

TEST_F(AutomationTest, TheReplaysEndClosesItOnceAndASecondEndChangesNothing) {
  ReplayFrom(5'000);
  ASSERT_TRUE(RunSteps("F_AUTOMATION_OFFLINE_CALCULATION_END"));
  EXPECT_FALSE(Get<Boolean>(DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE));
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME), 0);

  // A batch taken twice: the second end finds the replay closed and leaves the rest alone.
  Set(DynamicPropertyCode::G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME, 30'000);
  ASSERT_TRUE(RunAgain());
  EXPECT_FALSE(Get<Boolean>(DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE));
  // A full end would have set this to 0, so the 30,000 shows that the second one stopped at the
  // closed state.
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME), 30'000);
}

TEST_F(AutomationTest, OnlyAPositiveDistanceIsKept) {
  // 2.5 has to come first: the two values after it must leave it in place, while the step still
  // succeeds.
  for (const double distance : {2.5, 0.0, -1.0}) {
    EXPECT_TRUE(RunSteps("F_AUTOMATION_UPDATE_DISTANCE_TEMP",
                         {{ComputeUnitCode::F_AUTOMATION_UPDATE_DISTANCE_TEMP, distance}}));
    EXPECT_EQ(Get<Double>(DynamicPropertyCode::AUTOMATION_DISTANCE_TEMP), 2.5);
  }
}

TEST_F(AutomationTest, WorkPointsComeFromTheTablesAndMustBePositive) {
  Install(R"(
    table WorkSpentInfoTable
      9  work_point_for_res_level=[-2, 4]
    table WorkSpentInfoForResourceConversionTable
      9  formula=[2, 1, 1] work_point=[0, 6, 7]
    table ResourcePackageTable
      61  resource=[Wood, Stone] count=[1, 1]
      62  resource=[Stone] count=[1]
    table TwResourceConversionTable
      1  output=61
      2  output=62
    table WorkInfoForResourceLevelTable
      1  level=2 work_point_for_materials_processing=8
      2  level=1 work_point_for_materials_processing=5 energy_spent_for_materials_processing=3
  )");
  struct Case {
    Tid unit;
    const char* slots;
    int64_t input;
    double points;
  };
  constexpr Tid kByLevel = ComputeUnitCode::F_AUTOMATION_CALC_WORK_POINT_BY_RES_LEVEL;
  constexpr Tid kByFormula = ComputeUnitCode::F_AUTOMATION_CALC_WORK_POINT_BY_RESOURCE_CONVERSION_FORMULA;
  constexpr Tid kProcessing = ComputeUnitCode::F_AUTOMATION_GET_WORK_POINT_AND_ENERGY_SPENT_FOR_MATERIALS_PROCESSING;
  for (const auto& [unit, slots, input, points] : {
           // Levels count from 0: Wood's 4 is the entry for level 1, and Stone's -2 is refused. A
           // formula goes by its first match, so 1 gives 6 and not 7. Processing looks for the
           // level in the level column, not in the row's number.
           Case{kByLevel, "WORK_TID=9 RES_TID", Id("Wood"), 4},
           Case{kByLevel, "WORK_TID=9 RES_TID", Id("Stone"), 0},
           Case{kByLevel, "WORK_TID=8 RES_TID", Id("Wood"), 0},
           Case{kByFormula, "WORK_TID=9 FORMULA_TID", 1, 6},
           Case{kByFormula, "WORK_TID=9 FORMULA_TID", 2, 0},
           Case{kByFormula, "WORK_TID=9 FORMULA_TID", 3, 0},
           Case{kProcessing, "FORMULA_TID", 1, 5},
           Case{kProcessing, "FORMULA_TID", 2, 0},
           Case{kProcessing, "FORMULA_TID", 3, 0},
       }) {
    SCOPED_TRACE(Format("{0} {1} {2}", unit, slots, input));
    Give({input});
    ASSERT_EQ(RunSteps(Format("{0} {1}=given.1", unit, slots)), points > 0);
    if (points > 0) EXPECT_EQ(Output<double>(unit), points);
    if (points > 0 && unit == kProcessing) EXPECT_EQ(Output<double>(unit, 2), 3) << "the energy it spends";
  }
  double points = 0;
  EXPECT_FALSE(CUFAutomationCalcWorkPointByResLevel::TryGetPointByResLevel(0, 9, points));
  // The value is written even when the call refuses it, so a caller must go by the result and not
  // by the points.
  EXPECT_EQ(points, -2);
}

TEST_F(AutomationTest, ATransportTakesTheFirstStacksUpToItsLoad) {
  constexpr Tid kEffort = ComputeUnitCode::F_AUTOMATION_GET_WORK_POINT_AND_ENERGY_SPENT_FOR_TRANSPORT;
  constexpr Tid kLoad = ComputeUnitCode::F_AUTOMATION_GET_RES_UID_COUNT_MAP_FOR_TRANSPORT;
  Install("table TwBuffTable\n  Strong = 51  type=BuffTypeCode.STATIC_PROPERTY value=8 life=60");
  OnWorker([&] {
    Inventory().GetResourceContainer(2)->Resources()->AddItems(
        {Resource::New(21, 7, 10), Resource::New(22, 8, 10), Resource::New(23, 7, 10), Resource::New(24, 7, 10)});
  });
  Give({FindInsect(kAnt), Id("Wood")});
  EXPECT_FALSE(RunSteps(R"(
    BUFF_EXTRACT_BY_TID  ID=Strong LEVEL=1
    F_AUTOMATION_GET_WORK_POINT_AND_ENERGY_SPENT_FOR_TRANSPORT
    F_AUTOMATION_GET_RES_UID_COUNT_MAP_FOR_TRANSPORT  INSECT_RES=given.1 RES_TID=given.2)"));

  // Without these numbers the run above was refused; the load step hands both on, in this order,
  // as its second and third outputs.
  Write(Work(kAnt).WorkBuildingDataList, std::vector<int64_t>{2, 1});
  ASSERT_TRUE(RunAgain());
  // The load of 12.9 is cut to 12: all 10 of the first stack and 2 of the next of the same kind.
  // Stack 22 holds another resource and is passed over.
  EXPECT_THAT(Output<CountMap>(kLoad), ElementsAre(Pair(21, 10), Pair(23, 2)));
  EXPECT_EQ(Output<Tid>(kLoad, 2), 2);
  EXPECT_EQ(Output<Tid>(kLoad, 3), 1);

  OnWorker([&] { Subject()->BuffList()->AddItem(Buff::New(Id("Strong"), kStartTime + kNow, 60'000)); });
  ASSERT_TRUE(RunAgain());
  // The buff raises the load to 12 + 8 = 20, which two stacks fill, so 24 stays untouched.
  EXPECT_THAT(Output<CountMap>(kLoad), ElementsAre(Pair(21, 10), Pair(23, 10)));
  // The effort goes by the load without the buff: 12 * 2 = 24 points and 12 * 0.5 = 6 energy, even
  // though 20 are carried.
  EXPECT_EQ(Output<double>(kEffort, 1), 24);
  EXPECT_EQ(Output<double>(kEffort, 2), 6);
}

}  // namespace
}  // namespace rules::logic
