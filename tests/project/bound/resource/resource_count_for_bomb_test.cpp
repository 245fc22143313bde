/*
 * Checks that the bomb count shown is the stack's count less the throws registered in advance for
 * that stack's uid, held at 0 or above, and that it follows changes to either number.
 */
#include "orvanta/resource/resource.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

class BombCounts : public BindingTest {
 protected:
  void SetUp() override { Start<TransactionManager, binding::BindingDriver, FightPersistenceDataManager>(); }
};

TEST_F(BombCounts, TheCountLeavesOutThrowsOnTheirWayAndNeverGoesBelowZero) {
  const Ref<Resource> bombs = Resource::New(41, 7, 3);
  const auto left =
      AddBound("Project.Tarnwick.DataDecorator.DDCalcResourceCountForBomb", {{"dataProvider", Given(bombs)}});
  EXPECT_EQ(Shown<Int64>(left), 3);
  const Ptr<FightPersistenceDataManager> state = FightPersistenceDataManager::Instance();
  // Throws are keyed by the stack's uid, 41, not its tid, 7. Two of them leave 3 - 2 = 1.
  state->PreSub(41);
  state->PreSub(41);
  Step();
  EXPECT_EQ(Shown<Int64>(left), 1);
  state->PreSub(99);  // another stack
  Step();
  EXPECT_EQ(Shown<Int64>(left), 1);
  // 1 - 2 would be -1. Both throws stay registered, so cancelling them brings back the full 1.
  bombs->SetCount(1);
  Step();
  EXPECT_EQ(Shown<Int64>(left), 0) << "never below zero";
  state->CancelPreSub(41);
  state->CancelPreSub(41);
  Step();
  EXPECT_EQ(Shown<Int64>(left), 1);
}

}  // namespace
}  // namespace project
