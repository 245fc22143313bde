// The cave's slime, made from the game's own assets.
#include "base/system/files.h"
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "display/physics/colliders.h"
#include "display/physics/physics_body.h"
#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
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

// The shipped assets are read from the source tree, so a change to the slime's files is tested
// here too.
const Path kContent = Path(ISLAND_SOURCE_DIR) / "content";

// Builds the slime from its shipped abilities, controller and tree, with small tables in place of
// the game's own, and waits until it is ready to be knocked out.
class CaveSlimeTest : public TaskTest {
 protected:
  void SetUp() override {
    TaskTest::SetUp();
    Start<orvanta::AssetManager>();
    // Copied under the same names before anything requires them.
    for (const char* name : {"dungeon/slime.abilities", "dungeon/slime.controller", "dungeon/slime.tree"})
      m_Content.Write(name, ReadFile(kContent / name));
    // The rows form a chain: sprite 7 names attribute row 40, which gives attribute 1001001 the
    // value 6, the hit points awaited at the end of this setup.
    InstallTable<FightAttributeTypeTable>(R"({
      "3001009": {"tid": 3001009, "base_value": 3, "calc": 1},
      "1001001": {"tid": 1001001, "base_value": 1, "calc": 2}
    })");
    CompleteFightAttributeTypes();
    InstallTable<FightAttributeTable>(R"({"40": {"tid": 40, "attributes": [1001001], "values": [6]}})");
    InstallTable<FightSpriteTable>(R"({"7": {"tid": 7, "attribute": 40}})");
    SceneObject::Create("FightUpdater")->AddComponent<FightUpdater>();
    // Made through the registry by its full type name, so no header of that class is needed here.
    SceneObject::Create("Trees")->AddComponent(*TypeRegistry::Find("Project.Behaviour.ProjectBehaviorManager"));
    const Ptr<SceneObject> view = SceneObject::Create("Camera");
    view->SetTag(std::string(Camera::kMainTag));
    view->AddComponent<Camera>();

    const Ptr<SceneObject> object = SceneObject::Create("Slime");
    object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
    object->AddComponent<CircleCollider>()->SetRadius(0.3f);
    renderer = object->AddComponent<SpriteRenderer>();
    animator = object->AddComponent<Animator>();
    animator->SetController(engine::Assets::Require<AnimatorController>("dungeon/slime.controller"));
    slime = object->AddComponent<SpriteMonster>([](SpriteMonster& each) {
      each.spriteId = 7;
      each.uidInScene = 11;
      each.ability = engine::Assets::Require<fight_scene::asset::AbilitiesAsset>("dungeon/slime.abilities");
      each.behaviorTree = engine::Assets::Require<display::TreeAsset>("dungeon/slime");
    });
    // The fight, its hit points and the tree don't have to be there at once. The null check comes
    // first because the fight is read right after it.
    ASSERT_TRUE(StepUntil([&] { return slime->Fight() && slime->Fight()->Hp() == 6 && slime->BehaviorTree(); }));
  }

  /// Whether the animator is in that state within a second.
  bool Shows(const char* state) {
    // Looks before it steps, so a state already showing takes no time; otherwise up to 60 frames
    // of a sixtieth of a second go by.
    for (int frame = 0; frame < 60; ++frame) {
      if (animator->CurrentState().Is(state)) return true;
      StepSeconds(1.0 / 60);
    }
    return false;
  }

  Ptr<SpriteRenderer> renderer;
  Ptr<Animator> animator;
  Ptr<SpriteMonster> slime;
};

// Knocked out, the slime melts away; reborn where it stands, it is whole and stands up again, and can be knocked out
// again. It used to stay melted until its scene was loaded anew.
TEST_F(CaveSlimeTest, AKnockedOutSlimeIsRebornStandingAndCanBeKnockedOutAgain) {
  ASSERT_TRUE(Shows("Idle"));
  // The second round starts from a reborn slime and shows that nothing of the first life is left
  // to block another knockout.
  for (int life = 1; life <= 2; ++life) {
    SCOPED_TRACE(life);
    slime->SetActive(false);
    EXPECT_TRUE(Shows("Dead")) << "knocked out";
    // The fade goes on after the state is entered, so the alpha is read a second later.
    StepSeconds(1);
    EXPECT_EQ(renderer->color.a, 0) << "melted away";
    slime->SetActive(true);
    // Read before any frame is stepped: the hit points are full as soon as the slime is active
    // again.
    EXPECT_EQ(slime->Fight()->Hp(), 6);
    EXPECT_TRUE(Shows("Idle")) << "reborn";
    EXPECT_EQ(renderer->color.a, 1) << "seen again";
  }
}

}  // namespace
}  // namespace project::behaviour
