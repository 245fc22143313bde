#include "display/render/bitmap.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/texture.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_interaction/sprite_decorate_interaction.h"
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
  bench->GetTransform()->SetLocalScale({-1, 1, 1});
  Step();
  EXPECT_EQ(root->GetTransform()->LocalScale().x, -1) << "mirrored with the bench";
  sit->Stop();
  EXPECT_EQ(root->GetTransform()->Position(), (Vec3{1, 2, 0}));
  EXPECT_EQ(root->GetTransform()->LocalScale(), (Vec3{1, 1, 1}));
  if (body) EXPECT_TRUE(body->Enabled());

  // A seat that goes away while the player sits ends the pose by itself, and the bench can be sat on again.
  bench->GetTransform()->SetLocalScale({1, 1, 1});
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
  for (const std::string& error : TakeLog()) ADD_FAILURE() << error;
}

TEST_F(PlayerScenes, ACheckAroundAPlaceReachesTheShipsSpritesWhileTheShipIsShown) {
  Boot();
  Settle(SceneCode::SHIP);
  SceneManager::Exit(nullptr);
  Settle(kShore);
  const Ptr<SceneObject> object = SceneObject::Create("Deckhand");
  object->MoveToScene(Hero("ship.scene")->GetScene());
  const Ptr<SpriteRenderer> drawn = object->AddComponent<SpriteRenderer>();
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
  const ScopeExit hidden([] { SpriteBase::ShowShipSprite = false; });
  SpriteBase::ExecuteCheckInView(around);
  EXPECT_TRUE(deckhand->InView()) << "the ship's sprites are checked too while it is shown";
  TakeLog();
}

}  // namespace
}  // namespace project
