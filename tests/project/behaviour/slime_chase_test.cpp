#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "display/render/components/camera.h"
#include "fight_scene/asset/nodes_asset.h"
#include "orvanta/asset/asset_manager.h"
#include "project/common.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_fight_kinds.h"
#include "rules/table/fight.schema.h"
#include "support/rules/fight_attribute_types.h"
#include "task_fixture.h"

namespace project::behaviour {
namespace {

class SlimeChaseTest : public TaskTest {
 protected:
  void SetUp() override {
    TaskTest::SetUp();
    Start<orvanta::AssetManager>();
    // The slime sees 5 units and walks 2.5 a second.
    InstallTable<FightAttributeTypeTable>(R"({
      "3001009": {"tid": 3001009, "base_value": 3, "calc": 1},
      "1005004": {"tid": 1005004, "base_value": 100, "calc": 1},
      "1002001": {"tid": 1002001, "base_value": 100, "calc": 1}
    })");
    CompleteFightAttributeTypes();
    InstallTable<FightAttributeTable>(R"({"40": {"tid": 40, "attributes": [1005004, 1002001], "values": [500, 250]}})");
    InstallTable<FightSpriteTable>(R"({"7": {"tid": 7, "attribute": 40}})");
    m_Content.Write("slime.abilities", R"({"abilityIds": [5], "nodes": [
      {"$type": "Fight.Container.Ability", "id": 5, "children": [50, 51]},
      {"$type": "Fight.Effect.FightEffectMoveToTargetByLine", "id": 50},
      {"$type": "Fight.Effect.FightEffectForever", "id": 51}]})");
    m_Content.Write("slime.tree", R"({"root": {"$type": "Sequence", "children": [
      {"$type": "SpriteSelectTargetByDistance"},
      {"$type": "SpriteMoveToTargetForNear", "moveAbilityId": 5, "distance": 1}]}})");
    SceneObject::Create("FightUpdater")->AddComponent<FightUpdater>();
    SceneObject::Create("Trees")->AddComponent(*TypeRegistry::Find("Project.Behaviour.ProjectBehaviorManager"));
    const Ptr<SceneObject> view = SceneObject::Create("Camera");
    view->SetTag(std::string(Camera::kMainTag));
    view->AddComponent<Camera>();
  }
};

// A slime made from its assets finds the player in view through its own tree, and chases it to a unit short of it.
TEST_F(SlimeChaseTest, ASlimeChasesThePlayerThroughItsTree) {
  const Ptr<SpritePlayer> player = AddSprite<SpritePlayer>("player", {3, 1, 0});
  const Ptr<SceneObject> object = SceneObject::Create("slime");
  object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
  object->AddComponent<CircleCollider>()->SetRadius(0.3f);
  const Ptr<SpriteMonster> slime = object->AddComponent<SpriteMonster>([&](SpriteMonster& each) {
    each.spriteId = 7;
    each.behaviorTree = engine::Assets::Require<display::TreeAsset>("slime");
    each.ability = engine::Assets::Require<fight_scene::asset::AbilitiesAsset>("slime");
  });
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(slime->BehaviorTree()); }));
  // The game's main loop steps the physics before the frame; the test does the same.
  for (int i = 0; i < 300 && PlanarDistance(slime->Position(), player->Position()) > 1.05f; ++i) {
    Physics::Step(0.02f);
    Step();
  }
  EXPECT_NEAR(PlanarDistance(slime->Position(), player->Position()), 1, 0.05);
  EXPECT_EQ(slime->GetTransform()->LocalScale().x, 1) << "facing the player on its right";

  // The player jumps behind it: the slime turns and stops a unit short on its side, not a unit past it.
  player->Owner()->GetTransform()->SetPosition({-3, 1, 0});
  for (int i = 0; i < 200; ++i) {
    Physics::Step(0.02f);
    Step();
  }
  EXPECT_NEAR(slime->Position().x, -2, 0.05);
  EXPECT_NEAR(PlanarDistance(slime->Position(), player->Position()), 1, 0.05);
  EXPECT_EQ(slime->GetTransform()->LocalScale().x, -1);
}

}  // namespace
}  // namespace project::behaviour
