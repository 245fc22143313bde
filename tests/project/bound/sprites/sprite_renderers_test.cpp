#include "binding/provider/general/reference.h"
#include "binding/provider/storage/storage.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/sprite.h"
#include "display/ui/canvas_group.h"
#include "engine/assets/assets.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/ui/widgets/slider_for_drag.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

class SpriteRenderers : public logic::FeatureTest {
 protected:
  void SetUp() override {
    StartFeature("", R"(
table StoryBookSeaAreaInfoTable
  North = 1  page_template="pages/north"
  South = 2  page_template="pages/south"
)");
    content.Write("pics/a.svg", R"(<svg width="8" height="8"><rect width="8" height="8"/></svg>)");
    content.Write("pics/b.svg", R"(<svg width="4" height="4"><rect width="4" height="4"/></svg>)");
    content.Write("pages/north.template", R"({"components": {}})");
    content.Write("pages/south.template", R"({"components": {}})");
  }
  void TearDown() override {
    Assets::SetLoadBudget(0.01);
    FeatureTest::TearDown();
  }
  Ptr<DataRenderer> Listening(std::string_view type, binding::FieldValues fields, Ptr<SceneObject> object = nullptr) {
    const auto renderer = AddListening(type, fields, object);
    Settle();
    return renderer;
  }
  template <class T, class V>
  void Set(const Ref<T>& value, V given) {
    OnWorker([&] { value->SetValue(given); });
    Settle();
  }

  engine::TempContent content;
};

TEST_F(SpriteRenderers, RenderStatesReachSpritesOnInactiveChildrenAndByUid) {
  const Ptr<SceneObject> group = SceneObject::Create("Group");
  const Ref<SceneObject> hidden = SceneObject::CreateDormant("Hidden");
  const Ptr<SpriteAlive> inside = hidden->AddComponent<SpriteAlive>();
  hidden->SetParent(group);
  hidden->SetActive(false);
  const Ptr<SpriteAlive> numbered = SceneObject::Create("Numbered")->AddComponent<SpriteAlive>([](Component& made) {
    static_cast<SpriteAlive&>(made).uidInScene = 7;
  });
  StepFrames(1);
  const Ref<Boolean> drawn = Boolean::New(true);
  Listening("DRSpriteRenderStateForSceneObject", {{"dataProvider", Given(drawn)}, {"targetSceneObject", group}});
  Listening("DRSpriteRenderStateBySpriteUid",
            {{"dataProvider", Given(drawn)}, {"uidDataProvider", Given(Int64::New(7))}});
  Listening("DRSpriteRenderStateBySpriteUid",
            {{"dataProvider", Given(drawn)}, {"uidDataProvider", Given(Int64::New(8))}});
  Set(drawn, false);
  EXPECT_FALSE(inside->RenderState());
  EXPECT_FALSE(numbered->RenderState());
  Set(drawn, true);
  EXPECT_TRUE(inside->RenderState());
  EXPECT_TRUE(numbered->RenderState());
  TakeErrors();
}

TEST_F(SpriteRenderers, VisibilityForbidsViewCullingWhileHidden) {
  const Ptr<SpriteAlive> sprite = SceneObject::Create("Sprite")->AddComponent<SpriteAlive>();
  const Ref<Boolean> visible = Boolean::New(false);
  Listening("DRSpriteVisible", {{"dataProvider", Given(visible)}, {"targetSprite", Ptr<Component>(sprite)}});
  EXPECT_FALSE(sprite->AllowCheckInView());
  EXPECT_FALSE(sprite->Visible());
  Set(visible, true);
  EXPECT_TRUE(sprite->AllowCheckInView());
  Listening("DRSpriteVisible", {{"dataProvider", Given(visible)}});  // no target: nothing happens
  TakeErrors();
}

TEST_F(SpriteRenderers, AnOlderPictureLoadIsDroppedOnceThePathHasMoved) {
  const float wideA = Assets::Require<Sprite>("pics/a")->LocalBounds().size.x;
  Assets::SetLoadBudget(-1);                                                      // one load a frame
  for (int i = 0; i < 6; ++i) Assets::LoadAsync(TypeOf<Sprite>(), "pics/b", {});  // the queue ahead of the renderer's
  const Ptr<SpriteRenderer> image = SceneObject::Create("Image")->AddComponent<SpriteRenderer>();
  const Ptr<binding::GivenProvider> path = Given(String::New("pics/a"));
  AddListening("DRSpriteRendererImage",
               {{"dataProvider", Ptr<Component>(path)}, {"targetImage", Ptr<Component>(image)}});
  StepFrames(2);
  ASSERT_FALSE(image->sprite) << "the load of a is still queued";
  path->Give(String::New("pics/b"));  // another value object, with another path
  for (int frame = 0; frame < 20; ++frame) {
    if (frame == 10) Settle();
    StepFrames(1);
    if (image->sprite) EXPECT_LT(image->sprite->LocalBounds().size.x, wideA) << "never a, in frame " << frame;
  }
  ASSERT_TRUE(image->sprite);
  path->Give(String::New(""));
  Settle();
  EXPECT_FALSE(image->sprite) << "an empty path clears at once";
  path->Give(String::New("pics/a"));
  Settle();
  StepFrames(3);
  ASSERT_TRUE(image->sprite);
  EXPECT_EQ(image->sprite->LocalBounds().size.x, wideA);
}

TEST_F(SpriteRenderers, TheSeedSliderSnapsUpToAStepAndStopsBelowTheLimit) {
  const Ptr<SliderForDrag> slider = SceneObject::Create("Slider")->AddComponent<SliderForDrag>();
  const Ref<Boolean> status = Boolean::New(false);
  Listening("DRSliderForSeedChoose", {{"countDataProvider", Given(Int64::New(4))},
                                      {"chooseCountLimitDataProvider", Given(Int64::New(10))},
                                      {"countMaxDataProvider", Given(Int64::New(11))},
                                      {"countMinDataProvider", Given(Int64::New(1))},
                                      {"statusDataProvider", Given(status)},
                                      {"targetSlider", Ptr<Component>(slider)}});
  Set(status, true);
  EXPECT_FLOAT_EQ(slider->Value(), 0.3f);
  for (const auto& [released, shown] : {std::pair{0.25f, 0.3f}, {0.95f, 0.9f}, {0.f, 0.f}}) {
    slider->DragEndEvent(released);
    EXPECT_FLOAT_EQ(slider->Value(), shown) << released;
  }
}

TEST_F(SpriteRenderers, WithNoSeedToChooseTheSeedSliderStaysAndWithoutASliderNothingIsMoved) {
  const Ptr<SliderForDrag> slider = SceneObject::Create("Slider")->AddComponent<SliderForDrag>();
  const Ref<Int64> count = Int64::New(4);
  const Ref<Boolean> status = Boolean::New(false);
  const auto seedSlider = [&](Ptr<SliderForDrag> target) {
    Listening("DRSliderForSeedChoose", {{"countDataProvider", Given(count)},
                                        {"chooseCountLimitDataProvider", Given(Int64::New(10))},
                                        {"countMaxDataProvider", Given(Int64::New(11))},
                                        {"countMinDataProvider", Given(Int64::New(1))},
                                        {"statusDataProvider", Given(status)},
                                        {"targetSlider", Ptr<Component>(target)}});
  };
  seedSlider(slider);
  seedSlider(nullptr);
  Set(status, true);
  EXPECT_FLOAT_EQ(slider->Value(), 0.3f);
  count->SetValue(0);
  Set(status, false);
  EXPECT_FLOAT_EQ(slider->Value(), 0.3f) << "no seed: nothing to show";
}

TEST_F(SpriteRenderers, ASodaGainShowsUntilItsTimeHasPassed) {
  const Ref<Int64> exp = Int64::New(120);
  const auto gain = AddBound<binding::DPStorageForInt64>("DPStorageForInt64");
  const auto shown = AddBound<binding::DPStorageForBool>("DPStorageForBool");
  Listening("DRSodaExpObtain", {{"dataProvider", Given(exp)},
                                {"expChangeStorage", Ptr<Component>(gain)},
                                {"showStatusStorage", Ptr<Component>(shown)},
                                {"vanishTime", 1.f}});
  Set(exp, 150);
  EXPECT_EQ(binding::Shown<Int64>(gain), 30);
  EXPECT_TRUE(binding::Shown<Boolean>(shown));
  StepSeconds(0.8);
  Set(exp, 155);
  StepSeconds(0.8);
  EXPECT_TRUE(binding::Shown<Boolean>(shown)) << "a further gain starts the time again";
  EXPECT_EQ(binding::Shown<Int64>(gain), 5);
  StepSeconds(0.5);
  EXPECT_FALSE(binding::Shown<Boolean>(shown));
}

TEST_F(SpriteRenderers, TheStoryBookReusesThePageOfASeaArea) {
  const Ptr<SceneObject> book = SceneObject::Create("Book");
  const Ref<Int64> area = Int64::New(Id("North"));
  Listening("DRStoryBookLoadTemplate", {{"dpSeaAreaTid", Given(area)}}, book);
  ASSERT_EQ(book->ChildCount(), 1);
  const Ptr<SceneObject> north = book->Child(0);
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
}

TEST_F(SpriteRenderers, ADirectionChoosesOneOfSixPositions) {
  const Ptr<Transform> target = SceneObject::Create("Target")->GetTransform();
  const Ref<Vector2> direction = Vector2::New(Vec2{});
  Listening("DRTransformLocalPositionByPlayerDirection", {{"dataProvider", Given(direction)},
                                                          {"canExecute", Given(Boolean::New(true))},
                                                          {"targetTransform", Ptr<Component>(target)},
                                                          {"initialPosition", Vec3{1, 0, 0}},
                                                          {"leftRightPosition", Vec3{2, 0, 0}},
                                                          {"upPosition", Vec3{3, 0, 0}},
                                                          {"downPosition", Vec3{4, 0, 0}},
                                                          {"upLeftRightPosition", Vec3{5, 0, 0}},
                                                          {"downLeftRightPosition", Vec3{6, 0, 0}}});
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
