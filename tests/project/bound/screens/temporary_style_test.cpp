/*
 * Shows small scenes in which a renderer restyles a panel, icons or a button while a bool
 * condition holds, and checks that the look comes back afterwards. A test stores true or false
 * into a named object, the listening renderer runs, and the targets' colour, size, sprite or touch
 * state is read straight away. Most scenes have two configs, one on the renderer's object and one
 * on its child, so the checks turn on which config wins and in what order they are applied. Other
 * tests disable, restart or close the renderer and check what it lets go of.
 */
#include "project/ui/style/temporary_style.h"
#include "display/ui/graphics/image.h"
#include "forms/touch/triggers.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

class TemporaryStyleRenderer : public ScreenTest {
 protected:
  // The panel starts red. The config on Styled turns it green under A; the one on the child Second
  // turns it blue and 9 by 9 under B. So the colour tells which config was applied last, and the
  // size whether the child's was applied at all.
  void ShowStyles(bool allowMultiple) {
    std::string scene = R"("A": {"components": {"DPStorageForBool": {}}}, "B": {"components": {"DPStorageForBool": {}}},
      "Panel": {"components": {"Image": {"color": "#ff0000"}}},
      "Styled": {"components": {
          "UITemporaryStyleConfig": {"dpCondition": "/A", "styleItems": [
            {"$type": "Project.UI.UITemporaryStyleConfig.ColorStyleItem", "graphic": "/Panel", "color": "#00ff00"}]},
          "DRSetUITemporaryStyleForChildNode": {"allowMultiple": ALLOW},
          "RTEventListener": {"dataRenderer": "."}},
        "children": {"Second": {"components": {"UITemporaryStyleConfig": {"dpCondition": "/B", "styleItems": [
            {"$type": "Project.UI.UITemporaryStyleConfig.ColorStyleItem", "graphic": "/Panel", "color": "#0000ff"},
            {"$type": "Project.UI.UITemporaryStyleConfig.RectSizeStyleItem", "transform": "/Panel", "size": [9, 9]}
          ]}}}}})";
    // ALLOW is a five-letter placeholder inside the raw string, and the 5 has to match its length
    // or the scene text breaks.
    scene.replace(scene.find("ALLOW"), 5, allowMultiple ? "true" : "false");
    Show(scene);
  }
  Rgba Color() const { return Part<Image>("Panel").Color(); }
  Vec2 Size() const { return Part<RectTransform>("Panel").Size(); }
};

TEST_F(TemporaryStyleRenderer, OnlyTheFirstHoldingConfigAppliesAndTheNextTakesOverCleanly) {
  ShowStyles(false);
  const Vec2 original = Size();
  Store("A", true);
  Store("B", true);
  EXPECT_EQ(Color(), Rgba(0, 1, 0, 1));  // its own object's config comes first
  // The child's config is skipped as a whole, its size item included, though B holds too.
  EXPECT_EQ(Size(), original);
  // B has not changed here: undoing the first config is enough to let the second one in.
  Store("A", false);
  EXPECT_EQ(Color(), Rgba(0, 0, 1, 1));
  EXPECT_EQ(Size(), (Vec2{9, 9}));
  Store("B", false);
  EXPECT_EQ(Color(), Rgba(1, 0, 0, 1));
  EXPECT_EQ(Size(), original);
}

TEST_F(TemporaryStyleRenderer, SeveralApplyInOrderAndADisabledConfigOrRendererLetsGo) {
  ShowStyles(true);
  // B comes true before A, yet blue still wins: what counts is the order of the configs, not the
  // moments at which their conditions came true.
  Store("B", true);
  Store("A", true);
  EXPECT_EQ(Color(), Rgba(0, 0, 1, 1));  // reapplied in order: the child's colour last
  // Both conditions stay true from here on. Taking away the child's config uncovers the green, and
  // taking away the renderer uncovers the panel's own red.
  Part<UITemporaryStyleConfig>("Styled/Second").SetEnabled(false);
  EXPECT_EQ(Color(), Rgba(0, 1, 0, 1));
  Part<DataRenderer>("Styled").SetEnabled(false);
  EXPECT_EQ(Color(), Rgba(1, 0, 0, 1));
}

TEST_F(TemporaryStyleRenderer, AfterARestartOnlyTheConfigsStillThereCount) {
  ShowStyles(true);
  Part<DataRenderer>("Styled").SetEnabled(false);
  // The child goes while the renderer is off, so the restart has to gather its configs anew; a
  // list kept from before would still react to B.
  DestroyNow(Node("Styled/Second"));
  Part<DataRenderer>("Styled").SetEnabled(true);
  Step();
  Store("B", true);
  EXPECT_EQ(Color(), Rgba(1, 0, 0, 1)) << "its config has gone";
  Store("A", true);
  EXPECT_EQ(Color(), Rgba(0, 1, 0, 1));
  Store("A", false);
  EXPECT_EQ(Color(), Rgba(1, 0, 0, 1));
}

// A restart of the renderer leaves the conditions it registered with: one that nobody else uses lets its value go.
TEST_F(TemporaryStyleRenderer, ARestartLeavesItsConditions) {
  ShowStyles(false);
  auto& renderer = Part<DataRenderer>("Styled");
  renderer.SetEnabled(false);
  // This condition is true from the start and is swapped in while the renderer is disabled, so the
  // restart registers with it. The green asserted below shows that it is in use before the count
  // begins.
  const Ptr<binding::GivenProvider> condition = binding::Given(Boolean::New(true));
  Part<UITemporaryStyleConfig>("Styled").dpCondition = Ptr<DataProvider>(condition);
  renderer.SetEnabled(true);
  Step();
  ASSERT_EQ(Color(), Rgba(0, 1, 0, 1));

  int left = 0;
  // The event is static, so other objects may raise it too; comparing addresses adds 1 for this
  // condition and 0 for another.
  const Subscription watch =
      DataRendering::OnDispose.Subscribe([&](Ptr<DataRendering> each) { left += each.Get() == condition.Get(); });
  renderer.CloseEventListen();
  renderer.OpenEventListen();  // torn down, waiting to be told to start again
  EXPECT_EQ(left, 1) << "still counted among the condition's dependents";
  EXPECT_EQ(Color(), Rgba(1, 0, 0, 1));
}

// With its events closed it holds no configs: a run then undoes what it applied, until it is started again.
TEST_F(TemporaryStyleRenderer, ARunWithItsEventsClosedUndoesItsStyle) {
  ShowStyles(false);
  Store("A", true);
  ASSERT_EQ(Color(), Rgba(0, 1, 0, 1));
  auto& renderer = Part<DataRenderer>("Styled");
  // A stays true, so the red below comes from the run finding no config, not from the condition.
  renderer.CloseEventListen();
  renderer.Do();
  EXPECT_EQ(Color(), Rgba(1, 0, 0, 1));
}

/// A sprite at its own size, a touch flag with its trigger, and two items that fail: each is logged, the others apply,
/// and the restore puts every target back.
TEST_F(TemporaryStyleRenderer, EachItemFailsAloneAndTheRestoreUndoesAllThatWasDone) {
  // The two sprites differ in size, so a resize to the native size shows: Icon goes from 50 by 20
  // to the 12 by 7 of wide.
  content.Write("wide.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="7"/>)");
  content.Write("small.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
  Show(R"("On": {"components": {"DPStorageForBool": {}}},
    "Icon": {"components": {"RectTransform": {"sizeDelta": [50, 20]}, "Image": {"sprite": "small"}}},
    "Bare": {"components": {"RectTransform": {"sizeDelta": [30, 30]}, "Image": {"sprite": "small"}}},
    "Button": {"components": {"Image": {}, "BaseTrigger": {}}},
    "Styled": {"components": {
      "UITemporaryStyleConfig": {"dpCondition": "/On", "styleItems": [
        {"$type": "Project.UI.UITemporaryStyleConfig.ImageSpriteStyleItem", "graphic": "/Icon", "sprite": "wide",
         "nativeSize": true},
        {"$type": "Project.UI.UITemporaryStyleConfig.ColorStyleItem", "color": "#0000ff"},
        {"$type": "Project.UI.UITemporaryStyleConfig.ImageSpriteStyleItem", "graphic": "/Bare", "nativeSize": true},
        {"$type": "Project.UI.UITemporaryStyleConfig.InteractStyleItem", "graphicComponent": "/Button"},
        {"$type": "Project.UI.UITemporaryStyleConfig.ColorStyleItem", "graphic": "/Button", "color": "#00ff00"}]},
      "DRSetUITemporaryStyleForChildNode": {}, "RTEventListener": {"dataRenderer": "."}}})");
  auto& icon = Part<Image>("Icon");
  auto& bare = Part<Image>("Bare");
  auto& button = Part<Image>("Button");
  auto& trigger = Part<BaseTrigger>("Button");
  ASSERT_TRUE(button.RaycastTarget() && !trigger.IsDisable());
  ASSERT_THAT(TakeErrors(), testing::IsEmpty());

  Store("On", true);
  EXPECT_EQ(icon.GetSprite()->Name(), "wide");
  EXPECT_EQ(Part<RectTransform>("Icon").Size(), (Vec2{12, 7}));
  // This item names no sprite: the image loses its small one, then the resize has nothing to
  // measure and the 30 by 30 stays.
  EXPECT_FALSE(bare.GetSprite()) << "cleared before the resize fails";
  EXPECT_EQ(Part<RectTransform>("Bare").Size(), (Vec2{30, 30}));
  EXPECT_FALSE(button.RaycastTarget());
  EXPECT_TRUE(trigger.IsDisable());
  EXPECT_EQ(button.Color(), Rgba(0, 1, 0, 1));
  const std::vector<std::string> errors = TakeErrors();
  // The errors come in item order: the colour item without a graphic, then the sprite item without
  // a sprite. The green button shows that the last item still ran after both.
  ASSERT_EQ(errors.size(), 2u) << testing::PrintToString(errors);
  EXPECT_THAT(errors[0], testing::HasSubstr("graphic"));
  EXPECT_THAT(errors[1], testing::HasSubstr("sprite"));

  Store("On", false);
  EXPECT_EQ(icon.GetSprite()->Name(), "small");
  EXPECT_EQ(Part<RectTransform>("Icon").Size(), (Vec2{50, 20}));
  // Bare's item failed halfway, yet the sprite it had cleared is put back as well.
  EXPECT_EQ(bare.GetSprite()->Name(), "small");
  EXPECT_TRUE(button.RaycastTarget());
  EXPECT_FALSE(trigger.IsDisable());
  EXPECT_EQ(button.Color(), Rgba::White());
}

}  // namespace
}  // namespace project
