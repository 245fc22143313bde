/*
 * Checks how a renderer applies the style configs on its own object and its children to a panel.
 * Two stored booleans, A and B, switch the configs' conditions, and the panel's colour and size
 * show which styles are in force. A style that is let go must give back what it changed.
 */
#include "project/ui/style/temporary_style.h"
#include "engine/ui/graphics/image.h"
#include "project/common.h"
#include "support/tarnwick/screen_test.h"

namespace project {
namespace {

class TemporaryStyleRenderer : public ScreenTest {
 protected:
  // Red is the panel's own colour, green belongs to A and blue to B; only B's config also sets a
  // size.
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
    // The five letters of ALLOW become a JSON boolean before the scene is loaded.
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
  EXPECT_EQ(Size(), original);
  Store("A", false);
  EXPECT_EQ(Color(), Rgba(0, 0, 1, 1));
  // The size changes only now, which shows that B's config was held back entirely while A's
  // applied.
  EXPECT_EQ(Size(), (Vec2{9, 9}));
  Store("B", false);
  EXPECT_EQ(Color(), Rgba(1, 0, 0, 1));
  EXPECT_EQ(Size(), original);
}

TEST_F(TemporaryStyleRenderer, SeveralApplyInOrderAndADisabledConfigOrRendererLetsGo) {
  ShowStyles(true);
  Store("B", true);
  Store("A", true);
  EXPECT_EQ(Color(), Rgba(0, 0, 1, 1));  // reapplied in order: the child's colour last
  // B's condition still holds; disabling its config alone uncovers the green beneath.
  Part<UITemporaryStyleConfig>("Styled/Second").SetEnabled(false);
  EXPECT_EQ(Color(), Rgba(0, 1, 0, 1));
  Part<DataRenderer>("Styled").SetEnabled(false);
  EXPECT_EQ(Color(), Rgba(1, 0, 0, 1));
}

}  // namespace
}  // namespace project
