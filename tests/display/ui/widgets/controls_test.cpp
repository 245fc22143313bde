#include "display/common.h"
#include "display/ui/widgets/button.h"
#include "display/ui/widgets/scroll_rect.h"
#include "display/ui/widgets/slider.h"
#include "display/ui/widgets/toggle.h"
#include "support/display/ui_test.h"

namespace display {
namespace {

using testing::ElementsAre;
using ControlsTest = UITest;

TEST_F(ControlsTest, AButtonShowsItsStateAndSwallowsClicksWhileNotInteractable) {
  const auto toggle = AddImage(canvas, "toggle")->Owner()->AddComponent<Toggle>();
  const auto image = AddImage(canvas, "button");
  const auto button = image->Owner()->AddComponent<Button>();
  int clicks = 0;
  button->OnClick.Add([&] { ++clicks; });

  PressAt(ScreenCenterOf(button));
  EXPECT_EQ(image->Tint(), button->pressedTint);
  ReleaseAt(ScreenCenterOf(button));
  EXPECT_EQ(image->Tint(), button->hoverTint);
  button->SetInteractable(false);
  Click(button);
  EXPECT_EQ(image->Tint(), button->disabledTint);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(toggle->IsOn());
}

// Turned off while held under the pointer, it comes back as if nothing touched it.
TEST_F(ControlsTest, AButtonTurnedOffWhilePressedComesBackAtRest) {
  const auto image = AddImage(canvas, "button");
  const auto button = image->Owner()->AddComponent<Button>();
  PressAt(ScreenCenterOf(button));
  ASSERT_EQ(image->Tint(), button->pressedTint);
  button->SetEnabled(false);
  button->SetEnabled(true);
  EXPECT_EQ(image->Tint(), Rgba::White());
}

TEST_F(ControlsTest, AToggleReportsEveryChange) {
  const auto toggle = AddImage(canvas, "toggle")->Owner()->AddComponent<Toggle>();
  toggle->checkmark = AddImage(toggle, "mark");
  std::vector<bool> values;
  toggle->OnValueChanged.Add([&](bool on) { values.push_back(on); });
  Click(toggle);
  toggle->SetOn(true);
  toggle->SetOn(false);
  EXPECT_THAT(values, ElementsAre(true, false));
  EXPECT_EQ(toggle->checkmark->Tint().a, 0);
}

TEST_F(ControlsTest, ASliderFollowsThePointerAndKeepsToItsRange) {
  const auto slider = AddImage(canvas, "slider", {}, {200, 20})->Owner()->AddComponent<Slider>();
  slider->fillRect = AddRect(slider, "fill", {}, {});
  slider->handleRect = AddImage(slider, "handle", {}, {20, 0})->GetRectTransform();
  slider->SetMaxValue(10);
  std::vector<float> values;
  slider->OnValueChanged.Add([&](float value) { values.push_back(value); });

  Click(slider);
  EXPECT_EQ(slider->fillRect->Size(), (Vec2{100, 20}));
  DragBetween({645, 360}, {695, 360}, 1);  // off the handle's centre
  DragBy(slider->handleRect, {300, 0}, 1);
  slider->SetMaxValue(4);
  slider->SetValue(NAN);
  slider->direction = Slider::Direction::RightToLeft;
  slider->wholeNumbers = true;
  ClickAt({600, 360});
  EXPECT_THAT(values, ElementsAre(5, 7.5f, 10, 4, 0, 3));
  EXPECT_EQ(slider->fillRect->WorldRect(), (Rect{-50, -10, 150, 20}));

  slider->SetInteractable(false);
  ClickAt({700, 360});
  DragBetween({700, 360}, {740, 360}, 1);
  EXPECT_EQ(slider->Value(), 3) << "one that is not interactable stays put";
}

TEST_F(ControlsTest, AFilledImageShowsASlidersValueByItsFillAndAnyOtherFillByItsRect) {
  for (const ImageType type : {ImageType::Filled, ImageType::Simple}) {
    const auto slider = AddImage(canvas, "slider", {}, {200, 20})->Owner()->AddComponent<Slider>();
    const auto fill = AddImage(slider, "fill", {}, {});
    fill->SetType(type);
    slider->fillRect = fill->GetRectTransform();
    slider->SetMaxValue(10);
    slider->SetValue(2.5f);
    const bool filled = type == ImageType::Filled;
    EXPECT_FLOAT_EQ(fill->FillAmount(), filled ? 0.25f : 1) << filled;
    EXPECT_EQ(slider->fillRect->Size().x, filled ? 0 : 50) << filled;
  }
}

/// A view 200 high on content 1000 high, scrolled to the top.
class ScrollRectTest : public UITest {
 protected:
  ScrollRectTest() {
    scroll->horizontal = false;
    scroll->content = AddRect(scroll, "content", {}, {100, 1000});
    scroll->content->SetAnchors({0.5f, 1}, {0.5f, 1});
    scroll->content->SetPivot({0.5f, 1});
    StepFrames();
  }

  float Scrolled() const { return scroll->content->AnchoredPosition().y; }

  const Weak<ScrollRect> scroll = AddImage(canvas, "view", {}, {100, 200})->Owner()->AddComponent<ScrollRect>();
};

TEST_F(ScrollRectTest, ItFollowsADragAlongItsAxisThenGlidesToRest) {
  canvas->SetScaleFactor(2);
  DragBy(scroll, {60, 120}, 6);
  const float released = Scrolled();
  EXPECT_NEAR(released, 65, 10);  // 60 units, and a frame of gliding
  EXPECT_EQ(scroll->content->AnchoredPosition().x, 0);

  const float speed = scroll->Velocity().y;
  StepSeconds(1);
  EXPECT_NEAR(scroll->Velocity().y, speed * scroll->decelerationRate, 0.1f);
  EXPECT_GT(Scrolled(), released + 50);
  PressAt(ScreenCenterOf(scroll));
  EXPECT_EQ(scroll->Velocity(), Vec2());
}

TEST_F(ScrollRectTest, AGlideRestsOnceItIsSlowerThanAUnitASecond) {
  scroll->decelerationRate = 1;  // the speed stays as it is set
  scroll->SetVelocity({0, 1});
  StepFrames(2);
  EXPECT_EQ(scroll->Velocity().y, 1);
  EXPECT_GT(Scrolled(), 0);
  scroll->SetVelocity({0, 0.99f});
  StepFrames();
  EXPECT_EQ(scroll->Velocity().y, 0);
}

// Content moved aside along the axis that does not scroll stays there, and gathers no speed along it.
TEST_F(ScrollRectTest, AnAxisThatDoesNotScrollIsNeitherPulledBackNorSetMoving) {
  scroll->content->SetAnchoredPosition({30, 0});
  StepSeconds(1);
  EXPECT_EQ(scroll->content->AnchoredPosition().x, 30);
  EXPECT_EQ(scroll->Velocity(), Vec2());
}

TEST_F(ScrollRectTest, WithoutContentADragIsLetGo) {
  const Ptr<RectTransform> content = scroll->content.Get();
  scroll->content = nullptr;
  DragBy(scroll, {0, 120}, 6);
  StepFrames();
  EXPECT_EQ(content->AnchoredPosition().y, 0);
  EXPECT_THAT(log.Errors(), testing::IsEmpty());
}

// Of two fingers on it, the one that began to drag last moves it; the other one is ignored.
TEST_F(ScrollRectTest, ASecondFingerTakesTheDragOver) {
  scroll->inertia = false;
  const Vec2 centre = ScreenCenterOf(scroll);
  const auto settle = [] {
    while (!InputFeed::IsDrained()) StepFrames();
    StepFrames();
  };
  InputFeed::Press(centre, 1);
  InputFeed::Move(centre + Vec2{0, 40}, 1);
  settle();
  InputFeed::Press(centre, 2);
  InputFeed::Move(centre + Vec2{0, 20}, 2);
  settle();
  const float taken = Scrolled();
  EXPECT_NEAR(taken, 60, 0.001f);
  InputFeed::Move(centre + Vec2{0, 140}, 1);
  settle();
  EXPECT_NEAR(Scrolled(), taken, 0.001f);
  InputFeed::Release(centre + Vec2{0, 140}, 1);
  InputFeed::Release(centre + Vec2{0, 20}, 2);
  settle();
}

TEST_F(ScrollRectTest, AQuickDragCarriesTheContentAllTheWay) {
  scroll->inertia = false;
  const Vec2 from = ScreenCenterOf(scroll);
  PressAt(from);
  MoveTo(from + Vec2{0, 120});  // in one frame, far past the threshold
  ReleaseAt(from + Vec2{0, 120});
  EXPECT_NEAR(Scrolled(), 120, 0.001f);
}

TEST_F(ScrollRectTest, EachMovementTreatsTheEndInItsOwnWay) {
  const struct {
    ScrollMovement movement;
    float leastPulled, mostPulled, rest;
  } cases[] = {{ScrollMovement::Elastic, -60, -30, 0},
               {ScrollMovement::Clamped, 0, 0, 0},
               {ScrollMovement::Unrestricted, -120, -120, -120}};
  scroll->inertia = false;
  for (const auto& each : cases) {
    scroll->movement = each.movement;
    PressAt({640, 400});
    MoveTo({640, 380});
    MoveTo({640, 280});
    EXPECT_GE(Scrolled(), each.leastPulled - 0.001f);
    EXPECT_LE(Scrolled(), each.mostPulled + 0.001f);
    ReleaseAt({640, 280});
    StepSeconds(1);
    EXPECT_NEAR(Scrolled(), each.rest, 0.001f);
  }
}

TEST_F(ScrollRectTest, TheWheelScrollsItOverAnyOfItsItemsAndStopsAtTheEnds) {
  const Ptr<Image> item = AddImage(scroll->content, "item", {0, -100}, {100, 100});
  const auto turn = [&](float notches) {
    MoveTo(ScreenCenterOf(item));
    InputFeed::TurnWheel(notches);
    while (!InputFeed::IsDrained()) StepFrames();
    StepFrames();
  };
  const float notch = scroll->scrollSensitivity;
  turn(-2);  // towards the user: further down the content
  EXPECT_NEAR(Scrolled(), 2 * notch, 0.001f);
  turn(1);
  EXPECT_NEAR(Scrolled(), notch, 0.001f);
  turn(5);
  EXPECT_NEAR(Scrolled(), 0, 0.001f);
  turn(-100);
  EXPECT_NEAR(Scrolled(), 800, 0.001f);  // the content's height, less the view's
  StepSeconds(1);
  EXPECT_NEAR(Scrolled(), 800, 0.001f);
}

TEST_F(ScrollRectTest, ItReportsMovesAndResizesOnceAndIsSilentOtherwise) {
  std::vector<float> reports;
  scroll->OnValueChanged.Add([&](Vec2 position) { reports.push_back(position.y); });
  scroll->GetRectTransform()->SetAnchoredPosition({0.1f, 33.3f});
  StepFrames(2);
  scroll->SetNormalizedPosition(Axis::Vertical, 0.25f);
  EXPECT_EQ(Scrolled(), 600);
  StepFrames(2);
  scroll->content->SetSize(Axis::Vertical, 1400);
  StepFrames(2);
  EXPECT_THAT(reports, ElementsAre(0.25f, 0.5f));

  scroll->content->SetSize(Axis::Vertical, 50);  // too small to scroll: back to its pivot's edge
  StepSeconds(2);
  EXPECT_NEAR(Scrolled(), 0, 0.001f);
}

}  // namespace
}  // namespace display
