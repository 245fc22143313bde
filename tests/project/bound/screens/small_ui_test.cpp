/*
 * Runs small interface renderers on objects built in code, without a screen: fades, destroying
 * children, opening links, a slider's range and the sorting of a bag. Add binds a renderer with
 * the given fields and settles; the test then calls Do, opens the event listening where changes
 * must be followed, and moves the clock. The last test puts a long list of renderers through the
 * same life with no fields set, where getting through without failing is the whole check.
 */
#include "display/ui/canvas_group.h"
#include "display/ui/widgets/slider.h"
#include "engine/sdk/platform.h"
#include "project/common.h"
#include "rules/zendik_sdk/reporter/soda_reporters.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

using testing::ElementsAre;

class SmallUiRenderers : public GameLogicTest {
 protected:
  // The name is completed with the project's renderer namespace, so callers give it relative to
  // that; a nested namespace goes in front of the name with a dot. Settling before the return
  // means that the caller gets a renderer whose binding has had time to finish.
  Ptr<DataRenderer> Add(std::string_view name, FieldValues fields, Ptr<SceneObject> object = nullptr) {
    const Ptr<DataRenderer> renderer =
        AddBound<DataRenderer>(Format("Project.Tarnwick.DataRenderer.{0}", name), fields, object);
    Settle();
    return renderer;
  }

  // Created while the fixture is constructed, after the base class but before SetUp. The framework
  // makes a new fixture for each test, so no test sees an alpha left by another.
  Ptr<CanvasGroup> group = SceneObject::Create("Panel")->AddComponent<CanvasGroup>();
};

TEST_F(SmallUiRenderers, ATimedFadeFollowsTheClockAndAZeroDurationEndsAtOnce) {
  // No fadingTime is given, so the renderer's own default applies; the checks below hold for a run
  // of about one second.
  const Ptr<DataRenderer> fade = Add("DRCanvasGroupAlphaFading", {{"targetGroup", group}});
  fade->Do();
  // The fade writes its start value inside Do, without waiting for a step.
  EXPECT_FLOAT_EQ(group->Alpha(), 0);
  StepSeconds(0.5);
  EXPECT_NEAR(group->Alpha(), 0.5, 0.02);
  // Brings the total to 1.1 seconds, a little past the end, where alpha has to be exactly 1.
  StepSeconds(0.6);
  EXPECT_FLOAT_EQ(group->Alpha(), 1);
  // Set from outside once the fade is over. A fade still running would overwrite it during the
  // next half second.
  group->SetAlpha(0.3f);
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(group->Alpha(), 0.3f);  // over: it no longer writes

  const Ptr<DataRenderer> instant =
      Add("DRCanvasGroupAlphaFading", {{"targetGroup", group}, {"fadingTime", uint32_t{0}}});
  // No step follows: with a duration of zero the end value is there when Do returns.
  instant->Do();
  EXPECT_FLOAT_EQ(group->Alpha(), 1);
}

TEST_F(SmallUiRenderers, ASpeedFadeEndsOnItsTargetAndTurnsForANewOne) {
  group->SetAlpha(0);
  // The test and the renderer work on the same boxed number, so each SetValue below reaches the
  // fade as a change of its target.
  const Ref<Double> target = Double::New(1);
  const Ptr<DataRenderer> fade =
      Add("DRCanvasGroupAlphaFadingBySpecifySpeed", {{"targetGroup", group}, {"dpAlpha", Given(target)}});
  // Without the listening, the later changes of the target would not reach the renderer; Do starts
  // the first fade.
  fade->OpenEventListen();
  fade->Do();
  for (int i = 0; i < 6; ++i) StepSeconds(0.1);
  // The bounds are wide because the speed is the renderer's default. They show that alpha is under
  // way, neither still at 0 nor already at 1.
  const float halfway = group->Alpha();
  EXPECT_GT(halfway, 0.3f);
  EXPECT_LT(halfway, 0.8f);
  // The target turns round in mid-fade. Alpha must now fall from where it stands, with no new Do.
  target->SetValue(0);
  for (int i = 0; i < 3; ++i) StepSeconds(0.1);
  EXPECT_LT(group->Alpha(), halfway);
  target->SetValue(1);
  // Far more time than the way up needs, then one more step, in which an overshoot or a fade still
  // writing would show.
  StepSeconds(3);
  StepSeconds(0.1);
  EXPECT_FLOAT_EQ(group->Alpha(), 1);  // not past it
  // A fade that has arrived starts again at the next change.
  target->SetValue(0);
  // Three tenths of a second are enough to leave 1 and too few to reach 0, so alpha between 0.1
  // and 0.9 means a gradual fade and not a jump.
  for (int i = 0; i < 3; ++i) StepSeconds(0.1);
  EXPECT_LT(group->Alpha(), 0.9f);
  EXPECT_GT(group->Alpha(), 0.1f);

  // Once it is gone, no step touches the group.
  target->SetValue(0);
  // Gives the renderer a step to take up the new target, so that it is destroyed with somewhere
  // still to go.
  Step();
  DestroyNow(fade);
  // Read after the destruction, so any difference later can only come from a step that outlived
  // the renderer.
  const float left = group->Alpha();
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(group->Alpha(), left);
}

TEST_F(SmallUiRenderers, ChildrenAreDestroyedAtOnceAndLinksGoThroughThePlatform) {
  const Ptr<SceneObject> holder = SceneObject::Create("Holder");
  for (int i = 0; i < 5; ++i) SceneObject::Create("Child", holder);
  Add("DRSceneObjectDestroyChildren", {}, holder)->Do();
  // Counted straight after Do, with no step between: the children must be gone at once and not at
  // the end of the frame.
  EXPECT_EQ(holder->ChildCount(), 0);

  // The local platform keeps the links it was asked to open in a list, which is what the test
  // reads. The check ends the test if another platform is installed, before the pointer is used.
  const auto platform = std::dynamic_pointer_cast<LocalPlatform>(Platform::Get());
  ASSERT_TRUE(platform);
  // The platform object is shared, so links recorded earlier are dropped first.
  platform->openedLinks.clear();
  // The web link reaches the platform; the file link is refused before it gets there, so the list
  // ends with one entry.
  for (const char* link : {"https://example.org/community", "file:///etc/passwd"}) {
    Add("DROpenURL", {{"dataProvider", Given(String::New(link))}})->Do();
  }
  EXPECT_THAT(platform->openedLinks, ElementsAre("https://example.org/community"));
  TakeErrors();  // the refused one is logged
}

TEST_F(SmallUiRenderers, ASliderTakesItsRangeAndFollowsItsChanges) {
  const Ptr<Slider> slider = SceneObject::Create("Slider")->AddComponent<Slider>();
  const Ref<Double> most = Double::New(8), least = Double::New(2);
  const Ptr<DataRenderer> range = Add("DRSetSliderValueRange", {{"dpMaxValue", binding::Given(most)},
                                                                {"dpMinValue", binding::Given(least)},
                                                                {"slider", Ptr<Component>(slider)}});
  // Do applies the range once; the listening is what carries the later changes of both numbers to
  // the slider.
  range->OpenEventListen();
  range->Do();
  EXPECT_FLOAT_EQ(slider->MaxValue(), 8);
  EXPECT_FLOAT_EQ(slider->MinValue(), 2);
  // Both ends change before the settling, from 2 to 8 down to 3 to 5, so one pass has to pick up
  // the two changes together.
  most->SetValue(5);
  least->SetValue(3);
  Settle();
  EXPECT_FLOAT_EQ(slider->MaxValue(), 5);
  EXPECT_FLOAT_EQ(slider->MinValue(), 3);
}

// Without ranks in the tables, the bag's order is the highest tid first; a stack put last is sorted back.
TEST_F(SmallUiRenderers, ASortPutsTheHeldStacksInTheGamesOrder) {
  Install("table ResourceTable  db_type=2\n  10\n  20\n  30");
  LogIn({{10, 1}, {30, 1}, {20, 1}});
  // This is the container's own list, so the sort shows up in it and needs no second lookup.
  const Ref<List<Resource>> stacks = FindResourceContainer(1)->Resources();
  const auto order = [&] {
    std::vector<int64_t> tids;
    for (const Ref<Resource>& stack : *stacks) tids.push_back(stack->Tid());
    return tids;
  };
  // Takes the first stack out and adds it at the end, which turns 30, 20, 10 into 20, 10, 30. The
  // local reference keeps the stack alive between the two calls.
  OnWorker([&] {
    const Ref<Resource> first = stacks->GetItem(0);
    stacks->DelItem(0);
    stacks->AddItem(first);
  });
  // Makes sure that the order really is disturbed; otherwise the check after the sort would pass
  // without any sorting.
  ASSERT_THAT(order(), ElementsAre(20, 10, 30));
  // The value 1 is the container id, the same one that the stacks were looked up by.
  Add("DRResourceSorting", {{"dataProvider", Given(Int64::New(1))}})->Do();
  Settle();
  EXPECT_THAT(order(), ElementsAre(30, 20, 10));
}

TEST_F(SmallUiRenderers, EachScreenRendererRunsAndDiesWithNothingSet) {
  // Names are relative to the namespace that Add puts in front. A name added here gets the whole
  // sequence below with no further setup.
  for (const char* name : {"DRGlobalVariableSync",
                           "DRGlobalVariableSyncByState",
                           "DRGlobalVariableSyncForDynamicId",
                           "DRGlobalVariableSyncForList",
                           "DRGlobalVariableSyncForMap",
                           "DRGlobalVariableAddItemForList",
                           "DRGlobalVariableDeleteItemForList",
                           "DRGlobalVariableDeleteForMap",
                           "DRGlobalVariableClearForList",
                           "DRGlobalVariableClearForMap",
                           "DRStoreState",
                           "DRStoreValue",
                           "DRSodaEnterWay",
                           "DRCanvasGroupAlpha",
                           "DRCanvasGroupAlphaFading",
                           "DRCanvasGroupAlphaFadingBySpecifySpeed",
                           "DRSceneObjectDestroyChildren",
                           "DRMarkCommunityURLCompleted",
                           "DRMarkQuestionnaireCompleted",
                           "DROpenURL",
                           "DRFriendLookupRole",
                           "DRRoleLookupInfoExtension",
                           "DRFriendUpdateInfo",
                           "DRInstantiateGuiderTemplate",
                           "DRButtonInteractableCustom",
                           "DRGraphicGrayCustom",
                           "DRSpecifiedGraphicsGray",
                           "DRSelectableInteractable",
                           "DRSetImageSprite",
                           "DRSetImageAlpha",
                           "DRSceneObjectActiveMultiple",
                           "DRCreateItemsByCount",
                           "DRSetTransformParent",
                           "DRSetTransformParentLast",
                           "DRRebuildeRectTransform",
                           "DRVibrate",
                           "DRDoNothing",
                           "DRWorldBookShow",
                           "DRAddTracking",
                           "DRRemoveTracking",
                           "DRSliderAnimator",
                           "DRSliderForSpaceMark",
                           "DRSetSliderValueRange",
                           "DRResourceProcessSlider",
                           "DRSetUITemporaryStyleForChildNode",
                           "DRShowMessageBoxForm",
                           "DRSetMessageBoxResult",
                           "DRShowTip",
                           "DRSetTopDisplay",
                           "DRSceneLoadText",
                           "DRRoleNameChange",
                           "DRSetResContainerAlias",
                           "DRResourceSorting",
                           "DRRichTextForLocalizeTextId",
                           "DRRichTextForString",
                           "DRRichTextUIAddLink",
                           "DRRichTextUIAlpha",
                           "DRRichTextUIColor",
                           "DRRichTextUIForInt64",
                           "DRRichTextUIForLocalizeTextId",
                           "DRRichTextUIForNumber",
                           "DRRichTextUIForString",
                           "DRRichTextUIForStringForClipRichText",
                           "DRRichTextUIMaterial",
                           "DRResourceObtainAnimation",
                           "DRSkeletonGraphicPlayerSkin",
                           "DRBatchExecuteAddFlow",
                           "DRBatchExecuteAddFlowSortDescending",
                           "DRBatchExecuteReplaceFlow",
                           "DRBatchExecuteReplaceOrDelFlowByStatus",
                           "DRBatchExecuteDelFlow",
                           "DRBatchExecuteClear",
                           "DRBatchExecuteSubmit",
                           "DRFormOpenByName",
                           "DRSceneLoadForReference",
                           "DRFormCloseAnimated",
                           "DRErrorTip",
                           "DRHotUpdateDownloadFiles",
                           "DRHotUpdateDownloadVersions",
                           "DRAudioPlay",
                           "DRAudioPlayClip",
                           "DRAudioPlayClipByCustom",
                           "DRAudioSetting",
                           "DRAudioStop",
                           "DRAudioPlayForAudioEvent",
                           "DRAudioStopForAudioEvent",
                           "DRAudioPlayForAudioEventByState",
                           "DRAudioPlayForAudioState",
                           "DRAudioPlayForAudioEventAndAudioState",
                           "DRAudioParameterForAudioEvent",
                           "DRAudioParameterForAudioEventByName",
                           "DRAudioPlayByScrollingForAudioEvent",
                           "DRSaveSoundSetting",
                           "DRSetSoundEnableState",
                           "DRSetSoundVolume",
                           "DRTarnwickDoCheck",
                           "DRTarnwickDoIgnoreClickContinuously",
                           "DRTarnwickDoRetryOnFail",
                           "DRTaskOverRetryOnFail",
                           "ZendikSdk.DRReportBackToShipSceneEvent",
                           "ZendikSdk.DRReportBuildingInteractionEvent",
                           "ZendikSdk.DRReportBuildingInteractionEventByEntityLevelOffset",
                           "ZendikSdk.DRReportButtonClickEvent",
                           "ZendikSdk.DRReportMapFormClickEvent",
                           "ZendikSdk.DRReportPlantingCheckEvent",
                           "ZendikSdk.DRReportPlantingSeedCheckEvent",
                           "ZendikSdk.DRReportTimeAccelerateEvent",
                           "DRTaskNotice",
                           "DRGuideFadeIn",
                           "DRHideAllGuiderTemplate"}) {
    // No field is set, so each provider, target and list the renderer might use is at its default,
    // and it has to cope with that.
    const Ptr<DataRenderer> renderer = Add(name, {});
    renderer->Do();
    // Do runs once before the listening is opened and once after, because a renderer may take a
    // different path when it is already subscribed.
    renderer->OpenEventListen();
    renderer->Do();
    renderer->SetEnabled(false);
    // The owner is destroyed along with the renderer, which covers teardown of the whole object
    // after disabling.
    DestroyNow(renderer->Owner());
    // Time passes after the destruction so that timers or steps left behind come due while the
    // test is still watching.
    StepSeconds(0.5);
  }
  // Renderers may log errors about what they lack. Those are taken away here and not checked.
  TakeErrors();
  // This value is static and outlives the test, so it is set to Main whatever the loop left in it.
  SodaEventReporter::EnterWay = SodaEventReporter::Way::Main;
}

}  // namespace
}  // namespace project
