/*
 * Checks providers that read entities: one counts those of a tid, the others show the icon and
 * name belonging to an entity's level. Entities are added and removed through the game logic, and
 * Settle must run before a provider is read, so that the change has reached it.
 */
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

using EntityCount = GameLogicTest;

TEST_F(EntityCount, FollowsTheEntitiesOfItsTidUntilTheLastIsGone) {
  constexpr Tid kMill = 500, kWell = 501;
  const Ref<Entity> first = AddEntity(kMill);
  const Ptr<DataProvider> count =
      AddBound<DataProvider>("Project.Tarnwick.DataProvider.DPEntityCount", {{"entityTid", kMill}});
  Settle();
  EXPECT_EQ(Shown<Int64>(count), 1);

  const Ref<Entity> second = AddEntity(kMill);
  AddEntity(kWell);
  Settle();
  EXPECT_EQ(Shown<Int64>(count), 2);
  // Sets of the very object that holds the count are tallied, so even writing the same number
  // again would be noticed.
  int assigned = 0;
  const Subscription sets = Int64::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t) { assigned += Same(target, count->Value()); });
  const Ref<Entity> other = AddEntity(kWell);
  OnWorker([&] { Manager().RemoveEntity(other->Uid()); });
  Settle();
  EXPECT_EQ(assigned, 0) << "entities of another tid leave the count alone";
  // Both go in one worker call, so the count falls from 2 to 0 without a settled 1 between them.
  OnWorker([&] {
    Manager().RemoveEntity(first->Uid());
    Manager().RemoveEntity(second->Uid());
  });
  Settle();
  EXPECT_EQ(Shown<Int64>(count), 0) << "the last one is gone";
}

// An entity's icon and name are those of its level; a level beyond the list reads its last entry. Another entity is
// read afresh.
TEST_F(EntityCount, AnEntityShowsTheIconAndNameOfItsLevel) {
  Install(R"(
    table EntityInfoTable
      500  level=[1, 2, 5] name=[701, 702, 705] icon=["mill1", "mill2", "mill5"]
  )");
  Step(3);
  const auto at = [&](int64_t level) { return AddEntity(500, {{tarnwick::table::DynamicPropertyCode::LEVEL, level}}); };
  const Ptr<binding::GivenProvider> mill = Given(at(2));
  const auto icon = AddBound("Project.Tarnwick.DataProvider.DPEntityIcon", {{"dpEntity", mill}});
  const auto name = AddBound("Project.Tarnwick.DataProvider.DPEntityName", {{"dpEntity", mill}});
  EXPECT_EQ(Shown<String>(icon), "mill2");
  EXPECT_EQ(Shown<Int64>(name), 702);
  // Level 9 lies beyond the three entries and reads the last, mill5; level 1 reads the first.
  for (const auto& [level, expected] : {std::pair{int64_t{9}, "mill5"}, std::pair{int64_t{1}, "mill1"}}) {
    mill->Give(at(level));
    Settle();
    EXPECT_EQ(Shown<String>(icon), expected) << level;
  }
  // The name was not read inside the loop, yet it has followed the last entity given, of level 1.
  EXPECT_EQ(Shown<Int64>(name), 701);
}

}  // namespace
}  // namespace project
