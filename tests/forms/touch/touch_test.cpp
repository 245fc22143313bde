/*
 * Drives simulated pointers and keys at objects bound through TouchUtil and compares what their
 * callbacks note, in order, with what should be heard. Bindings put triggers on the objects,
 * BaseButton for presses and BaseDrag for drags. A trigger may pass an event on to another object,
 * by its callback's answer or by its own flag. Most tests share the fixture's image and its list
 * of heard names, which is emptied each time it is read.
 */
#include "base/system/fresh_start.h"
#include "display/events/event_system.h"
#include "display/physics/colliders.h"
#include "display/render/screen.h"
#include "display/ui/widgets/button.h"
#include "forms/common.h"
#include "forms/touch/touch_manager.h"
#include "forms/touch/touch_util.h"
#include "support/base/heard_events.h"
#include "support/forms/form_fixture.h"

namespace forms {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr Vec2 kMiddle{640, 360};

class Touches : public FormTest {
 protected:
  /// A callback that notes its name.
  auto Note(std::string name, bool pass = false) {
    // The comma notes the name first and then answers with pass; true asks for the event to be
    // passed on. The lambda holds this, so it must not be called once the fixture is gone.
    return [this, name, pass] { return heard.push_back(name), pass; };
  }
  // Takes the names and leaves the list empty, so each check sees only what came after the one
  // before.
  std::vector<std::string> Heard() { return std::exchange(heard, {}); }

  std::vector<std::string> heard;
  const Weak<Image> image = AddImage(root, "Image");
};

TEST_F(Touches, ACallbackIsBoundOnceAndUnboundByAnEqualOne) {
  struct Counter : RefCounted {
    bool OnClick(Ptr<SceneObject>, PointerEvent&, const Any& userData) { return sum += userData.Get<int>(), false; }
    int sum = 0;
  };
  const Ref<Counter> counter = Make<Counter>();
  TouchUtil::OnClick(image, {counter, &Counter::OnClick}, 1, /*moveDelta=*/20);
  // An equal callback is already bound, so this call changes neither the user data nor the move
  // limit. The drag of 20 still counts as a click and adds 1, and the drag of 21 is past the
  // limit, which leaves the sum at 1.
  TouchUtil::OnClick(image, {counter, &Counter::OnClick}, 100, /*moveDelta=*/0);
  DragBy(image, {20, 0});
  DragBy(image, {21, 0});
  EXPECT_EQ(counter->sum, 1);

  TouchUtil::OffClick(image, {counter, &Counter::OnClick});
  Click(image);
  EXPECT_EQ(counter->sum, 1);

  // A null target is reported as an error and the call returns, so all four calls run. OffDrop
  // reports under the name Unbind.
  TouchUtil::OnDrop(nullptr, Note("never"));
  TouchUtil::OffDrop(nullptr, Note("never"));
  TouchUtil::SetButtonDisableAndInteractable(nullptr, true);
  EXPECT_FALSE(TouchUtil::GetTrigger<BaseButton>(nullptr));
  EXPECT_THAT(TakeErrors(),
              ElementsAre(HasSubstr("TouchUtil.OnDrop"), HasSubstr("TouchUtil.Unbind"),
                          HasSubstr("TouchUtil.SetButtonDisableAndInteractable"), HasSubstr("TouchUtil.GetTrigger")));
}

TEST_F(Touches, EveryKindReachesItsOwnCallbacks) {
  TouchUtil::OnEnter(image, Note("enter"));
  TouchUtil::OnDown(image, Note("down"));
  TouchUtil::OnInitializePotentialDrag(image, Note("potential"));
  TouchUtil::OnBeginDrag(image, Note("begin"));
  TouchUtil::OnDrag(image, Note("drag"));
  TouchUtil::OnUp(image, Note("up"));
  TouchUtil::OnClick(image, Note("click"));
  TouchUtil::OnDrop(image, Note("drop"));
  TouchUtil::OnEndDrag(image, Note("end"));
  TouchUtil::OnExit(image, Note("exit"));
  // The drag starts and ends on the same image, which is therefore its own drop target. The click
  // is heard despite the 30 units moved, since no move limit was given when it was bound.
  DragBetween(kMiddle, kMiddle + Vec2{30, 0}, 1, /*pointer=*/7);
  EXPECT_THAT(Heard(),
              ElementsAre("enter", "down", "potential", "begin", "drag", "up", "click", "drop", "end", "exit"));

  TouchUtil::OnSelect(image, Note("select"));
  TouchUtil::OnMove(image, Note("move"));
  TouchUtil::OnDeselect(image, Note("deselect"));
  EventSystem::Current()->SetSelected(image->Owner());
  StrikeKey(Key::Left);
  // Bound only after the key has been struck, so that the single Step below gives the single
  // update expected.
  TouchUtil::OnUpdateSelected(image, Note("update"));
  Step();
  EventSystem::Current()->SetSelected(nullptr);
  EXPECT_THAT(Heard(), ElementsAre("select", "move", "update", "deselect"));
}

TEST_F(Touches, TheLastBindingDecidesOnASecondFinger) {
  TouchUtil::OnDown(image, Note("down"));
  PressAt({10, 10}, 1);
  ClickAt(kMiddle, 2);
  // The setting belongs to the whole trigger, not to this callback: from here on the second
  // finger's press no longer reaches the earlier down binding either.
  TouchUtil::OnUp(image, Note("up"), {}, /*multiTouch=*/false);
  ClickAt(kMiddle, 2);
  EXPECT_THAT(Heard(), ElementsAre("down"));
  ReleaseAt({10, 10}, 1);
  ClickAt(kMiddle, 2);
  EXPECT_THAT(Heard(), ElementsAre("down", "up")) << "a finger alone is the first";
}

TEST_F(Touches, AClickPassesOnWithinItsFormOnly) {
  const Ptr<RectTransform> form = AddRect(root, "Form");
  form->Owner()->AddComponent<Form>();
  const Ptr<Image> lower = AddImage(form, "Lower");
  AddImage(form, "Deaf");
  const Ptr<Image> upper = AddImage(form, "Upper");
  TouchUtil::OnClick(image, Note("outside"));
  TouchUtil::OnClick(lower, Note("lower", true));
  TouchUtil::OnClick(upper, Note("first", true));
  // Both callbacks run, but the false that follows a true keeps the click from being passed on.
  TouchUtil::OnClick(upper, Note("last", false));
  Click(upper);
  EXPECT_THAT(Heard(), ElementsAre("first", "last"));

  // With the flag set the click is passed on although the last callback still answers false. It
  // skips Deaf, which has no callbacks, and stops at Lower, because the next listener is outside
  // the form.
  upper->FindComponent<BaseButton>()->SetIsClickPass(true);
  Click(upper);
  EXPECT_THAT(Heard(), ElementsAre("first", "last", "lower"));

  // Set on Lower, since it is Lower's own passing on that has to leave the form.
  lower->FindComponent<BaseButton>()->passParam.ignoreForm = true;
  Click(upper);
  EXPECT_THAT(Heard(), ElementsAre("first", "last", "lower", "outside"));
}

TEST_F(Touches, AClickOnAChildDoesNotComeRoundAgain) {
  const Ptr<RectTransform> button = AddRect(root, "Button");
  const Ptr<Image> icon = AddImage(button, "Icon");
  TouchUtil::OnClick(image, Note("beneath"));
  // The button has no image of its own and hears the click through its icon. Its true answer must
  // neither bring the click back to it by way of the icon nor reach the image.
  TouchUtil::OnClick(button, Note("button", true));
  Click(icon);
  EXPECT_THAT(Heard(), ElementsAre("button"));
}

// Unbinding from an object that has no trigger makes none, which would catch the clicks meant for the one beneath.
TEST_F(Touches, UnbindingFromAnObjectWithoutATriggerLeavesItsClicksToItsParent) {
  const Ptr<RectTransform> button = AddRect(root, "Button");
  const Ptr<Image> icon = AddImage(button, "Icon");
  TouchUtil::OnClick(button, Note("button"));
  TouchUtil::OffClick(icon, Note("never"));
  TouchUtil::OffBeginDrag(icon, Note("never"));
  Click(icon);
  EXPECT_THAT(Heard(), ElementsAre("button"));
  EXPECT_FALSE(icon->Owner()->FindComponent<BaseButton>());
  EXPECT_FALSE(icon->Owner()->FindComponent<BaseDrag>());
}

TEST_F(Touches, ACallbackMayDestroyItsObjectAndStillPassOn) {
  const Ptr<SceneObject> bubble = AddImage(root, "Bubble")->Owner();
  TouchUtil::OnClick(image, Note("beneath"));
  // The object is already destroyed when the answer is given, so passing the click on cannot
  // depend on it.
  TouchUtil::OnClick(bubble, [bubble] { return DestroyNow(bubble), true; });
  ClickAt(kMiddle);
  EXPECT_THAT(Heard(), ElementsAre("beneath"));
}

// The taker is the object hit, or one above it.
TEST_F(Touches, APassedDragStaysWithItsTakerAfterThePointerLeavesIt) {
  for (const bool hitItself : {false, true}) {
    SCOPED_TRACE(hitItself);
    // A bare rectangle is not hit itself; in that round the Viewport child is hit and the drag
    // climbs to the list.
    const Ptr<RectTransform> list = hitItself ? AddImage(root, "List")->GetRectTransform() : AddRect(root, "List");
    if (!hitItself) AddImage(list, "Viewport");
    TouchUtil::OnBeginDrag(list, Note("begin"));
    TouchUtil::OnDrag(list, Note("drag"));
    TouchUtil::OnEndDrag(list, Note("end"));
    const Ptr<Image> cover = AddImage(root, "Cover");
    TouchUtil::GetTrigger<BaseDrag>(cover)->SetIsDragPass(true);

    // Three steps give three drags between the begin and the end.
    DragBetween(kMiddle, kMiddle + Vec2{90, 0}, 3);
    EXPECT_THAT(Heard(), ElementsAre("begin", "drag", "drag", "drag", "end"));
    // The next round adds a list and a cover of the same names, so these must not stay behind to
    // take part in it.
    DestroyNow(list->Owner());
    DestroyNow(cover->Owner());
  }
}

// Only the beginning of a drag makes its taker the one that hears the rest of it: the taker of a press passed on before
// is told nothing of the drag.
TEST_F(Touches, APassedDragIsItsOwnTakersNotThatOfAnEarlierPress) {
  const Ptr<Image> button = AddImage(root, "Button", {-300, 0});
  TouchUtil::OnClick(button, Note("click"));
  TouchUtil::OnEndDrag(button, Note("button's end"));
  const Ptr<RectTransform> list = AddRect(root, "List");
  AddImage(list, "Viewport");
  TouchUtil::OnBeginDrag(list, Note("begin"));
  TouchUtil::OnEndDrag(list, Note("end"));
  // Covers both the button on the left and the list in the middle, so the press and the drag alike
  // reach them only by being passed on.
  const Ptr<Image> cover = AddImage(root, "Cover", {}, {1280, 720});
  TouchUtil::GetTrigger<BaseButton>(cover)->SetIsClickPass(true);
  TouchUtil::GetTrigger<BaseDrag>(cover)->SetIsDragPass(true);

  ClickAt(ScreenCenterOf(button));
  DragBetween(kMiddle, kMiddle + Vec2{30, 0}, 3);
  EXPECT_THAT(Heard(), ElementsAre("click", "begin", "end"));
}

TEST_F(Touches, ALongPressRepeatsUntilTheReleaseAndSwallowsTheClick) {
  std::vector<float> seconds;
  TouchUtil::OnClick(image, Note("click"));
  TouchUtil::OnLongPress(image, Note("long"));
  TouchUtil::OnUpdateLongPress(
      image, [&](Ptr<SceneObject>, const Any& data, const Any&) { return seconds.push_back(data.Get<float>()), false; },
      {}, 0.25f);
  PressAt(kMiddle);
  // The hold counts as long after one second and then repeats every 0.25: it reports at 1 and
  // 1.25, and the release at 1.4 comes before the next at 1.5.
  StepSeconds(1.4);
  ReleaseAt(kMiddle);
  StepSeconds(1);
  EXPECT_THAT(seconds, ElementsAre(testing::FloatNear(1, 0.03), testing::FloatNear(1.25, 0.05)));

  // Only the click of the long press was swallowed; a fresh, short one is heard again.
  Click(image);
  EXPECT_THAT(Heard(), ElementsAre("long", "click"));
}

TEST_F(Touches, ALongPressAloneSwallowsTheClickAndARepeatOfNoughtTakesTheDefault) {
  TouchUtil::OnClick(image, Note("click"));
  TouchUtil::OnLongPress(image, Note("long"));
  PressAt(kMiddle);
  StepSeconds(1.4);
  ReleaseAt(kMiddle);
  EXPECT_THAT(Heard(), ElementsAre("long"));
  const Ptr<BaseButton> button = TouchUtil::OnUpdateLongPress(image, Note("held"), {}, 0);
  EXPECT_EQ(button->longPressUpdateTime, 0.02f) << "the default";
}

TEST_F(Touches, ALongPressNeverOutlivesItsPress) {
  const Ptr<BaseButton> button = TouchUtil::OnUpdateLongPress(image, Note("held"));
  const std::pair<const char*, std::function<void()>> interruptions[] = {
      {"disabled", [&] { button->SetDisable(true), button->SetDisable(false); }},
      {"switched off", [&] { button->SetEnabled(false); }},
      {"a second finger", [&] { ClickAt(kMiddle, 2); }},
  };
  for (const auto& [name, interrupt] : interruptions) {
    // The second interruption leaves the trigger switched off, so each round switches it on again
    // first.
    button->SetEnabled(true);
    PressAt(kMiddle, 1);
    StepSeconds(1.1);
    interrupt();
    EXPECT_THAT(Heard(), testing::Not(IsEmpty())) << name;
    // Finger 1 is still down here, so silence shows that the interruption ended the long press,
    // not the release.
    StepSeconds(1.1);
    EXPECT_THAT(Heard(), IsEmpty()) << name;
    ReleaseAt(kMiddle, 1);
  }

  // The press is passed on to it, and the release is not.
  TouchUtil::OnLongPress(image, Note("long"));
  TouchUtil::OnDown(AddImage(root, "Cover"), Note("cover", true));
  ClickAt(kMiddle);
  // Two seconds are well past the one-second hold, so a press still taken for held would be heard
  // as long or held.
  StepSeconds(2);
  EXPECT_THAT(Heard(), ElementsAre("cover"));
}

TEST_F(Touches, PointersGoThroughAnObjectOnceAllItsTriggersAreDisabled) {
  const Ptr<BaseButton> button = TouchUtil::GetTrigger<BaseButton>(image);
  // A second trigger that stays enabled: while only the button is disabled, the image is not yet
  // closed to pointers.
  TouchUtil::GetTrigger<BaseDrag>(image);
  button->Toggle.Add(Note("toggle"));
  TouchUtil::OnClick(image, Note("click"));
  button->SetDisable(true);
  Click(image);

  const Ptr<Button> control = image->Owner()->AddComponent<Button>();
  // The button is disabled already, so this raises no further toggle; the second one heard comes
  // from enabling it below.
  TouchUtil::SetButtonDisableAndInteractable(image, true);
  EXPECT_FALSE(IsReachable(image));
  EXPECT_FALSE(control->Interactable());

  button->SetDisable(false);
  Click(image);
  TouchUtil::DisableEventSystem(true);
  // Switching off is not counted: the one call with false below undoes both.
  TouchUtil::DisableEventSystem(true);
  ClickAt(kMiddle);
  TouchUtil::DisableEventSystem(false);
  Click(image);
  EXPECT_THAT(Heard(), ElementsAre("toggle", "toggle", "click", "click"));
}

// Back at the login screen the pointer works again, whatever screen had shut it out; the trigger ids go on counting.
TEST_F(Touches, AFreshStartListensToThePointerAgainAndKeepsCountingTriggers) {
  TouchUtil::OnClick(image, Note("click"));
  const uint32_t lastId = TouchUtil::NextTriggerId();
  TouchUtil::DisableEventSystem(true);
  FreshStart::Raise();
  Click(image);
  EXPECT_THAT(Heard(), ElementsAre("click"));
  // Each call takes a new id, so a difference of one shows that the fresh start did not set the
  // count back.
  EXPECT_EQ(TouchUtil::NextTriggerId(), lastId + 1);
}

// Another event system started while the pointer is off stands behind the one switched back on.
TEST_F(Touches, TheEventSystemSwitchedBackOnIsTheCurrentOneAgain) {
  const Ptr<EventSystem> first = EventSystem::Current();
  ASSERT_TRUE(first);
  TouchUtil::DisableEventSystem(true);
  EXPECT_FALSE(first->Enabled());
  const Ptr<EventSystem> second = SceneObject::Create("Other events")->AddComponent<EventSystem>();
  EXPECT_TRUE(Same(EventSystem::Current(), second));
  TouchUtil::DisableEventSystem(false);
  EXPECT_TRUE(first->Enabled());
  EXPECT_TRUE(Same(EventSystem::Current(), first));
}

TEST_F(Touches, ADisabledTriggerSwitchesOffWhateverCatchesItsPointers) {
  const Ptr<SceneObject> sign = SceneObject::Create("Sign");
  const Ptr<BoxCollider> box = sign->AddComponent<BoxCollider>();
  const Ptr<BaseButton> onSign = TouchUtil::GetTrigger<BaseButton>(sign);
  onSign->SetDisable(true);
  EXPECT_FALSE(box->Enabled());
  EXPECT_EQ(onSign->baseParam.raycastCompType, BaseTrigger::RaycastCompType::Collider2D);
  onSign->SetDisable(false);
  EXPECT_TRUE(box->Enabled());

  const Ptr<BaseButton> onImage = TouchUtil::GetTrigger<BaseButton>(image);
  onImage->SetDisable(true);
  // For an image it is the raycast target that is switched, where the sign had its collider
  // disabled.
  EXPECT_FALSE(image->RaycastTarget());
  EXPECT_EQ(onImage->baseParam.raycastCompType, BaseTrigger::RaycastCompType::Graphic);

  // Nothing to switch: only the flag changes, and nobody looks again.
  const Ptr<BaseButton> bare = TouchUtil::GetTrigger<BaseButton>(SceneObject::Create("Bare"));
  bare->SetDisable(true);
  EXPECT_TRUE(bare->IsDisable());
  EXPECT_FALSE(bare->baseParam.hasRaycastComp);
  // Comes too late: the trigger has already looked and found nothing, and it keeps that result.
  bare->Owner()->AddComponent<BoxCollider>();
  EXPECT_FALSE(bare->GetRaycastComp());
}

TEST_F(Touches, TheManagerReportsEveryTouchAndTheBackKey) {
  // Set before the manager starts, so that the drag threshold checked next is the one for this
  // density.
  Screen::SetDpi(420);
  Start<TouchManager>();
  EXPECT_EQ(EventSystem::Current()->dragThreshold, 22);
  Hear(TouchManager::BackHandler, Note("back"));
  Hear(TouchManager::TouchBegin,
       [&](Vec3 at) { heard.push_back(Format("begin {0} {1}", at.x, TouchUtil::IsTouchBeganOnUI())); });
  Hear(TouchManager::Touching, Note("move"));
  Hear(TouchManager::TouchEnd, [&] { heard.push_back(Format("end {0}", TouchUtil::IsTouchEnded())); });

  ClickAt(kMiddle);
  PressAt({5, 5}, 1);
  Step();
  EXPECT_TRUE(TouchUtil::IsTouchPressed());
  MoveTo({9, 9}, 1);
  // A cancelled touch still raises TouchEnd, but IsTouchEnded answers False for it, which tells it
  // from a finger that was lifted.
  InputFeed::CancelAll();
  Step();
  StrikeKey(Key::Escape);
  EXPECT_THAT(Heard(), ElementsAre("begin 640 True", "end True", "begin 5 False", "move", "end False", "back"));
}

}  // namespace
}  // namespace forms
