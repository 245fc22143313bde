/*
 * Checks effects that add to a fight's attributes: when the addition appears, when it is taken
 * back, and that this happens once. The first fixture builds a fight from a JSON ability whose
 * effect type and fields each test picks; the second also logs in a player, so that the resource
 * held can decide whether an attack adds. The effects write to the base attribute map, and the
 * current map shows the values worked out from it. Tests drive both through firing and ending the
 * ability and through attack begin and end, which have to come in pairs unless the test is about
 * breaking the pair.
 */
#include "engine/assets/asset_kinds.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "rules/fight/fight_calculate.h"
#include "rules/table/fight.schema.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/feature_test.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using Code = FightAttributeTypeCode;
using fight_scene::container::Ability;

class AttributeAdditionEffectsTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start();
    // "addition" links an attribute to the one that scales it in hundredths: with ATTACK at 200
    // and its addition at 50, the current value is 200 * (100 + 50) / 100 = 300.
    InstallTable<FightAttributeTypeTable>(R"({
      "1003001": {"tid": 1003001, "base_value": 100, "addition": 2003001, "calc": 1},
      "2003001": {"tid": 2003001, "base_value": 100, "calc": 3},
      "1002001": {"tid": 1002001, "base_value": 100, "addition": 2002001, "calc": 1},
      "2002001": {"tid": 2002001, "base_value": 100, "calc": 3}
    })");
    CompleteFightAttributeTypes();
  }

  /// A fight whose first ability holds the effect and a forever effect, with ATTACK at 200; `more` adds nodes.
  Ref<fight_scene::Fight> FightWith(std::string_view type, std::string_view fields, std::string_view more = "") {
    // Doubled braces are literal ones for Format. `more` lands straight after the last node, so a
    // non-empty one has to begin with a comma.
    const std::string text = Format(R"({{"abilityIds": [1], "nodes": [
      {{"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]}},
      {{"$type": "Project.Fight.Effect.{0}", "id": 10, {1}}},
      {{"$type": "Fight.Effect.FightEffectForever", "id": 11}}{2}]}})",
                                    type, fields, more);
    auto asset = fight_scene::asset::AbilitiesAsset::Read(engine::AssetFile{"test.abilities", text});
    auto made = Make<fight_scene::Fight>();
    made->Initialize(nullptr, Cast<fight_scene::asset::AbilitiesAsset>(asset), nullptr);
    Settle();
    // The base is written before Reset, so that the current values start from 200 and not from
    // what the table gave.
    made->Attr().BaseAttributeMap->SetItem(Code::ATTACK, int64_t{200});
    FightCalculate::Reset(made->Attr());
    return made;
  }
  static int64_t Base(fight_scene::Fight& fight, int64_t id) {
    // A missing attribute reads as -1, which keeps it apart from one that is present at 0. A
    // negative addition can also bring a real value below 0, so -1 alone does not prove absence.
    auto value = fight.Attr().BaseAttributeMap->GetItem(id);
    return value ? value->Value() : -1;
  }
  static int64_t Current(fight_scene::Fight& fight, int64_t id) {
    auto value = fight.Attr().AttributeMap->GetItem(id);
    return value ? value->Value() : -1;
  }
  static int64_t Now() { return orvanta::Time::NowMillisecond(); }
};

TEST_F(AttributeAdditionEffectsTest, AnAdditionScalesWhileFiringAndGoesBackOnce) {
  auto fight = FightWith("FightEffectAttributeAdditionForSelf", R"("attributeType": 2003001, "additionValue": 50)");
  Ptr<Ability> ability = fight->AbilityList()[0];
  ability->Fire(Now());
  EXPECT_EQ(Base(*fight, Code::ATTACK_ADDITION), 50);
  EXPECT_EQ(Current(*fight, Code::ATTACK), 300);
  // A cancel followed by the end takes the addition back once: a second take-back would floor the base at 0
  // and leave the later outside raise lowered.
  fight->Attr().BaseAttributeMap->SetItem(Code::ATTACK_ADDITION, int64_t{80});
  // The outside raise left the base at 80. Taking the effect's 50 back once gives 30, and the
  // current attack becomes 200 * 130 / 100 = 260.
  ability->Cancel();
  ability->Over();
  EXPECT_EQ(Base(*fight, Code::ATTACK_ADDITION), 30);
  EXPECT_EQ(Current(*fight, Code::ATTACK), 260);
}

TEST_F(AttributeAdditionEffectsTest, ANegativeAdditionIsNotClampedButItsTakeBackIs) {
  struct Case {
    // `between` is a change made from outside while the effect fires; the last two are the base
    // attack before and after the ability ends.
    int64_t addition, between, whileFiring, after;
  };
  // First row: 200 - 300 = -100 stays negative while firing, and adding 300 back gives 200. Second
  // row: 200 + 300 - 500 = 0, and taking 300 away would give -300, which is held at 0.
  const Case cases[] = {
      {-300, 0, -100, 200},  // back to where it was
      {300, -500, 0, 0},     // lowered meanwhile: the take-back stops at 0
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.addition);
    auto fight = FightWith("FightEffectAttributeAdditionForSelf",
                           Format(R"("attributeType": 1003001, "additionValue": {0})", each.addition));
    Ptr<Ability> ability = fight->AbilityList()[0];
    ability->Fire(Now());
    fight->Attr().BaseAttributeMap->SetItem(Code::ATTACK, Base(*fight, Code::ATTACK) + each.between);
    EXPECT_EQ(Base(*fight, Code::ATTACK), 200 + each.addition + each.between);
    ability->Over();
    EXPECT_EQ(Base(*fight, Code::ATTACK), each.after);
  }
}

TEST_F(AttributeAdditionEffectsTest, AByAttackedAdditionStartsAtTheEndOfTheFirstHitOnly) {
  auto fight =
      FightWith("FightEffectAttributeAdditionByAttackedForSelf", R"("attributeType": 1003001, "additionValue": 10)");
  auto attacker = Make<fight_scene::Fight>();
  Ptr<Ability> ability = fight->AbilityList()[0];
  ability->Fire(Now());
  EXPECT_EQ(Base(*fight, Code::ATTACK), 200) << "the ability's own fire does not start it";
  // Two complete hits, of which the first alone may add: the attack becomes 200 + 10 = 210, where
  // an addition for each hit would give 220.
  for (int hit = 0; hit < 2; ++hit) {
    attacker->AttackBegin(fight);
    attacker->AttackEnd(fight);
  }
  EXPECT_EQ(Base(*fight, Code::ATTACK), 210);
  ability->Over();
  EXPECT_EQ(Base(*fight, Code::ATTACK), 200);
}

TEST_F(AttributeAdditionEffectsTest, AByAttackedAdditionWhoseFireFailsStaysClosedToTheAbilitysFire) {
  auto fight =
      FightWith("FightEffectAttributeAdditionByAttackedForSelf", R"("attributeType": 1003001, "additionValue": 10)");
  auto attacker = Make<fight_scene::Fight>();
  Ptr<Ability> ability = fight->AbilityList()[0];
  ability->Fire(Now());
  Ptr<fight_scene::effect::FightEffect> effect;
  // The effect is looked up by its interface and not by index, because its place in Effects()
  // differs from its place in the asset.
  for (const auto& each : ability->Effects()) {
    if (dynamic_cast<fight_scene::IAttacked*>(each.Get())) effect = each;
  }
  ASSERT_TRUE(effect);
  bool failed = false;
  // Throws on the first fire and lets later ones through, since std::exchange returns the old
  // value of `failed`. The same listener can therefore stay subscribed while the last hit below
  // succeeds.
  const Subscription failing = effect->FireEvent.Subscribe([&](Ptr<fight_scene::effect::FightEffect>) {
    if (std::exchange(failed, true)) return;
    throw Error("a listener of the fire fails");
  });
  attacker->AttackBegin(fight);
  attacker->AttackEnd(fight);  // the fight logs the failure and goes on
  ASSERT_TRUE(failed);
  EXPECT_EQ(TakeErrors().size(), 1u);
  // Ending and firing the ability again is the check itself: after the failed fire, the effect has
  // to refuse the ability's own fire as before and start only at the next hit.
  ability->Over();
  ability->Fire(Now());
  EXPECT_EQ(Base(*fight, Code::ATTACK), 200) << "the failed fire left its gate open to the ability's own fire";
  attacker->AttackBegin(fight);
  attacker->AttackEnd(fight);
  EXPECT_EQ(Base(*fight, Code::ATTACK), 210);
}

TEST_F(AttributeAdditionEffectsTest, AByAttackedAdditionComesLastAmongTheEffectsAddedWithIt) {
  auto fight =
      FightWith("FightEffectAttributeAdditionByAttackedForSelf", R"("attributeType": 1003001, "additionValue": 10)");
  // The asset lists the children as 10, 11, yet the ability holds them as 11, 10. Code that
  // indexes Effects() has to allow for this.
  const auto& effects = fight->AbilityList()[0]->Effects();
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0]->id, 11u);
  EXPECT_EQ(effects[1]->id, 10u) << "listed first, placed after the forever effect";
}

TEST_F(AttributeAdditionEffectsTest, ResourceTypeAdditionsHoldVelocityForTheFireAndTheRestPerAttack) {
  struct Case {
    const char* type;
    int64_t attribute;
    // Base values expected after the fire and between attack begin and end. After the attack the
    // value has to be back at `whileFiring`, and after the ability's end at 0.
    int64_t whileFiring, duringAttack;
  };
  // Without resource types the excluding variant adds on every attack, the requiring one never.
  const Case cases[] = {
      {"FightEffectAttributeAdditionForSelfExcludeResourceType", Code::VELOCITY_ADDITION, 50, 50},
      {"FightEffectAttributeAdditionForSelfExcludeResourceType", Code::ATTACK_ADDITION, 0, 50},
      {"FightEffectAttributeAdditionForSelfOnlyResourceType", Code::ATTACK_ADDITION, 0, 0},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(Format("{0} {1}", each.type, each.attribute));
    auto fight = FightWith(each.type, Format(R"("attributeType": {0}, "additionValue": 50)", each.attribute));
    // Starting from 0 makes the base value equal to what the effect has added.
    fight->Attr().BaseAttributeMap->SetItem(each.attribute, int64_t{0});
    auto target = Make<fight_scene::Fight>();
    Ptr<Ability> ability = fight->AbilityList()[0];
    ability->Fire(Now());
    EXPECT_EQ(Base(*fight, each.attribute), each.whileFiring);
    fight->AttackBegin(target);
    EXPECT_EQ(Base(*fight, each.attribute), each.duringAttack);
    fight->AttackEnd(target);
    EXPECT_EQ(Base(*fight, each.attribute), each.whileFiring);
    ability->Over();
    EXPECT_EQ(Base(*fight, each.attribute), 0);
  }
}

// Ending the ability in the middle of an attack closes the attack, and takes its addition back with it.
TEST_F(AttributeAdditionEffectsTest, AResourceTypeAdditionOverDuringAnAttackLeavesNoAdditionBehind) {
  auto fight = FightWith("FightEffectAttributeAdditionForSelfExcludeResourceType",
                         Format(R"("attributeType": {0}, "additionValue": 50)", Code::ATTACK_ADDITION));
  // The start of 10 makes a double take-back visible: 60 - 50 = 10 is right, while a second one
  // would be held at 0. With a start of 0 both would look the same.
  fight->Attr().BaseAttributeMap->SetItem(Code::ATTACK_ADDITION, int64_t{10});
  auto target = Make<fight_scene::Fight>();
  Ptr<Ability> ability = fight->AbilityList()[0];
  ability->Fire(Now());
  fight->AttackBegin(target);
  ASSERT_EQ(Base(*fight, Code::ATTACK_ADDITION), 60);
  ability->Over();
  EXPECT_EQ(Base(*fight, Code::ATTACK_ADDITION), 10);
  // The attack's end still arrives after the ability is over, and must not take the 50 back again.
  fight->AttackEnd(target);
  EXPECT_EQ(Base(*fight, Code::ATTACK_ADDITION), 10);
}

TEST_F(AttributeAdditionEffectsTest, AResourceTypeAdditionThatStartsAtOnceLeavesItsAbilityWaitingForNothing) {
  // The wait limit is a child of the effect, not of the ability, and comes in through `more` as
  // node 12. The addition to velocity starts with the fire, so the ability has to report success
  // and not a wait.
  auto fight =
      FightWith("FightEffectAttributeAdditionForSelfExcludeResourceType",
                Format(R"("attributeType": {0}, "additionValue": 50, "children": [12])", Code::VELOCITY_ADDITION),
                R"(, {"$type": "Fight.Limit.FightLimitWaitTime", "id": 12, "time": 100})");
  fight->Attr().BaseAttributeMap->SetItem(Code::VELOCITY_ADDITION, int64_t{0});
  Ptr<Ability> ability = fight->AbilityList()[0];
  EXPECT_EQ(ability->Fire(Now()), Ability::Status::Success);
  EXPECT_FALSE(ability->WaitingState());
  EXPECT_EQ(Base(*fight, Code::VELOCITY_ADDITION), 50);
  ability->Over();
}

/// A holder entity whose property names the resource that the player holds: a sword of type 901 (uid 1) or a stick of
/// type 902 (uid 2).
class HeldResourceAdditions : public logic::FeatureTest {
 protected:
  // Has to match the entity's number in the feature text, as the effect finds the holder through
  // it.
  static constexpr Tid kHolder = 7002;
  static constexpr int64_t kHeld = logic::DynamicPropertyCode::CAPSULE_RESOURCE_UID;

  void SetUp() override {
    // The two resources differ in their type, which is what the effect compares; the effect under
    // test lists 901, so the sword matches and the stick does not.
    StartFeature("CAPSULE_RESOURCE_UID", R"(
table FightAttributeTypeTable
  Attack = 1003001  base_value=100  addition=2003001  calc=1
  AttackAddition = 2003001  base_value=100  calc=3
table ResourceTable  db_type=2
  Sword = 60  type=[901]
  Stick = 61  type=[902]
entity Holder = 7002
)");
    CompleteFightAttributeTypes();
    // One of each, in this order, so that the sword gets uid 1 and the stick uid 2, as the cases
    // below expect.
    LogIn({{"Sword", 1}, {"Stick", 1}});
    holder = AddEntity("Holder", {{kHeld, int64_t{1}}});
  }
  void Hold(Uid uid) {
    // The change is made through the worker and settled before the caller goes on, so the fight
    // built next meets the new holding.
    OnWorker([&] { holder->GetDynamicProperty<Int64>(kHeld)->SetValue(uid); });
    Settle();
  }
  /// The attack addition during an attack, with the effect of that type listing type 901.
  int64_t DuringAttack(std::string_view type) {
    // "entityTid" and "propertyTid" together lead to the holder's property, whose value is the uid
    // of the held resource; "resourceTypes" is what that resource is compared with.
    const std::string text = Format(R"({{"abilityIds": [1], "nodes": [
      {{"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]}},
      {{"$type": "Project.Fight.Effect.{0}", "id": 10, "attributeType": {1}, "additionValue": 50, "entityTid": {2},
        "propertyTid": {3}, "resourceTypes": [901]}},
      {{"$type": "Fight.Effect.FightEffectForever", "id": 11}}]}})",
                                    type, Code::ATTACK_ADDITION, kHolder, kHeld);
    const auto asset = fight_scene::asset::AbilitiesAsset::Read(engine::AssetFile{"held.abilities", text});
    const auto fight = Make<fight_scene::Fight>();
    fight->Initialize(nullptr, Cast<fight_scene::asset::AbilitiesAsset>(asset), nullptr);
    Settle();
    fight->Attr().BaseAttributeMap->SetItem(Code::ATTACK_ADDITION, int64_t{0});
    const Ptr<Ability> ability = fight->AbilityList()[0];
    ability->Fire(orvanta::Time::NowMillisecond());
    const auto target = Make<fight_scene::Fight>();
    fight->AttackBegin(target);
    // Read before AttackEnd, because the addition is taken back there and a later read would give
    // 0 in all cases.
    const int64_t added = fight->Attr().BaseAttributeMap->GetItem(Code::ATTACK_ADDITION)->Value();
    fight->AttackEnd(target);
    ability->Over();
    // Each call builds its own fight and disposes of it, so no effect of one case is left when the
    // next one changes the holding.
    fight->Dispose();
    return added;
  }

  Ref<Entity> holder;
};

TEST_F(HeldResourceAdditions, AnAttackAddsByWhetherTheHeldResourceIsOfAListedType) {
  struct Case {
    const char* type;
    Uid held;
    int64_t added;
  };
  // The two types mirror each other: holding the sword (901) stops the excluding one and lets the
  // requiring one add 50; holding the stick (902) does the reverse.
  const Case cases[] = {
      {"FightEffectAttributeAdditionForSelfExcludeResourceType", 1, 0},
      {"FightEffectAttributeAdditionForSelfExcludeResourceType", 2, 50},
      {"FightEffectAttributeAdditionForSelfOnlyResourceType", 1, 50},
      {"FightEffectAttributeAdditionForSelfOnlyResourceType", 2, 0},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(Format("{0} holding {1}", each.type, each.held));
    Hold(each.held);
    EXPECT_EQ(DuringAttack(each.type), each.added);
  }
}

}  // namespace
}  // namespace project
