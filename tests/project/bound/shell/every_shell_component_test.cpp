/*
 * Creates components by name with no configuration at all, runs a few frames and destroys them, to
 * show that they bear missing inputs. Providers and renderers go through a sweep each, and the one
 * control, which is neither, is handled by hand afterwards. No values are checked: getting to the
 * end is the result.
 */
#include "support/binding/bare_sweep.h"
#include "support/binding/binding_test.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

class ShellComponents : public logic::FeatureTest {
 protected:
  // The feature is started in the fixture, so the logic is already running when a test makes its
  // first component.
  void SetUp() override { StartFeature("", ""); }
};

// Made with nothing configured, read or fired, then disabled and destroyed: nothing crashes.
TEST_F(ShellComponents, EveryOneSurvivesBeingMadeBare) {
  // These are type names without their namespace, which is passed to the sweep separately. They
  // are plain text: the compiler does not notice a misspelt or renamed type, and a new component
  // is not swept until its name is added here by hand.
  constexpr std::string_view kProviders[] = {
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
  // Providers get two frames while enabled and one more after that, and are not switched back on
  // in between. The prefix is put before each name, so it has to end with the dot.
  tarnwick::SweepBareProviders(*this, "Project.Tarnwick.DataProvider.", kProviders,
                               {.framesOn = 2, .backOn = false, .framesAfter = 1});
  // The names here share the DataProvider prefix with the providers above, although they are
  // renderers. A type that lives under another prefix, as DRFormOpenByName does under
  // DataRenderer, cannot be reached from this list.
  constexpr std::string_view kRenderers[] = {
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
  // The frames are the other way round from the providers: one while enabled, then two afterwards,
  // which leaves time for work put off to a later frame.
  tarnwick::SweepBareRenderers(*this, "Project.Tarnwick.DataProvider.", kRenderers, {.framesOn = 1, .framesAfter = 2});
  // The control is asked for as a plain Component, since the test needs nothing of it beyond its
  // being alive and having an owner.
  const Ptr<Component> control =
      tarnwick::AddBound<Component>("Project.Tarnwick.DataProvider.DCDailyActivityLevelIndex");
  StepFrames(1);
  // The whole object is destroyed and not just the component. The frame after it would bring out
  // anything that still reached for the control once it was gone.
  DestroyNow(control->Owner());
  StepFrames(1);
  // Errors reported on the way are taken without being looked at: a bare component may complain,
  // but it may not crash.
  TakeErrors();
}

}  // namespace
}  // namespace project
