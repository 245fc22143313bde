/*
 * Checks that invincibility, open-ended or timed, is switched on and off exactly once for each
 * run. The tests fire the effect directly and record the calls to the fight's InvincibleSetter, so
 * a repeated or missing switch shows up in the list of states.
 */
#include "fight_scene/common.h"
#include "fight_scene/fight.h"
#include "support/fight_scene/probe_nodes.h"

namespace fight_scene {
namespace {

TEST_F(FightTest, InvincibilityThatIsOnDoesNotStartAgain) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Fight.Effect.FightEffectInvincible", "id": 10}]})");
  std::vector<bool> states;
  fight->InvincibleSetter = [&](Fight::Attribute&, bool state) { states.push_back(state); };
  Ptr<FightEffect> effect = fight->AbilityList()[0]->Effects()[0];
  EXPECT_TRUE(effect->Fire(Now()));
  EXPECT_FALSE(effect->Fire(Now())) << "it is on already";
  EXPECT_TRUE(effect->Over());
  // A refused fire must not reach the setter either, or the list would read true, true, false.
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

TEST_F(FightTest, InvincibilityLastsItsTimeAndAnEarlyEndStopsTheOldTimer) {
  auto fight = FightOf(*this, R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Fight.Effect.FightEffectInvincibleByTime", "id": 10, "duration": 1000}]})");
  std::vector<bool> states;
  fight->InvincibleSetter = [&](Fight::Attribute&, bool state) { states.push_back(state); };
  Ptr<FightEffect> effect = fight->AbilityList()[0]->Effects()[0];
  EXPECT_TRUE(effect->Fire(Now())) << "it says that it fired";
  EXPECT_FALSE(effect->Fire(Now())) << "and, on already, that it did not fire again";
  StepSeconds(1.2);
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  effect->Fire(Now());
  StepSeconds(0.3);
  EXPECT_TRUE(effect->Over()) << "it says that it ended";
  EXPECT_FALSE(effect->Over()) << "and that it had ended already";
  // Fired again at 1500 ms, while the run ended early had begun at 1200. A timer left from it
  // would strike at 2200, before the check at 2300; the new run ends at 2500, which adds the sixth
  // state by 2700.
  effect->Fire(Now());
  StepSeconds(0.8);
  EXPECT_EQ(states, (std::vector<bool>{true, false, true, false, true})) << "the first run's timer is gone";
  StepSeconds(0.4);
  EXPECT_EQ(states.size(), 6u);
}

}  // namespace
}  // namespace fight_scene
