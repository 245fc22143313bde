/*
 * Checks that a binder passes a sprite's visibility on to a list of renderers and lets go when it
 * is destroyed. The event is raised by hand, so the renderers answer to its argument and not to
 * the sprite's own state.
 */
#include "project/fight/sprite_components/sprite_visible_binder.h"
#include "display/render/components/sprite_renderer.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_base.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {

class BinderSprite : public SpriteBase {
  REFLECTED(BinderSprite);
};
DESCRIBE(BinderSprite, "Tests.Scene");

namespace {

class Binder : public orvanta::RuntimeTest {
 protected:
  void SetUp() override { Start<>(); }

  // The fields are filled in the creation callback because the object is live, and the binder
  // needs its sprite when it wakes.
  static Ptr<SpriteVisibleBinder> Bind(Ptr<SpriteBase> sprite, std::vector<Weak<Renderer>> renderers) {
    return SceneObject::Create("Binder")->AddComponent<SpriteVisibleBinder>([&](SpriteVisibleBinder& binder) {
      binder.sprite = sprite;
      binder.renderers = std::move(renderers);
    });
  }
};

TEST_F(Binder, RenderersFollowTheSpritesVisibilityUntilTheBinderGoes) {
  const Ptr<BinderSprite> sprite = SceneObject::Create("Crab")->AddComponent<BinderSprite>();
  const Ptr<SpriteRenderer> shadow = SceneObject::Create("Shadow")->AddComponent<SpriteRenderer>();
  const Ptr<SpriteVisibleBinder> binder = Bind(sprite, {shadow});
  Bind(nullptr, {shadow});  // follows nothing
  Bind(sprite, {});         // follows, and switches nothing
  sprite->OnVisibleChange.Raise(sprite, false);
  EXPECT_FALSE(shadow->Enabled());
  sprite->OnVisibleChange.Raise(sprite, true);
  EXPECT_TRUE(shadow->Enabled());

  DestroyNow(binder->Owner());
  // The shadow was left on, so a binder still listening would switch it off here.
  sprite->OnVisibleChange.Raise(sprite, false);
  EXPECT_TRUE(shadow->Enabled()) << "no longer bound";
}

}  // namespace
}  // namespace project
