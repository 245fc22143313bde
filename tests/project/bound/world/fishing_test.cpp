/*
 * Checks the providers of the fish book: its level and bonus tasks, whether an island is fully
 * discovered, and which fish belong to which island. SetUp installs levels, tasks, fish and pools
 * whose rows are out of order or point to missing rows on purpose, so that the results show which
 * order and which gaps a provider respects. Tests change counters, tasks and the list of found
 * fish on the worker, then settle and step before they read. Numbers bound directly are changed in
 * place and need just a step.
 */
#include "binding/provider/storage/storage.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/fishing.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using binding::NumbersOf;

/// Levels at 0, 100 and 300 points; the second and third carry a task, the first a negative id that is none. Island 1
/// has its own pool of carp and perch, and shares a pool of pike, which island 2 lists with weight 0.
class Fishing : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    // Pool 61 names fish 59, which has no row. Fish 51 is in both pools of island 1, so a list of
    // that island's fish has to merge them.
    Install(R"(
      table CounterTypeTable
        CounterTypeCode.FISH_BOOK_POINT
      table CounterTable
        BookPoints = 9001  type=CounterTypeCode.FISH_BOOK_POINT
      table TaskTable
        First = 81
        Second = 82
        Third = 83
      table FishBookLevelTable
        3  level_point=300 relate_task=Third
        1  level_point=0 relate_task=-5
        2  level_point=100 relate_task=Second
        4  level_point=100000 relate_task=First
      table FishTable
        Carp = 51
        Perch = 52
        Pike = 53
      table FishPoolTable
        Own = 61  type=FishPoolTypeCode.EXCLUSIVE fish=[51, 52, 59] weight=[1, 1, 1]
        Shared = 62  type=FishPoolTypeCode.SHARED fish=[53, 51] weight=[1, 1]
        Barren = 63  type=FishPoolTypeCode.SHARED fish=[53] weight=[0]
      table IslandFishPoolTable
        2  fish_pool=[Barren]
        1  fish_pool=[Own, Shared]
      properties Book = 1
        UNLOCK_FISH_LIST
    )");
    Step(3);
  }
  void Over(Named task) {
    // The game tells of the change itself, once: a second telling would hide a provider that misses the first.
    CommitOnWorker([&] { Tasks().GetTask(Id(task))->SetState(TaskState::Over); });
    Settle();
    Step();
  }
};

TEST_F(Fishing, TheBookLevelWalksTheThresholdsInTableOrder) {
  struct Case {
    int64_t points, level, inLevel, span;
    bool top;
  };
  // In table order the thresholds are 300, 0, 100, 100000: the walk stops at the first one above the points.
  const Case cases[] = {{50, 0, 50, 300, false}, {300, 3, 200, 99'900, false}, {100'000, 4, 1, 1, true}};
  for (const Case& c : cases) {
    LogIn({}, {}, {{"BookPoints", c.points}});
    const auto inLevel = AddBound<DPStorageForInt64>("DPStorageForInt64");
    const auto span = AddBound<DPStorageForInt64>("DPStorageForInt64");
    const auto top = AddBound<DPStorageForBool>("DPStorageForBool");
    // The storages are made first because the level provider writes its side results into them;
    // they are read after it is bound.
    const auto level = AddBound("DPFishBookLevel",
                                {{"inLevelPointStorage", inLevel}, {"levelUpPointStorage", span}, {"isMaxLevel", top}});
    EXPECT_EQ(Shown<Int64>(level), c.level) << c.points;
    EXPECT_EQ(Shown<Int64>(inLevel), c.inLevel) << c.points;
    EXPECT_EQ(Shown<Int64>(span), c.span) << c.points;
    EXPECT_EQ(Shown<Boolean>(top), c.top) << c.points;
  }
}

TEST_F(Fishing, TheTopStaysMarkedWhenThePointsFallBack) {
  LogIn({}, {}, {{"BookPoints", 100'000}});
  const auto top = AddBound<DPStorageForBool>("DPStorageForBool");
  // Only the storage for the top is bound here; the level works without the other two.
  const auto level = AddBound("DPFishBookLevel", {{"isMaxLevel", top}});
  ASSERT_EQ(Shown<Int64>(level), 4);
  ASSERT_TRUE(Shown<Boolean>(top));
  OnWorker([&] {
    TransactionScope transaction;
    // The counter is changed inside a transaction on the worker, and the step that follows brings
    // the new points to the bound provider.
    TaskCounterManager::Instance()->GetCounter(Id("BookPoints"))->SetValue(50);
    transaction.Commit(false);
  });
  Step();
  EXPECT_EQ(Shown<Int64>(level), 0);
  // Falling back to 50 points takes the level to 0 but does not clear the mark in the storage.
  EXPECT_TRUE(Shown<Boolean>(top));
}

TEST_F(Fishing, BonusLevelsAndTheNextLevelTaskFollowTheTasks) {
  // The bonus levels keep the order of the table, 3, 2, 4, and level 1 is left out because its
  // task id is negative.
  EXPECT_EQ(NumbersOf(AddBound("DPFishBonusList")), (std::vector<int64_t>{3, 2, 4}));
  LogIn({}, {MakeTask(81), MakeTask(82, TaskState::Over), MakeTask(83)});
  // By level tid: 2 (Second, over), 3 (Third), 4 (First).
  const auto next = AddBound("DPNextUnoveredFishLevelTask");
  // The search goes by level tid, not by table order: level 2 is skipped because its task is over,
  // so level 3 gives the task.
  EXPECT_EQ(Shown<Int64>(next), Id("Third"));
  // The task of level 4 ends first. That must not disturb the shown task, and it leaves no open
  // task once the third is over.
  Over("First");
  EXPECT_EQ(Shown<Int64>(next), Id("Third")) << "another task";
  Over("Third");
  EXPECT_EQ(Shown<Int64>(next), 0) << "the one after the third was over already";
}

TEST_F(Fishing, AnIslandIsDiscoveredWhenEveryFishOfItsOwnPoolsIs) {
  const Ref<Int64> island = Int64::New(1);
  const auto state = AddBound("DPFishDiscoverStateByIsland",
                              {{"entityDataProvider", Given(Subject())}, {"islandIdProvider", Given(island)}});
  EXPECT_FALSE(Shown<Boolean>(state)) << "no list yet";
  const Ref<List<Int64>> found = List<Int64>::New(std::vector<int64_t>{51});
  // The property holds this very list, so later additions to it reach the provider without setting
  // the property again.
  Set(logic::DynamicPropertyCode::UNLOCK_FISH_LIST, Ref<Object>(found));
  Step(2);
  EXPECT_FALSE(Shown<Boolean>(state)) << "the perch is missing";
  // Fish 52 completes the island: its own pool asks for 51 and 52, while 59 has no row and 53 is
  // in a shared pool.
  CommitOnWorker([&] { found->AddItem(Int64::New(52)); });
  Settle();
  Step(2);
  EXPECT_TRUE(Shown<Boolean>(state)) << "59 is no fish, and the shared pike does not count";
  int assigned = 0;
  // The answer is True before and after, so counting the writes to the provider's value is the way
  // to see that it was tested again.
  const Subscription sets = Boolean::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<bool>> target, bool, bool) { assigned += Same(target, state->Value()); });
  CommitOnWorker([&] {
    found->AddItem(Int64::New(53));
    found->AddItem(Int64::New(54));
  });
  Settle();
  Step(2);
  EXPECT_EQ(assigned, 2) << "each fish added tests again, also two in one frame";
  // This takes fish 51, which the island needs, out of the list; the state still stays True and is
  // not written.
  CommitOnWorker([&] { found->DelItem(0); });
  Settle();
  Step(2);
  EXPECT_EQ(assigned, 2) << "a deletion is not looked at";
  EXPECT_TRUE(Shown<Boolean>(state));
  // Without pools there is no fish that could be missing, so the island counts as discovered.
  island->SetValue(7);
  Step();
  EXPECT_TRUE(Shown<Boolean>(state)) << "an island without pools";
}

TEST_F(Fishing, IslandsAndTheirFish) {
  const Ref<Int64> island = Int64::New(1);
  const auto fishOfIsland = AddBound("DPFishIslandFishList", {{"dataProvider", Given(island)}});
  // The pools are joined in their order. Fish 51 from the shared pool is already listed and 59 has
  // no row, so three fish remain.
  EXPECT_EQ(NumbersOf(fishOfIsland), (std::vector<int64_t>{51, 52, 53}));
  const Ptr<Object> ofFirst = fishOfIsland->Value();
  island->SetValue(99);
  Step();
  EXPECT_TRUE(NumbersOf(fishOfIsland).empty());
  EXPECT_FALSE(Same(ofFirst, fishOfIsland->Value())) << "another island makes a new list";
  const Ref<Int64> fish = Int64::New(53);
  const auto islands = AddBound("DPFishIslandList", {{"dataProvider", Given(fish)}});
  EXPECT_EQ(NumbersOf(islands), std::vector<int64_t>{1}) << "island 2 holds it with weight 0";
  fish->SetValue(99);
  Step();
  EXPECT_TRUE(NumbersOf(islands).empty());
}

TEST_F(Fishing, AnotherFishListsItsIslandsAnew) {
  // Replaces the islands of SetUp, so that fish 52 and 53 lead to different islands, each with
  // exactly one entry.
  InstallTable<IslandFishPoolTable>(R"({"1": {"tid": 1, "fish_pool": [61]}, "3": {"tid": 3, "fish_pool": [62]}})");
  const Ref<Int64> fish = Int64::New(52);
  const auto islands = AddBound("DPFishIslandList", {{"dataProvider", Given(fish)}});
  ASSERT_EQ(NumbersOf(islands), std::vector<int64_t>{1});
  const Ptr<Object> list = islands->Value();
  // Held on to in order to see that a refill puts new elements into the list and does not write
  // over the old ones.
  const Ref<Int64> first = Cast<List<Int64>>(list)->GetItem(0);
  fish->SetValue(53);
  Step();
  EXPECT_EQ(NumbersOf(islands), std::vector<int64_t>{3});
  EXPECT_TRUE(Same(list, islands->Value())) << "another fish refills the same list";
  EXPECT_EQ(first->Value(), 1) << "an island of the last fish keeps its tid";
}

TEST_F(Fishing, APoolThatIsNotThereHoldsNoFish) {
  // Island 3 names pool 999, which has no row; it is passed over, and island 1 is still found
  // through pool 61.
  InstallTable<IslandFishPoolTable>(R"({"1": {"tid": 1, "fish_pool": [61]}, "3": {"tid": 3, "fish_pool": [999]}})");
  const auto islands = AddBound("DPFishIslandList", {{"dataProvider", Given(Int64::New(51))}});
  EXPECT_EQ(NumbersOf(islands), std::vector<int64_t>{1});
}

}  // namespace
}  // namespace project
