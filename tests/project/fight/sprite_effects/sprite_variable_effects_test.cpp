/*
 * Checks that an effect sets a boolean variable of a sprite while it fires and turns it over when
 * it ends. SetUp installs the tables a sprite needs, and the test adds a sprite, reads an ability
 * from JSON and gives both to a fight, with the sprite as its owner. The effect therefore writes
 * to the owner's variable and not to anything on the fight.
 */
#include "display/physics/colliders.h"
#include "engine/assets/asset_kinds.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_fight.h"
#include "rules/table/fight.schema.h"
#include "rules/table/sprites.schema.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/fight_stage.h"
#include "support/project/sprite_variables.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

class SpriteVariableEffects : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start<TransactionManager>();
    InstallTable<FightAttributeTypeTable>(R"({
      "1001001": {"tid": 1001001, "base_value": 100, "calc": 2},
      "3001009": {"tid": 3001009, "base_value": 1, "calc": 1}
    })");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}, "2": {"tid": 2, "value": 1}})");
    // The rows refer to each other: sprite 7 has attribute set 40, which gives attribute 1001001
    // the value 500 in place of its base value of 100.
    InstallTable<FightAttributeTable>(R"({"40": {"tid": 40, "attributes": [1001001], "values": [500]}})");
    InstallTable<FightSpriteTable>(R"({"7": {"tid": 7, "attribute": 40}})");
    InstallTable<SpriteTable>(R"({"7": {"tid": 7, "type": 6}})");
    AddFightStage();
  }
  engine::TempContent content;
};

// The flag holds its value for as long as the effect fires, and the opposite once it ends.
TEST_F(SpriteVariableEffects, ASpriteFlagIsSetWhileTheEffectFiresAndTurnedOverAtItsEnd) {
  // This id has to match both the variableId in the ability below and the id that the test reads.
  DeclareSpriteVariables(content, {5});
  const Ptr<SceneObject> object = SceneObject::Create("Sprite");
  object->AddComponent<BoxCollider>();
  const Ptr<SpriteFight> owner = object->AddComponent<SpriteFight>([](SpriteFight& sprite) {
    sprite.uidInScene = 1;
    sprite.spriteId = 7;
  });
  StepSeconds(0.1);
  // Node 1 is the ability, and its children refer to nodes by id. The Forever, 11, keeps the
  // ability firing until the test ends it.
  auto asset = fight_scene::asset::AbilitiesAsset::Read(engine::AssetFile{"flag.abilities", R"({"abilityIds": [1],
    "nodes": [{"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
      {"$type": "Fight.Effect.FightEffectSetSpriteVariableForBool", "id": 10, "variableId": 5,
        "targetValue": true},
      {"$type": "Fight.Effect.FightEffectForever", "id": 11}]})"});
  auto fight = Make<fight_scene::Fight>();
  // There is no scene object here; the abilities come from the asset and the sprite is passed as
  // the owner.
  fight->Initialize(nullptr, Cast<fight_scene::asset::AbilitiesAsset>(asset), owner);
  Settle();
  const auto flag = [&] { return As<Boolean>(owner->GetVariable(5))->Value(); };
  // Starting from false, a true after the firing can only come from the effect.
  owner->SetVariable(5, false);
  fight->AbilityList()[0]->Fire(orvanta::Time::NowMillisecond());
  Settle();
  EXPECT_TRUE(flag());
  fight->AbilityList()[0]->Over();
  // There is no Settle after Over, so the value has to be turned over within that call.
  EXPECT_FALSE(flag());
  fight->Dispose();
}

}  // namespace
}  // namespace project
