#include "fight_scene/ability/ability.h"
#include "fight_scene/common.h"

#include "support/fight_scene/probe_nodes.h"

namespace fight_scene {
namespace {

TEST_F(FightTest, OnlyAnAbilityUnderWayEndsAndSaysSo) {
  auto fight = Make<Fight>();
  auto ability = Attach(*fight, 1, {NodeOf<MainEffect>(2)});
  int overs = 0;
  ability->OverEvent.Add([&](Ptr<Ability>) { ++overs; });
  EXPECT_FALSE(ability->Over()) << "not under way: nothing ended";
  EXPECT_EQ(overs, 0);
  ASSERT_EQ(ability->Fire(Now()), Ability::Status::Success);
  EXPECT_TRUE(ability->Over());
  EXPECT_FALSE(ability->FireState());
  EXPECT_FALSE(ability->Over()) << "it ended once";
  EXPECT_EQ(overs, 1);
  ASSERT_EQ(ability->Fire(Now()), Ability::Status::Success);
  EXPECT_TRUE(ability->FireState()) << "a fire in the millisecond of the end still comes after it";
  EXPECT_GT(ability->FireTime(), ability->OverTime());
}

}  // namespace
}  // namespace fight_scene
