/*
 * Checks how guide steps are begun, laid out, ended and followed by the next. Show begins a step
 * for a target and a reference number, the step becomes visible some frames later, and a touch or
 * click of the kind it asks for ends it. The next registered line of the same guide then follows
 * on a later step, and with no line left the guide's variable turns true. Resolution, instance and
 * reference are static, so the fixtures reset the resolution and each test works with one current
 * manager. Later tests cover marks in the scene and targets on real forms.
 */
#include "project/bound/guide/guide_manager.h"
#include "project/common.h"

#include <functional>

#include "display/render/components/camera.h"
#include "display/ui/canvas.h"
#include "display/ui/canvas_raycaster.h"
#include "display/ui/graphics/image.h"
#include "engine/scene/transform.h"
#include "forms/form/form_manager.h"
#include "forms/touch/touch_manager.h"
#include "orvanta/data_structure/reference.h"
#include "orvanta/localization/localization_manager.h"
#include "project/base/global_variable.h"
#include "project/bound/guide/guide_decorations.h"
#include "project/bound/guide/guide_ids.h"
#include "project/bound/guide/guide_scene_manager.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/tasks/task_notice.h"
#include "project/effect/form_effect_for_open.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite_interaction/sprite_outline.h"
#include "rules/table/guides.schema.h"
#include "support/binding/screen_test.h"
#include "support/display/ui_test.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/guide_layout.h"
#include "support/tarnwick/tables.h"
#include "toolkit/text/rich_text_ui.h"

namespace project {
namespace {

// The row of the guide's texts has this id, while the calls pass kVariable, which is the same
// number with its top bit set.
constexpr int64_t kGuide = 0x0000000000000123;
constexpr int64_t kVariable = static_cast<int64_t>(0x8000000000000123);

// The screen is 1000 by 1000 with positions counted from its middle, and targets are 50 by 50.
// "First" at 100, 100 thus covers 75 to 125 both ways, and "Second" at -200, 300 covers -225 to
// -175 across and 275 to 325 up. The touches in the tests are chosen from these numbers.
class Guide : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Start<LocalizationManager>();  // for the title
    FormManager::Resolution = FormManager::ScreenResolution = {1000, 1000};
    InstallTable<GuideInfoTable>(Format(R"({{"{0}": {{"tid": {0}, "title": 7, "content": [11, 12]}}}})", kGuide));
    done = Boolean::New(false);
    GlobalVariable::Declare(kVariable, done);
    // Taken back from the store, so that the test watches whichever object the store keeps under
    // this id.
    done = Cast<Boolean>(GlobalVariable::GetVariable(kVariable));

    // Clicks go through the real input and raycasting; touches straight to the touch manager.
    if (!EventSystem::Current()) SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    manager = AddGuideLayout();
    first = Target("First", {100, 100, 0});
    second = Target("Second", {-200, 300, 0});
    Step();
  }
  // The resolutions are static and would otherwise reach into the next test.
  void TearDown() override {
    FormManager::Resolution = FormManager::ScreenResolution = {};
    RuntimeTest::TearDown();
  }
  Ptr<RectTransform> Target(const std::string& name, Vec3 at) {
    const Ptr<SceneObject> object = SceneObject::Create(name);
    const Ptr<RectTransform> rect = object->FindOrAddComponent<RectTransform>();
    rect->SetSizeDelta({50, 50});
    rect->SetPosition(at);
    return rect;
  }
  /// A scene-guide manager over a region of 200 by 200 seen by a main camera; `dress` fits out its icon template.
  static Ptr<GuideSceneManager> SceneGuides(const std::function<void(GuideSceneConfig&)>& dress = {}) {
    // The marks are placed on the screen through the main camera, which is given its tag here.
    const Ptr<SceneObject> eye = SceneObject::Create("Main Camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>();
    const Ptr<SceneObject> ui = SceneObject::Create("SceneGuides");
    const Ptr<SceneObject> region = SceneObject::Create("Region", ui);
    region->FindOrAddComponent<RectTransform>()->SetSizeDelta({200, 200});
    const Ptr<SceneObject> icon = SceneObject::Create("Icon", ui);
    icon->FindOrAddComponent<RectTransform>();
    // The template is fitted out inside the callback, so that its fields are set before any icon
    // is taken from it.
    const Ptr<GuideSceneConfig> config = icon->AddComponent<GuideSceneConfig>([&](GuideSceneConfig& each) {
      if (dress) dress(each);
    });
    return ui->AddComponent<GuideSceneManager>([&](GuideSceneManager& each) {
      each.regionTransform = As<RectTransform>(region->GetTransform());
      each.guideSceneConfig = config;
    });
  }
  /// A scene-guide mark of row `tid`, standing at `at`.
  static Ptr<GuideScene> Mark(int64_t tid, Vec3 at) {
    const Ptr<SceneObject> object = SceneObject::Create("Mark");
    object->GetTransform()->SetPosition(at);
    // A mark names its row by the flipped id, as the guides do with kVariable, while the tests
    // pass the plain row id.
    return object->AddComponent<GuideScene>([&](GuideScene& each) { each.variableId = FlipGuideId(tid); });
  }
  /// A touch begins at that point of the form root.
  static void TouchAt(Vec3 at) { TouchManager::TouchBegin(Vec3{at.x + 500, at.y + 500, 0}); }
  // Touches count from a corner of the screen and targets from its middle, so half of the 1000 is
  // added: 100, 100 becomes 600, 600.
  static void ReleaseTouchAt(Vec3 at) { TouchManager::TouchEnd(Vec3{at.x + 500, at.y + 500, 0}); }

  Ref<Boolean> done;
  // Held weakly because tests destroy the manager, or a line's object, while the fixture is still
  // alive.
  Weak<GuideManager> manager;
  Weak<RectTransform> first, second;
};

// Follows a whole guide: the first step is asked for by hand, the second comes from a line
// registered beforehand, and the variable turns true when nothing is left. The events and the
// reference changes are recorded along the way to check that each comes once and in order.
TEST_F(Guide, TwoStepsRunInOrderAndTheGuideIsThenDone) {
  using T = GuideManager::TouchType;
  // The line's priority is also the reference that its step runs under, which is why 5 is expected
  // further down.
  second->Owner()->AddComponent<GuideLine>([&](GuideLine& each) {
    each.targetTransform = second;
    each.variableId = kVariable;
    each.touchType = T::TouchDown;
    each.priority = 5;
  });
  std::vector<std::string> seen;
  const Subscription shows = GuideManager::OnGuideShow.Subscribe([&](int64_t) { seen.push_back("show"); });
  const Subscription hides = GuideManager::OnGuideHide.Subscribe([&](int64_t) { seen.push_back("hide"); });
  std::vector<int32_t> references;  // as each change tells of it
  const Subscription changes =
      GuideManager::OnReferenceChanged.Subscribe([&] { references.push_back(GuideManager::Reference()); });

  done->SetValue(true);  // as an earlier run of the guide left it
  GuideManager::Show(first, GuideManager::kFirstReference, kVariable, T::TouchDown, true);
  EXPECT_EQ(GuideManager::Reference(), GuideManager::kFirstReference);
  EXPECT_FALSE(done->Value()) << "not done while a step shows";
  EXPECT_TRUE(StoryManager::PreventList().Contains(Weak<RefCounted>(manager)));
  EXPECT_TRUE(DRTaskNotice::PreventList().Contains(Weak<RefCounted>(manager)));
  GuideManager::Show(second, 5, kVariable, T::Click, false);  // another step while one is shown: dropped
  EXPECT_EQ(GuideManager::Reference(), GuideManager::kFirstReference);
  // The reference is set as soon as Show returns, but the step can be seen only after its layout
  // frames. Until then a touch has nothing to end.
  Step(2);
  EXPECT_FALSE(manager->Visible()) << "three frames at the earliest";
  Step(2);
  ASSERT_TRUE(manager->Visible());
  Step(3);
  EXPECT_EQ(seen, (std::vector<std::string>{"show"})) << "once, however long it shows";

  TouchAt({200, 200, 0});  // outside
  EXPECT_TRUE(manager->Visible());
  // The first target covers 75 to 125, so this is its very corner.
  TouchAt({75, 75, 0});  // the left and bottom edges count
  EXPECT_FALSE(manager->Visible());
  EXPECT_EQ(GuideManager::Reference(), -1);
  // Ending a step resets the reference to -1 at once; the next line is looked for on the following
  // step.
  Step();
  EXPECT_EQ(GuideManager::Reference(), 5) << "the registered line follows";
  Step(4);
  ASSERT_TRUE(manager->Visible());
  // The second target ends at -175 and 325. Lower edges belong to the target and upper ones do
  // not, so two targets side by side never share a point.
  TouchAt({-175, 325, 0});  // the right and top edges do not
  EXPECT_TRUE(manager->Visible());
  TouchAt({-200, 300, 0});
  // Ending the last step does not finish the guide by itself. The variable turns true on the next
  // step, when no further line is found.
  EXPECT_FALSE(done->Value());
  Step();
  EXPECT_TRUE(done->Value()) << "no line is left";
  EXPECT_TRUE(StoryManager::PreventList().Empty());
  EXPECT_TRUE(DRTaskNotice::PreventList().Empty()) << "the task notices go on";
  EXPECT_EQ(seen, (std::vector<std::string>{"show", "hide", "show", "hide"}));
  EXPECT_EQ(references, (std::vector<int32_t>{GuideManager::kFirstReference, -1, 5, -1}));

  GuideManager::Show(first, GuideManager::kFirstReference, kVariable, T::TouchDown, true);
  EXPECT_EQ(GuideManager::Reference(), -1) << "a done step is never shown again";
}

// Runs the three kinds of click step one after another. Click and ClickNoMask ignore a click
// beside the hole and end on one in it, while ClickMask ends on a click of the mask itself.
TEST_F(Guide, AClickStepEndsOnAClickOfItsHoleOrOfTheMaskAsItAsks) {
  using T = GuideManager::TouchType;
  // Steps that are done are remembered by their reference, so each round takes a new number or
  // Show would do nothing.
  int32_t reference = 0;  // a step once done is never shown again
  for (const T type : {T::Click, T::ClickNoMask, T::ClickMask}) {
    SCOPED_TRACE(testing::Message() << "touch type " << static_cast<int>(type));
    GuideManager::Show(first, ++reference, kVariable, type, true);
    Step(4);
    ASSERT_TRUE(manager->Visible());
    // The mask covers the form; this point of it lies well off the hole.
    const Vec2 offHole = ScreenCenterOf(manager->hole) + Vec2{200, 200};
    if (type == T::ClickMask) {
      ClickAt(offHole);
    } else {
      ClickAt(offHole);
      EXPECT_TRUE(manager->Visible()) << "a click beside the hole";
      Click(manager->hole->Owner());
    }
    EXPECT_FALSE(manager->Visible());
    Step();
    EXPECT_TRUE(done->Value());
  }
}

// One press reaches the guide twice, through the input's raycasting and through the touch manager.
// It ends the first step, and the finger is lifted only when a second step stands at the same
// place. That late release must not be taken for an answer to the second step.
TEST_F(Guide, APressThatEndsATouchStepEndsNoStepShownBeforeItsRelease) {
  using T = GuideManager::TouchType;
  GuideManager::Show(first, 1, kVariable, T::TouchDown, true);
  Step(4);
  ASSERT_TRUE(manager->Visible());
  const Vec2 hole = ScreenCenterOf(manager->hole);
  ASSERT_TRUE(IsReachable(manager->hole));
  // Pressed through the input and not yet released; the release comes after the second step is up.
  PressAt(hole);
  TouchAt({100, 100, 0});  // the same press, as the form's touches hear it
  Step();
  ASSERT_FALSE(manager->Visible());
  // The same target under a new reference, so that its hole stands right under the press that is
  // still held.
  GuideManager::Show(first, 2, kVariable, T::TouchDown, true);
  Step(4);
  ASSERT_TRUE(manager->Visible());
  ReleaseAt(hole);
  Step();
  EXPECT_TRUE(manager->Visible()) << "the press that its release ends began before it was shown";
}

TEST_F(Guide, AReleaseStepEndsOnlyOnATouchLeavingItsHole) {
  GuideManager::Show(first, 1, kVariable, GuideManager::TouchType::TouchUp, true);
  Step(4);
  ASSERT_TRUE(manager->Visible());
  TouchAt({100, 100, 0});
  Step();
  EXPECT_TRUE(manager->Visible()) << "a press";
  // Well outside the 75 to 125 of the target, so this release must leave the step as it is.
  ReleaseTouchAt({300, 300, 0});
  Step();
  EXPECT_TRUE(manager->Visible()) << "a release beside the hole";
  ReleaseTouchAt({100, 100, 0});
  Step();
  EXPECT_FALSE(manager->Visible());
  EXPECT_TRUE(done->Value());
}

TEST_F(Guide, ATargetOfNoSizeWaitsUntilItHasOne) {
  using T = GuideManager::TouchType;
  // A target can be without a size while its form is still being laid out. The step is accepted
  // but stays unseen, as there is nothing to put the hole over.
  first->SetSizeDelta({});
  GuideManager::Show(first, GuideManager::kFirstReference, kVariable, T::TouchDown, true);
  // More steps than a target with a size needs, so it is the missing size that keeps the step
  // back.
  Step(6);
  EXPECT_FALSE(manager->Visible());
  // With its pivot in the corner the target's rect starts at 0, 0. A test for an empty rect must
  // look at the size, since the position alone looks like that of an empty one.
  first->SetPivot({0, 0});
  first->SetSizeDelta({50, 50});
  Step();
  EXPECT_TRUE(manager->Visible()) << "a rect from the origin of its own frame has a size";
}

TEST_F(Guide, TextsRepeatTheLastAndAPreventedShowWaitsForTheList) {
  // The row has two texts, 11 and 12. An index past the end gives the last one, and an id without
  // a row gives 0.
  EXPECT_EQ(GuideManager::GetContent(kVariable, 0), 11);
  EXPECT_EQ(GuideManager::GetContent(kVariable, 5), 12);
  EXPECT_EQ(GuideManager::GetContent(kVariable + 1, 0), 0);

  const Ptr<SceneObject> story = SceneObject::Create("Story");
  GuideManager::AddToPreventList(story);
  // Asked for while the list has a member, the step is kept and not dropped: it begins by itself
  // on the step after the member leaves.
  GuideManager::Show(first, GuideManager::kFirstReference, kVariable, GuideManager::TouchType::Click, true);
  Step(3);
  EXPECT_EQ(GuideManager::Reference(), -1);
  GuideManager::RemoveFromPreventList(story);
  Step();
  EXPECT_EQ(GuideManager::Reference(), GuideManager::kFirstReference);
}

TEST_F(Guide, ADecorationFollowsTheStepOfItsLine) {
  const Ptr<SceneObject> glow = SceneObject::Create("Glow");
  glow->SetActive(false);
  // The decoration names no step of its own. It sits on the same object as this line and follows
  // the line's guide and priority, so 3 here has to match the reference given to Show.
  first->Owner()->AddComponent<GuideLine>([&](GuideLine& each) {
    each.targetTransform = first;
    each.variableId = kVariable;
    each.priority = 3;
    each.touchType = GuideManager::TouchType::TouchDown;
  });
  first->Owner()->AddComponent<GuideObjectActive>([&](GuideObjectActive& each) { each.targetObject = glow; });
  GuideManager::Show(first, 3, kVariable, GuideManager::TouchType::TouchDown, true);
  Step(4);
  EXPECT_TRUE(glow->ActiveSelf());
  TouchAt({100, 100, 0});
  // Checked without a step in between: the decoration goes off with the touch that ends the step.
  EXPECT_FALSE(glow->ActiveSelf());
}

TEST_F(Guide, TheTalkShowsUnlessTheStepAsksForAClickWithoutMask) {
  const Ptr<SceneObject> talk = SceneObject::Create("Talk", manager->Owner());
  // Assigned after the manager has started, so the manager has to look at the field when it lays a
  // step out.
  manager->talkRoot = talk->FindOrAddComponent<RectTransform>();
  second->Owner()->AddComponent<GuideLine>([&](GuideLine& each) {
    each.targetTransform = second;
    each.variableId = kVariable;
    each.touchType = GuideManager::TouchType::ClickNoMask;
    each.priority = 5;
  });
  GuideManager::Show(first, GuideManager::kFirstReference, kVariable, GuideManager::TouchType::TouchDown, true);
  Step(4);
  ASSERT_TRUE(manager->Visible());
  EXPECT_TRUE(talk->ActiveSelf());
  TouchAt({100, 100, 0});
  // One step for the next line to begin and four for it to become visible.
  Step(5);
  ASSERT_EQ(GuideManager::Reference(), 5);
  ASSERT_TRUE(manager->Visible());
  EXPECT_FALSE(talk->ActiveSelf());
}

// Checks where the finger and the talk go for targets in different quarters of the screen. A low
// target gets the finger at its top and a high one at its bottom; a target on the left sends the
// talk to the right side, turned over.
TEST_F(Guide, TheFingerPointsFromAboveOrBelowAndTheTalkTurnsToTheTargetsSide) {
  const Ptr<RectTransform> talk = SceneObject::Create("Talk", manager->Owner())->FindOrAddComponent<RectTransform>();
  talk->SetSizeDelta({200, 100});
  manager->talkRoot = talk;
  const Ptr<SceneObject> hand = SceneObject::Create("Hand", manager->Owner());
  const Ptr<RectTransform> handRect = hand->FindOrAddComponent<RectTransform>();
  const Ptr<SceneObject> pointer = SceneObject::Create("Finger", hand);
  pointer->FindOrAddComponent<RectTransform>();
  // The animator sits on the child, but the anchors are read from its parent, the hand, which is
  // what gets moved to the target's edge.
  manager->finger = pointer->AddComponent<Animator>();
  struct Case {
    Vec3 at;
    Vec2 fingerAnchor;
    bool mirrored;
  };
  const Case cases[] = {
      {{-200, -300, 0}, {0.5f, 1}, true},  // low on the left: the finger above it, the talk turned over
      {{200, 300, 0}, {0.5f, 0}, false},   // high on the right: the finger below it, the talk as drawn
      {{-200, 300, 0}, {0.5f, 0}, true},
  };
  // Grows with each case, because a reference that is done would not be shown again.
  int32_t reference = 0;
  for (const Case& each : cases) {
    SCOPED_TRACE(testing::Message() << "a target at " << each.at.x << ", " << each.at.y);
    const Ptr<RectTransform> target = Target("Target", each.at);
    GuideManager::Show(target, ++reference, kVariable, GuideManager::TouchType::TouchDown, true);
    Step(4);
    ASSERT_TRUE(manager->Visible());
    EXPECT_EQ(handRect->AnchorMin(), each.fingerAnchor);
    EXPECT_EQ(handRect->AnchorMax(), each.fingerAnchor);
    const Vec3 scale = talk->LocalScale();
    EXPECT_GT(scale.y, 0);
    // Turning over changes the sign of x alone, so the size must stay equal to y in both cases.
    EXPECT_EQ(scale.x, each.mirrored ? -scale.y : scale.y);
    EXPECT_EQ(talk->AnchorMin(), each.mirrored ? (Vec2{1, 0.5f}) : (Vec2{0, 0.5f}));
    // Ends the step through its own target, so that the next case starts with no step showing.
    TouchAt(each.at);
    Step(2);
    ASSERT_FALSE(manager->Visible());
  }
}

// The title turns over with the talk, and stands as far from the other side as it stood from its own.
TEST_F(Guide, TheTitleTurnsWithTheTalkAndKeepsItsDistanceFromTheEdge) {
  // Builds a second manager beside the fixture's own, because the title is given together with the
  // other parts before this manager starts.
  const Ptr<SceneObject> root = SceneObject::Create("Later", manager->Owner()->Parent());
  root->FindOrAddComponent<RectTransform>();
  const Ptr<SceneObject> cover = SceneObject::Create("Mask", root), hole = SceneObject::Create("Hole", root);
  const Ptr<RectTransform> talk = SceneObject::Create("Talk", root)->FindOrAddComponent<RectTransform>();
  talk->SetSizeDelta({200, 100});
  const Ptr<SceneObject> heading = SceneObject::Create("Heading", talk->Owner());
  heading->FindOrAddComponent<RectTransform>();
  const Ptr<SceneObject> name = SceneObject::Create("Name", heading);
  const Ptr<RectTransform> nameRect = name->FindOrAddComponent<RectTransform>();
  // The distance to be kept: 30 to the right of the heading as drawn, and 30 to the left once it
  // is turned over.
  nameRect->SetLocalPosition({30, -10, 0});
  const Ptr<SceneObject> pointer = SceneObject::Create("Finger", SceneObject::Create("Hand", root));
  pointer->Parent()->FindOrAddComponent<RectTransform>();
  pointer->FindOrAddComponent<RectTransform>();
  const Ptr<GuideManager> later = root->AddComponent<GuideManager>([&](GuideManager& each) {
    each.mask = cover->AddComponent<Image>();
    each.hole = hole->AddComponent<Image>();
    each.talkRoot = talk;
    each.finger = pointer->AddComponent<Animator>();
    each.title = name->AddComponent<RichTextUI>();
  });
  // The new manager takes over as the current one when it starts, which happens in this step.
  Step();
  ASSERT_TRUE(Same(GuideManager::Instance(), later));
  // Goes over to the left and back again. The last case shows that the title returns to 30 and is
  // not turned from where the case before left it.
  const std::pair<Vec3, bool> cases[] = {{{200, 300, 0}, false}, {{-200, -300, 0}, true}, {{200, 300, 0}, false}};
  int32_t reference = 0;
  for (const auto& [at, mirrored] : cases) {
    SCOPED_TRACE(testing::Message() << "a target at " << at.x << ", " << at.y);
    GuideManager::Show(Target("Target", at), ++reference, kVariable, GuideManager::TouchType::TouchDown, true);
    Step(4);
    ASSERT_TRUE(later->Visible());
    // The heading lies inside the talk, which is itself turned over. Turning the heading a second
    // time makes its text readable again.
    EXPECT_EQ(heading->GetTransform()->LocalScale().x, mirrored ? -1 : 1);
    EXPECT_EQ(nameRect->LocalPosition(), mirrored ? (Vec3{-30, -10, 0}) : (Vec3{30, -10, 0}));
    TouchAt(at);
    Step(2);
    ASSERT_FALSE(later->Visible());
  }
}

// A target that reaches exactly a finger's height from the screen's edge is tall: the finger points from beside it.
TEST_F(Guide, ATargetReachingAFingerFromTheEdgeIsPointedAtFromBeside) {
  const Ptr<RectTransform> talk = SceneObject::Create("Talk", manager->Owner())->FindOrAddComponent<RectTransform>();
  talk->SetSizeDelta({200, 100});
  manager->talkRoot = talk;
  const Ptr<SceneObject> hand = SceneObject::Create("Hand", manager->Owner());
  const Ptr<RectTransform> handRect = hand->FindOrAddComponent<RectTransform>();
  const Ptr<SceneObject> pointer = SceneObject::Create("Finger", hand);
  const Ptr<RectTransform> fingerRect = pointer->FindOrAddComponent<RectTransform>();
  // The height of the finger's rect is set anew for each case below, to fit the room beside the
  // target exactly.
  manager->finger = pointer->AddComponent<Animator>();
  // The target is 50 high: at the middle it reaches 25 up; 5 above it, its bottom is 20 below the middle.
  const float half = FormManager::Resolution.y / 2;
  // On the right the finger points from the target's left, on the left from its right, the talk turned over.
  const struct {
    // With half at 500, a target at height 0 leaves 475 above and below, which is just the
    // finger's 475. At height 5 it leaves 470 above and 480 below, and the finger is 480. Even the
    // larger room only equals the finger, and that already counts as too little.
    float x, y, finger;
    Vec2 anchor;
  } cases[] = {{100, 0, half - 25, {0, 0.5f}},
               {100, 5, half - 20, {0, 0.5f}},
               {-100, 0, half - 25, {1, 0.5f}},
               {-100, 5, half - 20, {1, 0.5f}}};
  int32_t reference = 0;
  for (const auto& [x, y, finger, anchor] : cases) {
    SCOPED_TRACE(testing::Message() << "a target at " << x << ", " << y);
    fingerRect->SetSizeDelta({20, finger});
    GuideManager::Show(Target("Target", {x, y, 0}), ++reference, kVariable, GuideManager::TouchType::TouchDown, true);
    Step(4);
    ASSERT_TRUE(manager->Visible());
    EXPECT_EQ(handRect->AnchorMin(), anchor);
    EXPECT_EQ(talk->AnchorMin(), anchor);
    EXPECT_EQ(talk->LocalScale().x < 0, x < 0);
    TouchAt({x, y, 0});
    Step(2);
    ASSERT_FALSE(manager->Visible());
  }
}

// A narrow window: beside a wide target, on the side where the box goes, there is less room than the box needs. It
// moves along, onto the target, and keeps to the screen.
TEST_F(Guide, TheTalkBesideAWideTargetStaysOnTheScreen) {
  manager->Owner()->FindOrAddComponent<RectTransform>()->SetSizeDelta({1000, 1000});
  // The talk and the hand are put into the region that holds the hole, beside the hole itself.
  const Ptr<SceneObject> region = manager->hole.Lock()->Owner()->Parent();
  const Ptr<RectTransform> talk = SceneObject::Create("Talk", region)->FindOrAddComponent<RectTransform>();
  talk->SetSizeDelta({300, 100});
  manager->talkRoot = talk;
  const Ptr<SceneObject> hand = SceneObject::Create("Hand", region);
  hand->FindOrAddComponent<RectTransform>();
  const Ptr<SceneObject> pointer = SceneObject::Create("Finger", hand);
  pointer->FindOrAddComponent<RectTransform>();
  manager->finger = pointer->AddComponent<Animator>();
  // Both sides, above and below, so that the box is pushed back from either edge of the screen.
  const Vec3 places[] = {{100, 300, 0}, {-100, 300, 0}, {100, -300, 0}, {-100, -300, 0}};
  int32_t reference = 0;
  for (const Vec3& at : places) {
    SCOPED_TRACE(testing::Message() << "a target at " << at.x << ", " << at.y);
    const Ptr<RectTransform> target = Target("Target", at);
    // At 100 the target reaches from -250 to 450. That leaves 250 on its left and 50 on its right,
    // less than the 300 of the talk on both sides.
    target->SetSizeDelta({700, 50});
    GuideManager::Show(target, ++reference, kVariable, GuideManager::TouchType::TouchDown, true);
    Step(4);
    ASSERT_TRUE(manager->Visible());
    const Rect box = talk->WorldRect();
    // The box has to keep 8 away from each side, so it lies between -492 and 492.
    EXPECT_GE(box.x, -500 + 8);
    EXPECT_LE(box.x + box.width, 500 - 8);
    TouchAt(at);
    Step(2);
    ASSERT_FALSE(manager->Visible());
  }
}

TEST_F(Guide, ALineWaitingForAnotherShowsOnlyOnceThatOneIsDone) {
  using T = GuideManager::TouchType;
  const auto line = [&](Ptr<RectTransform> target, int32_t priority, std::vector<Weak<GuideLine>> waits) {
    return target->Owner()->AddComponent<GuideLine>([&](GuideLine& each) {
      each.targetTransform = target;
      each.variableId = kVariable;
      each.touchType = T::TouchDown;
      each.priority = priority;
      each.waits = std::move(waits);
    });
  };
  const Ptr<GuideLine> opening = line(first, 1, {});
  const Ptr<GuideLine> never = line(Target("Never", {300, -300, 0}), 9, {});
  line(second, 5, {opening});
  line(Target("Third", {-300, -300, 0}), 7, {never});
  GuideManager::Show(first, 1, kVariable, T::TouchDown, true);
  Step(4);
  TouchAt({100, 100, 0});
  Step();
  EXPECT_EQ(GuideManager::Reference(), 5) << "the step it waits for is done";
  Step(4);
  ASSERT_TRUE(manager->Visible());
  TouchAt({-200, 300, 0});
  Step(2);
  EXPECT_EQ(GuideManager::Reference(), -1) << "it waits for a step never shown";
}

// Removing a line has to end the step it stands for, since the player could no longer do so. The
// step is then treated like one that was finished.
TEST_F(Guide, ALineGoingWhileItsStepShowsEndsTheStepAndTheNextFollows) {
  using T = GuideManager::TouchType;
  const auto line = [&](Ptr<RectTransform> target, int32_t priority) {
    return target->Owner()->AddComponent<GuideLine>([&](GuideLine& each) {
      each.targetTransform = target;
      each.variableId = kVariable;
      each.touchType = T::TouchDown;
      each.priority = priority;
    });
  };
  const Ptr<GuideLine> opening = line(first, 1);
  line(second, 5);
  std::vector<std::string> seen;
  const Subscription hides = GuideManager::OnGuideHide.Subscribe([&](int64_t) { seen.push_back("hide"); });
  GuideManager::Show(first, 1, kVariable, T::TouchDown, true);
  Step(4);
  ASSERT_TRUE(manager->Visible());
  // The hide event and the reset of the reference are checked before any step, so the line's own
  // teardown has to do both.
  DestroyNow(opening);
  EXPECT_FALSE(manager->Visible());
  EXPECT_EQ(seen, std::vector<std::string>{"hide"});
  EXPECT_EQ(GuideManager::Reference(), -1);
  Step();
  EXPECT_EQ(GuideManager::Reference(), 5);
  Step(4);
  TouchAt({-200, 300, 0});
  Step();
  ASSERT_EQ(GuideManager::Reference(), -1);
  // Asks for the removed line's step once more. Its reference was recorded as done although no
  // touch ever ended it, so nothing begins.
  GuideManager::Show(first, 1, kVariable, T::TouchDown, true);
  EXPECT_EQ(GuideManager::Reference(), -1) << "the step it ended counts as done";
}

// The current manager is the one that started last. A manager that goes may clear the instance
// only if it is the current one, and when that one goes there is no manager and no reference.
TEST_F(Guide, TheManagerStartedLastIsTheOneThatShowsAndAGoneOneLeavesNone) {
  const Ptr<SceneObject> root = SceneObject::Create("Later", manager->Owner()->Parent());
  root->FindOrAddComponent<RectTransform>();
  const Ptr<SceneObject> cover = SceneObject::Create("Mask", root), hole = SceneObject::Create("Hole", root);
  const Ptr<GuideManager> later = root->AddComponent<GuideManager>([&](GuideManager& each) {
    each.mask = cover->AddComponent<Image>();
    each.hole = hole->AddComponent<Image>();
  });
  EXPECT_TRUE(Same(GuideManager::Instance(), manager)) << "until the later one starts";
  Step();
  EXPECT_TRUE(Same(GuideManager::Instance(), later));
  // Destroys the earlier manager while the later one is current, which is the order in which a
  // careless teardown would clear the wrong one.
  DestroyNow(manager->Owner());
  Step();
  EXPECT_TRUE(Same(GuideManager::Instance(), later)) << "the earlier one going leaves the later in place";
  DestroyNow(later->Owner());
  Step();
  EXPECT_FALSE(GuideManager::Instance());
  EXPECT_EQ(GuideManager::Reference(), -1);
}

// A guide begun by a renderer keeps running, and takes in new lines, for as long as that renderer
// is there, even after its steps are done. The test checks the exact moment at which this ends:
// after the renderer's last dispose event and not before it.
TEST_F(Guide, ARendererLetsItsGuideGoOnlyOnceItsTeardownIsOver) {
  using T = GuideManager::TouchType;
  const Ptr<DRGuideShow> show = first->Owner()->AddComponent<DRGuideShow>([&](DRGuideShow& each) {
    each.targetTransform = first;
    each.variableId = kVariable;
    each.touchType = T::TouchDown;
  });
  // A renderer begins its guide with the first reference, without being given a number.
  show->Do();
  ASSERT_EQ(GuideManager::Reference(), GuideManager::kFirstReference);
  Step(4);
  ASSERT_TRUE(manager->Visible());
  TouchAt({100, 100, 0});
  Step();
  ASSERT_EQ(GuideManager::Reference(), -1);
  ASSERT_TRUE(done->Value());

  // The renderer is disabled on its way out and used once more before it is destroyed; a line that turns up while
  // that last teardown runs still joins the running guide.
  int teardowns = 0;
  const Subscription disposing = DataRendering::OnDispose.Subscribe([&](Ptr<DataRendering> each) {
    // The event is shared by all renderers, so others that are torn down meanwhile must not be
    // counted.
    if (!Same(each, show)) return;
    // The first event comes from the disabling. Using the renderer again here makes it live once
    // more, so destroying it raises the event a second time.
    if (++teardowns == 1) return show->Do();
    second->Owner()->AddComponent<GuideLine>([&](GuideLine& line) {
      line.targetTransform = second;
      line.variableId = kVariable;
      line.touchType = T::TouchDown;
      line.priority = 5;
    });
  });
  // Both events are raised inside this call, so the count and the new step can be checked right
  // after it.
  DestroyNow(show);
  ASSERT_EQ(teardowns, 2);
  EXPECT_EQ(GuideManager::Reference(), 5);
  // The line added during the teardown began a step, and a guide with a step under way is not
  // done, so the variable went back to false.
  EXPECT_FALSE(done->Value());

  // Takes the step away together with its line, so that the line added next would be free to start
  // if the guide were still running.
  DestroyNow(second->Owner()->FindComponent<GuideLine>());
  Step();
  second->Owner()->AddComponent<GuideLine>([&](GuideLine& line) {
    line.targetTransform = second;
    line.variableId = kVariable;
    line.priority = 6;
  });
  EXPECT_EQ(GuideManager::Reference(), -1) << "once it is gone, the guide is no longer running";
}

// The layout of a step must not depend on the guide's own object being active. The four steps pass
// while it is hidden, and a single one after it returns is enough for the step to be seen.
TEST_F(Guide, AStepGoesOnBeingLaidOutWhileTheGuideIsHidden) {
  GuideManager::Show(first, 1, kVariable, GuideManager::TouchType::Click, true);
  ASSERT_EQ(GuideManager::Reference(), 1);
  // The guide's form may be hidden with the screen under it while the step waits to be drawn.
  manager->Owner()->SetActive(false);
  Step(4);
  manager->Owner()->SetActive(true);
  Step();
  EXPECT_TRUE(manager->Visible()) << "a step that is never drawn would keep the player's controls off";
}

// A manager becomes usable when it starts and not when it is added. Unlike a step held back by the
// prevent list, one asked for before that is dropped and has to be asked for again.
TEST_F(Guide, AManagerShowsNothingBeforeItStarts) {
  const Ptr<SceneObject> root = manager->Owner();
  DestroyNow(manager);
  const Ptr<GuideManager> fresh = root->AddComponent<GuideManager>([&](GuideManager& each) {
    // Finds the parts by their place in the layout: the mask is the first image, and the hole is
    // the first child of the second child. A change to that layout has to be followed here.
    each.mask = root->FindInChildren<Image>();
    each.hole = root->Children()[1]->Children()[0]->FindComponent<Image>();
  });
  GuideManager::Show(first, 1, kVariable, GuideManager::TouchType::Click, true);
  EXPECT_EQ(GuideManager::Reference(), -1);
  Step();
  GuideManager::Show(first, 1, kVariable, GuideManager::TouchType::Click, true);
  EXPECT_EQ(GuideManager::Reference(), 1);
  EXPECT_TRUE(Same(GuideManager::Instance(), fresh));
}

TEST_F(Guide, EachSceneIconAsksForItsOwnSpriteOnceAndPointsToItsMark) {
  // The two rows have different icon names, so a mix-up between the marks would show.
  InstallTable<GuideSceneTable>(R"({"1": {"tid": 1, "icon": "ship"}, "2": {"tid": 2, "icon": "tree"}})");
  const Ptr<GuideSceneManager> scenes = SceneGuides();
  // Each mark has an icon as soon as it is made, before any step.
  const Ptr<GuideScene> ship = Mark(1, {90, 0, 0}), tree = Mark(2, {-90, 0, 0});
  ASSERT_TRUE(scenes->IconOf(ship) && scenes->IconOf(tree));
  EXPECT_FALSE(Same(scenes->IconOf(ship), scenes->IconOf(tree)));
  Step(2);
  TakeErrors();  // the sprites are not in the content
  EXPECT_EQ(scenes->IconOf(ship)->IconName(), "ship");
  EXPECT_EQ(scenes->IconOf(tree)->IconName(), "tree");
  EXPECT_TRUE(scenes->IconOf(ship)->Owner()->IsActive());
  // Both lie far outside the view, so each icon stands on the region's edge on its own side.
  for (const auto& [mark, x] : {std::pair{ship, 100.0f}, std::pair{tree, -100.0f}}) {
    // The region is 200 wide around the middle, so its edges lie at 100 and -100 and the height
    // stays that of the mark.
    const Vec3 at = scenes->IconOf(mark)->GetTransform()->Position();
    EXPECT_NEAR(at.x, x, 1e-3);
    EXPECT_NEAR(at.y, 0, 1e-3);
  }
  const Ptr<GuideSceneConfig> shipIcon = scenes->IconOf(ship);
  // A disabled mark gives its icon back: the manager no longer knows one for it, and the object is
  // hidden but kept for the next mark.
  ship->SetEnabled(false);
  EXPECT_FALSE(scenes->IconOf(ship));
  EXPECT_FALSE(shipIcon->Owner()->IsActive());

  // A guide on a sprite hides its icon while the sprite is dead.
  const Ptr<GuideScene> rock = Mark(2, {-50, 0, 0});
  const Ptr<SceneObject> body = SceneObject::Create("Body", rock->Owner());
  const Ptr<SpriteAlive> sprite = body->AddComponent<SpriteAlive>();
  body->AddComponent<SpriteOutline>();
  // Ties the mark to the sprite below it, whose state then decides whether the icon is seen.
  rock->spriteRoot = body->GetTransform();
  Step(2);
  TakeErrors();
  ASSERT_TRUE(scenes->IconOf(rock));
  EXPECT_TRUE(Same(scenes->IconOf(rock), shipIcon)) << "the icon the ship let go is used again";
  EXPECT_TRUE(scenes->IconOf(rock)->Owner()->IsActive());
  // The mark keeps its icon while the sprite is dead; the icon is only hidden, and comes back when
  // the sprite is alive again.
  sprite->SetActive(false);
  EXPECT_FALSE(scenes->IconOf(rock)->Owner()->IsActive()) << "at once";
  Step(2);
  EXPECT_FALSE(scenes->IconOf(rock)->Owner()->IsActive());
  sprite->SetActive(true);
  Step(2);
  TakeErrors();
  EXPECT_TRUE(scenes->IconOf(rock)->Owner()->IsActive());
}

TEST_F(Guide, ASceneIconShowsTheSpriteOfItsRow) {
  engine::TempContent content;
  // The file bears the name that the row gives as its icon, so here the sprite can be found.
  content.Write("ship.svg", R"(<svg width="8" height="8"><rect width="8" height="8"/></svg>)");
  InstallTable<GuideSceneTable>(R"({"1": {"tid": 1, "icon": "ship"}})");
  // The template gets an image of its own to show the sprite in; the icon of the mark is then
  // asked for its image.
  const Ptr<GuideSceneManager> scenes = SceneGuides(
      [](GuideSceneConfig& each) { each.icon = SceneObject::Create("Picture", each.Owner())->AddComponent<Image>(); });
  const Ptr<GuideScene> ship = Mark(1, {90, 0, 0});  // outside the view, where its icon points to it
  ASSERT_TRUE(scenes->IconOf(ship));
  const Ptr<Image> shown = scenes->IconOf(ship)->icon;
  ASSERT_TRUE(shown);
  // The sprite need not be there at once, so the test steps until it arrives.
  EXPECT_TRUE(StepUntil([&] { return static_cast<bool>(shown->GetSprite()); }));
}

// A mark that stands on the region's top edge is outside it: its icon turns to point at it. One just below is inside,
// and its icon stands where the mark is.
TEST_F(Guide, AMarkOnTheTopEdgeOfTheRegionIsOutsideIt) {
  InstallTable<GuideSceneTable>(R"({"1": {"tid": 1, "icon": "ship"}})");
  const Ptr<GuideSceneManager> scenes = SceneGuides([](GuideSceneConfig& each) {
    const Ptr<RectTransform> pointer =
        SceneObject::Create("Pointer", each.Owner())->FindOrAddComponent<RectTransform>();
    pointer->SetSizeDelta({0, 0});  // so that the region's edges are the icon's
    each.backgroundTransform = pointer;
  });
  // One unit in the scene is 100 on the screen here, and the region reaches 100 up from its
  // middle.
  const Ptr<GuideScene> scene = Mark(1, {0, 1, 0});  // 100 up on the screen: the top edge
  Step(2);
  TakeErrors();  // the sprite is not in the content
  const Ptr<GuideSceneConfig> shown = scenes->IconOf(scene);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->GetTransform()->Position(), (Vec3{0, 100, 0}));
  // The position would be 0, 100 whether the mark counts as inside or outside, so it is the angle
  // that tells which it is.
  EXPECT_EQ(Cast<RectTransform>(shown->backgroundTransform.Get())->LocalAngles().z, 180) << "pointing up";
  scene->GetTransform()->SetPosition({0, 0.5f, 0});
  Step(2);
  EXPECT_EQ(shown->GetTransform()->Position(), (Vec3{0, 50, 0}));
}

/// A guide over targets on the game's own forms, opened as the game opens them.
class GuideOnForms : public binding::ScreenTest {
 protected:
  // Sets up the same screen and guide as the fixture above, but on top of the form tests, so that
  // targets can stand on real forms.
  void SetUp() override {
    ScreenTest::SetUp();
    FormManager::Resolution = FormManager::ScreenResolution = {1000, 1000};
    InstallTable<GuideInfoTable>(Format(R"({{"{0}": {{"tid": {0}, "title": 7, "content": [11]}}}})", kGuide));
    GlobalVariable::Declare(kVariable, Boolean::New(false));
    manager = AddGuideLayout();
    Step();
  }
  void TearDown() override {
    FormManager::Resolution = FormManager::ScreenResolution = {};
    ScreenTest::TearDown();
  }
  /// A target of 50 by 50 under `parent`.
  static Ptr<RectTransform> TargetIn(Ptr<SceneObject> parent) {
    const Ptr<RectTransform> rect = SceneObject::Create("Target", parent)->FindOrAddComponent<RectTransform>();
    rect->SetSizeDelta({50, 50});
    return rect;
  }
  /// Opens a form over those open, and gives it back.
  Ptr<SceneObject> Cover() {
    // Show makes the new form the current screen, so a test takes what it needs from the form
    // below before it calls this.
    Show(R"("Inside": {"components": {}})");
    return screen;
  }
  static void Close(Ptr<SceneObject> form) {
    // Forms are told apart by their object, since several may be open with the same content.
    FormManager::CloseFormBy([&](Ptr<Form> each) { return Same(each->Owner(), form); });
  }

  Weak<GuideManager> manager;
};

TEST_F(GuideOnForms, AnOpeningSlideHoldsTheStepAndTheFormsClicksUntilItEnds) {
  Show(R"("Panel": {"components": {}})");
  const Ptr<CanvasRaycaster> clicks = screen->FindComponent<CanvasRaycaster>();
  const Ptr<SceneObject> panel = Node("Panel");
  // Switched off while the effect and the target are added, so that the slide begins with all of
  // them in place when the panel is switched on again.
  panel->SetActive(false);
  panel->FindOrAddComponent<RectTransform>()->SetSizeDelta({400, 400});
  const Ref<FormEffectForOpenAsset> slide = Make<FormEffectForOpenAsset>();
  // Long enough to be still running after four steps and short enough to be over within the second
  // that follows.
  slide->duration = 200;
  const Ptr<FormEffectForOpen> effect =
      panel->AddComponent<FormEffectForOpen>([&](FormEffectForOpen& each) { each.asset = slide; });
  const Ptr<RectTransform> target = TargetIn(panel);
  panel->SetActive(true);
  GuideManager::Show(target, 1, kVariable, GuideManager::TouchType::TouchDown, true);
  ASSERT_EQ(GuideManager::Reference(), 1);
  // Four steps are enough for a target that stands still, so it is the slide that keeps the step
  // from being seen.
  Step(4);
  ASSERT_FALSE(effect->Completed());
  EXPECT_FALSE(clicks->Enabled()) << "the form takes no click while it slides in";
  EXPECT_FALSE(manager->Visible()) << "the hole would stand where the target is not yet";
  StepSeconds(1);
  ASSERT_TRUE(effect->Completed());
  EXPECT_TRUE(manager->Visible());
  EXPECT_TRUE(clicks->Enabled());
}

// A cover matters differently before and after the step begins. Before, the request waits and no
// reference is set; afterwards the guide is only hidden, and the step keeps its reference and
// returns when the cover has gone.
TEST_F(GuideOnForms, AStepWaitsWhileAnotherFormCoversItsOwnAndHidesWhileOneDoes) {
  Show(R"("Inside": {"components": {}})");
  // Made while its own form is still the current screen, before the cover takes that place.
  const Ptr<RectTransform> target = TargetIn(screen);
  const Ptr<SceneObject> first = Cover();
  GuideManager::Show(target, 1, kVariable, GuideManager::TouchType::Click, true);
  Step(6);
  EXPECT_EQ(GuideManager::Reference(), -1) << "not begun under another form";
  Close(first);
  Step(6);
  EXPECT_EQ(GuideManager::Reference(), 1) << "begun once the form on top has gone";
  ASSERT_TRUE(manager->Visible());

  const Ptr<SceneObject> second = Cover();
  Step(2);
  EXPECT_FALSE(manager->Visible()) << "hidden under a form that opens over it";
  EXPECT_EQ(GuideManager::Reference(), 1) << "the step goes on";
  Close(second);
  Step(2);
  EXPECT_TRUE(manager->Visible());
}

}  // namespace
}  // namespace project
