/*
 * Checks the effects that move or widen a panel when its form opens, first through the pure
 * functions that compute start positions and then on live panels under a canvas. A live test
 * configures an inactive panel, activates it to start the opening, and steps past the asset's
 * duration to see the panel at rest. Completed, the change events and the mask over the canvas are
 * followed through opening, closing and closing midway.
 */
#include "project/effect/form_effect_for_open.h"
#include "project/common.h"

#include "display/ui/canvas.h"
#include "display/ui/widgets/scroll_rect.h"
#include "engine/scene/transform.h"
#include "forms/form/form_manager.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

// Gives the tests a canvas, a screen of 1920 by 1080 and an asset whose openings last 200 ms. A
// step of 0.4 s therefore covers a single opening with time to spare.
class FormOpenEffect : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Start<>();
    FormManager::Resolution = {1920, 1080};
    canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    asset = Make<FormEffectForOpenAsset>();
    asset->duration = 200;
  }
  void TearDown() override {
    // The resolution is static and would otherwise carry over into later tests.
    FormManager::Resolution = {};
    RuntimeTest::TearDown();
  }
  /// A panel of 400 by 400 at (100, 50), inactive until the test has set it up.
  Ptr<SceneObject> Panel(const std::string& name) {
    const Ptr<SceneObject> panel = SceneObject::Create(name, canvas);
    panel->SetActive(false);
    const Ptr<RectTransform> rect = panel->FindOrAddComponent<RectTransform>();
    rect->SetSizeDelta({400, 400});
    rect->SetPosition({100, 50, 0});
    return panel;
  }

  Ptr<SceneObject> canvas;
  Ref<FormEffectForOpenAsset> asset;
};

TEST_F(FormOpenEffect, StartPositionsLieJustOutsideTheScreen) {
  using D = FormEffectDirection;
  const Rect rect{0, 0, 300, 400};
  const Vec2 end{100, 50}, screen{1920, 1080}, pivot{0.5f, 0.5f};
  // Half the screen plus the part of the panel on the near side of its pivot: 1080 / 2 + 400 * 0.5
  // = 740 upwards and -(1920 / 2 + 300 * 0.5) = -1110 to the left. With the pivot at 0 nothing of
  // the panel lies left of it, so 960 is enough on the right. The other axis keeps the end
  // position.
  EXPECT_EQ(FormEffectStartPosition(D::Up, end, screen, rect, pivot), (Vec2{100, 740}));
  EXPECT_EQ(FormEffectStartPosition(D::Down, end, screen, rect, pivot), (Vec2{100, -740}));
  EXPECT_EQ(FormEffectStartPosition(D::Left, end, screen, rect, pivot), (Vec2{-1110, 50}));
  EXPECT_EQ(FormEffectStartPosition(D::Right, end, screen, rect, {0, 0}), (Vec2{960, 50}));
  EXPECT_EQ(FormEffectStartPosition(D::Middle, end, screen, rect, pivot), end);
  EXPECT_THROW(FormEffectStartPosition(static_cast<D>(7), end, screen, rect, pivot), Error);

  using T = FormEffectTwoForOpen::Direction;
  const Rect next{0, 0, 100, 200};
  // The panel's bottom edge is at 50 - 200 = -150, and half the second panel's height, 100, above
  // it gives -50.
  EXPECT_EQ(FormEffectTwoForOpen::NextStartPosition(T::Up, end, end, rect, pivot, next, pivot), (Vec2{100, -50}))
      << "bottom edges aligned";
  // Here 100 + 300 / 4 - 100 / 2 = 125.
  EXPECT_EQ(FormEffectTwoForOpen::NextStartPosition(T::Left, end, end, rect, pivot, next, pivot), (Vec2{125, 50}))
      << "the panel's half is halved again";
}

TEST_F(FormOpenEffect, ASlideCoversTheCanvasUntilItEndsAndTellsEachChange) {
  const Ptr<SceneObject> panel = Panel("Panel");
  const auto effect = panel->AddComponent<FormEffectForOpen>([&](FormEffectForOpen& each) {
    each.asset = asset;
    each.direction = FormEffectDirection::Up;
  });
  int changes = 0;
  // Subscribed while the panel is still inactive, since two of the changes are told during
  // activation itself.
  const Subscription counting = effect->OnCompleteStateChanged.Subscribe([&] { ++changes; });
  panel->SetActive(true);
  EXPECT_EQ(changes, 2) << "on waking and on enabling";
  ASSERT_TRUE(effect->Mask());
  EXPECT_TRUE(effect->Mask()->IsActive());
  EXPECT_TRUE(Same(effect->Mask()->Parent(), canvas));
  // The panel is 400 high around its centre, so it starts at 540 + 200 = 740, and its resting
  // place of 50 has no part in this.
  EXPECT_EQ(panel->GetTransform()->Position().y, 740);
  StepSeconds(0.4);
  EXPECT_TRUE(effect->Completed());
  EXPECT_EQ(changes, 3);
  EXPECT_FALSE(effect->Mask()->IsActive());
  EXPECT_EQ(panel->GetTransform()->Position(), (Vec3{100, 50, 0}));

  panel->SetActive(false);
  EXPECT_FALSE(effect->Completed());
  EXPECT_EQ(changes, 4);
  panel->SetActive(true);
  // Far enough to be inside the 0.2 s slide but not at its end. Deactivating the panel does not
  // stop the tween, so Completed turns true later on a panel that is closed.
  Step(5);
  panel->SetActive(false);
  EXPECT_FALSE(effect->Completed()) << "disabled during its slide";
  StepSeconds(0.4);
  EXPECT_TRUE(effect->Completed()) << "the slide that was started runs to its end";
}

// Opened again before its first opening ends, a panel holds its scroll views where they stood at the second start.
TEST_F(FormOpenEffect, AWideningOpenedAgainHoldsItsScrollViewsWhereTheyStoodAtTheSecondStart) {
  const Ptr<SceneObject> panel = Panel("Panel");
  const auto effect = panel->AddComponent<FormEffectForOpen>([&](FormEffectForOpen& each) {
    each.asset = asset;
    each.direction = FormEffectDirection::Middle;
  });
  const Ptr<SceneObject> view = SceneObject::Create("View", panel);
  view->AddComponent<RectTransform>()->SetSizeDelta({100, 100});
  const Ptr<display::ScrollRect> scroll = view->AddComponent<display::ScrollRect>();
  const Ptr<RectTransform> content = SceneObject::Create("Content", view)->AddComponent<RectTransform>();
  // The content is 300 units wider than its view, which leaves the horizontal axis room to scroll.
  content->SetSizeDelta({400, 100});
  scroll->content = content;
  scroll->vertical = false;
  panel->SetActive(true);
  Step(5);
  const float first = scroll->NormalizedPosition().x;
  panel->SetActive(false);
  scroll->SetNormalizedPosition(Axis::Horizontal, 0.75f);
  // Were both positions equal, the last check could not tell whether the first or the second start
  // was held.
  ASSERT_NE(scroll->NormalizedPosition().x, first);
  panel->SetActive(true);
  StepSeconds(0.4);
  EXPECT_TRUE(effect->Completed());
  EXPECT_FLOAT_EQ(panel->GetTransform()->LocalScale().x, 1);
  EXPECT_NEAR(scroll->NormalizedPosition().x, 0.75f, 1e-4);
}

TEST_F(FormOpenEffect, TwoPanelsSlideOneAfterTheOtherAndWithoutAnAssetNothingHappens) {
  const Ptr<SceneObject> panel = Panel("Panel");
  const Ptr<SceneObject> next = Panel("Next");
  next->SetActive(true);
  const auto effect = panel->AddComponent<FormEffectTwoForOpen>([&](FormEffectTwoForOpen& each) {
    each.asset = asset;
    each.direction = FormEffectTwoForOpen::Direction::Right;
    each.nextTransform = As<RectTransform>(next->GetTransform());
  });
  int completions = 0;
  const Subscription counting = effect->OnCompleted.Subscribe([&] { ++completions; });
  panel->SetActive(true);
  // Ten screen widths, 10 * 1920. The second panel was already active at its resting place and
  // would be seen there during the first slide.
  EXPECT_EQ(next->GetTransform()->Position().x, 19200) << "far outside the screen until its turn";
  // Each slide takes 0.2 s. At 0.3 s the first panel has arrived and the second is on its way, so
  // nothing is complete yet; at 0.6 s both are there and completion has been told once for the
  // pair.
  StepSeconds(0.3);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(panel->GetTransform()->Position(), (Vec3{100, 50, 0}));
  StepSeconds(0.3);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(effect->Completed());
  EXPECT_EQ(next->GetTransform()->Position(), (Vec3{100, 50, 0}));
  panel->SetActive(false);
  EXPECT_FALSE(effect->Completed()) << "a closed form has not opened";

  const Ptr<SceneObject> bare = Panel("Bare");
  // Without an asset the form opens with no slide and no mask, and Completed stays false, so code
  // that waits for it would wait for ever.
  const auto idle = bare->AddComponent<FormEffectForOpen>();
  bare->SetActive(true);
  StepSeconds(0.4);
  EXPECT_FALSE(idle->Completed());
  EXPECT_FALSE(idle->Mask());
}

}  // namespace
}  // namespace project
