/*
 * Plays dungeon visits through their steps and checks tasks, rewards, cooldown and skipping. A
 * visit goes from kEnter, which checks the limits and sets up the scene, through F_DUNGEON_CLEAR
 * to kLeave, which pays the finished tasks and stores the time the cooldown runs from. That stored
 * time links one visit to the next: both kEnter and kSkip depend on it. TolledDungeons repeats the
 * visit with a task that also takes something from the player.
 */
#include "rules/common.h"
#include "support/rules/feature_test.h"

namespace rules::logic {
namespace {

constexpr std::string_view kEnter =
    "F_DUNGEON_LIMIT_CHECK DUNGEON_TID=given.1 TIME=given.2\nF_DUNGEON_SCENE_RESET DUNGEON_TID=given.1";
constexpr std::string_view kLeave = "F_DUNGEON_QUIT TIME=given.1";
constexpr std::string_view kSkip = "F_DUNGEON_ACCELERATE DUNGEON_ID=given.1 TIME=given.2";

class Dungeons : public FeatureTest {
 protected:
  void SetUp() override {
    // cd and limit_time are in seconds, while the steps take milliseconds. Of the Cave's tasks,
    // Gate and 404 never join the visit's list, and Beyond asks for 99 clears, so it stays undone.
    StartFeature(R"(G_DUNGEON G_DUNGEON_START_TIME G_DUNGEON_CLEAR_TIME_MAP F_DUNGEON_TASK_LIST
                      F_DUNGEON_OVER_FAIL_TASK_LIST DUNGEON_PLAYER_IN_BOARD)",
                 Format(R"(
table CounterTable
  Entries = 8001  type=ENTER_DUNGEON link=[Cave]
  Clears = 8002  type=CLEAR_DUNGEON link=[Cave]
table ResourcePackageTable
  ThreeStone = 22  resource=[Stone] count=[3]
table TaskTypeTable
  TaskTypeCode.DUNGEON
  TaskTypeCode.DUNGEON_FIRST
table TaskTable  type=TaskTypeCode.DUNGEON counter=[Clears] counter_value=[1]
  Loot = 101  output=TwoWood {0}
  First = 102  type=TaskTypeCode.DUNGEON_FIRST output=TenGold
  Beyond = 103  counter_value=[99]
table DungeonTable
  Cave = 1  cd=600 limit_time=300 tasks=[Loot, First, Beyond, Gate, 404]
  Crypt = 2  condition=Gate
)",
                        LootInput()));
  }

  /// What the visit's first task asks to be handed in, as the rest of its row.
  virtual std::string LootInput() const { return ""; }

  // The client's value for the skip step: the time it claims is still left.
  static Values Showing(int64_t time) { return {{ComputeUnitCode::F_DUNGEON_ACCELERATE, time}}; }
};

TEST_F(Dungeons, AVisitWithoutALimitEndsWhenItIsLeft) {
  Finish("Gate");
  ASSERT_TRUE(Try(kEnter, {2, 1000}));
  ASSERT_TRUE(Try(kLeave, {900'000}));
  // Crypt has no limit_time, so the time of leaving is stored as it is, even after 899 seconds.
  EXPECT_EQ(Stored(Prop::G_DUNGEON_CLEAR_TIME_MAP), "{2: 900000}");
}

TEST_F(Dungeons, AVisitStartsItsTasksAndPaysForThoseThatWereDone) {
  ASSERT_TRUE(Try(kEnter, {1, 1000}));
  EXPECT_EQ(Stored(Prop::F_DUNGEON_TASK_LIST), "[101, 102, 103]");
  EXPECT_EQ(Reports(), Texts{R"(dreamland_enter {"enter_location":2,"land_id":1})"});
  ASSERT_TRUE(Try("F_DUNGEON_CLEAR") && Try(kLeave, {2000}));
  // Loot is paid too but leaves no record, so it can be earned on each visit; First stays as Over
  // and is not given again.
  EXPECT_EQ(TasksText(), "102:Over");
  // 2 Wood from Loot and 10 Gold from First.
  EXPECT_EQ(Owned("Wood") + Owned("Gold"), 12);
  EXPECT_EQ(Get<Int64>(Prop::G_DUNGEON), 0);
  EXPECT_EQ(Get<Int64>(Prop::G_DUNGEON_START_TIME), 0) << "no visit is running";
  ExpectRefused(kLeave, {{"outside", {3000}}});
  // A dungeon id without a start time does not count as a visit.
  Set(Prop::G_DUNGEON, 1);
  ExpectRefused(kLeave, {{"in the cave without a visit", {3000}}});
  Set(Prop::G_DUNGEON, 0);
  ExpectRefused("F_DUNGEON_CLEAR", {{"outside"}});

  // Left at 2000 with a cooldown of 600 seconds, so 602'000 is the first moment the Cave is open
  // again.
  ASSERT_TRUE(Try(kEnter, {1, 602'000}));
  EXPECT_EQ(Stored(Prop::F_DUNGEON_TASK_LIST), "[101, 103]");
  EXPECT_EQ(Counted("Entries"), 2);
}

/// The first task asks for three stones: the player holds them when the cave is cleared, so the task is complete.
class TolledDungeons : public Dungeons {
 protected:
  std::string LootInput() const override { return "input=ThreeStone"; }
  bool Stones(int64_t change) {
    return OnWorker([&] {
      // subTidMap takes the amount as a positive number, hence the changed sign.
      return change > 0 ? Inventory().Change(0, {.addList = Inventory().Create(Id("Stone"), change)})
                        : Inventory().Change(0, {.subTidMap = {{Id("Stone"), -change}}});
    });
  }
};

TEST_F(TolledDungeons, ATaskWhoseInputIsGoneOnLeavingIsKeptForLater) {
  LogIn({{"Stone", 3}});
  ASSERT_TRUE(Try(kEnter, {1, 1000}) && Try("F_DUNGEON_CLEAR"));
  // The order matters: the stones have to be there when the cave is cleared, to complete the task,
  // and gone before leaving, when they would be taken.
  ASSERT_TRUE(Stones(-3));
  ASSERT_TRUE(Try(kLeave, {2000}));
  EXPECT_EQ(Stored(Prop::F_DUNGEON_OVER_FAIL_TASK_LIST), "[101]");
  EXPECT_EQ(Owned("Wood"), 0);
  ExpectRefused("F_DUNGEON_HANDLE_TASKS", {{"still no stones", {}, ErrorCode::F_DUNGEON_HANDLE_TASKS_TASK_OVER_FAIL}});

  ASSERT_TRUE(Stones(3));
  // Repeats the F_DUNGEON_HANDLE_TASKS that was just refused. With the stones back it takes them,
  // pays the Wood and empties the list of kept tasks.
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Owned("Wood"), 2);
  EXPECT_EQ(Owned("Stone"), 0);
  EXPECT_EQ(Stored(Prop::F_DUNGEON_OVER_FAIL_TASK_LIST) + TasksText(), "[]102:Over");
}

TEST_F(Dungeons, TheCooldownRunsFromTheLimitAndCanBeSkipped) {
  // Leaving is accepted before the first visit, though it is refused once a visit has ended and
  // G_DUNGEON is 0.
  EXPECT_TRUE(Try(kLeave, {500}));  // never entered
  // Skipping reckons a dungeon never left as left at time 0.
  ASSERT_TRUE(Try(kSkip, {1, 1000}, Showing(599'000)));
  EXPECT_EQ(Output<int64_t>(ComputeUnitCode::F_DUNGEON_ACCELERATE), 599'000);
  // The visit starts at 1000 and its limit of 300 seconds ends it at 301'000, however late the
  // player leaves. With 600 seconds of cooldown the Cave opens at 901'000, so 900'999 is still
  // refused.
  ASSERT_TRUE(Try(kEnter, {1, 1000}) && Try(kLeave, {401'000}));
  ExpectRefused(kEnter, {{"cooling", {1, 900'999}, ErrorCode::F_DUNGEON_LIMIT_CHECK_COOLING},
                         {"its task", {2, 1000}, ErrorCode::F_DUNGEON_LIMIT_CHECK_NOT_SATISFIED},
                         {"unknown", {3, 1000}, ErrorCode::F_DUNGEON_LIMIT_CHECK_PARAM_INVALID}});
  // At 801'000 there are 100'000 left. The claimed time may exceed that by a minute, so 160'000
  // passes and 160'001 does not.
  ExpectRefused(kSkip, {{"too far off", {1, 801'000}, 0, Showing(160'001)},
                        {"negative", {1, 900'000}, 0, Showing(-1)},
                        {"nothing left", {1, 901'000}, 0, Showing(0)}});

  ASSERT_TRUE(Try(kSkip, {1, 801'000}, Showing(160'000)));
  // The step grants what is really left, not the time claimed.
  EXPECT_EQ(Output<int64_t>(ComputeUnitCode::F_DUNGEON_ACCELERATE), 100'000);
  EXPECT_TRUE(Try(kEnter, {1, 801'000}));
}

}  // namespace
}  // namespace rules::logic
