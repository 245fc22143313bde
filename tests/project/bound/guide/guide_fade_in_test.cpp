/*
 * Runs the guide fade-in renderer on an open form, together with an animator whose controller is
 * written for the test. The renderer sets a parameter of the animator; once the awaited state is
 * reached, the form's layer goes up to INT32_MAX, the mask is switched on and clicks are blocked.
 * When the state ends, layer and clicks are given back and the status storage turns true. The
 * prevent list belongs to the class and not to one guide, so a test that adds a holder takes it
 * out again.
 */
#include "project/bound/guide/guide_fade_in.h"

#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "display/ui/canvas_raycaster.h"
#include "engine/assets/assets.h"
#include "forms/form/form.h"
#include "forms/form/form_root.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

// The same number stands as variableId in the form's JSON below, and the two must agree.
constexpr int64_t kSeen = 93501;

/// A form with a guide element that shows once its parameter is set, and a mask to raise it under.
class GuideFadeIn : public ScreenTest {
 protected:
  // The variable and the controller are in place before the form is shown, since the form's parts
  // refer to both. The layer is remembered at the end, so that tests can check that it is given
  // back.
  void SetUp() override {
    ScreenTest::SetUp();
    GlobalVariable::Declare(kSeen, Boolean::New(false));
    content.Write("pointer.controller", R"({"parameters": {"show": "Bool"}, "layers": {"Base": {"states": {
      "Wait": {"transitions": [{"to": "Shown", "when": "show"}]},
      "Shown": {"clip": {"length": 0.5}, "transitions": [{"to": "Done"}]}, "Done": {}}}}})");
    Show(R"("Go": {"components": {"DPStorageForBool": {}}}, "Status": {"components": {"DPStorageForBool": {}}},
      "Mask": {"components": {"Image": {"enabled": false}}},
      "Guide": {"components": {"CanvasGroup": {}, "Animator": {"controller": "pointer"}}},
      "Fade": {"components": {"DRGuideFadeIn": {"variableId": 93501, "animator": "/Guide", "stateName": "Shown",
          "parameterName": "show", "parameterDataProvider": "/Go", "statusStorage": "/Status", "maskTrans": "/Mask"}}})");
    Store("Go", true);
    form = screen->FindComponent<Form>();
    layer = form->Layer();
  }
  // Blocking shows as raycasters switched off under the form root, and one that is off is enough
  // to count.
  bool ClicksBlocked() const {
    for (const Ptr<CanvasRaycaster>& receiver : FormRoot::Instance()->FindAllInChildren<CanvasRaycaster>())
      if (!receiver->Enabled()) return true;
    return false;
  }
  // Gives the guide a state that also waits for "ready", starts it and steps until it has set its parameter.
  void StartGated(Animator& guide) {
    content.Write("gated.controller", R"({"parameters": {"show": "Bool", "ready": "Bool"}, "layers": {"Base": {
      "states": {"Wait": {"transitions": [{"to": "Shown", "when": "show && ready"}]},
      "Shown": {"clip": {"length": 0.5}, "transitions": [{"to": "Done"}]}, "Done": {}}}}})");
    // Replaces the controller that the form came with. "Shown" now needs "ready" as well, so the
    // guide can be stopped between setting its parameter and reaching its state.
    guide.SetController(Assets::Require<AnimatorController>("gated"));
    Part<DataRenderer>("Fade").Do();
    for (int frame = 0; !guide.GetBool("show"); ++frame) {
      // Stops a guide that never sets its parameter from looping forever. ASSERT leaves just this
      // helper, which is why the callers wrap it in ASSERT_NO_FATAL_FAILURE.
      ASSERT_LT(frame, 60);
      Step();
    }
  }
  // The raised layer is the sign that the guide is shown, and it has 60 frames to get there.
  void StepUntilShown() {
    for (int frame = 0; form->Layer() != INT32_MAX; ++frame) {
      ASSERT_LT(frame, 60);
      Step();
    }
  }

  Ptr<Form> form;
  int32_t layer = 0;
};

TEST_F(GuideFadeIn, AShownGuideIsRaisedUnderTheMaskBlocksClicksAndIsMarkedSeenWhenItEnds) {
  Part<DataRenderer>("Fade").Do();
  StepUntilShown();
  EXPECT_TRUE(ClicksBlocked());
  EXPECT_TRUE(Part<Image>("Mask").Enabled());
  EXPECT_FALSE(Stored<Boolean>("Status"));
  // The clip of "Shown" lasts 0.5 seconds, so after one second the animator has moved on to
  // "Done".
  StepSeconds(1);
  EXPECT_EQ(form->Layer(), layer);
  EXPECT_FALSE(ClicksBlocked());
  EXPECT_TRUE(Stored<Boolean>("Status"));
}

// Whatever else resets the parameter before the state is reached, the guide sets it again until it is shown.
TEST_F(GuideFadeIn, WhileItWaitsForItsStateItKeepsItsParameterSet) {
  Animator& guide = Part<Animator>("Guide");
  ASSERT_NO_FATAL_FAILURE(StartGated(guide));
  Step(3);
  // The transition needs both parameters at once. With "show" cleared as "ready" is set, the state
  // can be reached only if the guide sets "show" again.
  guide.SetBool("show", false);
  guide.SetBool("ready", true);
  StepUntilShown();
}

// Held back on its way to the state, the guide is neither shown nor marked seen, and shows once it is let go.
TEST_F(GuideFadeIn, HeldBackBeforeItsStateItShowsOnlyOnceLetGo) {
  Animator& guide = Part<Animator>("Guide");
  ASSERT_NO_FATAL_FAILURE(StartGated(guide));
  const Ref<RefCounted> holder = Make<RefCounted>();
  // Added after the parameter is set but before the state is reached, so this holds back a guide
  // that is already under way.
  DRGuideFadeIn::AddToPreventList(holder);
  Step(5);
  EXPECT_FALSE(Stored<Boolean>("Status"));
  EXPECT_FALSE(ClicksBlocked());
  guide.SetBool("ready", true);
  DRGuideFadeIn::RemoveFromPreventList(holder);
  StepUntilShown();
  // The guide has just appeared and its state has not ended, so it does not count as seen yet.
  EXPECT_FALSE(Stored<Boolean>("Status"));
}

TEST_F(GuideFadeIn, DisposingWhileItShowsGivesBackTheLayerAndTheClicks) {
  Part<DataRenderer>("Fade").Do();
  StepUntilShown();
  // Destroyed in the middle of its state, the renderer never gets to the normal end and has to
  // undo the layer, the block and the mask in its teardown.
  DestroyNow(&Part<DataRenderer>("Fade"));
  Step();
  EXPECT_EQ(form->Layer(), layer);
  EXPECT_FALSE(ClicksBlocked());
  EXPECT_FALSE(Part<Image>("Mask").Enabled());
}

TEST_F(GuideFadeIn, DisposingAGuideHeldBackLeavesTheClicksAsTheyWere) {
  const Ptr<CanvasRaycaster> receiver = FormRoot::Instance()->FindInChildren<CanvasRaycaster>();
  ASSERT_TRUE(receiver);
  // Switched off by someone else beforehand. A teardown that simply enabled all raycasters would
  // turn this one on by mistake.
  receiver->SetEnabled(false);
  const Ref<RefCounted> holder = Make<RefCounted>();
  DRGuideFadeIn::AddToPreventList(holder);
  Part<DataRenderer>("Fade").Do();
  Step(10);
  DestroyNow(&Part<DataRenderer>("Fade"));
  Step();
  EXPECT_FALSE(receiver->Enabled()) << "it never blocked it, so it does not let it through";
  DRGuideFadeIn::RemoveFromPreventList(holder);
}

TEST_F(GuideFadeIn, AMemberOfThePreventListHoldsTheGuideBackOnceOnly) {
  const Ref<RefCounted> holder = Make<RefCounted>();
  DRGuideFadeIn::AddToPreventList(holder);
  // The list keeps members and not a count: two additions of one holder are undone by the single
  // removal below.
  DRGuideFadeIn::AddToPreventList(holder);
  Part<DataRenderer>("Fade").Do();
  Step(10);
  EXPECT_NE(form->Layer(), INT32_MAX);
  DRGuideFadeIn::RemoveFromPreventList(holder);
  StepUntilShown();
}

}  // namespace
}  // namespace project
