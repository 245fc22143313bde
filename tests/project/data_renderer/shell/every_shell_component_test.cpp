/*
 * Creates shell providers, renderers and one control by name with nothing configured, uses them
 * briefly and destroys them, to show that a bare component does not bring the program down.
 * Providers are read, renderers are fired through Do, and the control merely lives for a frame.
 * Logged errors are taken and dropped after each one, so a component may complain about its
 * missing setup; a crash, an exception from reading a provider or a name that cannot be bound
 * fails the test.
 */
#include "support/project/feature_test.h"
#include "support/tarnwick/binding_test.h"

namespace project {
namespace {

class ShellComponents : public logic::FeatureTest {
 protected:
  // The feature world is started with two empty arguments, so the test adds no content or setup of
  // its own.
  void SetUp() override { StartFeature("", ""); }
};

// Made with nothing configured, read or fired, then disabled and destroyed: nothing crashes.
TEST_F(ShellComponents, EveryOneSurvivesBeingMadeBare) {
  // Short names; the loop below adds the common prefix. A new component is covered by adding its
  // name here.
  const char* const kProviders[] = {
      "DDProgressToAngle",
      "DDStringLength",
      "DDTaskDescription",
      "DDTimeDayZeroTime",
      "DDToolCanUseByLevelLimit",
      "DPListByDescendingSort",
      "DPCharByStringIndex",
      "DPBagSodaChange",
      "DPListIntersectCount",
      "DPStringByList",
      "DPStringListToString",
      "DPStringToStringList",
      "DPVector2ToString",
      "DPLanguageAll",
      "DPLanguageCurrent",
      "DPLanguageIsTarget",
      "DPTextByLanguage",
      "DPInTimerByStatus",
      "DPTimerByDynamic",
      "DPTimeAccelerateCurrencyConsume",
      "DPScrollRectDisplayingItemIndex",
      "DPLocalizeTextForDynamicParam",
      "DPLocalScale",
      "DPRectTransFormHeight",
      "DPRectTransFormWidth",
      "DPFormEffectCompleted",
      "DPBatchExecuteCanSubmit",
      "DPBatchExecuteCount",
      "DPBlackMaskIsRunning",
      "DPCurrentGuideTask",
      "DPCommunityEntryUnlock",
      "DPCommunityURL",
      "DPAssertRedDotState",
      "DPHotUpdateDownloadSize",
      "DPHotUpdateDownloadVersionsFailure",
      "DPHotUpdateDownloadFilesFailure",
      "DPQuestionnaireEntryUnlock",
      "DPQuestionnaireURL",
      "DPSceneSwitchEffectAssetLoadCompleted",
      "DPSceneSwitchEffectFastSwitch",
      "DPMiniGameBeatMapSpeed",
      "DPMiniGameCurrentPoint",
      "DPMiniGameMaxPoint",
      "DPEntityCount",
      "DPEntityIcon",
      "DPEntityName",
      "DPFacilityUnlockTask",
      "DPComponentInstanceId",
      "DPSkinHeadAvatar",
      "DPSkinListFilter",
      "DPRedDotState",
      "DPResourceComposeStaticFormulaByResourceTid",
      "DPResourceObtainMethodText",
      "DPSpriteDungeon",
      "DPGuideManagerReferenceIsNull",
      "DPGuideResidentState",
      "DPGuideState",
      "DPTargetTrackingAutoTrackTaskId",
      "DPTargetTrackingState",
      "DPTaskListCheckForTaskType",
      "DPTaskTidByTaskData",
      "DPFacilityUnlockTaskByUid",
      "DPBuildPosition",
      "DPBuildPositionForGlobal",
      "DPBuildPositionByBuildForGlobal",
      "DPBuildPortalCount",
      "DDActuallyDropPosition",
      "DPDailyActivityCurrentTableTid",
      "DPDailyActivitySliderValue",
      "DPDailyActivityMaxSellSoda",
      "DPDailyActivityValue",
      "DPSoundEnableState",
      "DPSoundVolume",
  };
  for (const char* name : kProviders) {
    const Ptr<DataProvider> provider = tarnwick::AddBound(Format("Project.Tarnwick.DataProvider.{0}", name));
    // Stops at a name that gives no component, because the next line would read through a null
    // pointer.
    ASSERT_TRUE(provider) << name;
    EXPECT_NO_THROW(provider->Value()) << name;
    StepFrames(2);
    provider->SetEnabled(false);
    DestroyNow(provider->Owner());
    // One more frame after the destruction lets work that was still queued run against a component
    // that is gone.
    StepFrames(1);
    // The result is dropped on purpose: complaints about missing fields are allowed here, and
    // taking them keeps them from piling up.
    TakeErrors();
  }
  // Renderers need a loop of their own because they are fired, not read.
  const char* const kRenderers[] = {
      "DRAnimatorParameterTrigger",
      "DRAnimatorParameterTriggerForState",
      "DRAnimatorPauseState",
      "DRAnimatorPlayOnce",
      "DRAnimatorReset",
      "DRAnimatorSequence",
      "DRAnimatorSetNormalizedTime",
      "DRScrollRectAutoJump",
      "DRScrollRectJumpPosition",
      "DRScrollRectJumpTo",
      "DRScrollRectJumpTop",
      "DRScrollRectTrackItem",
      "DRDropdownForRichText",
      "DRSystemCopyBuffer",
      "DRLandingBoatArrive",
      "DRLoadMiniGameJsonConfig",
      "DRSetRawImageScrollerSpeed",
      "DRSceneObjectChildrenEnableByConditionList",
      "DRGiftCodeGet",
      "DRLanguageSetting",
  };
  for (const char* name : kRenderers) {
    const Ptr<DataRenderer> renderer =
        tarnwick::AddBound<DataRenderer>(Format("Project.Tarnwick.DataProvider.{0}", name));
    ASSERT_TRUE(renderer) << name;
    // The listener refers to the renderer as its dataRenderer, so the renderer is wired to a
    // trigger as well as fired by hand.
    tarnwick::AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(renderer)}});
    StepFrames(1);
    // Do comes after a frame, so the renderer has lived through its start before it is fired.
    renderer->Do();
    renderer->SetEnabled(false);
    DestroyNow(renderer->Owner());
    StepFrames(2);
    TakeErrors();
  }
  const Ptr<Component> control =
      tarnwick::AddBound<Component>("Project.Tarnwick.DataProvider.DCDailyActivityLevelIndex");
  StepFrames(1);
  DestroyNow(control->Owner());
  StepFrames(1);
  TakeErrors();
}

}  // namespace
}  // namespace project
