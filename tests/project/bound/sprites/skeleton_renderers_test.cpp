/*
 * Drives the renderers that play animations on skeletons or put skins and tints on them, and reads
 * the result from the skeleton itself. A test puts a skeleton on an object with Figure, binds a
 * renderer by its kind name, changes a provided value or calls Do, and lets frames or seconds
 * pass. World and UI skeletons have renderer kinds of their own, so some list tests run once for
 * each. The list renderers report through a bool storage that turns true. The waiting times rest
 * on the sample's bow lasting half a second.
 */
#include "binding/provider/storage/storage.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/sprite.h"
#include "display/skeleton/ui_skeleton.h"
#include "display/skeleton/world_skeleton.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"
#include "support/binding/binding_test.h"
#include "support/display/sample_skeleton.h"
#include "support/engine/temp_content.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

class SkeletonRenderers : public binding::Listens<logic::FeatureTest> {
 protected:
  // The sample is written to the temporary content here, before a test calls Figure, which
  // requires the skeleton data by the name "figure".
  void SetUp() override {
    StartFeature("", "");
    WriteSampleSkeleton(content);
  }
  // Tests call this before they bind a renderer, since several renderers are given only the object
  // and no skeleton field.
  template <class Kind>
  Ptr<Kind> Figure(Ptr<SceneObject> object) {
    const Ptr<Kind> figure = object->AddComponent<Kind>();
    figure->SetData(Assets::Require<SkeletonData>("figure"));
    return figure;
  }
  // Gives an empty name when nothing plays, so callers can compare without a null check. It takes
  // the SkeletonPlayer side, which both kinds of skeleton share.
  static std::string Playing(const SkeletonPlayer& player) {
    return player.CurrentAnimation() ? player.CurrentAnimation()->name : "";
  }

  // Belongs to the fixture object, which the test framework makes anew for each test, so each one
  // writes its own sample.
  TempContent content;
};

TEST_F(SkeletonRenderers, AnUninterruptibleAnimationHoldsBackOnlyTheLatestRequest) {
  const Ptr<SceneObject> object = SceneObject::Create("Figure");
  const Ptr<WorldSkeleton> figure = Figure<WorldSkeleton>(object);
  const Ref<String> name = String::New("bow");
  Listening("DRSkeletonAnimation",
            {{"dataProvider", Given(name)}, {"forbidInterruptAnimations", std::vector<Any>{std::string("bow")}}},
            object);
  ASSERT_EQ(Playing(*figure), "bow");
  Set(name, "wave");
  EXPECT_EQ(Playing(*figure), "bow") << "the bow has not played through";
  // Asking for the bow again replaces the wave held back, and the next wave replaces that: one
  // request is remembered, not a queue.
  Set(name, "bow");
  Set(name, "wave");
  StepSeconds(0.7f);  // the bow lasts half a second
  EXPECT_EQ(Playing(*figure), "wave") << "only the last request plays";
  Set(name, "bow");
  EXPECT_EQ(Playing(*figure), "bow") << "a wave may be interrupted";
}

TEST_F(SkeletonRenderers, ARequestHeldBackPlaysAtTheEndOfTheUninterruptibleOneWhileItsRendererRests) {
  const Ptr<SceneObject> object = SceneObject::Create("Figure");
  const Ptr<WorldSkeleton> figure = Figure<WorldSkeleton>(object);
  const Ref<String> name = String::New("bow");
  const Ptr<DataRenderer> renderer = Listening(
      "DRSkeletonAnimation",
      {{"dataProvider", Given(name)}, {"forbidInterruptAnimations", std::vector<Any>{std::string("bow")}}}, object);
  ASSERT_EQ(Playing(*figure), "bow");
  Set(name, "wave");
  // The renderer is off for the rest of the bow, so the wave has to be started by the bow's end
  // and not by a value heard while enabled.
  renderer->SetEnabled(false);
  StepSeconds(0.7f);  // the bow lasts half a second
  EXPECT_EQ(Playing(*figure), "wave");
}

// Played through, an animation that does not loop never ends again: a request held back for its end would wait forever.
TEST_F(SkeletonRenderers, AnUninterruptibleAnimationMayBeInterruptedOnceItHasReachedItsEnd) {
  const Ptr<SceneObject> object = SceneObject::Create("Figure");
  const Ptr<WorldSkeleton> figure = Figure<WorldSkeleton>(object);
  const Ref<String> name = String::New("wave");
  Listening("DRSkeletonAnimation",
            {{"dataProvider", Given(name)},
             {"loopDataProvider", Given(Boolean::New(false))},
             {"forbidInterruptAnimations", std::vector<Any>{std::string("bow")}}},
            object);
  OnWorker([&] { name->SetValue("bow"); });
  // The first frame starts the bow and the second moves it on by 0.25. A quarter is exact in
  // binary, so the track time can be compared for equality, and one more such frame lands exactly
  // on 0.5.
  StepFrames(2, 0.25);  // it starts in the first frame
  ASSERT_EQ(Playing(*figure), "bow");
  ASSERT_EQ(figure->TrackTime(), 0.25);
  // Asked for at 0.25, the wave meets a bow that reaches its end within the same frame. Holding it
  // back for an end already reached would leave the bow in place.
  OnWorker([&] { name->SetValue("wave"); });
  StepFrames(1, 0.25);  // the frame in which the bow reaches the very end of its half second
  EXPECT_EQ(Playing(*figure), "wave");
}

TEST_F(SkeletonRenderers, AnotherSkinForTheAnimationThatPlaysIsPutOn) {
  const Ptr<SceneObject> object = SceneObject::Create("Figure");
  const Ptr<WorldSkeleton> figure = Figure<WorldSkeleton>(object);
  const Ref<String> skin = String::New("default");
  Listening("DRSkeletonAnimation", {{"dataProvider", Given(String::New("wave"))}, {"skinDataProvider", Given(skin)}},
            object);
  ASSERT_EQ(Playing(*figure), "wave");
  EXPECT_EQ(figure->InitialSkin(), "default");
  // Only the skin changes while the animation name stays the same, so the renderer has to act on
  // the skin value alone.
  Set(skin, "party");
  EXPECT_EQ(figure->InitialSkin(), "party");
  EXPECT_EQ(Playing(*figure), "wave");
}

TEST_F(SkeletonRenderers, ATintReachesTheRendererAndOutlivesANewMesh) {
  const Ptr<SceneObject> object = SceneObject::Create("Figure");
  const Ptr<WorldSkeleton> figure = Figure<WorldSkeleton>(object);
  // The skeleton may already have brought a renderer along; adding a second one could leave the
  // tint on a renderer other than the figure's.
  const Ptr<SkeletonRenderer> renderer = object->FindOrAddComponent<SkeletonRenderer>();
  const Rgba grey{0.5f, 0.5f, 0.5f, 1};
  Listening("DRSkeletonRendererColor",
            {{"dataProvider", Given(Color::New(grey))}, {"targetRenderer", Ptr<Component>(renderer)}}, object);
  EXPECT_EQ(renderer->Properties().GetColor(PropertyId::MainColor()), grey);
  // Wiping the properties first means that the grey found after the rebuild can only have been set
  // again.
  renderer->SetProperties({});
  figure->Rebuild();
  Settle();
  EXPECT_EQ(renderer->Properties().GetColor(PropertyId::MainColor()), grey) << "set again with the new mesh";
}

TEST_F(SkeletonRenderers, MirroringFollowsTheKindOfSkeleton) {
  const Ptr<SceneObject> world = SceneObject::Create("World"), ui = SceneObject::Create("UI");
  Figure<WorldSkeleton>(world);
  Figure<UISkeleton>(ui);
  // Different sizes with both signs negative show x and y apart: the UI figure has to lose its
  // signs and still keep 2 and 3.
  world->GetTransform()->SetLocalScale({-2, -3, 1});
  ui->GetTransform()->SetLocalScale({-2, -3, 1});
  const Ref<Boolean> mirrored = Boolean::New(true);
  Listening("DRSkeletonAnimation", {{"dataProvider", Given(String::New("wave"))}}, world);
  Listening("DRSkeletonGraphic", {{"dataProvider", Given(String::New("wave"))}}, ui);
  EXPECT_EQ(world->GetTransform()->LocalScale(), (Vec3{-2, -3, 1})) << "a world figure keeps its signs";
  EXPECT_EQ(ui->GetTransform()->LocalScale(), (Vec3{2, 3, 1})) << "a UI figure shows unmirrored";

  const Ptr<SceneObject> turned = SceneObject::Create("Turned");
  Figure<WorldSkeleton>(turned);
  Listening("DRSkeletonAnimation",
            {{"dataProvider", Given(String::New("wave"))}, {"xOverturnDataProvider", Given(mirrored)}}, turned);
  EXPECT_EQ(turned->GetTransform()->LocalScale(), (Vec3{-1, 1, 1}));
  // The flip follows its value both ways: true turned x from 1 to -1, and false has to bring it
  // back to 1.
  OnWorker([&] { mirrored->SetValue(false); });
  Settle();
  EXPECT_EQ(turned->GetTransform()->LocalScale(), (Vec3{1, 1, 1}));
}

TEST_F(SkeletonRenderers, ListsPulseTheirStatusAtTheEndOrAsTheLoopingLastStarts) {
  struct Case {
    std::vector<Any> names;
    bool lastLoops;
    // Zero means that the status has to be true already after the first frames.
    float seconds;  // after which the status is pulsed
  };
  // Two bows: the second goes on from the first, and only its loop changes.
  for (const Case& each : {Case{{std::string("bow")}, true, 0}, Case{{std::string("bow")}, false, 0.6f},
                           Case{{std::string("bow"), std::string("wave")}, true, 0.6f},
                           Case{{std::string("bow"), std::string("bow")}, true, 0.6f}}) {
    for (const bool ui : {false, true}) {
      const Ptr<SceneObject> object = SceneObject::Create("Figure");
      const Ptr<SkeletonPlayer> player = ui ? Ptr<SkeletonPlayer>(Figure<UISkeleton>(object).Get())
                                            : Ptr<SkeletonPlayer>(Figure<WorldSkeleton>(object).Get());
      const auto status = AddBound<binding::DPStorageForBool>("DPStorageForBool");
      status->Value();
      const auto pulsed = [&] { return binding::Shown<Boolean>(status); };
      // The skeleton field takes a Ptr<Component>, so the cast goes from the player interface to
      // the component side of the same object.
      const auto renderer = AddBound<DataRenderer>(
          ui ? "DRSkeletonGraphicsByCustom" : "DRSkeletonAnimationsByCustom",
          {{ui ? "skeletonGraphic" : "skeletonAnimation", Ptr<Component>(dynamic_cast<Component*>(player.Get()))},
           {"animationName", each.names},
           {"statusDataProvider", Ptr<Component>(status)},
           {"lastAnimationLoop", each.lastLoops}});
      StepFrames(1);
      renderer->Do();
      StepFrames(2);
      const std::string why = Format("{0} animations, last loops {1}, ui {2}", each.names.size(), each.lastLoops, ui);
      EXPECT_EQ(Playing(*player), "bow") << why;
      // With a single name, the first animation is also the last and loops at once if asked to.
      // With two names the first one plays without looping, whatever lastLoops says.
      EXPECT_EQ(player->Loop(), each.lastLoops && each.names.size() == 1) << "only a last animation loops; " << why;
      // For a sole looping bow the pulse comes with its start, so there is no moment before it to
      // check. In the other cases 0.6 seconds carries the first bow past its end at 0.5.
      if (each.seconds > 0) {
        EXPECT_FALSE(pulsed()) << why;
        StepSeconds(each.seconds);
      }
      EXPECT_TRUE(pulsed()) << why;
      EXPECT_EQ(Playing(*player), each.names.back().Get<std::string>()) << why;
      // For two bows the name never changes; the loop flag going from false to true is what shows
      // that the second has begun.
      EXPECT_EQ(player->Loop(), each.lastLoops) << why;
      // With the status put back to false, a looping bow passes its end at least twice in 1.2
      // seconds, and none of those ends may pulse again.
      status->SetValue(false);
      StepSeconds(1.2f);
      EXPECT_FALSE(pulsed()) << "once a run; " << why;
      DestroyNow(object);
    }
  }
}

TEST_F(SkeletonRenderers, AListSetAsideWhileItPlaysGoesOnOnceItIsBack) {
  for (const bool ui : {false, true}) {
    const Ptr<SceneObject> object = SceneObject::Create("Figure");
    const Ptr<SkeletonPlayer> player = ui ? Ptr<SkeletonPlayer>(Figure<UISkeleton>(object).Get())
                                          : Ptr<SkeletonPlayer>(Figure<WorldSkeleton>(object).Get());
    const auto status = AddBound<binding::DPStorageForBool>("DPStorageForBool");
    status->Value();
    // Not restarted by a second run, so only its own completion can carry it on.
    const auto renderer = AddBound<DataRenderer>(
        ui ? "DRSkeletonGraphicsByCustom" : "DRSkeletonAnimationsByCustom",
        {{ui ? "skeletonGraphic" : "skeletonAnimation", Ptr<Component>(dynamic_cast<Component*>(player.Get()))},
         {"animationName", std::vector<Any>{std::string("bow"), std::string("wave")}},
         {"statusDataProvider", Ptr<Component>(status)},
         {"overrideBefore", false},
         {"lastAnimationLoop", false}});
    StepFrames(1);
    renderer->Do();
    StepFrames(2);
    ASSERT_EQ(Playing(*player), "bow");
    // The bow is still running when the renderer goes off and comes back. If switching off dropped
    // its wait for the bow's end, the list would stay at the bow.
    renderer->SetEnabled(false);
    StepFrames(1);
    renderer->SetEnabled(true);
    renderer->Do();
    StepSeconds(0.6f);  // the bow lasts half a second
    EXPECT_EQ(Playing(*player), "wave") << "ui " << ui;
    // The last animation does not loop, so the status comes with the wave's end and not with its
    // start.
    StepSeconds(2.2f);
    EXPECT_TRUE(binding::Shown<Boolean>(status)) << "ui " << ui;
    DestroyNow(object);
  }
}

TEST_F(SkeletonRenderers, AListWhoseFirstAnimationTheSkeletonLacksPlaysNothing) {
  const Ptr<SceneObject> object = SceneObject::Create("Figure");
  const Ptr<WorldSkeleton> figure = Figure<WorldSkeleton>(object);
  const auto status = AddBound<binding::DPStorageForBool>("DPStorageForBool");
  status->Value();
  // The skeleton lacks "leap" but has "bow". The list must not skip ahead to the name it could
  // play, nor report that it is done.
  const auto renderer = AddBound<DataRenderer>(
      "DRSkeletonAnimationsByCustom", {{"skeletonAnimation", Ptr<Component>(figure)},
                                       {"animationName", std::vector<Any>{std::string("leap"), std::string("bow")}},
                                       {"statusDataProvider", Ptr<Component>(status)}});
  StepFrames(1);
  // Whatever plays after the first frame is the measure, so the test does not depend on what a new
  // skeleton shows by itself.
  const std::string before = Playing(*figure);
  renderer->Do();
  StepSeconds(1.5f);
  EXPECT_EQ(Playing(*figure), before);
  EXPECT_FALSE(binding::Shown<Boolean>(status));
}

TEST_F(SkeletonRenderers, ANewSeaAreaWithoutTextsPlaysItsAnimationAtOnceAndThenSaysItIsOver) {
  const Ptr<SceneObject> stage = SceneObject::Create("Stage");
  const Ptr<UISkeleton> figure = Figure<UISkeleton>(stage);
  // It must not loop: a looping last animation reports as it starts, and the end awaited below
  // would come too early.
  const auto animation =
      AddBound<DataRenderer>("DRSkeletonGraphicsByCustom", {{"skeletonGraphic", Ptr<Component>(figure)},
                                                            {"animationName", std::vector<Any>{std::string("bow")}},
                                                            {"lastAnimationLoop", false}});
  const auto over = AddBound<binding::DPStorageForBool>("DPStorageForBool");
  over->Value();
  StepFrames(1);
  // Hidden beforehand, so that finding the stage active later can only be the trigger's doing.
  stage->SetActive(false);
  const Ref<SceneObject> object = SceneObject::CreateDormant("Trigger");
  object->MoveToScene(Scene::Active());
  AddBound<Component>("RTSeaAreaChange",
                      {{"seaAreaTid", Given(Int64::New(99))},
                       {"objForAnimation", stage},
                       {"drAnimation", Ptr<Component>(animation)},
                       {"overStorage", Ptr<Component>(over)}},
                      object);
  StepFrames(2);
  EXPECT_TRUE(stage->ActiveSelf()) << "no closing texts: the animation plays in the first frame";
  EXPECT_EQ(Playing(*figure), "bow");
  EXPECT_FALSE(binding::Shown<Boolean>(over));
  // By 0.8 seconds the half-second bow is over: the stage is hidden again and the storage says so.
  StepSeconds(0.8);
  EXPECT_FALSE(stage->ActiveSelf());
  EXPECT_TRUE(binding::Shown<Boolean>(over));
}

TEST_F(SkeletonRenderers, AUIListGoesOnWithItsFirstAnimationLoopingAndReplaysOneThatHasEnded) {
  const Ptr<SceneObject> object = SceneObject::Create("Figure");
  const Ptr<UISkeleton> figure = Figure<UISkeleton>(object);
  // Both renderers drive the same skeleton with the same bow and differ only in whether the last
  // animation loops.
  const auto list = [&](bool lastLoops) {
    return AddBound<DataRenderer>("DRSkeletonGraphicsByCustom",
                                  {{"skeletonGraphic", Ptr<Component>(figure)},
                                   {"animationName", std::vector<Any>{std::string("bow")}},
                                   {"lastAnimationLoop", lastLoops}});
  };
  const auto looping = list(true), once = list(false);
  StepFrames(1);
  // Played on the skeleton directly, so the list finds a bow already under way that it did not
  // start.
  figure->Play("bow", true);
  StepSeconds(0.3f);  // the bow lasts half a second
  looping->Do();
  StepFrames(1);
  // A restart would put the track time near 0; going on keeps it at 0.3 or more, and 0.29 leaves
  // room for rounding.
  EXPECT_GT(figure->TrackTime(), 0.29) << "the bow already looping goes on from where it is";

  figure->Play("bow", false);
  StepSeconds(0.8f);
  // The track time runs on past the end of an animation that does not loop, so a value above 0.5
  // proves that the bow has played through.
  ASSERT_GT(figure->TrackTime(), 0.5);
  once->Do();
  StepFrames(1);
  EXPECT_EQ(Playing(*figure), "bow");
  EXPECT_LT(figure->TrackTime(), 0.2) << "a bow that has played through starts again";
}

}  // namespace
}  // namespace project
