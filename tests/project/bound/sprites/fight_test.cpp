/*
 * Checks providers that show the fight state of a sprite: a fired ability, attackers, and base,
 * live and configured attributes. Tests change the fighter directly through its Fight object or
 * its attacker list, step, and read the provider. Several providers are bound before the thing
 * they show exists and must pick it up later.
 */
#include "fight_scene/fight.h"
#include "fight_scene/ability/ability.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_fight.h"
#include "sprite_fixture.h"

namespace project {
namespace {

using fight_scene::container::Ability;

class SpriteFightProviders : public SpriteProviderTest {
 protected:
  // A new fighter isn't ready at once, and the tests use its Fight straight away, so this waits
  // for it. It uses EXPECT because a gtest ASSERT can't be used in a function that returns a
  // value.
  Ptr<SpriteFight> AddFighter(int32_t uid) {
    const Ptr<SpriteFight> sprite = AddSprite<SpriteFight>(uid);
    EXPECT_TRUE(StepUntil([&] { return sprite->Fight()->IsInitialized(); }));
    return sprite;
  }
};

TEST_F(SpriteFightProviders, AnAbilityFoundLaterCountsFromItsNextEvent) {
  const Ptr<SpriteFight> sprite = AddFighter(1);
  // Bound before any ability with id 5 exists, so the provider has to find it later.
  const auto fired = Of("DPSpriteAbilityFired", {{"sprite", sprite}, {"abilityId", uint32_t{5}}});
  EXPECT_FALSE(Shown<Boolean>(fired));
  const auto ability = Make<Ability>();
  ability->id = 5;
  ability->AddToTarget(sprite->Fight());
  ability->DoInitialize();
  Step(2);
  EXPECT_FALSE(Shown<Boolean>(fired));
  ability->FireEvent.Raise(ability);
  Step();
  EXPECT_TRUE(Shown<Boolean>(fired));
  ability->CancelEvent.Raise(ability);
  Step();
  EXPECT_FALSE(Shown<Boolean>(fired));
  // Fired and over within one frame: the later event decides, and the value doesn't stay true.
  ability->FireEvent.Raise(ability);
  ability->OverEvent.Raise(ability);
  Step();
  EXPECT_FALSE(Shown<Boolean>(fired));
}

TEST_F(SpriteFightProviders, AttackedUntilTheLastAttackerStops) {
  const Ptr<SpriteFight> sprite = AddFighter(1);
  const Ptr<SpriteFight> wolf = AddFighter(2);
  const Ptr<SpriteFight> boar = AddFighter(3);
  const auto attacked = Of("DPSpriteAttackerExist", {{"spriteDataProvider", Given(Int64::New(1))}});
  EXPECT_FALSE(Shown<Boolean>(attacked));
  sprite->AddAttacker(wolf);
  sprite->AddAttacker(boar);
  Step();
  EXPECT_TRUE(Shown<Boolean>(attacked));
  sprite->RemoveAttacker(wolf);
  Step();
  EXPECT_TRUE(Shown<Boolean>(attacked));
  sprite->RemoveAttacker(boar);
  Step();
  EXPECT_FALSE(Shown<Boolean>(attacked));
}

TEST_F(SpriteFightProviders, AnAttributeExistsWhileItsBaseValueIsAboveZero) {
  const Ptr<SpriteFight> sprite = AddFighter(1);
  const auto exists = Of("DPSpriteAttributeExist", {{"sprite", sprite}, {"attribute", int64_t{1005004}}});
  EXPECT_FALSE(Shown<Boolean>(exists));
  const Ptr<fight::AttributeMap> base = sprite->Fight()->Attr().BaseAttributeMap;
  // The entry is added at 0 and then changed in place, so the provider has to follow the number
  // inside the entry as well as the map.
  base->SetItem(1005004, Int64::New(0));
  Step();
  base->GetItem(1005004)->SetValue(30);
  Step();
  EXPECT_TRUE(Shown<Boolean>(exists));
  base->GetItem(1005004)->SetValue(-1);
  Step();
  EXPECT_FALSE(Shown<Boolean>(exists));
  base->GetItem(1005004)->SetValue(0);
  Step();
  EXPECT_FALSE(Shown<Boolean>(exists)) << "nothing of it is none of it";
}

// The live attribute, once the sprite is active and has it; given up when the sprite dies, and taken again.
TEST_F(SpriteFightProviders, AFightAttributeWaitsForTheAttributeAndTheSpritesLife) {
  // The sprite is active but attribute 77 is missing, so at first there is no value at all, not a
  // zero.
  const Ptr<SpriteFight> sprite = AddFighter(1);
  const auto attr = Of("DPSpriteFightAttr", {{"spriteDataProvider", Given(Int64::New(1))}, {"attrTid", int64_t{77}}});
  EXPECT_FALSE(attr->Value());
  Step(2);
  const Ref<Int64> live = Int64::New(12);
  sprite->Fight()->Attr().AttributeMap->SetItem(77, live);
  Step(2);
  ASSERT_TRUE(attr->Value()) << "the wait lasts until the attribute is there";
  // The provider hands out the attribute's own object and not a copy.
  EXPECT_TRUE(Same(attr->Value(), live));

  // An inactive sprite counts as dead here. The attribute stays in the map, so activating the
  // sprite must bring back the same object.
  sprite->SetActive(false);
  Step(2);
  EXPECT_FALSE(attr->Value());
  sprite->SetActive(true);
  Step(2);
  EXPECT_TRUE(Same(attr->Value(), live));
}

TEST_F(SpriteFightProviders, AConfiguredAttributeIsItsFirstEntryInTheSpritesSet) {
  InstallTable<FightSpriteTable>(R"({"7": {"tid": 7, "attribute": 40}})");
  // Sprite 7 uses set 40, where 11 stands first and third, with 500 and 900; the first one wins.
  InstallTable<FightAttributeTable>(R"({"40": {"tid": 40, "attributes": [11, 12, 11], "values": [500, 250, 900]}})");
  const auto configured = [&](Ref<Object> tid, int64_t attrTid) {
    return Of("DPSpriteFightAttrByConfig", {{"spriteDataProvider", Given(tid)}, {"attrTid", attrTid}});
  };
  EXPECT_EQ(Shown<Int64>(configured(Int64::New(7), 11)), 500);
  EXPECT_EQ(Shown<Int64>(configured(Int64::New(7), 12)), 250);
  // Three ways to get no value: an attribute the set lacks, a sprite without a row, and a tid
  // given as text instead of a number.
  EXPECT_FALSE(configured(Int64::New(7), 13)->Value());
  EXPECT_FALSE(configured(Int64::New(8), 11)->Value());
  EXPECT_FALSE(configured(String::New("7"), 11)->Value());
}

}  // namespace
}  // namespace project
