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

// The first of a kind that it awaits frees its siblings of that kind, which are then no longer heard: one that fires
// later, once its own wait opens, does not end a passive ability, which lasts as long as its fight.
TEST_F(FightTest, ASiblingThatIsNoLongerAwaitedFiresWithoutEndingAPassiveAbility) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "isPassivity": true, "children": [10, 20]},
    {"$type": "Tests.Fight.OneOfAKindWait", "id": 10},
    {"$type": "Tests.Fight.OneOfAKindWait", "id": 20, "children": [21]},
    {"$type": "Tests.Fight.ClosedWait", "id": 21}]})");
  Ptr<Ability> ability = fight->AbilityList()[0];
  const auto first = Cast<WaitingEffect>(ability->GetChild(10)), late = Cast<WaitingEffect>(ability->GetChild(20));
  int fires = 0;
  ability->FireEvent.Add([&](Ptr<Ability>) { ++fires; });
  ASSERT_TRUE(ability->WaitingState()) << "it fired as it was initialised, and waits for both";
  first->Finish();
  EXPECT_EQ(fires, 1);
  EXPECT_FALSE(ability->WaitingState()) << "one of the kind was enough";
  late->WaitLimits()[0]->WaitOver();
  ASSERT_TRUE(late->WaitFireState());
  late->Finish();
  EXPECT_TRUE(ability->FireState());
  EXPECT_EQ(fires, 1);
  fight->Dispose();
}

// An effect is awaited for one fire: once that has come, its later fires within the same run do not fire the ability
// again.
TEST_F(FightTest, AnAwaitedEffectThatFiresAgainDoesNotFireItsAbilityAgain) {
  auto fight = Make<Fight>();
  auto ability = Attach(*fight, 1, {NodeOf<WaitingEffect>(2), NodeOf<MainEffect>(3)});
  const auto awaited = Cast<WaitingEffect>(ability->GetChild(2));
  int fires = 0;
  ability->FireEvent.Add([&](Ptr<Ability>) { ++fires; });
  ASSERT_EQ(ability->Fire(Now()), Ability::Status::Waiting);
  awaited->Finish();
  ASSERT_EQ(fires, 1);
  awaited->Over();
  ASSERT_TRUE(awaited->Fire(Now()));
  awaited->Finish();
  EXPECT_EQ(fires, 1);
  EXPECT_TRUE(ability->FireState()) << "its main effect fires on";
  ability->Cancel();
}

// One awaited effect that tells of its fire within its own fire call, and yet fails, leaves the others awaited.
TEST_F(FightTest, AnEffectThatFailsAfterTellingOfItsFireLeavesItsSiblingsAwaited) {
  auto fight = Make<Fight>();
  auto ability = Attach(*fight, 1, {NodeOf<WaitingEffect>(2), NodeOf<HastyEffect>(3)});
  int fires = 0;
  ability->FireEvent.Add([&](Ptr<Ability>) { ++fires; });
  EXPECT_EQ(ability->Fire(Now()), Ability::Status::Waiting);
  EXPECT_EQ(fires, 0);
  Cast<WaitingEffect>(ability->GetChild(2))->Finish();
  EXPECT_EQ(fires, 1);
}

// An effect whose wait the ability awaited is heard for that one fire: in the next run, where it fires at once, its
// fire does not end the ability before the main effect has started.
TEST_F(FightTest, AnEffectAwaitedInOneRunIsNotHeardInTheNext) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 20]},
    {"$type": "Tests.Fight.MainEffect", "id": 10},
    {"$type": "Tests.Fight.ProbeEffect", "id": 20, "children": [21]},
    {"$type": "Tests.Fight.GateWait", "id": 21}]})");
  Ptr<Ability> ability = fight->AbilityList()[0];
  const Ptr<FightEffect> late = Cast<FightEffect>(ability->GetChild(20));
  const auto gate = Cast<GateWait>(late->WaitLimits()[0]);
  ASSERT_EQ(ability->Fire(Now()), Ability::Status::Waiting);
  gate->WaitOver();
  ASSERT_TRUE(late->FireState());
  ASSERT_TRUE(ability->Over());
  gate->shut = false;
  EXPECT_EQ(ability->Fire(Now()), Ability::Status::Success);
  EXPECT_TRUE(ability->FireState());
  ability->Cancel();
}

// An ability that ends while it waits for an effect's fire is not fired when that fire comes.
TEST_F(FightTest, AnAbilityThatEndsWhileItWaitsIsNotFiredByTheFireItAwaited) {
  auto fight = Make<Fight>();
  auto ability = Attach(*fight, 1, {NodeOf<WaitingEffect>(2)});
  int fires = 0;
  ability->FireEvent.Add([&](Ptr<Ability>) { ++fires; });
  ASSERT_EQ(ability->Fire(Now()), Ability::Status::Waiting);
  ability->Cancel();
  EXPECT_FALSE(ability->WaitingState()) << "it waits for nothing once it has ended";
  Cast<WaitingEffect>(ability->GetChild(2))->Finish();
  EXPECT_EQ(fires, 0);
  EXPECT_FALSE(ability->FireState());
}

// An effect that the ability awaits is asked to fire once a run: not again when the ability fires on its fire.
TEST_F(FightTest, AnAwaitedEffectIsAskedToFireOnceARun) {
  auto fight = Make<Fight>();
  auto awaited = NodeOf<WaitingEffect>(2, &journal);
  awaited->noteTries = true;
  auto ability = Attach(*fight, 1, {awaited, NodeOf<MainEffect>(3)});
  ASSERT_EQ(ability->Fire(Now()), Ability::Status::Waiting);
  Cast<WaitingEffect>(ability->GetChild(2))->Finish();
  EXPECT_THAT(journal, testing::ElementsAre("try:2"));
  ability->Cancel();
}

// An effect that ends has its ability end at the end of the frame, but only an ability that is still in a fight then.
TEST_F(FightTest, AnEndedMainEffectEndsOnlyAnAbilityStillInAFight) {
  auto fight = Make<Fight>();
  auto kept = Attach(*fight, 1, {NodeOf<MainEffect>(2)});
  auto left = Attach(*fight, 3, {NodeOf<MainEffect>(4)});
  for (const Ref<Ability>& ability : {kept, left}) ASSERT_EQ(ability->Fire(Now()), Ability::Status::Success);
  ASSERT_TRUE(Cast<FightEffect>(kept->GetChild(2))->Over());
  ASSERT_TRUE(Cast<FightEffect>(left->GetChild(4))->Over());
  left->RemoveFromTarget();
  StepFrames();
  EXPECT_FALSE(kept->FireState());
  EXPECT_TRUE(left->FireState()) << "it left its fight before the frame ended";
  left->Cancel();
}

}  // namespace
}  // namespace fight_scene
