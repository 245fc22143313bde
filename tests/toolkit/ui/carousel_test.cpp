#include "engine/frame/frame.h"
#include "forms/ui_extension/scroll_view.h"
#include "support/forms/form_fixture.h"
#include "toolkit/common.h"

namespace toolkit {
namespace {

/// Items of 100 by 100, 20 apart, in a row or a column.
class Carousel : public FormTest, public testing::WithParamInterface<Axis> {
 protected:
  void SetUp() override { Make(GetParam()); }

  /// A viewport of 500 by 100 (or 100 by 500) with its pivot there; empty until the first frames have gone.
  void Make(Axis axis, Vec2 pivot = {0.5f, 0.5f}, int items = 8) {
    StartForms();
    m_Axis = axis;
    const bool row = axis == Axis::Horizontal;
    content.Write("carousel.template", std::string(R"({"components": {"Image": {}, "RectTransform": {"sizeDelta": )") +
                                           (row ? "[500, 100]" : "[100, 500]") + R"(, "pivot": [)" +
                                           std::to_string(pivot.x) + ", " + std::to_string(pivot.y) +
                                           R"(]}, "UI.ScrollRect": {"content": "Content", )" +
                                           (row ? R"("vertical": false)" : R"("horizontal": false)") + R"(},
          "UI.ScrollView": {"m_Item": "Content/Item", "m_ItemMargin": 20}, "ScrollRectEffectForFocusOn": {"scale": 1.2}},
        "children": {"Content": {"components": {"RectTransform": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1]}},
          "children": {"Item": {"components": {"Image": {}}}}}}})");
    view = AssetManager::InstantiateAsset("carousel", root)->FindComponent<ScrollView>();
    Step(3);
    view->ReloadData(items);
    Step(3);
  }

  /// Where the pointer is when it has pulled the list on by that many items.
  Vec2 Pulled(float items) const {
    return ScreenCenterOf(view) + (m_Axis == Axis::Horizontal ? Vec2{-120, 0} : Vec2{0, 120}) * items;
  }
  void Hold(float items) {
    PressAt(Pulled(0));
    MoveTo(Pulled(0.2f));
    MoveTo(Pulled(items));
    Step(60);
  }
  float ScaleOf(int index) const { return view->GetItem(index)->GetTransform()->LocalScale().x; }
  RectTransform& Content() const { return *view->GetScrollRect()->content; }
  Ptr<Component> Effect() const {
    for (const Ptr<Component>& each : view->Owner()->FindComponents<Component>()) {
      if (each->GetTypeInfo().Name() == "ScrollRectEffectForFocusOn") return each;
    }
    return nullptr;
  }
  void ExpectFocusOn(int index) {
    StepSeconds(3);
    ASSERT_TRUE(view->GetItem(index));
    EXPECT_LT(Distance(ScreenCenterOf(view->GetItem(index)), ScreenCenterOf(view)), 0.02);
    for (int i = 0; i < view->ItemCount(); ++i) {
      if (view->GetItem(i)) EXPECT_NEAR(ScaleOf(i), i == index ? 1.2 : 1, 1e-3) << i;
    }
  }

  Weak<ScrollView> view;
  Axis m_Axis = Axis::Horizontal;
};

/// Built by each test itself.
class CarouselMadeSo : public Carousel {
 protected:
  void SetUp() override {}
};

TEST_P(Carousel, ItemsGrowTowardsTheMiddleAndTheNearestSnapsThere) {
  ExpectFocusOn(0);
  Hold(1.25f);
  EXPECT_NEAR(ScaleOf(0), 1, 1e-3);
  EXPECT_NEAR(ScaleOf(1), 1.15, 1e-3);
  EXPECT_NEAR(ScaleOf(2), 1.05, 1e-3);
  // The nearest, grown over its neighbours, is drawn over them.
  EXPECT_EQ(view->GetItem(1)->SiblingIndex(), Content().Owner()->ChildCount() - 1);
  // Back short of the middle: the item behind grows as well.
  MoveTo(Pulled(0.75f));
  Step(60);
  EXPECT_NEAR(ScaleOf(0), 1.05, 1e-3);
  EXPECT_NEAR(ScaleOf(1), 1.15, 1e-3);
  EXPECT_NEAR(ScaleOf(2), 1, 1e-3);
  MoveTo(Pulled(1.25f));
  Step(60);
  ReleaseAt(Pulled(1.25f));
  ExpectFocusOn(1);

  view->ReloadData(9);
  ExpectFocusOn(1);
  view->ReloadData(1);
  ExpectFocusOn(0);
}

// Pulled back before the first item, the list holds that item in the middle.
TEST_P(Carousel, ThePullBeforeTheFirstGoesNoFurther) {
  ExpectFocusOn(0);
  const float first = Along(Content().LocalPosition().XY(), m_Axis);
  Hold(-0.5f);
  EXPECT_NEAR(Along(Content().LocalPosition().XY(), m_Axis), first, 0.02);
  EXPECT_NEAR(ScaleOf(0), 1.2, 1e-3);
  ReleaseAt(Pulled(-0.5f));
  ExpectFocusOn(0);
}

TEST_P(Carousel, ASlowDragFollowsThePointerAndSnapsOnlyOnceLetGo) {
  ExpectFocusOn(0);
  const float slot = Along(Content().LocalPosition().XY(), m_Axis);
  PressAt(Pulled(0));
  MoveTo(Pulled(0.2f));
  for (float pulled = 0.22f; pulled < 0.45f; pulled += 0.02f) MoveTo(Pulled(pulled));
  MoveTo(Pulled(0.45f));
  Step(30);
  const float step = m_Axis == Axis::Horizontal ? -120 : 120;
  EXPECT_NEAR((Along(Content().LocalPosition().XY(), m_Axis) - slot) / step, 0.45f, 0.05f)
      << "held, it stays under the pointer";
  ReleaseAt(Pulled(0.45f));
  ExpectFocusOn(0);
}

TEST_P(Carousel, AFlingPastTheEndStopsAtTheLastItem) {
  view->GetScrollRect()->SetVelocity((Pulled(1) - Pulled(0)) * 200);
  ExpectFocusOn(7);
}

// And pulled on past the last, it holds the last there.
TEST_P(Carousel, ThePullPastTheLastGoesNoFurther) {
  view->GetScrollRect()->SetVelocity((Pulled(1) - Pulled(0)) * 200);
  ExpectFocusOn(7);
  const float last = Along(Content().LocalPosition().XY(), m_Axis);
  Hold(0.5f);
  EXPECT_NEAR(Along(Content().LocalPosition().XY(), m_Axis), last, 0.02);
  EXPECT_NEAR(ScaleOf(7), 1.2, 1e-3);
  ReleaseAt(Pulled(0.5f));
  ExpectFocusOn(7);
}

TEST_P(Carousel, AListOfOneDoesNotGlide) {
  view->ReloadData(1);
  Step(3);
  const float slot = Along(Content().LocalPosition().XY(), m_Axis);
  view->GetScrollRect()->SetVelocity((Pulled(1) - Pulled(0)) * 30);
  Step();
  EXPECT_EQ(Along(Content().LocalPosition().XY(), m_Axis), slot);
  EXPECT_EQ(view->GetScrollRect()->Velocity(), Vec2{}) << "it comes to rest at once";
}

// A snap starts at the speed that, decaying by the scroll rectangle's own rate each frame, covers half a step in the
// snap's time: for any rate between 0 and 1, however near either end. A rate of 1 or beyond, which never slows, snaps
// as the nearest usable one does.
TEST_P(Carousel, ASnapStartsAtTheSpeedThatCoversHalfAStepInItsTime) {
  const std::pair<float, double> rates[] = {
      {0.135f, 0.135f}, {0.0005f, 0.0005f}, {0.9995f, 0.9995f}, {1, 0.999}, {2, 0.999}};
  for (const auto& [rate, usable] : rates) {
    SCOPED_TRACE(rate);
    view->GetScrollRect()->decelerationRate = rate;
    ExpectFocusOn(0);
    const float slot = m_Axis == Axis::Horizontal ? -50 : 50;
    const Vec2 off = With(Content().LocalPosition().XY(), m_Axis, slot + (m_Axis == Axis::Horizontal ? -20 : 20));
    Content().SetLocalPosition(Vec3{off.x, off.y, 0});
    Step();
    const double dt = Frame::SmoothDelta(), b = std::pow(usable, dt);
    const double frames = std::ceil(0.2 / dt);
    const double speed = 60 / (dt * b * (1 - std::pow(b, frames)) / (1 - b));
    EXPECT_NEAR(std::abs(Along(view->GetScrollRect()->Velocity(), m_Axis)), speed, speed * 1e-4);
  }
}

// A scroll rectangle that stops at once, by its rate or with no inertia, carries no snap: the content is put on the
// slot.
TEST_P(Carousel, ContentLeftOffASlotRestsOnItWhenTheScrollRectangleDoesNotGlide) {
  for (const bool inertia : {true, false}) {
    SCOPED_TRACE(inertia);
    view->GetScrollRect()->decelerationRate = inertia ? 0 : 0.135f;
    view->GetScrollRect()->inertia = inertia;
    const float slot = m_Axis == Axis::Horizontal ? -50 : 50;
    const Vec2 off = With(Content().LocalPosition().XY(), m_Axis, slot + (m_Axis == Axis::Horizontal ? -20 : 20));
    Content().SetLocalPosition(Vec3{off.x, off.y, 0});
    Step();
    ExpectFocusOn(0);
    // Let go in mid-swipe, it stops where it is, and so on the nearest slot.
    PressAt(Pulled(0));
    MoveTo(Pulled(0.2f));
    MoveTo(Pulled(1.4f));
    ReleaseAt(Pulled(1.4f));
    ExpectFocusOn(1);
  }
}

TEST_P(Carousel, ContentLeftJustOffAFarSlotIsPutOnItAndTheOldFocusShrinks) {
  ExpectFocusOn(0);
  // Item 3's slot, less than the arrival distance off, at rest.
  const float slot = m_Axis == Axis::Horizontal ? -50 - 3 * 120 : 50 + 3 * 120;
  const Vec2 off = With(Content().LocalPosition().XY(), m_Axis, slot + 0.005f);
  Content().SetLocalPosition(Vec3{off.x, off.y, 0});
  Step(2);
  EXPECT_EQ(Along(Content().LocalPosition().XY(), m_Axis), slot);
  // Item 0, enlarged before the jump, is back at 1 with the rest.
  ExpectFocusOn(3);
}

TEST_P(Carousel, ADragCutShortByDisablingLeavesNoDragBehind) {
  ExpectFocusOn(0);
  const Ptr<Component> effect = Effect();
  ASSERT_TRUE(effect);
  PressAt(Pulled(0));
  MoveTo(Pulled(0.2f));
  MoveTo(Pulled(0.6f));
  effect->SetEnabled(false);
  ReleaseAt(Pulled(0.6f));
  effect->SetEnabled(true);
  Step(2);
  view->GetScrollRect()->SetVelocity((Pulled(1) - Pulled(0)) * 3);
  StepSeconds(3);
  // At rest on a slot, whichever the glide reached.
  const float slots = (Along(Content().LocalPosition().XY(), m_Axis) - (m_Axis == Axis::Horizontal ? -50 : 50)) /
                      (m_Axis == Axis::Horizontal ? -120 : 120);
  EXPECT_NEAR(slots, std::round(slots), 1e-3);
  EXPECT_GT(slots, 0.5f);
}

// Enabled again, the carousel starts over at its first item.
TEST_P(Carousel, EnabledAgainItStartsOverAtTheFirstItem) {
  view->GetScrollRect()->SetVelocity((Pulled(1) - Pulled(0)) * 200);
  ExpectFocusOn(7);
  const Ptr<Component> effect = Effect();
  ASSERT_TRUE(effect);
  effect->SetEnabled(false);
  effect->SetEnabled(true);
  ExpectFocusOn(0);
}

// A carousel enabled with no items rests where the empty list put its content, and the items given to it later keep
// the content there: the nearest item takes the focus, not the first. With the pivot at 0.16 the viewport's centre is
// 170 right of the content's origin, so item 1 (centred at 170 from it) is where the content stands.
TEST_F(CarouselMadeSo, ItemsGivenAfterAnEmptyStartFocusTheItemWhereTheContentStands) {
  Make(Axis::Horizontal, {0.16f, 0.5f}, 0);
  EXPECT_EQ(Content().LocalPosition().x, 0);
  view->ReloadData(8);
  Step(3);
  EXPECT_EQ(Content().LocalPosition().x, 0);
  ExpectFocusOn(1);
}

INSTANTIATE_TEST_SUITE_P(BothWays, Carousel, testing::ValuesIn(kAxes));

}  // namespace
}  // namespace toolkit
