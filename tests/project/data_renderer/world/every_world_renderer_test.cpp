/*
 * Creates world renderers by name with nothing configured, fires each one and destroys it soon
 * after, so that whatever Do started is cut off midway. Further frames then run, in which leftover
 * timers, loads or callbacks would reach the destroyed component. Two triggers get a similar life,
 * with a switch off and on in place of Do. Logged errors are taken and dropped; the test fails on
 * a crash or on a name that cannot be bound.
 */
#include "support/project/feature_test.h"
#include "support/tarnwick/binding_test.h"

namespace project {
namespace {

class WorldRenderers : public logic::FeatureTest {
 protected:
  // The same bare world serves the whole list, so what one renderer leaves behind in it is still
  // there when the next one is made.
  void SetUp() override { StartFeature("", ""); }
};

// Made with nothing configured, fired, then disabled and destroyed while whatever they started is under way: nothing
// crashes, and nothing they left behind touches them afterwards.
TEST_F(WorldRenderers, EveryOneSurvivesBeingMadeBareFiredAndDestroyedMidway) {
  // The order has no meaning for the loop, and a new renderer is covered by adding its name here.
  const char* const kNames[] = {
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
  for (const char* name : kNames) {
    // These names are bound as they stand, without a namespace prefix.
    const Ptr<DataRenderer> renderer = tarnwick::AddBound<DataRenderer>(name);
    // The name is printed on failure, and the test stops because the following lines need a live
    // renderer.
    ASSERT_TRUE(renderer) << name;
    // The listener holds a reference to the renderer and sits in the scene beside the direct call
    // of Do.
    tarnwick::AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(renderer)}});
    // One frame passes before Do, so that firing meets a renderer that has started.
    StepFrames(1);
    renderer->Do();
    // No frame runs between Do and these two lines: work that spans frames is still open when its
    // renderer is disabled and destroyed.
    renderer->SetEnabled(false);
    DestroyNow(renderer->Owner());
    // These frames are the point of the test: work that outlived its renderer gets its turn now.
    StepFrames(3);
    TakeErrors();
  }
  // Triggers have no Do to call, so they are enabled a second time instead, which would expose a
  // start that works only once.
  for (const char* name : {"RTWeaponShowLevelUp", "RTSeaAreaChange"}) {
    const Ptr<Component> trigger = tarnwick::AddBound<Component>(name);
    ASSERT_TRUE(trigger) << name;
    StepFrames(2);
    trigger->SetEnabled(false);
    trigger->SetEnabled(true);
    StepFrames(1);
    DestroyNow(trigger->Owner());
    StepFrames(1);
    TakeErrors();
  }
}

}  // namespace
}  // namespace project
