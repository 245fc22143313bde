/*
 * Exercises the boolean states that interface elements bind to for guides, together with the two
 * managers behind them. GuideStates drives the states directly through static members and events,
 * ResidentGuides runs a small task table against a GuideResidentManager, and GuideStateOverForms
 * opens and closes real forms to see what hides a flag or a guide step. Each test builds its
 * objects, moves the frame loop on with Step, StepSeconds or StepUntil, and then reads the result.
 * GuideResidentManager::TriggeredGuideId is static and so shared between tests, which makes
 * clearing it part of the work.
 */
#include "display/ui/canvas_raycaster.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/base/global_variable.h"
#include "project/bound/guide/guide_ids.h"
#include "project/bound/guide/guide_manager.h"
#include "project/bound/guide/guide_resident_manager.h"
#include "project/common.h"
#include "project/talk_window/talk_controller.h"
#include "support/binding/binding_test.h"
#include "support/forms/form_fixture.h"
#include "support/project/guide_layout.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

class GuideStates : public BindingTest {
 protected:
  void SetUp() override { Start<TransactionManager, BindingDriver>(); }
  // The id is static and outlives the objects of one test, so it is cleared before the base
  // teardown. A leftover id could be taken by a state that a later test binds to the same guide.
  void TearDown() override {
    GuideResidentManager::TriggeredGuideId = 0;
    BindingTest::TearDown();
  }
};

TEST_F(GuideStates, AResidentGuideThatFiredBeforeIsTakenOnceAndEachLaterFiringPulses) {
  constexpr int64_t kVariable = 4711;
  const int64_t guide = FlipGuideId(kVariable);
  // Written directly, as if the guide had fired before any state was bound to it.
  GuideResidentManager::TriggeredGuideId = guide;
  const Ptr<DataProvider> first = AddBound("DPGuideResidentState", {{"variableId", kVariable}});
  EXPECT_TRUE(Shown<Boolean>(first));
  EXPECT_EQ(GuideResidentManager::TriggeredGuideId, 0) << "taken";
  // Bound to the same variable as the first, but the id is already back at 0, so it finds nothing
  // to take and starts false.
  const Ptr<DataProvider> second = AddBound("DPGuideResidentState", {{"variableId", kVariable}});
  EXPECT_FALSE(Shown<Boolean>(second));

  std::vector<bool> heard;
  const Subscription hearing = first->Value()->OnValueChanged.Subscribe(
      [&](Ptr<Object>, const Reference&, const Reference& value) { heard.push_back(value.Get<bool>()); });
  // The neighbouring id must be ignored. The list expected below has room for one pulse, false
  // then true, so a reaction to this firing as well would make it longer.
  GuideResidentManager::TriggerEvent.Raise(guide + 1);
  GuideResidentManager::TriggerEvent.Raise(guide);
  Step();
  EXPECT_EQ(heard, (std::vector<bool>{false, true})) << "a value that was true changes twice";
  // The second state began as false and also ends true: one firing reaches every state bound to
  // the guide, unlike the stored id, which one state uses up.
  EXPECT_TRUE(Shown<Boolean>(second));
}

/// Task 10 runs at the login and task 11 does not; each has a resident guide.
class ResidentGuides : public SingletonTest {
 protected:
  void SetUp() override {
    // Both guides wait 2 s for their first firing and 5 s between firings. They differ in task and
    // talk, so arming one and not the other can only come from the state of its task.
    StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  10
  11
table GuideResidentInfoTable
  1  task=10 talk=300 first_time=2 interval=5
  2  task=11 talk=301 first_time=2 interval=5
)");
    Held(10, kStart);
  }
};

TEST_F(ResidentGuides, TheGuidesOfTheTasksRunningAtTheLoginAreArmed) {
  const Ptr<GuideResidentManager> guides = SceneObject::Create("Guides")->AddComponent<GuideResidentManager>();
  Step(3);
  EXPECT_FALSE(guides->IsArmed(1)) << "the table alone arms nothing before the login";
  LogIn();
  ASSERT_TRUE(StepUntil([&] { return guides->IsArmed(1); }));
  EXPECT_FALSE(guides->IsArmed(2)) << "its task does not run";
}

// A firing notes its time in the guide's variable, which is what makes the next wait the interval, not the first.
TEST_F(ResidentGuides, AFiringNotesItsTimeInTheGuidesVariable) {
  // The id of guide 1 with the top bit set, which as a signed 64-bit value is negative.
  constexpr int64_t kTimeOfGuide1 = static_cast<int64_t>(0x8000000000000001);
  // Declared before the manager exists, with 0 as the time of a guide that has not fired. The
  // object fetched next is kept, so the checks read what the manager writes into it.
  GlobalVariable::Declare(kTimeOfGuide1, Int64::New(0));
  const Ptr<Int64> time = Cast<Int64>(GlobalVariable::GetVariable(kTimeOfGuide1));
  const Ptr<GuideResidentManager> guides = SceneObject::Create("Guides")->AddComponent<GuideResidentManager>();
  LogIn();
  ASSERT_TRUE(StepUntil([&] { return guides->IsArmed(1); }));
  EXPECT_EQ(time->Value(), 0);
  StepSeconds(1.5);
  EXPECT_EQ(time->Value(), 0) << "its first wait is 2 s";
  // Now 2.5 s in all: past the first wait of 2 s but well short of the 5 s interval, so a firing
  // here proves that the first wait was used.
  StepSeconds(1);
  EXPECT_GT(time->Value(), 0);
  EXPECT_LE(time->Value(), Time::NowMillisecond());
}

TEST_F(ResidentGuides, ATaskThatStartsLaterArmsItsGuideAndOneThatEndsDisarmsIt) {
  const Ptr<GuideResidentManager> guides = SceneObject::Create("Guides")->AddComponent<GuideResidentManager>();
  LogIn();
  ASSERT_TRUE(StepUntil([&] { return guides->IsArmed(1); }));
  // No step follows either push, so the arming and disarming must be complete by the time Push
  // returns.
  Push(11, kStart);
  EXPECT_TRUE(guides->IsArmed(2));
  Push(10, kOver);
  EXPECT_FALSE(guides->IsArmed(1));
  EXPECT_TRUE(guides->IsArmed(2));
}

// The talk window may be there but asleep when a guide fires: the guide waits for it to wake and show the talk, and
// counts as triggered, armed again for the interval, only once the talk has ended.
TEST_F(ResidentGuides, AFiringWaitsForTheWindowToWakeAndShowItsTalkToTheEnd) {
  const Ptr<TalkController> window = SceneObject::Create("Talk")->AddComponent<TalkController>();
  // The window exists but is disabled, which is the sleeping state that the guide has to wait out.
  window->SetEnabled(false);
  const Ptr<GuideResidentManager> guides = SceneObject::Create("Guides")->AddComponent<GuideResidentManager>();
  std::vector<int64_t> triggered;
  const Subscription hearing =
      GuideResidentManager::TriggerEvent.Subscribe([&](int64_t guide) { triggered.push_back(guide); });
  LogIn();
  ASSERT_TRUE(StepUntil([&] { return guides->IsArmed(1); }));
  // Passes the first wait of 2 s. The guide is disarmed as soon as it fires, although its trigger
  // event is still to come.
  StepSeconds(2.5);
  EXPECT_FALSE(guides->IsArmed(1)) << "fired";
  Step(5);
  EXPECT_THAT(triggered, testing::IsEmpty()) << "the window sleeps";
  window->SetEnabled(true);
  Step(5);
  EXPECT_THAT(triggered, testing::IsEmpty()) << "the talk shows";
  // Disabling the window stands for the end of the talk. That is what raises the event with id 1,
  // stores the id and arms the guide again.
  window->SetEnabled(false);
  Step(2);
  EXPECT_EQ(triggered, std::vector<int64_t>{1});
  // No state is bound to this guide here, so nothing has taken the id and it is still stored.
  EXPECT_EQ(GuideResidentManager::TriggeredGuideId, 1);
  EXPECT_TRUE(guides->IsArmed(1)) << "for the interval";
  // This fixture has no teardown that clears the static id, so the test does it itself.
  GuideResidentManager::TriggeredGuideId = 0;
}

/// Wakes the talk window in the late pass of the frame after the one in which the guide fired, as a window woken by
/// what it is bound to would.
class WakesTheWindowLate : public Component {
  REFLECTED(WakesTheWindowLate);

 public:
  // Both must be set before the first late pass, which already reads guides. The test assigns them
  // straight after adding the component, before any frame runs.
  Ptr<GuideResidentManager> guides;
  Ptr<TalkController> window;

 private:
  void OnLateUpdate() override {
    // Remembers that the guide was armed once, because not being armed is also its condition
    // before the login and must not be taken for a firing.
    if (guides->IsArmed(1)) m_WasArmed = true;
    // After the single waking this returns every time, so the window stays disabled when the test
    // later puts it to sleep to end the talk.
    if (m_Woke || !m_WasArmed || guides->IsArmed(1)) return;
    // The first late pass that finds the guide fired sets the flag and returns; the next one goes
    // on. If that first pass is in frame N, the window wakes in the late pass of frame N+1.
    if (!std::exchange(m_SawFiring, true)) return;
    m_Woke = true;
    window->SetEnabled(true);
  }

  bool m_WasArmed = false;
  bool m_SawFiring = false;
  bool m_Woke = false;
};

// The guide hands its talk again at the end of each frame: a window that wakes in a frame's late pass gets no further
// hand once it is awake.
TEST_F(ResidentGuides, ATalkIsHandedAgainOnlyAtTheEndOfAFrameWhileTheWindowSleeps) {
  const Ptr<TalkController> window = SceneObject::Create("Talk")->AddComponent<TalkController>();
  window->SetEnabled(false);
  const Ptr<DPStorageForInt64> talkId = SceneObject::Create("Talk id")->AddComponent<DPStorageForInt64>();
  const Ptr<GuideResidentManager> guides = SceneObject::Create("Guides")->AddComponent<GuideResidentManager>();
  guides->talkIdProvider = talkId;
  const Ptr<WakesTheWindowLate> waker = SceneObject::Create("Waker")->AddComponent<WakesTheWindowLate>();
  waker->guides = guides;
  waker->window = window;
  int hands = 0;
  const Subscription counting =
      Cast<Int64>(talkId->Value())->OnValueChanged.Subscribe([&](Ptr<Object>, const int64_t&, const int64_t& value) {
        // Adds one for each change to 300, the talk of guide 1. Changes to any other value add
        // nothing.
        hands += value == 300;
      });
  LogIn();
  ASSERT_TRUE(StepUntil([&] { return guides->IsArmed(1); }));
  StepSeconds(2.5);
  Step(3);
  ASSERT_TRUE(window->IsRunning());
  // With the firing in frame N, the hands are the firing itself and the end of N, when the window
  // still sleeps. It wakes in the late pass of N+1, so the end of N+1 adds none; a third hand
  // would mean an awake window was handed its talk again.
  EXPECT_EQ(hands, 2) << "once when it fired, and once at the end of that frame";
  window->SetEnabled(false);
  Step(2);
  EXPECT_TRUE(guides->IsArmed(1)) << "the talk is over";
}

TEST_F(GuideStates, NoGuideStepShowsUntilOneIsShownAndAgainOnceItsLineGoes) {
  // Bound before any GuideManager exists and kept for the whole test, so the same state has to
  // follow the manager's arrival, the step's showing and its removal.
  const Ptr<DataProvider> none = AddBound("DPGuideManagerReferenceIsNull");
  EXPECT_TRUE(Shown<Boolean>(none)) << "without a guide manager";

  constexpr int64_t kVariable = 4713;
  GlobalVariable::Declare(kVariable, Boolean::New(false));
  const Ptr<SceneObject> ui = SceneObject::Create("UI");
  ui->AddComponent<Canvas>();
  const Ptr<SceneObject> root = SceneObject::Create("Guide", ui);
  root->FindOrAddComponent<RectTransform>();
  root->AddComponent<GuideManager>([&](GuideManager& manager) {
    manager.mask = SceneObject::Create("Mask", root)->AddComponent<Image>();
    manager.hole = SceneObject::Create("Hole", root)->AddComponent<Image>();
  });
  const Ptr<SceneObject> target = SceneObject::Create("Target");
  const Ptr<RectTransform> rect = target->FindOrAddComponent<RectTransform>();
  // The line carries the same target, variable and priority 5 as the Show call below, which ties
  // the shown step to it.
  const Ptr<GuideLine> line = target->AddComponent<GuideLine>([&](GuideLine& each) {
    each.targetTransform = rect;
    each.variableId = kVariable;
    each.priority = 5;
  });
  Step();
  EXPECT_TRUE(Shown<Boolean>(none)) << "a manager with no step shown";

  GuideManager::Show(rect, 5, kVariable, GuideManager::TouchType::Click, true);
  ASSERT_EQ(GuideManager::Reference(), 5);
  EXPECT_FALSE(Shown<Boolean>(none));
  // Disabling the line takes its step down: the reference falls from 5 to -1, the value for no
  // step, although the manager itself is still there.
  line->SetEnabled(false);
  ASSERT_EQ(GuideManager::Reference(), -1);
  EXPECT_TRUE(Shown<Boolean>(none));
}

/// A guide's flag over forms on a form root whose default layer is 2000.
class GuideStateOverForms : public FormTest {
 protected:
  static constexpr int64_t kFlag = 4712, kStep = 4713;

  // The order matters: the forms start first, the flag is declared and set to true before the
  // state binds to it, and the templates are written before any test opens a form by name.
  void SetUp() override {
    FormTest::SetUp();
    StartForms<TransactionManager, BindingDriver>();
    GlobalVariable::Declare(kFlag, Boolean::New(true));
    flag = Cast<Boolean>(GlobalVariable::GetVariable(kFlag));
    flag->SetValue(true);
    // Against the default layer of 2000, "near" is 5 above, both "far" forms are 1005 above and
    // "below" is 5 under. The two "far" forms differ in nothing but closing with the scene.
    for (const auto& [name, layer, closeOnSceneChange] : {std::tuple{"near", 2005, false},
                                                          {"farKept", 3005, false},
                                                          {"farClosed", 3005, true},
                                                          {"below", 1995, true}}) {
      // Doubled braces come out as single ones, so "near" gives {"components": {"UI.Form":
      // {"m_Layer": 2005, "m_CloseOnSceneChange": false}}}.
      content.Write(std::string(name) + ".template",
                    Format(R"({{"components": {{"UI.Form": {{"m_Layer": {0}, "m_CloseOnSceneChange": {1}}}}}}})", layer,
                           closeOnSceneChange ? "true" : "false"));
    }
    state = AddBound("DPGuideState", {{"variableId", kFlag}});
  }
  bool Shows() { return Shown<Boolean>(state); }
  // Steps one frame after opening, so that callers read states and visibility after the form has
  // had a frame to show.
  Ptr<Form> OpenNow(const char* name) {
    const Ptr<Form> form = FormManager::Open(name, FormManager::kOwnLayer);
    Step();
    return form;
  }
  void CloseNow(Ptr<Form> form) {
    form->Close();
    Step();
  }
  /// A guide with its mask and hole, and the variable of a step that it has not shown yet.
  static Ptr<GuideManager> AddGuide() {
    GlobalVariable::Declare(kStep, Boolean::New(false));
    return AddGuideLayout();
  }
  // The target is created under the form's owner, which is what makes a step on it a step on that
  // form.
  static Ptr<RectTransform> TargetOn(Ptr<Form> form) {
    const Ptr<RectTransform> target = SceneObject::Create("Target", form->Owner())->FindOrAddComponent<RectTransform>();
    target->SetSizeDelta({50, 50});
    return target;
  }

  Ref<Boolean> flag;
  Weak<DataProvider> state;
};

TEST_F(GuideStateOverForms, AShownFormAtOrAboveTheDefaultLayerInItsBandOrClosingWithTheSceneHidesTheFlag) {
  const struct {
    const char* form;
    // A form blocks when its layer is at least 2000 and it is either in the default layer's band
    // or closes with the scene. "near" meets the first choice and "farClosed" the second;
    // "farKept" meets neither, and "below" closes with the scene but sits at 1995.
    bool blocks;
  } cases[] = {{"near", true}, {"farKept", false}, {"farClosed", true}, {"below", false}};
  ASSERT_TRUE(Shows());
  for (const auto& each : cases) {
    const Ptr<Form> form = OpenNow(each.form);
    ASSERT_TRUE(form) << each.form;
    EXPECT_EQ(Shows(), !each.blocks) << each.form << " at " << form->Layer();
    CloseNow(form);
    EXPECT_TRUE(Shows()) << "after " << each.form << " closed";
  }

  const Ptr<Form> hidden = OpenNow("near");
  hidden->SetIsVisible(false);
  // This form does not block by itself, so the flag showing here means that the open but invisible
  // "near" has been left out.
  const Ptr<Form> other = OpenNow("farKept");
  EXPECT_TRUE(Shows()) << "a form whose canvas is off does not block";
  CloseNow(other);
  CloseNow(hidden);
}

TEST_F(GuideStateOverForms, TheFlagFollowsTheVariableWhileNoFormBlocks) {
  flag->SetValue(false);
  Step();
  EXPECT_FALSE(Shows());
  int assigned = 0;
  // The event reports sets on every Boolean, so the target is compared by identity with the
  // state's own value object.
  const Subscription sets = Boolean::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<bool>> target, bool, bool) { assigned += Same(target, state->Value()); });
  CloseNow(OpenNow("near"));
  CloseNow(OpenNow("farKept"));
  EXPECT_FALSE(Shows());
  EXPECT_EQ(assigned, 0) << "form events leave a false variable alone";

  const Ptr<Form> near = OpenNow("near");
  // The variable turns true while a form blocks. The state must hold back until the form closes,
  // and then show the new value without another change of the variable.
  flag->SetValue(true);
  Step();
  EXPECT_FALSE(Shows()) << "a blocking form is showing";
  CloseNow(near);
  EXPECT_TRUE(Shows());
}

// A step on a form shows while nothing of the form's band is shown over it, and hides while something is.
TEST_F(GuideStateOverForms, AStepOnAFormHidesWhileALaterFormOfItsBandCoversIt) {
  const Ptr<GuideManager> manager = AddGuide();
  const Ptr<Form> earlier = OpenNow("near");
  const Ptr<Form> form = OpenNow("near");
  GuideManager::Show(TargetOn(form), GuideManager::kFirstReference, kStep, GuideManager::TouchType::TouchDown, true);
  Step(6);
  EXPECT_TRUE(manager->Visible()) << "a form of its band opened before it does not cover it";
  const Ptr<Form> over = OpenNow("near");
  Step(2);
  EXPECT_FALSE(manager->Visible()) << "covered";
  // Puts both forms on one layer, so the layer no longer decides and the order of opening has to.
  over->SetLayer(form->Layer());
  Step(2);
  EXPECT_FALSE(manager->Visible()) << "a later form of the same layer, as in a full band, covers it too";
  over->SetIsVisible(false);
  Step(2);
  EXPECT_TRUE(manager->Visible()) << "a hidden form covers nothing";
  over->SetIsVisible(true);
  Step(2);
  EXPECT_FALSE(manager->Visible());
  CloseNow(over);
  Step(2);
  EXPECT_TRUE(manager->Visible());
  CloseNow(form);
  CloseNow(earlier);
}

// A form that is not among the open ones, such as one put away in the cache, covers the steps on it.
TEST_F(GuideStateOverForms, AStepOnAFormThatIsNotOpenWaitsForItToOpen) {
  const Ptr<GuideManager> manager = AddGuide();
  const Ptr<Form> form = OpenNow("near");
  GuideManager::Show(TargetOn(form), GuideManager::kFirstReference, kStep, GuideManager::TouchType::TouchDown, true);
  Step(6);
  ASSERT_TRUE(manager->Visible());
  form->Close();
  Step(2);
  ASSERT_TRUE(form) << "cached, not destroyed";
  EXPECT_FALSE(manager->Visible()) << "its form has closed";
  // Getting the same object back matters: the target still hangs under it, so the step returns
  // without a second call to Show.
  ASSERT_TRUE(Same(OpenNow("near"), form)) << "out of the cache";
  Step(2);
  EXPECT_TRUE(manager->Visible());
  CloseNow(form);
}

}  // namespace
}  // namespace project
