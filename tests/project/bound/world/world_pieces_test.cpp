/*
 * Tests three renderers that turn bound values into changes on scene components: a slider for
 * choosing a seed count, a story book that loads a page per sea area, and a transform placed by
 * direction. A test keeps the value objects it hands to a renderer, changes them through Set() and
 * then looks at the slider, child objects or position that results. The slider is also driven from
 * the other side, by raising the end of a drag. The fixture supplies the table rows and page
 * templates that the story book needs.
 */
#include "base/system/fresh_start.h"
#include "binding/provider/storage/storage.h"
#include "display/ui/canvas_group.h"
#include "project/common.h"
#include "project/ui/widgets/slider_for_drag.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using binding::Given;

class WorldPieces : public binding::Listens<logic::FeatureTest> {
 protected:
  void SetUp() override {
    // North and South are names that the tests turn into ids with Id(). Each page_template is the
    // path of a file written below, without its .template ending.
    StartFeature("", R"(
table StoryBookSeaAreaInfoTable
  North = 1  page_template="pages/north"
  South = 2  page_template="pages/south"
)");
    content.Write("pages/north.template", R"({"components": {}})");
    content.Write("pages/south.template", R"({"components": {}})");
  }

  engine::TempContent content;
};

TEST_F(WorldPieces, TheSeedSliderSnapsUpToAStepAndStopsBelowTheLimit) {
  const Ptr<SliderForDrag> slider = SceneObject::Create("Slider")->AddComponent<SliderForDrag>();
  const Ref<Boolean> status = Boolean::New(false);
  const Ptr<DataRenderer> renderer =
      Listening("DRSliderForSeedChoose", {{"countDataProvider", Given(Int64::New(4))},
                                          {"chooseCountLimitDataProvider", Given(Int64::New(10))},
                                          {"countMaxDataProvider", Given(Int64::New(11))},
                                          {"countMinDataProvider", Given(Int64::New(1))},
                                          {"statusDataProvider", Given(status)},
                                          {"targetSlider", Ptr<Component>(slider)}});
  // Counts 1 to 11 make ten steps of 0.1. Count 4 lies three steps above the minimum, so turning
  // the status on puts the slider at (4 - 1) / (11 - 1) = 0.3.
  Set(status, true);
  EXPECT_FLOAT_EQ(slider->Value(), 0.3f);
  // A release at 0.25 goes up to the next step, 0.3. One at 0.95 would go up to 1, count 11, but
  // the limit of 10 holds it at 0.9. Zero is already on a step and stays.
  for (const auto& [released, shown] : {std::pair{0.25f, 0.3f}, {0.95f, 0.9f}, {0.f, 0.f}}) {
    slider->DragEndEvent(released);
    EXPECT_FLOAT_EQ(slider->Value(), shown) << released;
  }

  // Shown again, the slider starts from nothing rather than where it was left.
  slider->DragEndEvent(0.95f);
  // The status stays true and the count stays 4, yet switching the owner off and on gives 0 and
  // not the 0.3 that the status change gave.
  renderer->Owner()->SetActive(false);
  renderer->Owner()->SetActive(true);
  EXPECT_FLOAT_EQ(slider->Value(), 0);
}

TEST_F(WorldPieces, WithNoSeedToChooseTheSeedSliderStaysAndWithoutASliderNothingIsMoved) {
  const Ptr<SliderForDrag> slider = SceneObject::Create("Slider")->AddComponent<SliderForDrag>();
  const Ref<Int64> count = Int64::New(4);
  const Ref<Boolean> status = Boolean::New(false);
  // Both renderers made with this share count and status, so one Set() reaches them together.
  const auto seedSlider = [&](Ptr<SliderForDrag> target) {
    Listening("DRSliderForSeedChoose", {{"countDataProvider", Given(count)},
                                        {"chooseCountLimitDataProvider", Given(Int64::New(10))},
                                        {"countMaxDataProvider", Given(Int64::New(11))},
                                        {"countMinDataProvider", Given(Int64::New(1))},
                                        {"statusDataProvider", Given(status)},
                                        {"targetSlider", Ptr<Component>(target)}});
  };
  seedSlider(slider);
  // With no slider to move, this renderer must still get through the status change below without
  // harm to the other one.
  seedSlider(nullptr);
  Set(status, true);
  EXPECT_FLOAT_EQ(slider->Value(), 0.3f);
  // The count drops to 0 before the status changes, so the renderer finds no seed when it reacts.
  // Worked out like the others, 0 would land at (0 - 1) / 10, below the start of the slider.
  count->SetValue(0);
  Set(status, false);
  EXPECT_FLOAT_EQ(slider->Value(), 0.3f) << "no seed: nothing to show";
}

TEST_F(WorldPieces, ARangeOfOneCountLeavesTheSeedSliderWhereItIs) {
  const Ptr<SliderForDrag> slider = SceneObject::Create("Slider")->AddComponent<SliderForDrag>();
  const Ref<Boolean> status = Boolean::New(false);
  Listening("DRSliderForSeedChoose", {{"countDataProvider", Given(Int64::New(1))},
                                      {"chooseCountLimitDataProvider", Given(Int64::New(10))},
                                      {"countMaxDataProvider", Given(Int64::New(5))},
                                      {"countMinDataProvider", Given(Int64::New(5))},
                                      {"statusDataProvider", Given(status)},
                                      {"targetSlider", Ptr<Component>(slider)}});
  // Minimum and maximum are both 5, so the range is 0 and a position of (count - min) / (max -
  // min) has no value. The slider is put at 0.5 and later 0.7 by hand, so that a move by the
  // renderer would show.
  slider->SetValue(0.5f);
  Set(status, true);
  EXPECT_FLOAT_EQ(slider->Value(), 0.5f);
  slider->SetValue(0.7f);
  slider->DragEndEvent(0.7f);
  EXPECT_FLOAT_EQ(slider->Value(), 0.7f);
}

TEST_F(WorldPieces, TheStoryBookReusesThePageOfASeaArea) {
  const Ptr<SceneObject> book = SceneObject::Create("Book");
  const Ref<Int64> area = Int64::New(Id("North"));
  // The renderer is placed on the book itself, and the pages it loads become the book's children.
  // The first page is there as soon as the renderer is bound.
  Listening("DRStoryBookLoadTemplate", {{"dpSeaAreaTid", Given(area)}}, book);
  ASSERT_EQ(book->ChildCount(), 1);
  const Ptr<SceneObject> north = book->Child(0);
  // A page that is not wanted stays in the book with an alpha of 0, so visibility is read from its
  // canvas group and reuse from the child count.
  const auto alpha = [](Ptr<SceneObject> page) { return page->FindOrAddComponent<CanvasGroup>()->Alpha(); };
  Set(area, Id("South"));
  ASSERT_EQ(book->ChildCount(), 2);
  EXPECT_EQ(alpha(north), 0);
  Set(area, Id("North"));
  EXPECT_EQ(book->ChildCount(), 2) << "the first page is reused";
  EXPECT_EQ(alpha(north), 1);
  EXPECT_EQ(alpha(book->Child(1)), 0);
  Set(area, 99);  // no row: the page is hidden, and none is made
  EXPECT_EQ(book->ChildCount(), 2);
  EXPECT_EQ(alpha(north), 0);
  base::FreshStart::Raise();
  Set(area, Id("South"));
  EXPECT_EQ(book->ChildCount(), 2) << "a page outlives a fresh start, and is reused after it";
}

TEST_F(WorldPieces, ADirectionChoosesOneOfSixPositions) {
  const Ptr<Transform> target = SceneObject::Create("Target")->GetTransform();
  const Ref<Vector2> direction = Vector2::New(Vec2{});
  // The six positions differ only in x, from 1 to 6, so x alone tells which of them was chosen.
  Listening("DRTransformLocalPositionByPlayerDirection", {{"dataProvider", Given(direction)},
                                                          {"canExecute", Given(Boolean::New(true))},
                                                          {"targetTransform", Ptr<Component>(target)},
                                                          {"initialPosition", Vec3{1, 0, 0}},
                                                          {"leftRightPosition", Vec3{2, 0, 0}},
                                                          {"upPosition", Vec3{3, 0, 0}},
                                                          {"downPosition", Vec3{4, 0, 0}},
                                                          {"upLeftRightPosition", Vec3{5, 0, 0}},
                                                          {"downLeftRightPosition", Vec3{6, 0, 0}}});
  // The zero direction comes last, when the target has already been moved, so reading 1 shows that
  // the initial position is actively restored.
  for (const auto& [given, x] : {std::pair{Vec2{1, 0}, 2.f},
                                 {Vec2{0, 1}, 3.f},
                                 {Vec2{0, -1}, 4.f},
                                 {Vec2{0.5f, 0.5f}, 5.f},
                                 {Vec2{0.5f, -0.5f}, 6.f},
                                 {Vec2{0, 0}, 1.f}}) {
    Set(direction, given);
    EXPECT_EQ(target->LocalPosition().x, x) << given.x << ", " << given.y;
  }
}

}  // namespace
}  // namespace project
