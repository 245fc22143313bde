/*
 * Runs small ability graphs, written as JSON in each test, through a Fight and checks two effects
 * that reach beyond their own ability: one fires another ability again after each end, the other
 * overrides a global boolean while it fires. A test builds its fight with the fixture, fires the
 * first ability at the runtime's current time, then moves time or ends the ability and looks at
 * what is left. Each flag test has an id of its own, written both as a constant and inside the
 * JSON, and the two must agree.
 */
#include "engine/assets/asset_kinds.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/fight.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/time/time.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "rules/logic/general/global_variables.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

using fight_scene::container::Ability;

class StructuralEffectsTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override { Start(); }

  // Only the abilities asset is given to the fight; the other two arguments of `Initialize` stay
  // null.
  Ref<fight_scene::Fight> FightOf(std::string_view text) {
    auto asset = fight_scene::asset::AbilitiesAsset::Read(engine::AssetFile{"test.abilities", std::string(text)});
    auto made = Make<fight_scene::Fight>();
    made->Initialize(nullptr, Cast<fight_scene::asset::AbilitiesAsset>(asset), nullptr);
    Settle();
    return made;
  }
  int64_t Now() const { return orvanta::Time::NowMillisecond(); }
};

TEST_F(StructuralEffectsTest, ASequentialEffectReFiresItsAbilityAfterEachEnd) {
  // Ability 2 holds nothing but an empty container, so its end comes with its fire and the 500 ms
  // count from there.
  auto fight = FightOf(R"({"abilityIds": [1, 2], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10]},
    {"$type": "Project.Fight.Effect.FightEffectFireAbilitySequential", "id": 10, "abilityId": 2, "interval": 500},
    {"$type": "Fight.Container.Ability", "id": 2, "children": [20]},
    {"$type": "Fight.Effect.FightEffectContainer", "id": 20}]})");
  // The list follows `abilityIds`: index 0 is ability 1, which fires, and index 1 is ability 2,
  // whose fires are counted.
  Ptr<Ability> target = fight->AbilityList()[1];
  int fires = 0;
  target->FireEvent.Add([&](Ptr<Ability>) { ++fires; });
  fight->AbilityList()[0]->Fire(Now());
  EXPECT_EQ(fires, 1);
  // At 0.3 s the interval is still running; at 0.7 s it has passed once, while a second one would
  // need about 1 s.
  StepSeconds(0.3);
  EXPECT_EQ(fires, 1);
  StepSeconds(0.4);
  EXPECT_EQ(fires, 2) << "500 ms after the target's end, though the sequential effect itself has ended";
  Ptr<fight_scene::effect::FightEffect> sequential = fight->AbilityList()[0]->Effects()[0];
  // No time passes from here to the dispose, so the count can change only through these direct
  // calls.
  EXPECT_TRUE(sequential->Fire(Now())) << "a fire that goes through says so: its ability waits on one that does not";
  EXPECT_EQ(fires, 3);
  sequential->AddExternalLimit(this, [](Ptr<fight_scene::effect::FightEffect>) { return false; });
  EXPECT_FALSE(sequential->Fire(Now())) << "a fire that its limits refuse fires nothing";
  EXPECT_EQ(fires, 3);
  // The step after it is twice the interval, so a repeat that outlived the fight would show as a
  // fourth fire.
  fight->Dispose();
  StepSeconds(1);
  EXPECT_EQ(fires, 3);
}

TEST_F(StructuralEffectsTest, AGlobalFlagHoldsWhileTheEffectFires) {
  constexpr int64_t kFlag = 424242;
  GlobalVariable::Declare(kFlag, Boolean::New(true));
  // Fetched once and read after both the fire and the end, so the effect has to change this
  // object's value in place.
  auto flag = Cast<Boolean>(GlobalVariable::GetVariable(kFlag));
  // The second child never ends by itself, which keeps the ability firing until `Over` is called.
  auto fight = FightOf(R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
    {"$type": "Project.Fight.Effect.FightEffectGlobalVariableBoolean", "id": 10, "variableId": 424242, "value": false},
    {"$type": "Fight.Effect.FightEffectForever", "id": 11}]})");
  Ptr<Ability> ability = fight->AbilityList()[0];
  const Ptr<fight_scene::effect::FightEffect> effect = Cast<fight_scene::effect::FightEffect>(ability->GetChild(10));
  EXPECT_FALSE(effect->Over()) << "only a firing effect ends";
  ability->Fire(Now());
  EXPECT_FALSE(flag->Value());
  ability->Over();
  EXPECT_TRUE(flag->Value());
}

TEST_F(StructuralEffectsTest, AGlobalFlagThatAppearsAfterTheFireKeepsItsValueAtTheEnd) {
  constexpr int64_t kFlag = 424243;
  auto fight = FightOf(R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
    {"$type": "Project.Fight.Effect.FightEffectGlobalVariableBoolean", "id": 10, "variableId": 424243, "value": false},
    {"$type": "Fight.Effect.FightEffectForever", "id": 11}]})");
  Ptr<Ability> ability = fight->AbilityList()[0];
  ability->Fire(Now());
  // Declared true, the opposite of the effect's value, so a late write by the effect would be
  // seen.
  GlobalVariable::Declare(kFlag, Boolean::New(true));
  ability->Over();
  EXPECT_TRUE(Cast<Boolean>(GlobalVariable::GetVariable(kFlag))->Value()) << "the effect never set it";
}

// What an end restores is only what the effect's own last fire wrote: a fire that found no flag writes nothing back.
TEST_F(StructuralEffectsTest, AFireThatFoundNoFlagRestoresNothingEvenAfterOneThatDid) {
  constexpr int64_t kFlag = 424244;
  GlobalVariable::Declare(kFlag, Boolean::New(true));
  auto fight = FightOf(R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
    {"$type": "Project.Fight.Effect.FightEffectGlobalVariableBoolean", "id": 10, "variableId": 424244, "value": false},
    {"$type": "Fight.Effect.FightEffectForever", "id": 11}]})");
  Ptr<Ability> ability = fight->AbilityList()[0];
  ability->Fire(Now());
  ability->Over();
  ASSERT_TRUE(Cast<Boolean>(GlobalVariable::GetVariable(kFlag))->Value());
  // Empties the variables between the two fires, so the second finds no flag although the first
  // had saved true.
  rules::GlobalVariables::Replace({});
  ability->Fire(Now());
  // Declared false this time: a true left over from the first fire would show if the second end
  // wrote it back.
  GlobalVariable::Declare(kFlag, Boolean::New(false));
  ability->Over();
  EXPECT_FALSE(Cast<Boolean>(GlobalVariable::GetVariable(kFlag))->Value()) << "the value of the first fire stays put";
}

}  // namespace
}  // namespace project
