/*
 * Checks that the provider's shift is worked out from the window's and the panel's width, is
 * recomputed after the panel is resized, and has no value without a panel.
 */
#include "display/ui/rect_transform.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/ui/layout/rect_size_changer.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

using InsectBoxView = BindingTest;

// The view is shifted by the window's width over the panel's, less one, and follows the panel's size.
TEST_F(InsectBoxView, TheShiftFollowsThePanelsWidth) {
  Start<TransactionManager, BindingDriver>();
  const Ptr<SceneObject> panel = SceneObject::Create("Panel");
  panel->FindOrAddComponent<RectTransform>()->SetSizeDelta({400, 300});
  const Ptr<RectSizeChanger> changer = panel->AddComponent<RectSizeChanger>();
  const Ptr<DataProvider> shift =
      AddBound("DPInsectBoxUiCamOffsetRatio", {{"mainUi", Ptr<Component>(changer)}, {"windowWidth", 1000.f}});
  // The window is 1000 wide and the panel 400, so the shift is 1000 / 400 - 1 = 1.5; at 500 it is
  // 1000 / 500 - 1 = 1.
  EXPECT_EQ(Cast<Vector2>(shift->Value())->Value(), (Vec2{1.5f, 0}));
  panel->FindComponent<RectTransform>()->SetSizeDelta({500, 300});
  Step(2);
  EXPECT_EQ(Cast<Vector2>(shift->Value())->Value(), (Vec2{1, 0}));
  EXPECT_FALSE(AddBound("DPInsectBoxUiCamOffsetRatio", {{"windowWidth", 1000.f}})->Value()) << "no panel";
}

}  // namespace
}  // namespace project
