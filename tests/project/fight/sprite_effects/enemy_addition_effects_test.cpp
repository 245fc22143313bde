/*
 * Checks that an attribute addition for enemies reaches the sprites of its owner's scene and no
 * others, for as long as it fires. Three sprites start with an attack of 200: the owner, one
 * beside it and one in a second scene. An ability read from JSON then adds 50, and each sprite's
 * base attribute map is read after every change. Sprites are switched off and on both during the
 * effect and after it, which covers those that leave and return.
 */
#include "display/physics/colliders.h"
#include "display/render/components/camera.h"
#include "engine/assets/asset_kinds.h"
#include "engine/scene/scene.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_fight.h"
#include "rules/table/fight.schema.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/fight_stage.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using Code = FightAttributeTypeCode;

// Sprite 7 takes its values from attribute row 40, which gives it an attack of 200. The tables
// have to be installed before a sprite is added.
class EnemyAdditionTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start<TransactionManager>();
    InstallTable<FightAttributeTypeTable>(R"({
      "1001001": {"tid": 1001001, "base_value": 100, "calc": 2},
      "1003001": {"tid": 1003001, "base_value": 100, "calc": 1},
      "3001009": {"tid": 3001009, "base_value": 1, "calc": 1}
    })");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}, "2": {"tid": 2, "value": 1}})");
    InstallTable<FightAttributeTable>(R"({"40": {"tid": 40, "attributes": [1001001, 1003001], "values": [500, 200]}})");
    InstallTable<FightSpriteTable>(R"({"7": {"tid": 7, "attribute": 40, "level": 1}})");
    AddFightStage();
  }

  // Without a scene the object stays where it was created; otherwise it is moved before it gets
  // its components.
  Ptr<SpriteFight> AddSprite(Ptr<Scene> scene, int32_t uid) {
    const Ptr<SceneObject> object = SceneObject::Create("Sprite");
    if (scene) object->MoveToScene(scene);
    object->AddComponent<BoxCollider>();
    return Cast<SpriteFight>(
        object->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteFight"), [&](Component& made) {
          auto& fighting = static_cast<SpriteFight&>(made);
          fighting.uidInScene = uid;
          fighting.spriteId = 7;
        }));
  }
  // Reads the base map, which is where the addition shows.
  static int64_t Attack(const Ptr<SpriteFight>& sprite) {
    return sprite->Fight()->Attr().BaseAttributeMap->GetItem(Code::ATTACK)->Value();
  }
};

/// Only the sprites of the owner's scene change, also those that come and go while it fires.
TEST_F(EnemyAdditionTest, AnEnemyAdditionStaysInTheOwnersScene) {
  const Ptr<SpriteFight> owner = AddSprite(nullptr, 1);
  const Ptr<SpriteFight> near = AddSprite(nullptr, 2);
  const Ptr<Scene> other = Scene::Create("other");
  const Ptr<SpriteFight> far = AddSprite(other, 3);
  // Makes the owner's scene the active one, so the second scene differs from both the owner's and
  // the active one.
  Scene::SetActive(owner->GetScene());
  // Gives the new sprites time to set up their fights; the 200 asserted below is the starting
  // point for all later sums.
  StepSeconds(0.1);
  ASSERT_NE(owner->SceneHandle(), far->SceneHandle());
  ASSERT_EQ(Attack(near), 200);

  auto asset =
      fight_scene::asset::AbilitiesAsset::Read(engine::AssetFile{"test.abilities", R"({"abilityIds": [1], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
    {"$type": "Project.Fight.Effect.FightEffectAttributeAdditionForEnemy", "id": 10,
     "attributeType": 1003001, "additionValue": 50},
    {"$type": "Fight.Effect.FightEffectForever", "id": 11}]})"});
  auto fight = Make<fight_scene::Fight>();
  // This fight is built apart from the owner's own, and is tied to the owner's scene only through
  // the sprite passed last.
  fight->Initialize(nullptr, Cast<fight_scene::asset::AbilitiesAsset>(asset), owner);
  Settle();
  Ptr<fight_scene::container::Ability> ability = fight->AbilityList()[0];
  // The forever effect beside the addition keeps the ability firing, so the 50 stays until Over is
  // called. The owner gets it as well: 200 + 50 = 250.
  ability->Fire(orvanta::Time::NowMillisecond());
  EXPECT_EQ(Attack(owner), 250);
  EXPECT_EQ(Attack(near), 250);
  EXPECT_EQ(Attack(far), 200);

  // A sprite of the other scene that leaves and comes back while the effect fires is left alone both times.
  far->Owner()->SetActive(false);
  EXPECT_EQ(Attack(far), 200);
  far->Owner()->SetActive(true);
  EXPECT_EQ(Attack(far), 200);
  // One of the owner's scene loses the addition as it leaves and gets it again as it comes back.
  near->Owner()->SetActive(false);
  EXPECT_EQ(Attack(near), 200);
  near->Owner()->SetActive(true);
  EXPECT_EQ(Attack(near), 250);

  // Takes the 50 back from both sprites that had it, and leaves the far one at its 200.
  ability->Over();
  EXPECT_EQ(Attack(owner), 200);
  EXPECT_EQ(Attack(near), 200);
  EXPECT_EQ(Attack(far), 200);
  // The same leaving and returning that gave the addition back above must no longer do so.
  near->Owner()->SetActive(false);
  near->Owner()->SetActive(true);
  EXPECT_EQ(Attack(near), 200) << "once it is over, one that comes gets nothing";
  fight->Dispose();
}

}  // namespace
}  // namespace project
