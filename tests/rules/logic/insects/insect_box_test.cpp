/*
 * Checks the steps that manage insects living in a box: energy and sleep, work and its buildings,
 * helpers, and the values drawn for a new insect. The fixture's short methods each run one or a
 * few steps on an insect found by its uid, and the tests then read the insect's two records
 * directly. Each insect keeps its energy in one record and its work in the other, while helpers
 * are listed in a map shared by the group. Work is set up in order: assign a type, choose
 * resources or buildings, then begin.
 */
#include "rules/common.h"
#include "rules/logic/insects/insect_energy.h"
#include "rules/table/automation.schema.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/container.schema.h"
#include "support/rules/game_logic_test.h"

namespace rules::logic {
namespace {

/// The subject is a box in which an insect has 100 energy and regains 1 a second; a beetle twice as much. It holds an
/// ant, a beetle and another ant, all awake.
class InsectBoxTest : public GameLogicTest {
 public:
  // The uids follow the order of the items in LogIn. The helper is of the kind Worker, which has
  // no row in InsectTable, and the capsule is the box itself.
  static constexpr Uid kAnt = 1, kBeetle = 2, kHelper = 3, kCapsule = 4;
  static constexpr int64_t kEntity = BuildingDataTypeCode::ENTITY,
                           kContainer = BuildingDataTypeCode::RESOURCE_CONTAINER;

  /// The steps know the insect as `insect`.
  bool With(Uid insect, std::string steps, std::vector<Any> given = {}, Values params = {}) {
    // The given values must be in place before the run, since the steps refer to them as given.1
    // and given.2. The uid goes in as a parameter of the step that looks the insect up, so each
    // call works on its own insect.
    Give(std::move(given));
    params.emplace_back(ComputeUnitCode::F_INSECT_BOX_GET_INSECT_RES_BY_UID, insect);
    return RunSteps("insect = F_INSECT_BOX_GET_INSECT_RES_BY_UID\n" + steps, params);
  }
  bool Charge(Uid insect, double energy) {
    return With(insect, "F_INSECT_DEDUCT_INSECT_ENERGY INSECT_RESOURCE=insect ENERGY=given.1", {energy});
  }
  // Energy is worked out before the sleep time is set, because whether the insect sleeps on
  // depends on the energy it has regained by now.
  bool Rest(Uid insect) {
    return With(insect,
                "F_INSECT_BOX_CALCULATE_INSECT_ENERGY INSECT_RESOURCE=insect\n"
                "F_INSECT_BOX_SET_INSECT_SLEEP_TIME INSECT_RESOURCE=insect");
  }
  bool Assign(Uid insect, Tid work) {
    return With(insect, "F_INSECT_BOX_SET_INSECT_WORK_TYPE_TID INSECT_RESOURCE=insect WORK_TYPE_TID=given.1", {work});
  }
  // The building is a triple: the place in the work's list, the uid of an entity or the tid of a
  // container, and the kind of building that tells which of the two it is.
  bool SendTo(std::vector<int64_t> building, double distance = 2) {
    return With(
        kAnt,
        "F_INSECT_BOX_SET_INSECT_WORK_BUILDING INSECT_RESOURCE=insect WORK_BUILDING_DATA_LIST=given.1 DISTANCE=given.2",
        {building, distance});
  }
  // The choice is passed as a parameter of the step instead of through given values.
  bool Choose(Uid insect, const std::vector<int64_t>& choice) {
    return With(insect, "F_INSECT_BOX_SET_SPECIFIED_RESOURCE_TID_LIST INSECT_RESOURCE=insect", {},
                {{ComputeUnitCode::F_INSECT_BOX_SET_SPECIFIED_RESOURCE_TID_LIST, List<Int64>::New(choice)}});
  }
  bool Begin(Uid insect) { return With(insect, "F_INSECT_BOX_START_INSECT_WORK INSECT_RESOURCE=insect"); }
  bool Cancel(Uid insect) { return With(insect, "F_INSECT_BOX_CANCEL_INSECT_WORK INSECT_RESOURCE=insect"); }
  bool IsWorking(Uid insect) { return With(insect, "F_INSECT_BOX_IS_INSECT_WORKING INSECT=insect"); }
  // For a helper the chosen resource is the uid of the insect it helps. The first step that fails
  // ends the chain, so a refused choice never begins a work.
  bool Help(Uid helper, Uid helped) {
    return Assign(helper, AutomationTaskTypeCode::INSECT_COLLABORATE) && Choose(helper, {helped}) && Begin(helper);
  }

  static const DSInsectDataData& Data(Uid insect) { return RequireInsectData(FindInsect(insect)); }
  static const DSInsectWorkDataData& Work(Uid insect) { return RequireInsectWork(FindInsect(insect)); }
  // The record holds a share between 0 and 1. As the maximum is 100 for each insect here, the
  // result can be read as energy points.
  static double Energy(Uid insect) { return Data(insect).ProportionOfResidualEnergy->Value() * 100; }
  std::string Helpers() { return Dump(Property(DynamicPropertyCode::G_INSECT_COLLABORATOR_MAP)); }

 protected:
  // The maximum is the box's 50 times the insect's coefficient 2. The box suits species 777, which
  // the Beetle has among its types, so the buff of 2 doubles its recovery. The transport work
  // needs container 2 in its first place and a Subject in its second; the watering work needs one
  // Subject.
  void SetUp() override {
    StartGame();
    Install(R"(
      table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE base_capacity=9
        ResourceContainerCode.INSECT
        ResourceContainerCode.CAPSULE
      table ResourceDBTypeTable  repeat_num=1
        8  container=ResourceContainerCode.INSECT
        9  container=ResourceContainerCode.CAPSULE
      table ResourceTable  db_type=8
        Ant = 11
        Beetle = 12  type=[776, 777]
        Worker = 13
        Box = 14  db_type=9
      table InsectBoxInfoTable
        Box  base_insect_max_energy=50 insect_energy_recovery_velocity_per_second=1 habitable_insect_species=[777]
      table InsectBoxFixedValueTable
        HABITABILITY_BUFF  float_value=2
      table InsectTable
        Ant  work_efficiency_range=1 move_speed_min=1 move_speed_max=2
        Beetle
      table InsectWorkEfficiencyRangeTable
        1  work_place=[5, 6] min=[0.5, 3] max=[1.5, 4]
      table BuildingDataTypeTable
        BuildingDataTypeCode.ENTITY
        BuildingDataTypeCode.RESOURCE_CONTAINER
      table InsectWorkTypeTable
        AutomationTaskTypeCode.INSECT_TRANSPORT  resource_container_list_a=[2] entity_list_b=[Subject]
        AutomationTaskTypeCode.INSECT_WATER  entity_list_a=[Subject]
        AutomationTaskTypeCode.INSECT_COLLABORATE
      properties OnBox = 1
        CAPSULE_RESOURCE_UID
      properties Shared = 2  target=Group
        G_INSECT_COLLABORATOR_MAP
    )");
    LogIn({{"Ant", 1}, {"Beetle", 1}, {"Worker", 1}, {"Box", 1}});
    Set(DynamicPropertyCode::CAPSULE_RESOURCE_UID, kCapsule);
    for (const Uid insect : {kAnt, kBeetle, kHelper}) {
      // The records must exist before the next step, which notes the kind of box in the insect's
      // data. Later charges look up the maximum and the recovery through that note.
      OnWorker([&] {
        FindInsect(insect)->SetExtra(ResourcePropertyCode::INSECT_DATA, DSInsectData::New());
        FindInsect(insect)->SetExtra(ResourcePropertyCode::INSECT_WORK_DATA, DSInsectWorkData::New());
        Data(insect).ProportionOfResidualEnergy->SetValue(1);
        Data(insect).MaxEnergyCoefficient->SetValue(2);
      });
      ASSERT_TRUE(With(insect, "F_INSECT_BOX_SET_INSECT_CAPSULE_TID INSECT_RESOURCE=insect"));
    }
  }
};

TEST_F(InsectBoxTest, AnExhaustedInsectSleepsUntilItHasAllItsEnergyBack) {
  // A charge of nothing is refused.
  EXPECT_FALSE(Charge(kAnt, 0));
  // The offset halves what the ant spends: 150 takes 75 and leaves 25, and the next 50 takes that
  // 25.
  OnWorker([] { Work(kAnt).EnergySpentOffsetCoefficient->SetValue(-0.5); });
  ASSERT_TRUE(Charge(kAnt, 150) && Rest(kAnt));
  EXPECT_EQ(Energy(kAnt), 25);
  // The beetle is charged 500 with 100 left; the charge is accepted and the energy stops at 0.
  // Both insects are now asleep, and need 100 s at 1 a second and 50 s at 2 a second.
  ASSERT_TRUE(Charge(kAnt, 50) && Charge(kBeetle, 500));
  for (const auto& [insect, sleep] : {std::pair{kAnt, 100'000}, {kBeetle, 50'000}}) {
    const Ref<Resource> sleeper = FindInsect(insect);
    EXPECT_EQ(InsectWakeUpTime(*InsectBoxInfoTable::Get(Id("Box")), *ResourceTable::Get(sleeper->Tid()),
                               *InsectDataOf(sleeper)),
              kStartTime + sleep);
  }

  // A sleeper refuses work until its last millisecond of sleep has passed. At 50 s the beetle is
  // charged without a Rest before it, so the charge itself counts the recovery: 100 - 25 is 75.
  Clock::AdvanceMilliseconds(49'999);
  EXPECT_FALSE(Charge(kBeetle, 25));
  Clock::AdvanceMilliseconds(1);
  EXPECT_TRUE(Charge(kBeetle, 25));
  EXPECT_EQ(Energy(kBeetle), 75);

  // Resting twice at the same moment must not count the 50 s twice. The ant is at 50 and sleeps
  // on, since energy above zero does not wake it; a full 100 does.
  ASSERT_TRUE(Rest(kAnt) && Rest(kAnt));
  EXPECT_EQ(Energy(kAnt), 50);
  EXPECT_TRUE(Data(kAnt).IsSleeping->Value());
  Clock::AdvanceMilliseconds(50'000);
  ASSERT_TRUE(Rest(kAnt));
  EXPECT_FALSE(Data(kAnt).IsSleeping->Value());
}

TEST_F(InsectBoxTest, AnInsectOfAnUnknownBoxOrWithoutItsWorkRecordCannotBeCharged) {
  OnWorker([] {
    Data(kAnt).InsectBoxCapsuleTid->SetValue(999);
    FindInsect(kBeetle)->SetExtra(ResourcePropertyCode::INSECT_WORK_DATA, nullptr);
  });
  // Both charges run, because the first one fails. Neither may take energy before finding out that
  // the box or the work record is absent.
  EXPECT_FALSE(Charge(kAnt, 10) || Charge(kBeetle, 10));
  EXPECT_EQ(Energy(kAnt), 100);
  EXPECT_EQ(Energy(kBeetle), 100);
}

TEST_F(InsectBoxTest, HelpersPayInFullUnlessAsleepAndAMissingOneUndoesTheCharge) {
  // The beetle is emptied after it has joined, so it is still listed as a helper but asleep.
  ASSERT_TRUE(Help(kBeetle, kAnt) && Help(kHelper, kAnt) && Charge(kBeetle, 100));
  ASSERT_TRUE(Charge(kAnt, 25));
  // The cost of 25 is not shared: the ant and the waking helper each pay all of it, and the
  // sleeping beetle pays nothing.
  EXPECT_EQ((std::array{Energy(kAnt), Energy(kBeetle), Energy(kHelper)}), (std::array{75.0, 0.0, 75.0}));

  // The helper leaves the inventory but not the list of helpers. The charge fails on it, and the
  // ant keeps its 75.
  OnWorker([] { Inventory().Change(ResourceContainerCode::INSECT, {.delUidList = {kHelper}}); });
  EXPECT_FALSE(Charge(kAnt, 25));
  EXPECT_EQ(Energy(kAnt), 75);
}

TEST_F(InsectBoxTest, AWorkStartsOnceItHasItsBuildingsAndStopsWhenOneChanges) {
  const Uid building = Subject()->Uid();
  // No work has been assigned yet. Work type 99 has no row in the table, so it cannot be assigned
  // either.
  EXPECT_FALSE(Begin(kAnt));
  EXPECT_FALSE(Assign(kAnt, 99));
  ASSERT_TRUE(Assign(kAnt, AutomationTaskTypeCode::INSECT_TRANSPORT) && Choose(kAnt, {7, 8}));
  // The second place is filled before the first. The work cannot begin while the first is empty,
  // and the later lists still come out in the order of places, {2, building} with distances {2,
  // 4}.
  ASSERT_TRUE(SendTo({1, building, kEntity}, 4));
  EXPECT_FALSE(Begin(kAnt));
  ASSERT_TRUE(SendTo({0, 2, kContainer}) && Begin(kAnt));
  EXPECT_TRUE(IsWorking(kAnt));
  EXPECT_EQ(ToPlain(Work(kAnt).WorkBuildingDataList), (std::vector<int64_t>{2, building}));
  EXPECT_EQ(ToPlain(Work(kAnt).WorkBuildingDistanceList), (std::vector<double>{2, 4}));
  EXPECT_EQ(Work(kAnt).SpecifiedResourceTidList->Count(), 2);

  // In turn: a place beyond the two of this work, a list of four values, a container the work does
  // not allow, an entity where a container belongs, an entity that does not exist, and an unknown
  // kind of building.
  for (const auto& refused : std::vector<std::vector<int64_t>>{{2, 2, kContainer},
                                                               {0, 2, kContainer, 0},
                                                               {0, 1, kContainer},
                                                               {0, building, kEntity},
                                                               {1, 99, kEntity},
                                                               {1, building, 99}}) {
    EXPECT_FALSE(SendTo(refused)) << testing::PrintToString(refused);
  }
  // The distance must be above zero. None of the refusals has stopped the work.
  EXPECT_FALSE(SendTo({0, 2, kContainer}, 0));
  EXPECT_TRUE(IsWorking(kAnt));
  // Setting a building stops the work even when it is the same building as before, so Begin has to
  // be called again.
  ASSERT_TRUE(SendTo({0, 2, kContainer}));
  EXPECT_FALSE(IsWorking(kAnt));

  // The watering work ends up without specified resources, although the choice of 7 was accepted.
  ASSERT_TRUE(Cancel(kAnt) && Assign(kAnt, AutomationTaskTypeCode::INSECT_WATER) && Choose(kAnt, {7}));
  ASSERT_TRUE(SendTo({0, building, kEntity}) && Begin(kAnt));
  EXPECT_EQ(Work(kAnt).SpecifiedResourceTidList->Count(), 0);
}

TEST_F(InsectBoxTest, BeforeAWorkIsChosenAnyKnownBuildingDoesButNoUnknownContainer) {
  // With no work assigned there is no list of allowed buildings to compare with, but the container
  // must still exist.
  EXPECT_FALSE(SendTo({0, 99, kContainer}));
  EXPECT_TRUE(SendTo({0, 2, kContainer}));
}

TEST_F(InsectBoxTest, AWorkWithMoreBuildingKindsThanBuildingsDoesNotStart) {
  const Uid building = Subject()->Uid();
  ASSERT_TRUE(Assign(kAnt, AutomationTaskTypeCode::INSECT_TRANSPORT));
  ASSERT_TRUE(SendTo({0, 2, kContainer}) && SendTo({1, building, kEntity}));
  // The list of kinds now has three entries against two buildings. The lists are read side by side
  // by place, so lengths that differ stop the work from beginning.
  OnWorker([] { Work(kAnt).WorkBuildingTypeList->AddItem(Int64::New(kEntity)); });
  EXPECT_FALSE(Begin(kAnt));
}

TEST_F(InsectBoxTest, AChoiceOfResourcesReplacesTheListWithNewEntries) {
  ASSERT_TRUE(Assign(kAnt, AutomationTaskTypeCode::INSECT_TRANSPORT) && Choose(kAnt, {7, 8}));
  // Holding the old entry shows that the new choice does not write into it: the list gets a new
  // object with 9, while this one still says 7.
  const Ref<Int64> first = Work(kAnt).SpecifiedResourceTidList->GetItem(0);
  ASSERT_TRUE(Choose(kAnt, {9}));
  EXPECT_EQ(ToPlain(Work(kAnt).SpecifiedResourceTidList), std::vector<int64_t>{9});
  EXPECT_FALSE(Same(Work(kAnt).SpecifiedResourceTidList->GetItem(0), first));
  EXPECT_EQ(first->Value(), 7);
}

TEST_F(InsectBoxTest, HelpersJoinOnceLeaveByCancellingAndStopWithTheOneTheyHelp) {
  // The map goes from the insect being helped to the uids of its helpers. The beetle joins twice
  // and is listed once.
  ASSERT_TRUE(Help(kBeetle, kAnt) && Help(kHelper, kAnt) && Help(kBeetle, kAnt));
  EXPECT_EQ(Helpers(), "{1: [2, 3]}");
  // A helper can help one insect at a time, and what it chooses must be an insect.
  EXPECT_FALSE(Choose(kBeetle, {kAnt, kHelper}));
  EXPECT_FALSE(Choose(kBeetle, {kCapsule}));

  ASSERT_TRUE(Cancel(kBeetle));
  EXPECT_EQ(Helpers(), "{1: [3]}");
  // Cancelling the ant's work stops the remaining helper and removes the ant's entry. The helper
  // keeps its work type, so it can be sent to help again.
  ASSERT_TRUE(Cancel(kAnt));
  EXPECT_EQ(Helpers(), "{}");
  EXPECT_FALSE(IsWorking(kHelper));
  EXPECT_EQ(Work(kHelper).WorkTypeTid->Value(), AutomationTaskTypeCode::INSECT_COLLABORATE);

  // The last helper to leave takes the entry with it, so no empty list stays in the map.
  ASSERT_TRUE(Help(kHelper, kBeetle) && Cancel(kHelper));
  EXPECT_EQ(Helpers(), "{}");
}

TEST_F(InsectBoxTest, ANewInsectDrawsItsValuesWithinItsKindsRanges) {
  const std::string init = "F_INSECTBOX_INIT_INSECT INSECT=insect";
  // Draws are mapped onto each range: 0 gives the low end 0.5 for place 5, 0.999 the high end 4
  // for place 6, and 0.5 the middle speed of 1.5 between 1 and 2.
  Random::Script({0, 0.999, 0.5, 0, 0.999, 0.5});
  ASSERT_TRUE(With(kAnt, init));
  EXPECT_EQ(Dump(Data(kAnt).WorkEfficiencyMap), "{5: 0.5, 6: 4}");
  EXPECT_EQ(Data(kAnt).MoveSpeed->Value(), 1.5);
  // A draw over an insect that has its record already changes only what it draws.
  EXPECT_EQ(Energy(kAnt), 100);
  // The beetle's row has no efficiency range, and the helper and the capsule have no row in
  // InsectTable.
  for (const Uid unfit : {kBeetle, kHelper, kCapsule}) EXPECT_FALSE(With(unfit, init));

  // A kind without efficiency ranges forgets what its insect drew before it refuses.
  OnWorker([] { Data(kBeetle).WorkEfficiencyMap->SetItem(5, 1.0); });
  // The refusal is turned into a branch so that the run as a whole succeeds and the cleared map is
  // kept.
  ASSERT_TRUE(With(kBeetle, "if not " + init + "\n  NOW_TIME"));
  EXPECT_EQ(Dump(Data(kBeetle).WorkEfficiencyMap), "{}");
}

TEST_F(InsectBoxTest, AListIsPaddedButNeverCut) {
  // The list stays in the property between runs. The first run makes [7, 7], the second adds one 8
  // and leaves the 7s alone, and the third asks for a single entry, which changes nothing.
  for (const auto& [count, value] : {std::pair{2, 7}, {3, 8}, {1, 9}}) {
    Give({count, value});
    ASSERT_TRUE(RunSteps("F_INSECT_BOX_CHECK_AND_INIT_INT64_LIST LIST_COUNT=given.1 DEFAULT_VALUE=given.2"));
  }
  EXPECT_EQ(Dump(Property(tarnwick::DynamicPropertyCode::INT64_ARRAY)), "[7, 7, 8]");
}

}  // namespace
}  // namespace rules::logic
