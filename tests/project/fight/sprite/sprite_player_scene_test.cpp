/*
 * Runs players in two stored scenes, a ship and a shore, through a change of scene, a rest on a
 * bench and a check of what is in view. Each test boots the world and lets the ship settle before
 * it looks up a player by its scene's path. The scene manager's Exit and Enter switch which scene
 * is shown, while both keep their players. The benches are built by hand in the player's scene:
 * Trigger starts the pose, Step runs the frames that carry it on, and Stop ends it.
 */
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "display/render/bitmap.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/texture.h"
#include "engine/assets/assets.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_interaction/sprite_decorate_interaction.h"
#include "project/fight/sprite_interaction/sprite_outline.h"
#include "support/project/scene_world.h"

namespace project {
namespace {

class PlayerScenes : public SceneWorldTest {
 protected:
  void SetUp() override {
    SceneWorldTest::SetUp();
    WritePlayerScene("ship", SceneCode::SHIP);
    WritePlayerScene("shore", kShore);
  }

  static Ptr<SpritePlayer> Hero(const std::string& scenePath) { return As<SpritePlayer>(PlayerOf(scenePath)); }
};

TEST_F(PlayerScenes, TheRealPlayerUncoversEachSceneOfAChange) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<SpritePlayer> aboard = Hero("ship.scene");
  ASSERT_TRUE(aboard);
  EXPECT_TRUE(Shown("ship.scene"));
  EXPECT_TRUE(aboard->RevertPosition() && aboard->Visible() && aboard->OnSafeGround());

  // Exit goes from the ship to the shore and Enter back again. The ship's scene is hidden and not
  // unloaded, so the pointer in aboard still names the living player after the return.
  SceneManager::Exit(nullptr);
  Settle(kShore);
  const Ptr<SpritePlayer> ashore = Hero("shore.scene");
  ASSERT_TRUE(ashore);
  EXPECT_TRUE(Shown("shore.scene"));
  EXPECT_FALSE(Shown("ship.scene"));
  EXPECT_TRUE(ashore->OnSafeGround());
  EXPECT_EQ(SpritePlayer::PlayerList().size(), 2u) << "both scenes keep their own player";

  SceneManager::Enter(nullptr);
  Settle(SceneCode::SHIP);
  EXPECT_TRUE(Shown("ship.scene"));
  EXPECT_FALSE(Shown("shore.scene"));

  // Back aboard, the player sits on a bench: held on its anchor, mirrored with it, and put back when it gets up.
  const Ptr<SpritePlayer> hero = aboard;
  // The pose moves the player's root if it has one and its owner otherwise, so the positions,
  // scales and collider below are read from that same object.
  const Ptr<SceneObject> root = hero->Root() ? hero->Root() : hero->Owner();
  root->GetTransform()->SetPosition({1, 2, 0});
  const Ptr<Collider> body = root->FindComponent<Collider>();

  const Ptr<SceneObject> bench = SceneObject::Create("Bench");
  bench->MoveToScene(hero->GetScene());
  const Ptr<SceneObject> seat = SceneObject::Create("Seat", bench);
  seat->GetTransform()->SetPosition({5, 5, 0});
  const Ptr<SceneObject> mirrored = SceneObject::Create("Mirrored", bench);
  mirrored->GetTransform()->SetPosition({7, 5, 0});
  mirrored->GetTransform()->SetLocalScale({-1, 1, 1});
  const auto sit = bench->AddComponent<SpriteDecorateInteractionSitDown>([&](SpriteDecorateInteractionSitDown& made) {
    made.rootTransform = bench->GetTransform();
    made.syncTransform = seat->GetTransform();
    made.overturnSyncTransform = mirrored->GetTransform();
  });
  sit->Trigger();
  Step();
  EXPECT_EQ(root->GetTransform()->Position(), (Vec3{5, 5, 0}));
  EXPECT_FALSE(body && body->Enabled());
  // The flip comes while the player is already seated, so the pose has to look at the bench again
  // on later frames and not only when it is triggered.
  bench->GetTransform()->SetLocalScale({-1, 1, 1});
  Step();
  EXPECT_EQ(root->GetTransform()->LocalScale().x, -1) << "mirrored with the bench";
  sit->Stop();
  EXPECT_EQ(root->GetTransform()->Position(), (Vec3{1, 2, 0}));
  EXPECT_EQ(root->GetTransform()->LocalScale(), (Vec3{1, 1, 1}));
  if (body) EXPECT_TRUE(body->Enabled());

  // A seat that goes away while the player sits ends the pose by itself, and the bench can be sat on again.
  bench->GetTransform()->SetLocalScale({1, 1, 1});
  // The bench's scale is back at 1 here. At -1 the seat, a child of a bench at the origin, would
  // lie at x -5 and the position asserted below would not match.
  sit->Trigger();
  Step();
  ASSERT_EQ(root->GetTransform()->Position(), (Vec3{5, 5, 0}));
  Destroy(seat);
  Step();
  EXPECT_EQ(root->GetTransform()->Position(), (Vec3{1, 2, 0})) << "put back where it stood";
  EXPECT_EQ(root->GetTransform()->LocalScale(), (Vec3{1, 1, 1}));
  if (body) EXPECT_TRUE(body->Enabled());
  sit->syncTransform = mirrored->GetTransform();
  sit->Trigger();
  Step();
  EXPECT_EQ(root->GetTransform()->Position(), (Vec3{7, 5, 0})) << "a broken-off pose leaves no routine behind";
  sit->Stop();
  // Errors logged along the way fail this test one by one, so a pose that ends well but complains
  // is caught too.
  for (const std::string& error : TakeLog()) ADD_FAILURE() << error;
}

// While the player sits, the bench's outline is off, the bench plays its own sit trigger, and the player is drawn just
// in front of the bench's seat; getting up turns the outline on again and plays the bench's stand trigger.
TEST_F(PlayerScenes, ABenchPlaysItsOwnPoseAndDrawsThePlayerInFrontOfItsSeat) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<SpritePlayer> hero = Hero("ship.scene");
  ASSERT_TRUE(hero);
  // The controller has the two triggers and a single state without transitions, so nothing in it
  // uses a trigger up before GetBool reads it.
  content.Write("bench.controller", R"({"parameters": {"sit": "Trigger", "stand": "Trigger"},
    "layers": {"Base": {"states": {"Still": {"clip": {"length": 1}}}}}})");
  const Ptr<SceneObject> bench = SceneObject::Create("Bench");
  bench->MoveToScene(hero->GetScene());
  const Ptr<Animator> look = bench->AddComponent<Animator>();
  look->SetController(Assets::Require<AnimatorController>("bench"));
  const Ptr<SpriteRenderer> seat = SceneObject::Create("Seat", bench)->AddComponent<SpriteRenderer>();
  seat->sortingLayer = 3;
  seat->sortingOrder = 10;
  const Ptr<SpriteOutline> outline = bench->AddComponent<SpriteOutline>();
  const auto animation = bench->AddComponent<SpriteDecorateInteractionAnimationCustomization>(
      [&](SpriteDecorateInteractionAnimationCustomization& made) {
        made.animator = look;
        made.triggerParameter = "sit";
        made.stopParameter = "stand";
      });
  const auto sorting = bench->AddComponent<SpriteDecorateInteractionSortingLayerOrderCustomization>(
      [&](SpriteDecorateInteractionSortingLayerOrderCustomization& made) { made.frontRenderer = seat; });
  // The interaction is given only transforms; its Trigger and Stop must reach the bench's outline,
  // animation and sorting without being handed them.
  const auto sit = bench->AddComponent<SpriteDecorateInteractionSitDown>([&](SpriteDecorateInteractionSitDown& made) {
    made.rootTransform = bench->GetTransform();
    made.syncTransform = made.overturnSyncTransform = seat->GetTransform();
  });
  Step();
  ASSERT_FALSE(animation->Enabled() || sorting->Enabled()) << "both wait for the pose";
  ASSERT_FALSE(look->GetBool("stand")) << "switched off at its making, the animation plays no stop";

  // Three renderers of the player, of which one is gone: the other two are counted.
  std::vector<Ptr<Renderer>> figure;
  for (const char* part : {"Head", "Cape", "Body"})
    figure.push_back(SceneObject::Create(part, hero->Owner())->AddComponent<SpriteRenderer>());
  hero->SetRenderers(figure);
  DestroyNow(figure[1]->Owner());

  sit->Trigger();
  EXPECT_FALSE(outline->Enabled());
  EXPECT_TRUE(look->GetBool("sit"));
  Step();
  std::vector<std::pair<int32_t, int32_t>> drawn, expected;
  // A renderer that is gone is skipped and takes no number. The size of expected before each
  // insertion is the index, so with the seat at order 10 the head should get 11 and the body 12,
  // not 13, both on the seat's layer 3.
  for (const Ptr<Renderer> renderer : hero->Renderers()) {
    if (!renderer) continue;
    drawn.emplace_back(renderer->sortingLayer, renderer->sortingOrder);
    expected.emplace_back(3, 11 + static_cast<int32_t>(expected.size()));
  }
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn, expected) << "one after the other, just in front of the seat";

  sit->Stop();
  EXPECT_TRUE(outline->Enabled());
  EXPECT_TRUE(look->GetBool("stand"));
  EXPECT_FALSE(animation->Enabled() || sorting->Enabled());
  TakeLog();
}

// The same check around the same point is run twice: the sprite of the hidden ship stays out of
// view until ShowShipSprite is set, so that flag alone makes the difference.
TEST_F(PlayerScenes, ACheckAroundAPlaceReachesTheShipsSpritesWhileTheShipIsShown) {
  Boot();
  Settle(SceneCode::SHIP);
  SceneManager::Exit(nullptr);
  Settle(kShore);
  const Ptr<SceneObject> object = SceneObject::Create("Deckhand");
  object->MoveToScene(Hero("ship.scene")->GetScene());
  const Ptr<SpriteRenderer> drawn = object->AddComponent<SpriteRenderer>();
  // Ten pixels at ten pixels per unit make a sprite one unit wide and high, centred on the check's
  // own point or close to it.
  drawn->sprite =
      Make<Sprite>(Make<Texture>(Bitmap::Filled(10, 10, Rgba32{255, 0, 0, 255})), Sprite::Shape{.pixelsPerUnit = 10});
  const Ptr<SpriteBase> deckhand =
      object->AddComponent<SpriteBase>([&](SpriteBase& sprite) { sprite.renderer = drawn; });
  Step(2);
  ASSERT_FALSE(deckhand->InView()) << "the ship is not the scene on show";
  const Vec3 around = object->GetTransform()->Position();
  SpriteBase::ExecuteCheckInView(around);
  EXPECT_FALSE(deckhand->InView());
  SpriteBase::ShowShipSprite = true;
  // The flag is static and would carry over into later tests, so it is reset on every way out of
  // this one.
  const ScopeExit hidden([] { SpriteBase::ShowShipSprite = false; });
  SpriteBase::ExecuteCheckInView(around);
  EXPECT_TRUE(deckhand->InView()) << "the ship's sprites are checked too while it is shown";
  TakeLog();
}

}  // namespace
}  // namespace project
