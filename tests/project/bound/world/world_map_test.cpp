/*
 * Tests the provider that maps cells of the sea map to the islands visible on them. Each test
 * binds it to the base entity and to island 1, whose sea area, 10, decides which islands belong.
 * Tests then change one of two inputs: the base entity's random-island map, edited in transactions
 * on the worker, or the tasks and counters that open and close islands. Cells are compared in the
 * dictionary's order, so expectations depend on which cell came first as well as on which island
 * holds it.
 */
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_task.pb.h"
#include "support/orvanta/memory_tasks.h"
#include "support/rules/game_tasks.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "world_fixture.h"

namespace project {
namespace {

using Prop = logic::DynamicPropertyCode;
using RandomMap = Dictionary<int64_t, List<Vector2Int>>;
using Cells = std::vector<std::pair<Vec2i, int64_t>>;

/// Sea area 10: island 1 is open, 2 waits on task 31, 4 on 31 and closes with 51, 3 is random and closes with 51, 9
/// waits on task 32 and 8 on the condition 33, which two catches reach; 7 is random and not yet placed.
class WorldMap : public WorldTest {
 protected:
  void SetUp() override {
    // Values beside a table's name serve the rows that don't give their own: the tasks want 9
    // catches except 33, which wants 2, and the islands lie in sea area 10 except 5.
    StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  31
  51
  32
  33  type=TaskTypeCode.CONDITION counter_value=[2]
table IslandTable  sea_area=10
  1  position=[1, 1]
  2  position=[2, 2] unlock_condition=31
  3  position=[9, 9] type=IslandTypeCode.RANDOM shutdown=51
  4  position=[4, 4] unlock_condition=31 shutdown=51
  5  position=[5, 5] sea_area=20
  9  position=[0, 9] unlock_condition=32
  8  position=[8, 1] unlock_condition=33
  7  position=[0, 0] type=IslandTypeCode.RANDOM
)");
    LogIn();
    // Island 3 gets two cells, the second being table island 1's own, so that the overlap can be
    // tested. Island 5 belongs to area 20 and must stay out of the map.
    PutRandom(Islands{{3, {{3, 3}, {1, 1}}}, {5, {{8, 8}}}});
  }
  using Islands = std::vector<std::pair<Tid, std::vector<Vec2i>>>;
  /// Gives the base entity its random-island map, or takes it away.
  void PutRandom(const std::optional<Islands>& islands) {
    // The edit is committed on the worker first; Digest() and Step() then follow, so a test can
    // read the provider as soon as this returns.
    OnWorker([&] {
      TransactionScope transaction;
      const Ref<PropertyMap> properties = TarnwickManager::Instance()->GetEntity(kBaseUid)->DynamicPropertyMap();
      if (islands) {
        const Ref<RandomMap> random = RandomMap::New();
        for (const auto& [island, cells] : *islands) random->SetItem(island, PositionsOf(cells));
        properties->SetItem(Prop::F_BASE_RANDOM_ISLAND_MAP, random);
      } else {
        // The whole property goes, which is a different input from an empty map: the provider is
        // left with no random map at all.
        properties->DelItem(Prop::F_BASE_RANDOM_ISLAND_MAP);
      }
      transaction.Commit(false);
    });
    Digest();
    Step();
  }
  static Ref<List<Vector2Int>> PositionsOf(const std::vector<Vec2i>& cells) {
    const Ref<List<Vector2Int>> positions = List<Vector2Int>::New();
    for (const Vec2i cell : cells) positions->AddItem(Vector2Int::New(cell));
    return positions;
  }
  // Changes the map that the base entity already has, where PutRandom swaps in a new one. The
  // property must be there, since the result of the lookup is dereferenced.
  void EditRandom(const std::function<void(RandomMap&)>& edit) {
    OnWorker([&] {
      TransactionScope transaction;
      edit(*TarnwickManager::Instance()->GetEntity(kBaseUid)->GetDynamicProperty<RandomMap>(
          Prop::F_BASE_RANDOM_ISLAND_MAP));
      transaction.Commit(false);
    });
    Digest();
    Step();
  }
  static Cells CellsOf(Ptr<DataProvider> provider) {
    Cells cells;
    for (const auto& [cell, island] : *Cast<Dictionary<Vec2i, Int64>>(provider->Value())) {
      cells.emplace_back(cell, island->Value());
    }
    return cells;
  }
};

TEST_F(WorldMap, IslandsAppearOnTheirCellsAsTheyUnlockAndGoWhenTheyClose) {
  const auto base = AddBound("DPEntityByUid", {{"dataProvider", Given(Int64::New(kBaseUid))}});
  const auto map =
      AddBound("DPVisibleIslandPositionTidMap", {{"dataProvider", base}, {"isLandDataProvider", Given(Int64::New(1))}});
  // Kept for the last check, that every change along the way was made in this same dictionary.
  const Ptr<Object> value = map->Value();
  EXPECT_EQ(CellsOf(map), (Cells{{{3, 3}, 3}, {{1, 1}, 1}}))
      << "a table island takes the cell of a random one; another sea area's random island is left out";

  // Islands 2 and 4 both wait on task 31, so its end adds the two of them at once.
  Push(31, kOver);
  EXPECT_EQ(CellsOf(map), (Cells{{{3, 3}, 3}, {{1, 1}, 1}, {{2, 2}, 2}, {{4, 4}, 4}}));
  EditRandom([&](RandomMap& random) { random.GetItem(3)->AddItem(Vector2Int::New(Vec2i{7, 7})); });
  EditRandom([&](RandomMap& random) { random.SetItem(6, PositionsOf({{6, 6}})); });
  EXPECT_EQ(CellsOf(map), (Cells{{{3, 3}, 3}, {{1, 1}, 1}, {{2, 2}, 2}, {{4, 4}, 4}, {{7, 7}, 3}}))
      << "an island without a row is not shown";

  const auto cellOf = [&](Vec2i cell) { return Cast<Dictionary<Vec2i, Int64>>(map->Value())->GetItem(cell); };
  // These are taken while their cells are still in the map. The cells are removed below, and the
  // held values must go on reading 4, 3 and 1.
  const Ref<Int64> four = cellOf({4, 4}), seven = cellOf({7, 7}), one = cellOf({1, 1});
  // Task 51 closes islands 3 and 4, so {3, 3}, {7, 7} and {4, 4} go. Cell {1, 1} is in island 3's
  // list too, but it shows island 1 and so stays.
  Push(51, kOver);
  EXPECT_EQ(CellsOf(map), (Cells{{{1, 1}, 1}, {{2, 2}, 2}})) << "closed: every cell of the random island goes";
  EXPECT_EQ(four->Value(), 4) << "a cell taken out is left whole for whoever holds it";
  EXPECT_EQ(seven->Value(), 3);
  EditRandom([&](RandomMap& random) { random.GetItem(3)->AddItem(Vector2Int::New(Vec2i{0, 5})); });
  EXPECT_EQ(CellsOf(map), (Cells{{{1, 1}, 1}, {{2, 2}, 2}})) << "and it stays away";
  // Island 3's list is now {3, 3}, {1, 1}, {7, 7}, {0, 5}, so index 1 is the cell {1, 1}. Table
  // island 1 disappears with it, although island 3 itself is closed.
  EditRandom([&](RandomMap& random) { random.GetItem(3)->DelItem(1); });
  EXPECT_EQ(CellsOf(map), (Cells{{{2, 2}, 2}})) << "removing a cell removes whichever island is on it";
  EXPECT_EQ(one->Value(), 1);
  EXPECT_TRUE(Same(value, map->Value()));
}

// Only a condition is done once complete: an island waiting on another task waits for it to be over, and a task that
// the tables lack is let be.
TEST_F(WorldMap, ACompleteTaskUnlocksOnlyAsAConditionAndOneWithoutARowNothing) {
  const auto base = AddBound("DPEntityByUid", {{"dataProvider", Given(Int64::New(kBaseUid))}});
  const auto map =
      AddBound("DPVisibleIslandPositionTidMap", {{"dataProvider", base}, {"isLandDataProvider", Given(Int64::New(1))}});
  const Cells before{{{3, 3}, 3}, {{1, 1}, 1}};
  EXPECT_EQ(CellsOf(map), before);
  // Task 32 is started but not over, which gives the loop below a task to fetch from the manager.
  Push(32, kStart);
  for (const Ref<Task>& task : {TaskManager::Instance()->GetTask(32), orvanta::MakeTask(99)}) {
    ASSERT_TRUE(task);
    TaskHandleAutoComplete::TaskCompleteEvent.Raise(task);  // as when its counts are reached
  }
  Step();
  EXPECT_EQ(CellsOf(map), before) << "complete, not over";
  Push(32, kOver);
  EXPECT_EQ(CellsOf(map), (Cells{{{3, 3}, 3}, {{1, 1}, 1}, {{0, 9}, 9}}));

  // A count of 2 is just what condition 33 asks for and well short of the 9 that the other tasks
  // want, so only island 8 opens.
  pb::net_counter_change catches;
  catches.set_counter_id(rules::kCatches);
  catches.set_value(2);
  server.Push(Port::CounterChangeAdd.id, catches);
  Digest();
  Step();
  EXPECT_EQ(CellsOf(map), (Cells{{{3, 3}, 3}, {{1, 1}, 1}, {{0, 9}, 9}, {{8, 1}, 8}}))
      << "a condition has no states: its completion is all there is";
}

TEST_F(WorldMap, TheRandomIslandsMayArriveAndLeaveWhole) {
  PutRandom(std::nullopt);
  const auto base = AddBound("DPEntityByUid", {{"dataProvider", Given(Int64::New(kBaseUid))}});
  const auto map =
      AddBound("DPVisibleIslandPositionTidMap", {{"dataProvider", base}, {"isLandDataProvider", Given(Int64::New(1))}});
  EXPECT_EQ(CellsOf(map), (Cells{{{1, 1}, 1}}));
  PutRandom(Islands{{3, {{3, 3}}}});
  // Island 1 comes first this time because it was in the map before island 3 was placed; in the
  // other tests island 3 took its cells first.
  EXPECT_EQ(CellsOf(map), (Cells{{{1, 1}, 1}, {{3, 3}, 3}}));
  PutRandom(std::nullopt);
  EXPECT_EQ(CellsOf(map), (Cells{{{1, 1}, 1}}));
}

TEST_F(WorldMap, ARandomIslandPlacedOrTakenAwayLaterTakesOrGivesUpItsCells) {
  const auto base = AddBound("DPEntityByUid", {{"dataProvider", Given(Int64::New(kBaseUid))}});
  const auto map =
      AddBound("DPVisibleIslandPositionTidMap", {{"dataProvider", base}, {"isLandDataProvider", Given(Int64::New(1))}});
  ASSERT_EQ(CellsOf(map), (Cells{{{3, 3}, 3}, {{1, 1}, 1}}));
  // Island 7 has had a table row from the start but no cells; now both of its cells map to it.
  EditRandom([&](RandomMap& random) { random.SetItem(7, PositionsOf({{6, 6}, {6, 7}})); });
  EXPECT_EQ(CellsOf(map), (Cells{{{3, 3}, 3}, {{1, 1}, 1}, {{6, 6}, 7}, {{6, 7}, 7}}));
  // Cell {1, 1} goes as well, although it showed island 1: removal follows the cells in island 3's
  // list, and the table island is not put back.
  EditRandom([&](RandomMap& random) { random.DelItem(3); });
  EXPECT_EQ(CellsOf(map), (Cells{{{6, 6}, 7}, {{6, 7}, 7}})) << "every cell of island 3 goes";
}

}  // namespace
}  // namespace project
