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
  int assigned = 0;
  const Subscription sets = Int64::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t) { assigned += Same(target, count->Value()); });
  const Ref<Entity> other = AddEntity(kWell);
  OnWorker([&] { Manager().RemoveEntity(other->Uid()); });
  Settle();
  EXPECT_EQ(assigned, 0) << "entities of another tid leave the count alone";
  OnWorker([&] {
    Manager().RemoveEntity(first->Uid());
    Manager().RemoveEntity(second->Uid());
  });
  Settle();
  EXPECT_EQ(Shown<Int64>(count), 0) << "the last one is gone";
}

}  // namespace
}  // namespace project
