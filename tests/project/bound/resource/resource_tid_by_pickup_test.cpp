/*
 * Checks that a provider placed below a player in the object tree hands out the player's own
 * observable tid rather than a copy, and has no value when no player stands above it.
 */
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_player.h"
#include "rules/table/fight.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using PickedUp = BindingTest;

TEST_F(PickedUp, TheHeldTidIsThePlayersOwnObservable) {
  InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
  CompleteFightAttributeTypes();
  InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}})");
  SceneObject::Create("FightUpdater")->AddComponent<FightUpdater>();
  const Ptr<SceneObject> hero = SceneObject::Create("Hero");
  const Ptr<SpritePlayer> player = hero->AddComponent<SpritePlayer>();
  // Hand is a child of Hero, so the provider has to look above its own object to find the player.
  const auto held = AddBound("Tarnwick.DataProvider.DPResourceTidByPickup", {}, SceneObject::Create("Hand", hero));
  EXPECT_TRUE(Same(held->Value(), player->PickupResourceTid()));
  // Written on the player and read through the provider with no Step between, since both hold one
  // object.
  player->PickupResourceTid()->SetValue(12);
  EXPECT_EQ(Shown<Int64>(held), 12);
  const auto nobody = AddBound("Tarnwick.DataProvider.DPResourceTidByPickup", {}, SceneObject::Create("Stray"));
  EXPECT_FALSE(nobody->Value()) << "no player above it";
  DestroyNow(hero);
}

}  // namespace
}  // namespace project
