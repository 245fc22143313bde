/*
 * A click becomes a walk through a small navigable world, and the tests follow it from the click
 * command to the player's position. WalkTo puts the move ability on the static AbilityList at
 * once, the ability fires in the frames that follow, and the list empties when the walk ends. So
 * the list tells what is asked for, and FireState tells what is running. The fixture builds the
 * ground, the player with its fight, the ability and the command, in that order, since each is
 * used by the next.
 */
#include "project/player_control/player_scene_click_command.h"
#include "project/common.h"

#include "display/events/pointer_event.h"
#include "display/navigation/navigation_surface.h"
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "display/render/components/camera.h"
#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/fight.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/player_control/player_control_manager.h"
#include "rules/table/fight.schema.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {

/// Clicks for a player that the test names, in place of the scene manager's.
class ClickForTest : public PlayerSceneClickCommand {
  REFLECTED(ClickForTest);

 public:
  // Held weakly, so the command does not keep the player alive.
  Weak<SpritePlayer> player;

 protected:
  // This override decides whom a click moves, so no scene manager has to be set up.
  Ptr<Component> ScenePlayer() const override { return player.Get(); }
};
DESCRIBE(ClickForTest, "Tests.Player");

namespace {

class SceneClickTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start<PlayerControlManager>();
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 3, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 2}, "2": {"tid": 2, "value": 1.5}})");
    // The ground spans x -10 to 10 and y -5 to 5, and the inn spans -2 to 2 on both axes. A
    // straight line from the player at (-8, 0.5) to (8, 0.5) would cross the inn. With an agent
    // radius of 0.5 the walkable part ends at x = -9.5, the leftmost goal used below.
    content.Write("village.template", R"({"components": {
        "NavigationSurface": {"collectObjects": "Children", "agentRadius": 0.5}}, "children": {
        "Ground": {"components": {"BoxCollider": {"size": [20, 10]}}},
        "Inn": {"components": {"BoxCollider": {"size": [4, 4]},
                               "NavigationModifier": {"overrideArea": true, "area": 1}}}}})");
    const Ptr<display::NavigationSurface> surface =
        engine::Assets::Require<Template>("village")->Instantiate()->FindComponent<display::NavigationSurface>();
    // The build runs over several frames, and paths can be asked for only once it is done. A
    // failed assertion here also keeps the test body from running.
    const Ref<Operation> build = surface->BuildAsync();
    ASSERT_TRUE(StepUntil([&] { return build->IsDone(); }));

    const Ptr<SceneObject> object = SceneObject::Create("player");
    object->GetTransform()->SetPosition({-8, 0.5f, 0});
    object->AddComponent<PhysicsBody>()->SetType(BodyType::Kinematic);
    object->AddComponent<CircleCollider>()->SetRadius(0.2f);
    // The agent sits on a child and does not write its position, which leaves moving the player to
    // the walk's effect.
    SceneObject::Create("agent", object)->AddComponent<display::NavigationAgent>()->updatePosition = false;
    player = object->AddComponent<SpritePlayer>();
    // The fight is not ready as soon as the component is added. Frames are stepped until it is,
    // and only then is the ability attached to it.
    StepUntil([&] { return player->Fight()->IsInitialized(); });
    player->Fight()->MoveVelocityGetter = [](const fight::AttributeMap&) { return 5.0f; };
    walk = Make<fight_scene::container::Ability>();
    walk->id = 5;
    // The first effect is the one that carries the walk. The second cannot do so alone, as the
    // last test shows with an ability that has nothing else.
    for (auto [id, type] : {std::pair{100u, "Fight.Effect.FightEffectMoveToTargetPositionByLine"},
                            std::pair{101u, "Fight.Effect.FightEffectForever"}}) {
      auto effect = Cast<fight_scene::effect::FightEffect>(TypeRegistry::Create(type));
      effect->id = id;
      walk->AddChild(effect);
    }
    walk->AddToTarget(player->Fight());
    walk->DoInitialize();
    // The id given here must match the walk's id of 5, as the command finds its ability in the
    // player's fight by that number.
    click = SceneObject::Create("clicks")->AddComponent<ClickForTest>([&](ClickForTest& each) {
      each.moveAbilityId = 5;
      each.player = player;
    });
  }
  // A test frame moves physics, the fight and the engine on once each, in this order. Stepping the
  // engine alone would leave out the first two.
  void Frame() {
    Physics::Step(0.02f);
    player->Fight()->Update();
    Step();
  }

  engine::TempContent content;
  Ptr<SpritePlayer> player;
  Ref<fight_scene::container::Ability> walk;
  Ptr<ClickForTest> click;
};

TEST_F(SceneClickTest, AClickWalksThePlayerRoundTheInnCornerByCorner) {
  click->WalkTo({8, 0.5f, 0});
  EXPECT_EQ(PlayerSceneClickCommand::AbilityList().size(), 1u);
  bool aside = false;
  // The 400 frames are a cap, so a walk that never ends fails the check below and does not hang
  // the test.
  for (int i = 0; i < 400 && !PlayerSceneClickCommand::AbilityList().empty(); ++i) {
    Frame();
    // Passing the inn takes the player to y = 2 or beyond, or to -2 or below, at least 1.5 away
    // from the starting line. A path straight through would stay near 0.5 and leave the flag
    // false.
    aside = aside || std::abs(player->Position().y - 0.5f) > 1;
  }
  EXPECT_TRUE(PlayerSceneClickCommand::AbilityList().empty()) << "the walk ended";
  EXPECT_TRUE(aside) << "round the inn, not through it";
  EXPECT_NEAR(player->Position().x, 8, 0.05);
  EXPECT_NEAR(player->Position().y, 0.5, 0.05);
  EXPECT_FALSE(walk->FireState());
}

TEST_F(SceneClickTest, AWalkTurnsThePlayerToFaceTheWayItGoes) {
  const Ptr<Transform> transform = player->Owner()->GetTransform();
  // An x scale of 2 shows that facing writes plain -1 or 1 and drops the old size, while y and z
  // keep their 3 and 1.
  transform->SetLocalScale({2, 3, 1});
  click->WalkTo({-9.5f, 0.5f, 0});
  Frame();
  EXPECT_EQ(transform->LocalScale(), (Vec3{-1, 3, 1})) << "to the left";
  PlayerSceneClickCommand::Stop();
  click->WalkTo({-6, 0.5f, 0});
  Frame();
  EXPECT_EQ(transform->LocalScale(), (Vec3{1, 3, 1}));
}

TEST_F(SceneClickTest, APlayerWithoutANavigationAgentIgnoresAClick) {
  // The agent's child object is destroyed and the player stays, so the click finds a player but
  // nothing to plan a path with.
  DestroyNow(player->Owner()->FindInChildren<display::NavigationAgent>()->Owner());
  click->WalkTo({8, 0.5f, 0});
  Frame();
  EXPECT_TRUE(PlayerSceneClickCommand::AbilityList().empty());
  EXPECT_FALSE(walk->FireState());
}

TEST_F(SceneClickTest, AHeldDirectionWinsOverAClickAndStopEndsTheWalk) {
  // Bit 8 is a held direction. The click made meanwhile is dropped and not kept for later: after
  // the release the test has to click again.
  PlayerControlManager::Instance()->PlayerControl(8, 1);
  click->WalkTo({8, 0.5f, 0});
  EXPECT_TRUE(PlayerSceneClickCommand::AbilityList().empty());
  PlayerControlManager::Instance()->PlayerControl(0, 1);
  click->WalkTo({8, 0.5f, 0});
  Frame();
  EXPECT_TRUE(walk->FireState());
  PlayerSceneClickCommand::Stop();
  EXPECT_FALSE(walk->FireState());
  EXPECT_TRUE(PlayerSceneClickCommand::AbilityList().empty());
}

// A click during a walk sends the walk at once towards the new place, and the player ends there.
TEST_F(SceneClickTest, AClickDuringAWalkTurnsItAtOnceToTheNewPlace) {
  click->WalkTo({8, 0.5f, 0});
  for (int i = 0; i < 10; ++i) Frame();
  // The position is taken just before the second click. Being left of it five frames later shows
  // that the walk did not first go on to its old goal.
  const float x = player->Position().x;
  ASSERT_GT(x, -8) << "on its way to the right";
  click->WalkTo({-9.5f, 0.5f, 0});
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_LT(player->Position().x, x) << "turned back at once";
  for (int i = 0; i < 400 && !PlayerSceneClickCommand::AbilityList().empty(); ++i) Frame();
  EXPECT_NEAR(player->Position().x, -9.5, 0.05);
  EXPECT_FALSE(walk->FireState());
}

TEST_F(SceneClickTest, APlayerThatDiesOnTheWayEndsTheWalk) {
  click->WalkTo({8, 0.5f, 0});
  for (int i = 0; i < 5; ++i) Frame();
  ASSERT_TRUE(walk->FireState());
  // An inactive player stands for a dead one, and a single frame must be enough to end the walk.
  player->SetActive(false);
  Frame();
  EXPECT_FALSE(walk->FireState());
  EXPECT_TRUE(PlayerSceneClickCommand::AbilityList().empty());
}

// A click is read through the main camera: the player walks to the world point under it; with no camera it stays.
TEST_F(SceneClickTest, AClickWalksToThePointThatTheMainCameraShowsThere) {
  // The fixture makes no camera, so this first click has no world point to go to. It still returns
  // true, like the later one that starts a walk.
  display::PointerEvent event;
  EXPECT_TRUE(click->OnClick(nullptr, event, {})) << "passes the click on";
  EXPECT_TRUE(PlayerSceneClickCommand::AbilityList().empty()) << "no camera, no walk";

  const Ptr<SceneObject> view = SceneObject::Create("Camera");
  view->SetTag(std::string(display::Camera::kMainTag));
  const Ptr<display::Camera> camera = view->AddComponent<display::Camera>();
  Step();
  // The screen point is worked out from the wanted world point, so the click has to undo the
  // projection and arrive back at (-6, 0.5).
  const Vec3 screen = camera->WorldToScreen({-6, 0.5f, 0});
  event.position = {screen.x, screen.y};
  EXPECT_TRUE(click->OnClick(nullptr, event, {}));
  EXPECT_EQ(PlayerSceneClickCommand::AbilityList().size(), 1u);
  for (int i = 0; i < 400 && !PlayerSceneClickCommand::AbilityList().empty(); ++i) Frame();
  EXPECT_NEAR(player->Position().x, -6, 0.05);
  EXPECT_NEAR(player->Position().y, 0.5, 0.05);
}

// A move ability without an effect that moves to a point cannot carry the walk: it is never fired.
TEST_F(SceneClickTest, AMoveAbilityThatCannotMoveIsNeverFired) {
  const Ref<fight_scene::container::Ability> stand = Make<fight_scene::container::Ability>();
  stand->id = 6;
  auto forever = Cast<fight_scene::effect::FightEffect>(TypeRegistry::Create("Fight.Effect.FightEffectForever"));
  forever->id = 102;
  stand->AddChild(forever);
  stand->AddToTarget(player->Fight());
  stand->DoInitialize();
  click->moveAbilityId = 6;
  click->WalkTo({8, 0.5f, 0});
  for (int i = 0; i < 5; ++i) Frame();
  // The request stays on the list although the ability cannot fire, so this walk does not end by
  // itself.
  EXPECT_EQ(PlayerSceneClickCommand::AbilityList().size(), 1u) << "still asked for";
  EXPECT_FALSE(stand->FireState());
  EXPECT_NEAR(player->Position().x, -8, 0.01);
  const std::vector<std::string> errors = TakeErrors();
  // Each alone would pass on an empty list, hence the added demand that there is at least one
  // error. The text must name ability 6.
  EXPECT_THAT(errors,
              testing::AllOf(testing::Not(testing::IsEmpty()),
                             testing::Each(testing::HasSubstr("[Fight.Container.Ability](6)]中没有移动到目标处效果"))))
      << "the ability is named, and nothing else goes wrong";
  // The list is static and still holds the request, which would otherwise reach into the next
  // test.
  PlayerSceneClickCommand::Stop();
}

}  // namespace
}  // namespace project
