/*
 * Resizes a parent rectangle around a zoomed plane and checks that a button inside shifts with the
 * zoom and returns to its authored place. The cases run in order on one scene, so a shift left
 * over from one would fail the next.
 */
#include "toolkit/ui/shift_when_zoomed.h"
#include "display/ui/layout/zoom_to_fit.h"
#include "support/display/ui_test.h"

namespace toolkit {
namespace {

class ShiftWhenZoomedTest : public UITest {};

// A second row, and another size, on a tall window only, back in the first as the window widens, and where it was
// authored once the zoom is switched off; what it moves can still be clicked.
TEST_F(ShiftWhenZoomedTest, MovesWhileTheZoomAroundItZoomsIn) {
  const auto parent = AddRect(canvas, "parent", {}, {1280, 720});
  const auto plane = AddRect(parent, "plane");
  const Ptr<ZoomToFit> zoom = plane->Owner()->AddComponent<ZoomToFit>();
  zoom->referenceResolution = {720, 1280};
  const auto row = AddRect(plane, "row");
  const auto button = AddImage(row, "button", {}, {40, 40});
  button->GetRectTransform()->SetAnchors({1, 1}, {1, 1});
  button->GetRectTransform()->SetAnchoredPosition({-20, -20});
  const Ptr<ShiftWhenZoomed> shift = button->Owner()->AddComponent<ShiftWhenZoomed>();
  shift->offset = {0, -60};
  shift->grow = {20, -10};

  // The button shifts only where the room exceeds the 720 by 1280 reference both ways: 1280 by
  // 2000 does, while 1280 by 1280 only matches its height.
  const struct {
    Vec2 room;
    bool shifted;
  } cases[] = {{{1280, 720}, false}, {{1280, 2844}, true}, {{1280, 1280}, false},
               {{720, 1600}, false}, {{1280, 2000}, true}, {{2560, 720}, false}};
  for (const auto& [room, shifted] : cases) {
    SCOPED_TRACE(testing::Message() << room.x << " by " << room.y);
    parent->SetSizeDelta(room);
    StepFrames();
    EXPECT_EQ(shift->Shifted(), shifted);
    // The offset and growth are added to the authored values: -20 - 60 gives -80, and 40 by 40
    // becomes 60 by 30.
    EXPECT_EQ(button->GetRectTransform()->AnchoredPosition(), (shifted ? Vec2{-20, -80} : Vec2{-20, -20}));
    EXPECT_EQ(button->GetRectTransform()->SizeDelta(), (shifted ? Vec2{60, 30} : Vec2{40, 40}));
    EXPECT_TRUE(IsReachable(button));
  }
  parent->SetSizeDelta({1280, 2844});
  StepFrames();
  EXPECT_TRUE(shift->Shifted());
  zoom->SetEnabled(false);
  StepFrames();
  EXPECT_FALSE(shift->Shifted());
  EXPECT_EQ(button->GetRectTransform()->AnchoredPosition(), (Vec2{-20, -20}));
  EXPECT_EQ(button->GetRectTransform()->SizeDelta(), (Vec2{40, 40}));
  // The zoom comes back first so that there is a shift to undo. No frame is stepped after the
  // component is disabled, so disabling must itself restore the button.
  zoom->SetEnabled(true);
  StepFrames();
  shift->SetEnabled(false);
  EXPECT_EQ(button->GetRectTransform()->AnchoredPosition(), (Vec2{-20, -20}));
  EXPECT_EQ(button->GetRectTransform()->SizeDelta(), (Vec2{40, 40}));
}

}  // namespace
}  // namespace toolkit
