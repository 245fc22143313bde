/*
 * Runs the flows of buff buildings and their targets on a small set of tables and checks who ends
 * up with which buff. A tower's level map says which entries it has learnt; an entry names the
 * kinds of target and, for each level, a buff and a cost. Putting, picking up, moving, learning
 * and growing each update two things that must agree: the tower's active list and the buffs on the
 * targets. Most tests therefore look at both after each flow.
 */
#include "rules/common.h"
#include "rules/logic/base/game_unit.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/recorded_analytics.h"

namespace rules::logic {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// A tower may learn Watering, for plots of levels 1 and 2, or Feeding, for pens; Sprinkling is a Watering whose
/// second level costs nothing.
class BuffBuildingTest : public GameLogicTest {
 public:
  /// Shown, and for two targets at most.
  Ref<Entity> AddTower(int64_t time, int64_t wateringLevel = 1) {
    // The time decides which of several towers gives first, and the count limits how many targets
    // it holds.
    const Ref<Entity> tower = AddEntity("Tower", {{DynamicPropertyCode::SHOW_IN_SCENE, true},
                                                  {DynamicPropertyCode::F_BUFF_BUILDING_TIME, time},
                                                  {DynamicPropertyCode::F_BUFF_BUILDING_MAX_COUNT, 2}});
    // At level 0 the map is not set at all, which is the state of a tower that has learnt nothing.
    if (wateringLevel > 0)
      Set(tower, DynamicPropertyCode::F_BUFF_BUILDING_BUFF_LEVEL_MAP,
          Dictionary<int64_t, Int64>::New(CountMap{{Id("Watering"), wateringLevel}}));
    return tower;
  }
  // SHOW_IN_SCENE is left out on purpose: a plot that has it set gets no buff.
  Ref<Entity> AddPlot(float x) { return AddEntity("Plot", {{DynamicPropertyCode::POSITION_IN_SCENE, Vec3{x, 0, 0}}}); }
  void SetOwner(Ptr<Entity> entity, Uid owner) {
    OnWorker([&] { entity->Owner()->SetValue(owner); });
  }
  bool Learn(Ptr<Entity> tower, Named entry) {
    return Run(tower, "Tower.Learn", {{tarnwick::ComputeUnitCode::CLIENT_PARAM_INT64, Id(entry)}});
  }

  std::vector<Uid> Active(Ptr<Entity> tower) {
    return Get<List<Int64>>(tower, DynamicPropertyCode::F_BUFF_BUILDING_ACTIVE_LIST);
  }
  static std::vector<Tid> BuffsOn(Ptr<Entity> entity) {
    std::vector<Tid> tids;
    for (const Ref<Buff>& buff : entity->BuffList()) tids.push_back(buff->Tid()->Value());
    return tids;
  }

  static constexpr Tid kDrizzle = 51, kRain = 52;
  // Recording starts as the fixture is constructed, before SetUp starts the game.
  const std::shared_ptr<RecordedAnalytics> analytics = RecordedAnalytics::Start();

 protected:
  void SetUp() override {
    StartGame();
    // Values on a table's own line serve the rows that give none themselves. Watering thus has two
    // levels, Drizzle for package 61 and Rain for package 62, while Sprinkling replaces the inputs
    // with a single one.
    Install(R"(
      properties Own = 1
        F_BUFF_BUILDING_ACTIVE_LIST
        F_BUFF_BUILDING_BUFF_LEVEL_MAP
      table TwBuffTable  life=60
        Drizzle = 51
        Rain = 52
      table BuildingBuffEntityTable  level_min=1 level_max=2
        Plots = 1  entity=Plot
        Pens = 2  entity=Pen
      table BuildingBuffTable  level=[1, 2] buff=[Drizzle, Rain] input=[61, 62]
        Watering = 1  entity=[Plots]
        Feeding = 2  entity=[Pens]
        Aimless = 3  entity=[Plots, Pens]
        Secret = 4  entity=[Pens]
        Sprinkling = 5  entity=[Plots] input=[61]
      table ResourceTable
        Wood = 7  db_type=2 type=[777]
      table ResourcePackageTable  resource=[Wood]
        61  count=[1]
        62  count=[5]
      table CounterTypeTable
        ACTIVE_BUFF_BUILDING
      table CounterTable
        Unlocks = 1  type=ACTIVE_BUFF_BUILDING
      entity Pen = 300  infinitely
      entity Plot = 200  infinitely
        flow Put = 201
          F_BUFF_BUILDING_TARGET_PUT_HANDLE_BUFF
        flow PickUp = 202
          F_BUFF_BUILDING_TARGET_PICK_UP_HANDLE_BUFF
        flow Move = 203
          former = CLIENT_PARAM_INT64
          F_BUFF_BUILDING_TARGET_MOVE_HANDLE_BUFF  OWNER=former
      entity Tower = 100  infinitely
        flow Put = 101
          F_BUFF_BUILDING_PUT_HANDLE_BUFF
        flow PickUp = 102
          F_BUFF_BUILDING_PICK_UP_HANDLE_BUFF
        flow Move = 103
          former = CLIENT_PARAM_INT64
          F_BUFF_BUILDING_MOVE_HANDLE_BUFF  OWNER=former
        flow Learn = 104
          entry = CLIENT_PARAM_INT64
          cost = F_BUFF_BUILDING_UPGRADE  BUFF=entry COUNT=1 UNLOCK_LIST=[Watering, Feeding, Aimless, Sprinkling]
          RESOURCE_PACKAGE_PARSE_FOR_MEMORY  PACKAGE_ID=cost
          RESOURCE_HANDLE_INPUT  CONTAINER=0
        flow Grow = 105
          F_BUFF_BUILDING_UPGRADE_FOR_BUILDING
    )");
    // Enough for both levels of Watering, which cost 1 and 5 Wood.
    LogIn({{"Wood", 10}});
  }
};

TEST_F(BuffBuildingTest, APutBuffsTheNearestOfThoseThatQualify) {
  const auto tower = AddTower(1), far = AddPlot(9), near = AddPlot(1), shifted = AddPlot(20);
  // These stand nearer than any plot that qualifies, so each would be chosen first if its level,
  // its visibility or its owner were not checked.
  const auto tooHigh = AddPlot(0), shown = AddPlot(0), foreign = AddPlot(0), pen = AddEntity("Pen");
  // The mesh offset counts towards the distance, but its third component does not: 20 - 18 = 2
  // puts this plot ahead of the one at 9, which an offset of 100 would prevent.
  Set(shifted, DynamicPropertyCode::OFFSET_IN_SCENE_FOR_MESH, Vec3{-18, 0, 100});
  Set(tooHigh, tarnwick::DynamicPropertyCode::LEVEL, 3);
  Set(near, tarnwick::DynamicPropertyCode::LEVEL, 2);  // the top of the range qualifies
  Set(shown, DynamicPropertyCode::SHOW_IN_SCENE, true);
  SetOwner(foreign, 77);
  // The plot already carries the buff from an earlier start. The put must leave one Drizzle that
  // starts now, not two.
  OnWorker([&] { near->BuffList()->AddItem(Buff::New(kDrizzle, kStartTime - 5, 60'000)); });

  ASSERT_TRUE(Run(tower, "Tower.Put"));
  EXPECT_THAT(Active(tower), ElementsAre(near->Uid(), shifted->Uid()));
  EXPECT_EQ(Dump(near->BuffList()), Format("[(51, {0}, 60000)]", kStartTime));
  EXPECT_THAT(BuffsOn(shifted), ElementsAre(kDrizzle));
  for (const auto& other : {far, tooHigh, shown, foreign, pen}) EXPECT_THAT(BuffsOn(other), IsEmpty()) << other->Uid();
}

TEST_F(BuffBuildingTest, ANearerTargetDisplacesTheFarthestAndAGoneOneFreesItsPlace) {
  const auto tower = AddTower(1), far = AddPlot(9), middle = AddPlot(5);
  ASSERT_TRUE(Run(tower, "Tower.Put"));
  const auto near = AddPlot(1);
  // The tower is full with the plots at 9 and 5, so the new one at 1 takes the place of the one at
  // 9.
  ASSERT_TRUE(Run(near, "Plot.Put"));
  EXPECT_THAT(Active(tower), ElementsAre(middle->Uid(), near->Uid()));
  EXPECT_THAT(BuffsOn(far), IsEmpty());
  ASSERT_TRUE(Run(far, "Plot.Put"));
  EXPECT_THAT(Active(tower), ElementsAre(middle->Uid(), near->Uid()));
  EXPECT_THAT(BuffsOn(middle), ElementsAre(kDrizzle)) << "a target held already is not weighed again";

  ASSERT_TRUE(Run(near, "Plot.PickUp"));
  // Picking up a target leaves its place open; the plot at 9 is not fetched back until a flow is
  // run on it.
  EXPECT_THAT(Active(tower), ElementsAre(middle->Uid()));
  EXPECT_THAT(BuffsOn(near), IsEmpty());

  // Removed without a pick-up flow, so its uid is still on the tower's list when the next put has
  // to find room.
  OnWorker([&] { Manager().RemoveEntity(middle->Uid()); });
  ASSERT_TRUE(Run(far, "Plot.Put"));
  // Both places are filled again, and `near`, which is still in the scene's entities, returns as
  // well. The list follows neither distance nor arrival: `far` is first although it is farther
  // off.
  EXPECT_THAT(Active(tower), ElementsAre(far->Uid(), near->Uid()));
}

TEST_F(BuffBuildingTest, OneBuildingOfAKindGivesAndTheEarliestTakesOver) {
  const auto first = AddTower(1), plot = AddPlot(1);
  ASSERT_TRUE(Run(first, "Tower.Put"));
  // `early` and `asEarly` share the time 5, and `early`, created first, wins the tie. Its level 2
  // gives Rain, which tells its buff from the Drizzle of the others.
  const auto late = AddTower(9), early = AddTower(5, 2), asEarly = AddTower(5);
  ASSERT_TRUE(Run(early, "Tower.Put"));
  // A put does not replace the building that already gives, even with a higher level.
  EXPECT_THAT(BuffsOn(plot), ElementsAre(kDrizzle));

  ASSERT_TRUE(Run(first, "Tower.PickUp"));
  EXPECT_THAT(BuffsOn(plot), ElementsAre(kRain));
  EXPECT_THAT(Active(early), ElementsAre(plot->Uid()));
  for (const auto& idle : {first, late, asEarly}) EXPECT_THAT(Active(idle), IsEmpty());
}

TEST_F(BuffBuildingTest, BuffsFollowAMoveToAnotherOwner) {
  const auto tower = AddTower(1), here = AddPlot(1), there = AddPlot(2);
  SetOwner(there, 77);
  ASSERT_TRUE(Run(tower, "Tower.Put"));

  // The owner is changed before the flow runs, and the flow is told the former one, here 0, so
  // that it can take back the buffs given there.
  SetOwner(tower, 77);
  ASSERT_TRUE(Run(tower, "Tower.Move", {{tarnwick::ComputeUnitCode::CLIENT_PARAM_INT64, 0}}));
  EXPECT_EQ(tower->Owner()->Value(), 77);
  EXPECT_THAT(Active(tower), ElementsAre(there->Uid()));
  EXPECT_THAT(BuffsOn(here), IsEmpty());

  // The same from the target's side: `there` leaves the tower's owner and loses its buff, then
  // `here` joins that owner and gains one.
  SetOwner(there, 0);
  ASSERT_TRUE(Run(there, "Plot.Move", {{tarnwick::ComputeUnitCode::CLIENT_PARAM_INT64, 77}}));
  SetOwner(here, 77);
  ASSERT_TRUE(Run(here, "Plot.Move", {{tarnwick::ComputeUnitCode::CLIENT_PARAM_INT64, 0}}));
  EXPECT_THAT(BuffsOn(there), IsEmpty());
  EXPECT_THAT(BuffsOn(here), ElementsAre(kDrizzle));
}

TEST_F(BuffBuildingTest, AnEntryIsUnlockedAndRaisedAndPastItsLastLevelGivesNothing) {
  const auto tower = AddTower(1, 0), plot = AddPlot(1);
  // Learning gives the buff at once, without a put of its own.
  ASSERT_TRUE(Learn(tower, "Watering"));
  EXPECT_THAT(BuffsOn(plot), ElementsAre(kDrizzle));
  EXPECT_EQ(Counted("Unlocks"), 1) << "counted as it is unlocked";
  ASSERT_TRUE(Learn(tower, "Watering"));
  EXPECT_THAT(BuffsOn(plot), ElementsAre(kRain));
  ASSERT_TRUE(Learn(tower, "Watering")) << "a level past the last is taken";
  const auto levels =
      Cast<Dictionary<int64_t, Int64>>(Property(tower, DynamicPropertyCode::F_BUFF_BUILDING_BUFF_LEVEL_MAP));
  EXPECT_EQ(ValueOf(levels->GetItem(Id("Watering"))), 3);

  // Feeding is refused with the limit error, as the tower has Watering already. Aimless names two
  // kinds of target, Secret is not on UNLOCK_LIST and 99 has no row; these fail with error id 0.
  for (const auto& [entry, errorId] : std::vector<std::pair<Named, int64_t>>{
           {"Feeding", ErrorCode::F_BUFF_BUILDING_UPGRADE_ACTIVE_LIMIT}, {"Aimless", 0}, {"Secret", 0}, {99, 0}}) {
    EXPECT_FALSE(Learn(tower, entry)) << Id(entry);
    EXPECT_EQ(ErrorId(), errorId) << Id(entry);
  }
  EXPECT_THAT(BuffsOn(plot), IsEmpty()) << "the last level's buff is taken back, and there is none for the next";
  // 10 - 1 - 5 = 4: the first two levels were paid for, the third and the refused entries were
  // not.
  EXPECT_EQ(Owned("Wood"), 4) << "at no cost";
  EXPECT_EQ(Counted("Unlocks"), 1) << "and not again as it is raised";
  Settle();
  // Each successful Learn reports the level it reached; the refused ones report nothing.
  EXPECT_THAT(analytics->Take(),
              ElementsAre(R"(anemone_up {"item_up":2,"lv_up":1})", R"(anemone_up {"item_up":2,"lv_up":2})",
                          R"(anemone_up {"item_up":2,"lv_up":3})"));
}

TEST_F(BuffBuildingTest, ALevelThatTheEntryNamesNoCostForIsFree) {
  const auto tower = AddTower(1, 0), plot = AddPlot(1);
  ASSERT_TRUE(Learn(tower, "Sprinkling"));
  // The second level has a buff but no input, so Rain is given and the Wood stays at 10 - 1 = 9.
  ASSERT_TRUE(Learn(tower, "Sprinkling"));
  EXPECT_THAT(BuffsOn(plot), ElementsAre(kRain));
  EXPECT_EQ(Owned("Wood"), 9);
}

TEST_F(BuffBuildingTest, ATowerThatHasLearntNothingIsPutAndPickedUp) {
  const auto tower = AddTower(1, 0), plot = AddPlot(1);
  ASSERT_TRUE(Run(tower, "Tower.Put"));
  ASSERT_TRUE(Run(tower, "Tower.PickUp"));
  EXPECT_THAT(Active(tower), IsEmpty());
  EXPECT_THAT(BuffsOn(plot), IsEmpty());
}

TEST_F(BuffBuildingTest, AGrownBuildingReachesMoreTargetsOnlyIfItIsGiving) {
  const auto tower = AddTower(1);
  for (const float x : {1, 2, 3}) AddPlot(x);
  // The tower has not been put yet, so growing must neither choose targets nor report anything.
  ASSERT_TRUE(Run(tower, "Tower.Grow"));
  EXPECT_THAT(Active(tower), IsEmpty());

  ASSERT_TRUE(Run(tower, "Tower.Put"));
  // The put took two of the three plots; with the limit raised to 3, growing adds the last one.
  Set(tower, DynamicPropertyCode::F_BUFF_BUILDING_MAX_COUNT, 3);
  Set(tower, tarnwick::DynamicPropertyCode::LEVEL, 4);
  ASSERT_TRUE(Run(tower, "Tower.Grow"));
  EXPECT_EQ(Active(tower).size(), 3u);
  Settle();
  // One report for two runs of Grow, and its level is the building's own, not that of the entry.
  EXPECT_THAT(analytics->Take(), ElementsAre(R"(anemone_up {"item_up":1,"lv_up":4})"));
}

}  // namespace
}  // namespace rules::logic
