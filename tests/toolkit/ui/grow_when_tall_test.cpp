#include "toolkit/ui/grow_when_tall.h"
#include "display/ui/layout/zoom_to_fit.h"
#include "support/display/ui_test.h"

namespace toolkit {
namespace {

class GrowWhenTallTest : public UITest {};

// As large as the zoom of a screen laid out for an upright phone: larger only on a tall screen, back to its size as
// the screen widens or the growth is switched off.
TEST_F(GrowWhenTallTest, GrowsAsFarAsTheScreenHasRoomForTheReference) {
  const auto screen = AddRect(canvas, "screen", {}, {1280, 720});
  screen->Owner()->AddComponent<Canvas>();
  const auto picture = AddRect(screen, "picture", {}, {400, 400});
  const auto plate = AddImage(picture, "plate", {0, -100}, {120, 40});
  const Ptr<GrowWhenTall> grow = plate->Owner()->AddComponent<GrowWhenTall>();

  const struct {
    Vec2 room;
    float growth;
  } cases[] = {{{1280, 720}, 1}, {{1280, 2844}, 1280.0f / 720}, {{1280, 1280}, 1},
               {{720, 1600}, 1}, {{1280, 1920}, 1.5f},          {{2560, 720}, 1}};
  for (const auto& [room, growth] : cases) {
    SCOPED_TRACE(testing::Message() << room.x << " by " << room.y);
    screen->SetSizeDelta(room);
    StepFrames();
    EXPECT_FLOAT_EQ(grow->Growth(), growth);
    EXPECT_FLOAT_EQ(plate->GetRectTransform()->LocalScale().x, growth);
    EXPECT_EQ(plate->GetRectTransform()->AnchoredPosition(), (Vec2{0, -100}));
  }
  screen->SetSizeDelta({1280, 2844});
  StepFrames();
  grow->SetEnabled(false);
  EXPECT_FLOAT_EQ(plate->GetRectTransform()->LocalScale().x, 1);
}

// Within a zoom, which draws it larger already, it keeps its size.
TEST_F(GrowWhenTallTest, KeepsItsSizeWithinAZoom) {
  const auto screen = AddRect(canvas, "screen", {}, {1280, 2844});
  screen->Owner()->AddComponent<Canvas>();
  const auto plane = AddRect(screen, "plane");
  plane->Owner()->AddComponent<ZoomToFit>()->referenceResolution = {720, 1280};
  const auto plate = AddImage(plane, "plate", {}, {120, 40});
  const Ptr<GrowWhenTall> grow = plate->Owner()->AddComponent<GrowWhenTall>();
  StepFrames();
  EXPECT_FLOAT_EQ(grow->Growth(), 1);
  EXPECT_FLOAT_EQ(plate->GetRectTransform()->LocalScale().x, 1);
}

}  // namespace
}  // namespace toolkit
