/*
 * Exercises the steps behind a player's progress: unlocking islands, areas and book pages, story
 * rewards, management ranks, pinned targets and bag upgrades. Most tests share the tables of the
 * Progress fixture and go through Try for what must pass and ExpectRefused for what must not. One
 * smaller fixture starts without the counter service, to show that the resource unlocks do not
 * depend on it. State carries over from step to step within a test, so the order of the calls is
 * part of what is checked.
 */
#include "orvanta/localization/localization_manager.h"
#include "rules/common.h"
#include "rules/initialize/game_services.h"
#include "support/rules/feature_test.h"

namespace rules::logic {
namespace {

// At most two targets are pinned at once. The id and the needs are given by the caller, while the
// kind comes in as a client value, see OfKind.
constexpr std::string_view kPin =
    "F_GLOBAL_TARGET_TRACKING_ADD COUNT=2 TASKTYPE_TID=1 TRACKING_CUSTOM_ID=given.1 RESOURCE_TID_COUNT_MAP=given.2";

class Progress : public FeatureTest {
 protected:
  void SetUp() override {
    // Values on a table's own line are defaults for its rows, so tasks 101 to 103 count Rank while
    // OpenNorth replaces that counter with its own. The ranks begin at 0, 100 and 300 points.
    StartFeature(R"(STORY_BOOK_COMPLETED_STORY_LIST STORY_BOOK_COMPLETED_SEA_AREA_LIST G_MANAGEMENT_SCALE_POINT
                      F_GLOBAL_TARGET_TRACKING_TYPE_LIST F_GLOBAL_TARGET_TRACKING_ID_LIST F_GLOBAL_TARGET_TRACKING_LIST)",
                 R"(
table ResourceTable  db_type=3
  Compass = 40  type=[ResourceTypeCode.COMPASS]
  Page = 41  type=[ResourceTypeCode.WORLD_BOOK]
table CounterTable
  CompassIn = 8001  type=COMMIT_COMPASS link=[Compass]
  PageIn = 8002  type=UNLOCK_WORLDBOOK link=[Page]
  NorthOpen = 8003  type=UNLOCK_ISLAND_AREA link=[North]
  Rank = 8004  type=MANAGEMENT_SCALE_RANK
table TaskTable  type=TaskTypeCode.MAIN counter=[Rank]
  OpenNorth = 100  counter=[NorthOpen] counter_value=[1]
  101  counter_value=[1]
  102  counter_value=[2]
  103  counter_value=[3]
table TaskInfoTable  sub_task=[]
  OpenNorth
  101
  102
  103
table IslandAreaTable
  North = 50  unlock_task=OpenNorth
table StoryBookStoryTable
  Told = 61  unlock_task=Gate
  Untold = 62
table StoryBookSeaAreaInfoTable
  Shallows = 70  stories=[Told, Untold]
table ManagementScaleRankTable
  1  rank=1 rank_point=0
  2  rank=2 rank_point=100
  3  rank=3 rank_point=300
table ManagementScaleUnlockTable
  101  build_formula=[7, 8] build_count=[2, 0] build_level=[0, 1] static_formula=[5, 6] ship=[9] ship_count=[1]
  102  build_formula=[7] build_count=[3] build_level=[0] static_formula=[4, 5] conversion_formula=[3]
  103  utensil_type=[2] utensil_level=[1]
table TargetTrackingTable
  1
  2
table BagCapacityTable
  1  capacity=24
table BagSodaCapacityTable
  1  capacity=90
)");
  }

  static Values OfKind(int kind) { return {{ComputeUnitCode::F_GLOBAL_TARGET_TRACKING_ADD, kind}}; }
  // The three lists are parallel: entries at the same index are the kind, the id and the needs of
  // one target.
  std::string Pinned() {
    return Stored(Prop::F_GLOBAL_TARGET_TRACKING_TYPE_LIST) + Stored(Prop::F_GLOBAL_TARGET_TRACKING_ID_LIST) +
           Stored(Prop::F_GLOBAL_TARGET_TRACKING_LIST);
  }
};

TEST_F(Progress, CompassesAndPagesUnlockEachTheirOwn) {
  const ResourceArray handedIn{Loose("Wood"), Loose("Compass")};
  ExpectRefused("F_WORLD_BOOK_UNLOCK RESOURCES=given.1", {{"no page", {handedIn}}});
  // The Wood handed in along with the compass does not get in the way. Unlocking a second time
  // passes too, yet CompassIn ends at 1.
  ASSERT_TRUE(Try("F_BASE_UNLOCK_ISLAND RESOURCES=given.1", {handedIn}) && RunAgain());
  ASSERT_TRUE(Try("F_WORLD_BOOK_UNLOCK RESOURCES=given.1", {ResourceArray{Loose("Page")}}));
  EXPECT_EQ((Numbers{Counted("CompassIn"), Counted("PageIn")}), (Numbers{1, 1}));
}

/// Only the inventory: no counters are kept.
class UncountedProgress : public GameLogicTest {
 protected:
  void SetUp() override {
    InstallGameServices(Authority::ThisProcess);
    Install(BaseContent());
    // Only these two managers are started, which is why TaskCounterManager has no instance in the
    // test.
    StartLogic({&TypeOf<LocalizationManager>(), &TypeOf<ResourceManager>()});
    Install(R"(
table ResourceTable  db_type=3
  Compass = 40  type=[ResourceTypeCode.COMPASS]
  Page = 41  type=[ResourceTypeCode.WORLD_BOOK]
)");
  }
};

TEST_F(UncountedProgress, CompassesAndPagesAreStillFoundWithoutCounters) {
  ASSERT_FALSE(TaskCounterManager::Instance());
  for (const std::string_view unit : {"F_BASE_UNLOCK_ISLAND", "F_WORLD_BOOK_UNLOCK"}) {
    SCOPED_TRACE(unit);
    Give({ResourceArray{Resource::New(1, 40, 1), Resource::New(2, 41, 1)}});
    EXPECT_TRUE(RunSteps(std::string(unit) + " RESOURCES=given.1"));
  }
}

TEST_F(Progress, AnAreaIsUnlockedByFinishingItsTask) {
  constexpr std::string_view kUnlock = "F_BASE_UNLOCK_ISLAND_AREA TID=given.1";
  ExpectRefused(kUnlock, {{"its task has not started", {50}}, {"no such area", {404}}});
  // Area 50 names task 100 as its unlock task, so the same request passes once the player has that
  // task, and the task is over afterwards.
  LogIn({}, {MakeTask(100)});
  EXPECT_TRUE(Try(kUnlock, {50}));
  EXPECT_EQ(TasksText(), "100:Over");
}

TEST_F(Progress, AStoryAndItsSeaAreaAreRewardedOnce) {
  constexpr std::string_view kStory = "F_STORY_BOOK_STORY_REWARD_AVAILABLE STORY_TID=given.1";
  constexpr std::string_view kArea = "F_STORY_BOOK_SEA_AREA_REWARD_AVAILABLE SEA_AREA_TID=given.1";
  ExpectRefused(kStory, {{"its task is open", {61}}, {"it has no task", {62}}});
  Finish("Gate");
  EXPECT_TRUE(Try(kStory, {61}));
  // The step only answers whether a reward is available, so the test itself records the story as
  // rewarded.
  Set(Prop::STORY_BOOK_COMPLETED_STORY_LIST, IdList::New(Numbers{61}));
  EXPECT_FALSE(RunAgain());

  // Only story 61 is recorded so far, and the sea area needs both 61 and 62. Their order in the
  // list does not matter.
  EXPECT_FALSE(Try(kArea, {70}));
  Set(Prop::STORY_BOOK_COMPLETED_STORY_LIST, IdList::New(Numbers{62, 61}));
  EXPECT_TRUE(RunAgain());
  Set(Prop::STORY_BOOK_COMPLETED_SEA_AREA_LIST, IdList::New(Numbers{70}));
  EXPECT_FALSE(RunAgain());
}

TEST_F(Progress, ScalePointsMakeARankWhoseUnlocksAreGrantedTogether) {
  constexpr std::string_view kEarn = "F_GLOBAL_MANAGEMENT_SCALE_POINT_ADD POINT=given.1";
  constexpr std::string_view kUnlock = "F_MANAGEMENT_SCALE_TASK_UNLOCK TASK=given.1";
  constexpr Tid kUnit = ComputeUnitCode::F_MANAGEMENT_SCALE_TASK_UNLOCK;
  const auto granted = [&](int64_t slot) { return Dump(Counts::New(Output<CountMap>(kUnit, slot))); };
  LogIn({}, {MakeTask(101), MakeTask(102), MakeTask(103)});
  // 299 points make rank 2, which starts at 100, and stay one short of rank 3.
  ASSERT_TRUE(Try(kEarn, {299}));
  ExpectRefused(kEarn, {{"negative", {-1}, ErrorCode::F_GLOBAL_MANAGEMENT_SCALE_POINT_ADD_INVALID_POINT}});
  ExpectRefused(kUnlock, {{"rank 3 is a point away", {103}}});

  // Unlocking 102 also grants the open row 101. Formula 7 gets 2 + 3 = 5, formula 8 appears only
  // with its level as its count is 0, and static formula 5, named by both rows, is listed once.
  ASSERT_TRUE(Try(kUnlock, {102}));
  EXPECT_EQ((Texts{granted(1), granted(2), granted(3), granted(4)}), (Texts{"{8: 1}", "{7: 5}", "{}", "{9: 1}"}));
  EXPECT_EQ(Output<Numbers>(kUnit, 5), (Numbers{5, 6, 4}));
  EXPECT_EQ(Output<Numbers>(kUnit, 6), (Numbers{3}));
  EXPECT_FALSE(RunAgain());

  // The one point makes 300 and rank 3. Only the utensil of row 103 is granted now, nothing from
  // the rows already taken.
  ASSERT_TRUE(Try(kEarn, {1}) && Try(kUnlock, {103}));
  EXPECT_EQ(granted(2) + granted(3), "{}{2: 1}");
}

TEST_F(Progress, AnUnlockWhoseTaskAsksForNoRankComesWithAnyOther) {
  Install(R"(
table TaskTable
  104
table ManagementScaleUnlockTable
  104  ship=[9] ship_count=[2]
)");
  LogIn({}, {MakeTask(101), MakeTask(104)});
  // No points are enough for rank 1, whose threshold is 0.
  ASSERT_TRUE(Try("F_GLOBAL_MANAGEMENT_SCALE_POINT_ADD POINT=given.1", {0}));
  ASSERT_TRUE(Try("F_MANAGEMENT_SCALE_TASK_UNLOCK TASK=given.1", {101}));
  // The ships of both rows are added, 1 from row 101 and 2 from row 104.
  EXPECT_EQ(Dump(Counts::New(Output<CountMap>(ComputeUnitCode::F_MANAGEMENT_SCALE_TASK_UNLOCK, 4))), "{9: 3}");
  EXPECT_EQ(TasksText(), "101:Over 104:Over");
}

TEST_F(Progress, TheOldestPinnedTargetMakesRoom) {
  const CountMap wood{{11, 3}};
  ASSERT_TRUE(Try(kPin, {5, CountMap()}, OfKind(1)) && Try(kPin, {5, wood}, OfKind(2)));
  // Kind 1 with id 5 is pinned already, so this succeeds without a second entry and without
  // replacing the empty needs.
  ASSERT_TRUE(Try(kPin, {5, wood}, OfKind(1)));
  EXPECT_EQ(Pinned(), "[1, 2][5, 5][{}, {11: 3}]");
  ExpectRefused(
      kPin, {{"it needs nothing", {6, CountMap()}, ErrorCode::F_GLOBAL_TARGET_TRACKING_ADD_CANNOT_TRACKING, OfKind(2)},
             {"no such kind", {6, wood}, 0, OfKind(3)}});
  // A third target would exceed the two allowed, so the oldest, kind 1 with id 5, is dropped. Kind
  // 1 may be pinned with empty needs, unlike kind 2 above.
  ASSERT_TRUE(Try(kPin, {6, CountMap()}, OfKind(1)));
  EXPECT_EQ(Pinned(), "[2, 1][5, 6][{11: 3}, {}]");

  // Four ids now face two kinds and two needs. The removal takes out kind 2 with id 5 and also
  // cuts the surplus ids 7 and 8.
  Set(Prop::F_GLOBAL_TARGET_TRACKING_ID_LIST, IdList::New(Numbers{5, 6, 7, 8}));
  ASSERT_TRUE(Try("T_GLOBAL_TARGET_TRACKING_REMOVE TRACKING_CUSTOM_ID=given.1", {5},
                  {{ComputeUnitCode::T_GLOBAL_TARGET_TRACKING_REMOVE, 2}}));
  EXPECT_EQ(Pinned(), "[1][6][{}]");
}

// Lists that have come apart are cut to the shortest: the needs from their end first, then the ids, then the kinds.
TEST_F(Progress, PinnedListsThatCameApartAreCutOneListAfterTheOther) {
  // Five kinds, four ids and three needs leave 3 as the common length.
  Set(Prop::F_GLOBAL_TARGET_TRACKING_TYPE_LIST, IdList::New(Numbers{1, 1, 1, 1, 1}));
  Set(Prop::F_GLOBAL_TARGET_TRACKING_ID_LIST, IdList::New(Numbers{5, 6, 7, 8}));
  const auto needs = List<Dictionary<int64_t, Int64>>::New();
  for (int i = 0; i < 3; ++i) needs->AddItem(Dictionary<int64_t, Int64>::New());
  Set(Prop::F_GLOBAL_TARGET_TRACKING_LIST, needs);
  std::vector<std::string> cuts;
  const auto watch = [&](Named property, std::string name) {
    const auto list = Cast<ICollectionList>(Property(property));
    // The name is captured by value because the handler is called long after watch has returned.
    const auto heard = [&cuts, name](Ptr<Object>, const int& index, const auto&) {
      cuts.push_back(Format("{0} {1}", name, index));
    };
    if (const auto ids = As<IdList>(list)) ids->OnGenericItemDeletedRealTime.Add(heard);
    if (const auto maps = As<List<Dictionary<int64_t, Int64>>>(list)) maps->OnGenericItemDeletedRealTime.Add(heard);
  };
  watch(Prop::F_GLOBAL_TARGET_TRACKING_TYPE_LIST, "kinds");
  watch(Prop::F_GLOBAL_TARGET_TRACKING_ID_LIST, "ids");
  watch(Prop::F_GLOBAL_TARGET_TRACKING_LIST, "needs");
  // No target has id 9, so whatever is deleted here comes from the trimming alone.
  ASSERT_TRUE(Try("T_GLOBAL_TARGET_TRACKING_REMOVE TRACKING_CUSTOM_ID=given.1", {9},
                  {{ComputeUnitCode::T_GLOBAL_TARGET_TRACKING_REMOVE, 1}}));
  // The flow is tried before it is run, and cuts the same way each time.
  ASSERT_GE(cuts.size(), 3);
  // The needs are the shortest list and lose nothing. One id goes from index 3, then two kinds
  // from 4 and 3, each list being cut from its end.
  EXPECT_EQ(std::vector(cuts.begin(), cuts.begin() + 3), (std::vector<std::string>{"ids 3", "kinds 4", "kinds 3"}));
  EXPECT_EQ(Pinned(), "[1, 1, 1][5, 6, 7][{}, {}, {}]");
}

TEST_F(Progress, BagUpgradesAreReportedByCapacity) {
  // Both steps get row 1 but read different tables, so the reports show 24 for the bag and 90 for
  // the soda bag, told apart by item_up.
  ASSERT_TRUE(
      Try("F_GLOBAL_BACKPACK_UPGRADE_FOR_SDK TID=given.1\nF_GLOBAL_BACKPACK_SODA_UPGRADE_FOR_SDK TID=given.1", {1}));
  EXPECT_EQ(Reports(), (Texts{R"(pack_up {"item_up":1,"lv_up":24})", R"(pack_up {"item_up":2,"lv_up":90})"}));
}

}  // namespace
}  // namespace rules::logic
