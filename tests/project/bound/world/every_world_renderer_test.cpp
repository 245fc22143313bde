/*
 * Puts a long list of renderers and two triggers through a bare life cycle, to show that they bear
 * missing configuration and an early end. The components are given by name and handed with the
 * fixture to two shared sweeps, one for renderers and one for other components. The test states no
 * expectation of its own, so whether it passes rests on the sweeps and on nothing crashing.
 */
#include "support/binding/bare_sweep.h"
#include "support/binding/binding_test.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

class WorldRenderers : public logic::FeatureTest {
 protected:
  // Both arguments are empty, so the feature starts without any content from this fixture, in
  // keeping with components that are made bare.
  void SetUp() override { StartFeature("", ""); }
};

// Made with nothing configured, fired, then disabled and destroyed while whatever they started is under way: nothing
// crashes, and nothing they left behind touches them afterwards.
TEST_F(WorldRenderers, EveryOneSurvivesBeingMadeBareFiredAndDestroyedMidway) {
  // The list is kept by hand: a new renderer is covered here once its name is added. The names are
  // plain strings, so the compiler does not notice when a class is renamed and its entry is not.
  constexpr std::string_view kNames[] = {
      "DRBuildingTemplateBuildLoad",
      "DRBuildingTemplateEditLoad",
      "DRShipModuleTemplateBuildLoad",
      "DRShipModuleTemplateEditLoad",
      "DRBuildMultipleGridForIsometric",
      "DRBuildMultipleGridOverturnXForIsometric",
      "DRBuildGridPositionReset",
      "DRBuildAreaEnable",
      "DRPlantingPreview",
      "DRSetSpriteBuildHighlightExtId",
      "DRSetSpriteResourceBuildHighlightId",
      "DRBuildWindStationGrid",
      "DRWindStationBindPlantingUidList",
      "DRBuildPortalDisplay",
      "DRBuildPortalEnter",
      "DRBuildPortalInteraction",
      "DRBillboardRoleInfoForLevel",
      "DRBillboardRoleInfoForSodaSell",
      "DRBillboardUpdateForLevel",
      "DRBillboardUpdateForSodaSell",
      "DRWeaponMakerBuffInfo",
      "DRWeaponEraseRedDot",
      "DRWeaponMakerCalcExp",
      "DRBuildingVisibleModify",
      "DRBuildingVisibleModifyForAll",
      "DRDecorationVisibleModify",
      "DRDecorationVisibleModifyForAll",
      "DRShipPickUpStateModify",
      "DRUniqueBuildingShowBuildAnimation",
      "DRBuildingCancelBuildErrorTip",
      "DRInitializeBuildingLocator",
      "DRShipConnectionShow",
      "DRShipSceneEnter",
      "DRShipSceneExit",
      "DRCultivateLoadAnimal",
      "DRBehaviorTreeVariableSync",
      "DRFrameAnimationByCustomName",
      "DRMapItemUnlock",
      "DROtherPlayerDisplayShow",
      "DROtherPlayerDisplayHide",
      "DRCameraChangeFollow",
      "DRCameraChangeFollowToSpriteByUid",
      "DRCameraChangeFollowToSpriteByEnterBuilding",
      "DRCameraChangeFollowForExpressOrder",
      "DRCameraChangeFollowToTracker",
      "DRCameraChangeForCustom",
      "DRCameraChangeForTalk",
      "DRCameraChangeForOrthographicSizeGM",
      "DRCameraMoveMaxOrthographicSize",
      "DRCameraTargetForSelectedBuilding",
      "DRCameraTargetForSelectedBuildingLocator",
      "DRSkeletonAnimation",
      "DRSkeletonGraphic",
      "DRSkeletonAnimationsByCustom",
      "DRSkeletonGraphicsByCustom",
      "DRSkeletonRendererColor",
      "DRSkeletonRendererSkin",
      "DRSpriteActiveByCustom",
      "DRSpriteBehaviorState",
      "DRSpriteInteractionState",
      "DRSpriteRenderState",
      "DRSpriteRenderStateBySpriteUid",
      "DRSpriteRenderStateForSceneObject",
      "DRSpriteSetOutline",
      "DRSpriteVisible",
      "DRSpriteRendererImage",
      "DRSpriteFireAbility",
      "DRSpriteFightAttributeSync",
      "DRSpriteMoveToBirthPosition",
      "DRSpriteMoveToPosition",
      "DRSpritePositionSync",
      "DRSliderForSeedChoose",
      "DRSodaExpObtain",
      "DRSpriteVariableSync",
      "DRStoryBookLoadTemplate",
      "DRTransformLocalPositionByPlayerDirection",
      "DRPlayerDeathHandle",
      "DRPlayerRevertForBackToScene",
      "DRBuildingAutomationManager",
      "DREntityAutomationResetExecuteRecord",
      "DRMarkAutomationTaskNeedReInitForInsect",
      "DRMarkAutomationTaskNoNeedReInitForInsect",
      "DRSailingLine",
      "DRSailingLineReset",
      "DRSailingScrollRectContentFullScreen",
      "DRMiniMapLock",
      "DRMiniMapHistoryFlush",
      "DRMiniMapSort",
      "DRSailing",
      "DRBoatLanding",
      "DRBoatLeaving",
      "DRLandingBoatPrepareComplete",
      "DRPlayerBuffHandle",
      "DROrderPelicanFly",
  };
  // The sweep is set to one frame with the renderers on, so work that takes longer is still under
  // way when they go. Three more frames afterwards give late callbacks the time to arrive; with
  // none, a callback that reaches a destroyed renderer could go unnoticed.
  tarnwick::SweepBareRenderers(*this, "", kNames, {.framesOn = 1, .framesAfter = 3});
  // These two are kept apart from the renderers because they go through the sweep for components
  // in general, with settings of their own.
  constexpr std::string_view kTriggers[] = {"RTWeaponShowLevelUp", "RTSeaAreaChange"};
  // Unlike the renderers, the triggers are set to be on for two frames and to be switched back on,
  // followed by one more frame.
  tarnwick::SweepBareComponents(*this, "", kTriggers, {.framesOn = 2, .backOn = true, .framesAfter = 1});
}

}  // namespace
}  // namespace project
