/*
 * Checks the counters and lists that describe facilities, usable ships and the unlock steps still
 * to come. The fixture's tables give the steps a table order (301, 302, 303) that differs from
 * their level order (302, 303, 301), so the expected values reveal which order a provider walks. A
 * test logs in with some tasks already over, binds a provider by its class name, then changes
 * tasks, entities or lists and reads the shown value again. Time must be stepped between a change
 * and its check.
 */
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/entities.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

using logic::DynamicPropertyCode;

/// Unlock steps 301 (level 3), 302 (level 1) and 303 (level 2), sorted 302, 303, 301. Machine kind 900 makes static
/// formulas 70 and 72 and conversion formula 80 (level 2) and 81 (level 1).
class NextLists : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    // Formula 73 has a compose row for entity 900 but no capsule info row, and 71 belongs to
    // entity 901, so both must drop out of a list made for machine 900. Task 310 is the reference
    // task of row 1, and 320 and 321 are the facility tasks.
    Install(R"(
      table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
        Plank = 11
      table ResourcePackageTable
        Out = 41  resource=[Plank] count=[1]
      table TaskTable
        301  counter=[Catches] counter_value=[3]
        302  counter=[Catches] counter_value=[1]
        303  counter=[Catches] counter_value=[2]
        310
        320
        321
      table ManagementScaleUnlockTable
        301  static_formula=[72] conversion_formula=[80, 81] ship=[91, 92]
        302  static_formula=[71] ship=[91]
        303  static_formula=[70, 73] ship=[93]
      table TwResourceComposeStaticTable
        70  entity=900 target=Plank
        71  entity=901 target=Plank
        72  entity=900 target=Plank
        73  entity=900 target=Plank
      table TwResourceConversionTable  entities=[900] output=Out
        80
        81
      table CapsuleStaticFormulaInfoTable
        70
        71
        72
      table CapsuleConversionFormulaInfoTable
        80  level=2
        81  level=1
      table TaskTidReferenceTable
        1  task_tid=310
      table FacilityTaskExtensionTable
        320
        321
      table ShipInfoTable
        1  type=[ShipTypeCode.MAIN]
        2  type=[10201]
        3  type=[10201]
    )");
    Step(3);
  }
  // The tasks in over are finished at login, so a provider bound afterwards must take its first
  // value from the state it finds, not from an event.
  void Start(std::vector<Tid> over) {
    LogIn({}, StartedTasks({301, 302, 303, 310, 320, 321}, over));
    Step(2);
  }
  void Over(Tid tid) {
    // Held outside the lambda, so the task outlives the commit and is still there while the change
    // is delivered below.
    Ref<Task> held;
    CommitOnWorker([&] {
      held = Tasks().GetTask(tid);
      held->SetState(TaskState::Over);
    });
    Settle();  // the commit raises the change of state
    Step();
  }
  Ref<Entity> Ship(int64_t shipTid, bool damaged) {
    Ref<Entity> ship = AddEntity(EntityCodeCode::SHIP, {{DynamicPropertyCode::F_SHIP_TID, shipTid},
                                                        {DynamicPropertyCode::SHIP_DAMAGE_STATE, damaged}});
    Step(2);
    return ship;
  }
  Ptr<DataProvider> Machine(int64_t level) {
    // The machine must become the subject first, since its uid is read back through Subject().
    // Level 2 matches conversion formula 80; level 1 would match 81.
    SetSubject(AddEntity(900, {{tarnwick::table::DynamicPropertyCode::LEVEL, level}}));
    return AddBound("DPEntityByUid", {{"dataProvider", Given(Int64::New(Subject()->Uid()))}});
  }
};

TEST_F(NextLists, TheFacilityCountCountsTheReferenceAndTheStepsThatAreOver) {
  Start({320});
  // Task 320 gives 1 even while the reference task runs; 310 and then 321 add 1 each, which makes
  // 3. For referenceTid 9 there is no row, so its part counts as done beside the two facility
  // tasks: again 3.
  const auto facility = AddBound("DPManagementCounterForFacility", {{"referenceTid", int64_t{1}}});
  EXPECT_EQ(Shown<Int64>(facility), 1);
  Over(310);
  EXPECT_EQ(Shown<Int64>(facility), 2);
  Over(301);
  EXPECT_EQ(Shown<Int64>(facility), 2) << "not a facility task";
  Over(321);
  EXPECT_EQ(Shown<Int64>(facility), 3);
  EXPECT_EQ(Shown<Int64>(AddBound("DPManagementCounterForFacility", {{"referenceTid", int64_t{9}}})), 3)
      << "no reference row counts as done";
}

TEST_F(NextLists, UsableShipsWaitForTheReferenceAndNeverCountDown) {
  Start({});
  Ship(1, false);
  const Ref<Entity> module = Ship(2, false);
  const Ref<Entity> damaged = Ship(3, true);
  const auto ships = AddBound("DPManagementCounterForShip", {{"referenceTid", int64_t{1}}});
  EXPECT_EQ(Shown<Int64>(ships), 0) << "the reference task runs";
  Over(310);
  EXPECT_EQ(Shown<Int64>(ships), 1) << "the main ship and the damaged one are not counted";
  Set(damaged, DynamicPropertyCode::SHIP_DAMAGE_STATE, false);
  Step(2);
  EXPECT_EQ(Shown<Int64>(ships), 2);
  // Damaging and mending the same ship again must not add to the count, so the provider has to
  // remember which ships it has counted.
  Set(damaged, DynamicPropertyCode::SHIP_DAMAGE_STATE, true);
  Step(2);
  Set(damaged, DynamicPropertyCode::SHIP_DAMAGE_STATE, false);
  Step(2);
  EXPECT_EQ(Shown<Int64>(ships), 2) << "a ship mended once is counted once";
  Set(module, DynamicPropertyCode::SHIP_DAMAGE_STATE, true);
  Step(2);
  EXPECT_EQ(Shown<Int64>(ships), 2);
  // This is a second entity with ship tid 2, so ships are counted by entity and not by ship tid.
  Ship(2, false);
  EXPECT_EQ(Shown<Int64>(ships), 3) << "a ship added later";
}

TEST_F(NextLists, TheCurrentAndNextUnlockTasks) {
  Start({302});
  // The next task follows table order: with 302 over it is 301, although 303 has the lower level.
  // Once no step is open the value is 0.
  const auto next = AddBound("DPManagementScaleNextUnlockTask");
  EXPECT_EQ(Shown<Int64>(next), 301);
  Over(301);
  EXPECT_EQ(Shown<Int64>(next), 303);
  Over(303);
  EXPECT_EQ(Shown<Int64>(next), 0);
  EXPECT_EQ(Shown<Int64>(AddBound("DPManagementScaleCurrentUnlockTask")), 303) << "the last in table order";
}

TEST_F(NextLists, TheNextFormulasComeFromTheFirstStepByLevelThatHasAny) {
  Start({});
  const auto machine = Machine(2);
  // By level the search meets 302 first, whose formula 71 is for entity 901, then 303, whose 70
  // fits. The conversion list goes on to 301, since 302 and 303 have no conversion formulas.
  const auto formulas = AddBound("DPManagementScaleNextFormulaList", {{"dpEntity", machine}});
  EXPECT_EQ(Dump(formulas->Value()), "[70]") << "302 has none for this machine; 73 has no info row";
  const auto conversions = AddBound("DPManagementScaleNextConversionFormulaList", {{"dpEntity", machine}});
  EXPECT_EQ(Dump(conversions->Value()), "[80]") << "81 is of another level";
  Over(301);
  EXPECT_EQ(Dump(formulas->Value()), "[]") << "nothing after the last step by level";
  // The step that went over last sets the starting point: after 302 the search begins at 303,
  // although 301 is already over.
  Over(302);
  EXPECT_EQ(Dump(formulas->Value()), "[70]") << "from the step after the one reached, whatever their states";
}

TEST_F(NextLists, TheStepsAreSortedAgainWhenTheTableChanges) {
  Start({});
  const auto machine = Machine(2);
  EXPECT_EQ(Dump(AddBound("DPManagementScaleNextFormulaList", {{"dpEntity", machine}})->Value()), "[70]");
  // Step 304 has no task row, so at level 0 it sorts ahead of 302, and its formula 72 fits machine
  // 900.
  Install(R"(
      table ManagementScaleUnlockTable
        304  static_formula=[72]
  )");
  Step(2);
  EXPECT_EQ(Dump(AddBound("DPManagementScaleNextFormulaList", {{"dpEntity", machine}})->Value()), "[72]")
      << "a step whose task has no row sorts as level 0";
  EXPECT_THAT(TakeErrors(),
              testing::ElementsAre("The unlock 304 of the business's scale names no task, so it is sorted as level 0"));
}

TEST_F(NextLists, TheNextShipsAreThoseNotUnlockedOfTheFirstOpenStepThatHasAny) {
  Start({});
  const Ref<List<Int64>> unlocked = List<Int64>::New(std::vector<int64_t>{91});
  // Ships follow table order: 301 offers 91 and 92, and with 91 unlocked only 92 is left. By
  // level, 303's ship 93 would have come first.
  const auto ships =
      AddBound("DPManagementScaleNextUnlockShipList", {{"unlockedShipListDataProvider", Given(unlocked)}});
  EXPECT_EQ(Dump(ships->Value()), "[92]") << "301's second ship";
  // The list is changed in place, so the provider must notice an added item without being given a
  // new list.
  unlocked->AddItem(Int64::New(92));
  Step();
  EXPECT_EQ(Dump(ships->Value()), "[93]") << "302's ship is unlocked too";
  Over(310);
  EXPECT_EQ(Dump(ships->Value()), "[93]") << "a task of no step";
  // The open steps are now 301 and 302, whose ships 91 and 92 are both unlocked, so nothing is
  // left to show.
  Over(303);
  EXPECT_EQ(Dump(ships->Value()), "[]");
}

TEST_F(NextLists, TheNextShipsListedBeforeAreLeftWholeWhenTheListIsMadeAgain) {
  Start({});
  const Ref<List<Int64>> unlocked = List<Int64>::New(std::vector<int64_t>{91});
  const auto ships =
      AddBound("DPManagementScaleNextUnlockShipList", {{"unlockedShipListDataProvider", Given(unlocked)}});
  // This reference is kept across the rebuild. If the old element were recycled, the value read
  // through it could change under its holder.
  const Ref<Int64> shown = Cast<List<Int64>>(ships->Value())->GetItem(0);
  ASSERT_EQ(ValueOf(shown), 92);
  unlocked->AddItem(Int64::New(92));
  Step();
  EXPECT_EQ(Dump(ships->Value()), "[93]");
  EXPECT_EQ(ValueOf(shown), 92) << "cleared, not given back to the pool";
}

}  // namespace
}  // namespace project
