/*
 * Drives the renderers that play animator states, show children by flags, scroll views and fill a
 * dropdown. Each test builds its objects in code, executes a renderer with Do and steps frames
 * before it looks at the result, because much of the work goes on after Do returns. Where a
 * renderer must also follow later changes, OpenEventListen comes before the Do. The scroll and
 * dropdown tests build on the animation fixture, and so run with the same managers started.
 */
#include "binding/provider/storage/storage.h"
#include "display/animation/animator.h"
#include "display/ui/rect_transform.h"
#include "display/ui/widgets/dropdown.h"
#include "display/ui/widgets/scroll_rect.h"
#include "engine/assets/assets.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/ui/scroll/jump.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"

namespace project {
namespace {

using testing::ElementsAre;

Ptr<DataRenderer> MakeRenderer(std::string_view type, FieldValues fields, Ptr<SceneObject> object = nullptr) {
  return AddBound<DataRenderer>(Format("Project.Tarnwick.DataProvider.{0}", type), fields, object);
}

class ScreenAnimations : public BindingTest {
 protected:
  void SetUp() override { Start<TransactionManager, BindingDriver, LocalizationManager>(); }

  /// An animator whose states each play a pass of a second.
  Ptr<Animator> MakeAnimator() {
    // Idle loops, while A and B run once for a second, so a test can tell a full pass from a state
    // that is left early.
    content.Write("seq.controller", R"({"layers": {"Base": {"states": {
      "Idle": {"clip": {"loop": true, "length": 1}}, "A": {"clip": {"length": 1}}, "B": {"clip": {"length": 1}}}}}})");
    const Ptr<SceneObject> object = SceneObject::Create("Animated");
    const Ptr<Animator> animator = object->AddComponent<Animator>();
    animator->SetController(Assets::Require<AnimatorController>("seq"));
    Step();
    return animator;
  }

  // A member and not a local of MakeAnimator, so the written content lasts as long as the test.
  TempContent content;
};

// Its one name is its last, and a sequence that has reached its last name plays no more.
TEST_F(ScreenAnimations, ASequenceOfOneNameNeverPlays) {
  const Ptr<Animator> animator = MakeAnimator();
  const Ptr<DataRenderer> sequence =
      MakeRenderer("DRAnimatorSequence", {{"animator", animator}, {"stateNames", std::vector<std::string>{"A"}}});
  // The second execution shows that the sequence does not play on a repeated Do either.
  for (int execution = 0; execution < 2; ++execution) {
    sequence->Do();
    Step();
    EXPECT_TRUE(animator->CurrentState().Is("Idle"));
  }
}

TEST_F(ScreenAnimations, ASequenceExecutedOnItsMiddleNameStartsAgainFromTheFirst) {
  const Ptr<Animator> animator = MakeAnimator();
  const Ptr<DataRenderer> sequence = MakeRenderer(
      "DRAnimatorSequence", {{"animator", animator}, {"stateNames", std::vector<std::string>{"A", "B", "Idle"}}});
  sequence->Do();
  Step();
  animator->Play("Idle");  // A is left before the end of its pass
  StepFrames(2);
  ASSERT_TRUE(animator->CurrentState().Is("B"));
  // Executed while B plays. Had the first run gone on watching B, its being cut short by A would
  // have led on to Idle.
  sequence->Do();
  StepFrames(2);
  EXPECT_TRUE(animator->CurrentState().Is("A")) << "the watch over B ended with the new execution";
}

TEST_F(ScreenAnimations, ASequenceSkipsEmptyNamesAndStopsAtAFullPass) {
  const Ptr<Animator> animator = MakeAnimator();
  const Ptr<DataRenderer> sequence = MakeRenderer(
      "DRAnimatorSequence", {{"animator", animator}, {"stateNames", std::vector<std::string>{"", "A", "B"}}});
  // The empty first name is passed over, so A is what plays first.
  sequence->Do();
  Step();
  EXPECT_TRUE(animator->CurrentState().Is("A"));
  // 1.5 seconds carry A past its length of one second. A full pass ends the sequence, unlike a
  // state left early, which leads to the next name.
  StepSeconds(1.5);
  EXPECT_FALSE(animator->CurrentState().Is("B"));
}

// Their routines run on the shared host: switching off the renderer's object does not cut a play short.
TEST_F(ScreenAnimations, PlaysGoOnWhenTheRenderersObjectIsSwitchedOff) {
  const Ptr<Animator> animator = MakeAnimator();
  // Disabled beforehand, so the test can see the play switch the animator on and later put the
  // flag back.
  animator->SetEnabled(false);
  // The renderers sit on an object of their own. Switching it off leaves the animator's object
  // active, so the test concerns the routine and not the animator.
  const Ptr<SceneObject> screen = SceneObject::Create("Screen");
  const Ptr<DataRenderer> once =
      MakeRenderer("DRAnimatorPlayOnce", {{"animator", animator}, {"stateName", std::string("A")}}, screen);
  Step();
  once->Do();
  EXPECT_TRUE(animator->Enabled());
  Step();
  screen->SetActive(false);
  StepSeconds(1.5);
  EXPECT_TRUE(animator->CurrentState().Is("A"));
  EXPECT_FALSE(animator->Enabled()) << "its flag is put back after the pass";

  screen->SetActive(true);
  const Ptr<DataRenderer> sequence = MakeRenderer(
      "DRAnimatorSequence", {{"animator", animator}, {"stateNames", std::vector<std::string>{"A", "B"}}}, screen);
  // The play before put the flag back to false, and the sequence needs a running animator.
  animator->SetEnabled(true);
  animator->Play("Idle");
  Step();
  sequence->Do();
  Step();
  ASSERT_TRUE(animator->CurrentState().Is("A"));
  screen->SetActive(false);
  animator->Play("Idle");  // left before the end of its pass: the sequence goes on
  StepFrames(3);
  EXPECT_TRUE(animator->CurrentState().Is("B"));

  // None outlives its renderer: a play whose renderer is gone leaves the animator as it is.
  screen->SetActive(true);
  const Ptr<DataRenderer> gone =
      MakeRenderer("DRAnimatorPlayOnce", {{"animator", animator}, {"stateName", std::string("A")}}, screen);
  animator->SetEnabled(false);
  gone->Do();
  Step();
  // Destroyed before the pass ends, so nothing puts the flag back to false and the animator is
  // still enabled after 1.5 seconds.
  DestroyNow(gone);
  StepSeconds(1.5);
  EXPECT_TRUE(animator->Enabled());
}

// A pass has ended once its time reaches the clip's length, here after four frames of a quarter of a second: the
// flag goes back then, and the animator stands at the pass's end rather than a frame past it.
TEST_F(ScreenAnimations, APlayOncePutsTheFlagBackAsItsPassEnds) {
  const Ptr<Animator> animator = MakeAnimator();
  animator->SetEnabled(false);
  MakeRenderer("DRAnimatorPlayOnce", {{"animator", animator}, {"stateName", std::string("A")}})->Do();
  // The limit of ten frames ends the loop even if the flag never goes back, and the check below
  // then fails instead of hanging.
  for (int frame = 0; frame < 10 && animator->Enabled(); ++frame) StepFrames(1, 0.25);
  EXPECT_FALSE(animator->Enabled());
  EXPECT_TRUE(animator->CurrentState().Is("A"));
  // Normalized time is the time over the clip's length, so 1 is the exact end; one more frame of a
  // quarter second would give 1.25.
  EXPECT_FLOAT_EQ(animator->CurrentState().normalizedTime, 1);
}

TEST_F(ScreenAnimations, ChildrenFollowTheirFlagsButNotThoseAddedLater) {
  const Ptr<SceneObject> parent = SceneObject::Create("Parent");
  for (const char* name : {"a", "b", "c"}) SceneObject::Create(name, parent);
  // Two flags for three children: c has none, and stays hidden until one is added.
  const Ref<List<Boolean>> flags = List<Boolean>::New(std::vector<bool>{true, false});
  const Ptr<DataRenderer> shown =
      MakeRenderer("DRSceneObjectChildrenEnableByConditionList", {{"dataProvider", Given(flags)}}, parent);
  // Reads each child's own flag, which does not depend on whether the parent is active.
  const auto active = [&] {
    std::vector<bool> states;
    for (const Ptr<SceneObject>& child : parent->Children()) states.push_back(child->ActiveSelf());
    return states;
  };
  parent->Children()[1]->SetActive(true);  // after it was made, before it starts
  Step();
  EXPECT_THAT(active(), ElementsAre(false, false, false)) << "hidden from its start until the first execution";
  shown->OpenEventListen();
  shown->Do();
  Step();
  EXPECT_THAT(active(), ElementsAre(true, false, false));
  flags->AddItem(Boolean::New(true));
  Step();
  EXPECT_THAT(active(), ElementsAre(true, false, true)) << "an added flag sets its child";
  flags->GetItem(2)->SetValue(false);
  Step();
  EXPECT_THAT(active(), ElementsAre(true, false, true)) << "and is not followed";
  // This flag was in the list when listening began, so its change reaches b, unlike that of the
  // added one.
  flags->GetItem(1)->SetValue(true);
  Step();
  EXPECT_THAT(active(), ElementsAre(true, true, true));
  // The flags were true, true, false. Without the first, a takes true and b takes false, while c
  // is left without a flag and is hidden.
  flags->DelItem(0);
  Step();
  EXPECT_THAT(active(), ElementsAre(true, false, false)) << "a deletion shows every child anew";
  DestroyNow(shown);
  EXPECT_THAT(active(), ElementsAre(false, false, false)) << "hidden again once it goes";
}

class ScrollViews : public ScreenAnimations {
 protected:
  /// A vertical view of 100 units over content of `height`, with an item that asks to be jumped to at y = 150.
  Ptr<display::ScrollRect> View(float height) {
    const Ptr<SceneObject> view = SceneObject::Create("View");
    view->AddComponent<RectTransform>()->SetSizeDelta({100, 100});
    const Ptr<display::ScrollRect> scroll = view->AddComponent<display::ScrollRect>();
    // This local hides the fixture's member of the same name within the function.
    const Ptr<SceneObject> content = SceneObject::Create("Content", view);
    const Ptr<RectTransform> box = content->AddComponent<RectTransform>();
    box->SetSizeDelta({100, height});
    scroll->content = box;
    scroll->horizontal = false;
    const Ptr<SceneObject> item = SceneObject::Create("Item", content);
    item->AddComponent<RectTransform>()->SetLocalPosition({0, 150, 0});
    item->AddComponent<JumpItem>()->dpJump = Given(Boolean::New(true));
    return scroll;
  }
};

TEST_F(ScrollViews, AJumpScrollsOnlyWhereTheContentIsLargerThanTheView) {
  // One content larger than the view of 100, one of the same size and one smaller.
  for (const float height : {400.f, 100.f, 50.f}) {
    const Ptr<display::ScrollRect> scroll = View(height);
    Step();
    // Taken after a Step, so that it is the position at rest which the jump must leave alone.
    const Vec2 before = scroll->NormalizedPosition();
    const Ptr<DataRenderer> jump =
        MakeRenderer("DRScrollRectAutoJump", {{"targetScrollRect", scroll}}, scroll->Owner());
    jump->Do();
    Step();
    if (height > 100) {
      // For a height of 400 this is 100 / 300, a third of the way. At 100 the divisor would be
      // zero and at 50 negative, which is why those heights expect no movement.
      EXPECT_NEAR(scroll->NormalizedPosition().y, (150 - 50) / (height - 100), 1e-4) << height;
    } else {
      EXPECT_EQ(scroll->NormalizedPosition(), before) << height;
    }
    // Clears this view away before the next height builds its own.
    DestroyNow(scroll->Owner());
  }
}

// While it listens, the renderer follows its position.
TEST_F(ScrollViews, APositionIsTakenAlongEachWayTheViewScrollsAndFollowed) {
  const Ptr<display::ScrollRect> scroll = View(400);
  // View makes content as wide as the view and turns horizontal scrolling off. Both are changed
  // here, so each axis has 300 units to scroll.
  scroll->content->SetSizeDelta({400, 400});
  scroll->horizontal = true;
  Step();
  const Ref<Double> position = Double::New(0.25);
  const Ptr<DataRenderer> jump = MakeRenderer(
      "DRScrollRectJumpPosition", {{"targetScrollRect", scroll}, {"dpPosition", Given(position)}}, scroll->Owner());
  jump->Do();
  Step();
  EXPECT_NEAR(scroll->NormalizedPosition().x, 0.25, 1e-4);
  EXPECT_NEAR(scroll->NormalizedPosition().y, 0.25, 1e-4);
  // As a trigger does: opening the listening leaves the renderer to initialize again on its next Do.
  jump->OpenEventListen();
  jump->Do();
  // Changed after the Do and with no further one, so the new position can arrive only through
  // listening.
  position->SetValue(0.75);
  Step(2);
  EXPECT_NEAR(scroll->NormalizedPosition().x, 0.75, 1e-4);
  EXPECT_NEAR(scroll->NormalizedPosition().y, 0.75, 1e-4);
}

// The jump to the top scrolls the view it stands on, which it brings along where there is none.
TEST_F(ScrollViews, AJumpToTheTopScrollsTheViewItStandsOn) {
  const Ptr<display::ScrollRect> scroll = View(400);
  // Starts at the bottom, which is 0 on the vertical axis, so that reaching 1 is the renderer's
  // work.
  scroll->SetNormalizedPosition(Axis::Vertical, 0);
  const Ptr<DataRenderer> top = MakeRenderer("DRScrollRectJumpTop", {{"isDefault", true}}, scroll->Owner());
  Step();
  EXPECT_NEAR(scroll->NormalizedPosition().y, 1, 1e-4) << "a default one jumps when it starts";
  EXPECT_TRUE(Same(scroll->Owner()->FindComponent<IScrollRectJump>(), top));

  const Ptr<SceneObject> bare = SceneObject::Create("Bare");
  bare->AddComponent<RectTransform>();
  // No Do and no Step: making the renderer is enough to bring the scroll view along.
  MakeRenderer("DRScrollRectJumpTop", {}, bare);
  EXPECT_TRUE(bare->FindComponent<display::ScrollRect>());
}

TEST_F(ScrollViews, ADropdownOffersTheListAndKeepsASelectionThatIsInIt) {
  const Ptr<SceneObject> object = SceneObject::Create("Choice");
  object->AddComponent<RectTransform>();
  const Ptr<display::Dropdown> dropdown = object->AddComponent<display::Dropdown>();
  dropdown->SetOptions({"a", "b", "c"});
  const Ref<List<String>> values = List<String>::New(std::vector<std::string>{"x", "y"});
  const Ptr<DPStorageForString> selected = AddBound<DPStorageForString>("DPStorageForString");
  // A selection that is not among the values, so filling the dropdown has to replace it with the
  // first one, x.
  selected->SetValue(std::string("gone"));
  const Ptr<DataRenderer> fill =
      MakeRenderer("DRDropdownForRichText", {{"dropdown", dropdown},
                                             {"valuesDataProvider", Given(values)},
                                             {"selectedDataProvider", Ptr<DataProvider>(selected)}});
  fill->OpenEventListen();
  fill->Do();
  Step();
  EXPECT_THAT(dropdown->Options(), ElementsAre("x", "y"));
  EXPECT_EQ(Shown<String>(selected), "x");
  // A change of the stored selection moves the dropdown: y stands at index 1.
  selected->SetValue(std::string("y"));
  Step();
  EXPECT_EQ(dropdown->Value(), 1);
  // Deletes the selected value itself, so the selection falls back to x at index 0.
  values->DelItem(1);
  Step();
  EXPECT_EQ(Shown<String>(selected), "x");
  EXPECT_EQ(dropdown->Value(), 0);

  values->AddItem(String::New("z"));
  Step();
  EXPECT_THAT(dropdown->Options(), ElementsAre("x", "z")) << "an added value is offered";
  // The other direction: a choice in the dropdown is written to the storage at once, without a
  // Step.
  dropdown->SetValue(1);  // as the player picks it
  EXPECT_EQ(Shown<String>(selected), "z");
}

}  // namespace
}  // namespace project
