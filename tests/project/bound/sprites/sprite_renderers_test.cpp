/*
 * Checks renderers that switch sprites on and off and one that loads a picture by its path. The
 * fixture writes two pictures of different widths, a at 8 and b at 4, so that a test can tell from
 * the bounds which one is shown. Loads are asynchronous, so the picture test steps frames and
 * settles between its changes.
 */
#include "binding/provider/general/reference.h"
#include "binding/provider/storage/storage.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/sprite.h"
#include "engine/assets/assets.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

class SpriteRenderers : public binding::Listens<logic::FeatureTest> {
 protected:
  void SetUp() override {
    StartFeature("", "");
    content.Write("pics/a.svg", R"(<svg width="8" height="8"><rect width="8" height="8"/></svg>)");
    content.Write("pics/b.svg", R"(<svg width="4" height="4"><rect width="4" height="4"/></svg>)");
  }
  void TearDown() override {
    // The load budget is static, so a test that lowers it would also slow the loads of the tests
    // after it. It is set here whether or not the test changed it.
    Assets::SetLoadBudget(0.01);
    FeatureTest::TearDown();
  }

  engine::TempContent content;
};

TEST_F(SpriteRenderers, RenderStatesReachSpritesOnInactiveChildrenAndByUid) {
  const Ptr<SceneObject> group = SceneObject::Create("Group");
  const Ref<SceneObject> hidden = SceneObject::CreateDormant("Hidden");
  const Ptr<SpriteAlive> inside = hidden->AddComponent<SpriteAlive>();
  hidden->SetParent(group);
  // The sprite's object is switched off under the group, so a search of active children alone
  // would miss it.
  hidden->SetActive(false);
  const Ptr<SpriteAlive> numbered = SceneObject::Create("Numbered")->AddComponent<SpriteAlive>([](Component& made) {
    static_cast<SpriteAlive&>(made).uidInScene = 7;
  });
  StepFrames(1);
  const Ref<Boolean> drawn = Boolean::New(true);
  Listening("DRSpriteRenderStateForSceneObject", {{"dataProvider", Given(drawn)}, {"targetSceneObject", group}});
  Listening("DRSpriteRenderStateBySpriteUid",
            {{"dataProvider", Given(drawn)}, {"uidDataProvider", Given(Int64::New(7))}});
  // No sprite has uid 8; this renderer has to get through both changes without a target.
  Listening("DRSpriteRenderStateBySpriteUid",
            {{"dataProvider", Given(drawn)}, {"uidDataProvider", Given(Int64::New(8))}});
  Set(drawn, false);
  EXPECT_FALSE(inside->RenderState());
  EXPECT_FALSE(numbered->RenderState());
  Set(drawn, true);
  EXPECT_TRUE(inside->RenderState());
  EXPECT_TRUE(numbered->RenderState());
  TakeErrors();
}

TEST_F(SpriteRenderers, VisibilityForbidsViewCullingWhileHidden) {
  const Ptr<SpriteAlive> sprite = SceneObject::Create("Sprite")->AddComponent<SpriteAlive>();
  const Ref<Boolean> visible = Boolean::New(false);
  Listening("DRSpriteVisible", {{"dataProvider", Given(visible)}, {"targetSprite", Ptr<Component>(sprite)}});
  // The flag was false before the renderer was attached, so the starting value must be applied
  // without waiting for a change.
  EXPECT_FALSE(sprite->AllowCheckInView());
  EXPECT_FALSE(sprite->Visible());
  Set(visible, true);
  EXPECT_TRUE(sprite->AllowCheckInView());
  Listening("DRSpriteVisible", {{"dataProvider", Given(visible)}});  // no target: nothing happens
  TakeErrors();
}

TEST_F(SpriteRenderers, AnOlderPictureLoadIsDroppedOnceThePathHasMoved) {
  const float wideA = Assets::Require<Sprite>("pics/a")->LocalBounds().size.x;
  Assets::SetLoadBudget(-1);                                                      // one load a frame
  // At one load a frame, six queued loads keep the renderer's own request from being reached in
  // the two frames stepped below.
  for (int i = 0; i < 6; ++i) Assets::LoadAsync(TypeOf<Sprite>(), "pics/b", {});  // the queue ahead of the renderer's
  const Ptr<SpriteRenderer> image = SceneObject::Create("Image")->AddComponent<SpriteRenderer>();
  const Ptr<binding::GivenProvider> path = Given(String::New("pics/a"));
  AddListening("DRSpriteRendererImage",
               {{"dataProvider", Ptr<Component>(path)}, {"targetImage", Ptr<Component>(image)}});
  StepFrames(2);
  ASSERT_FALSE(image->sprite) << "the load of a is still queued";
  // The request for a is still waiting at this point, so its result can arrive after b has been
  // asked for and must then be ignored.
  path->Give(String::New("pics/b"));  // another value object, with another path
  for (int frame = 0; frame < 20; ++frame) {
    if (frame == 10) Settle();
    StepFrames(1);
    // Checked in each frame and not only at the end, so that a picture a shown for a single frame
    // is caught as well.
    if (image->sprite) EXPECT_LT(image->sprite->LocalBounds().size.x, wideA) << "never a, in frame " << frame;
  }
  ASSERT_TRUE(image->sprite);
  path->Give(String::New(""));
  Settle();
  EXPECT_FALSE(image->sprite) << "an empty path clears at once";
  // Having dropped a stale load of a must not stop a later request for the same path.
  path->Give(String::New("pics/a"));
  Settle();
  StepFrames(3);
  ASSERT_TRUE(image->sprite);
  EXPECT_EQ(image->sprite->LocalBounds().size.x, wideA);
}

}  // namespace
}  // namespace project
