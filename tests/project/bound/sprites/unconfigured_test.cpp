/*
 * Runs a list of data providers through a common sweep while their fields are unset, to show that
 * a scene which is only partly filled in can hold them. The fixture starts the managers, and the
 * single test passes the name prefix, the list, the frame counts and a callback to
 * SweepBareProviders. The callback judges the errors that the sweep reports for a provider's name.
 * Only names in the list are swept, so a new provider is covered once it has been added there.
 */
#include "engine/scene/scene.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "support/binding/bare_sweep.h"
#include "support/binding/binding_test.h"

namespace project {
namespace {

/// The providers of sprites, tasks and resource lists, by the names that scenes use.
constexpr std::string_view kProviders[] = {"DPBehaviorTreeVariableForBool",
                                           "DPBehaviorTreeVariableForDouble",
                                           "DPBehaviorTreeVariableForInt64",
                                           "DPBehaviorTreeVariableForString",
                                           "DPSpriteId",
                                           "DPSpriteIdBySceneObject",
                                           "DPSpriteIdBySceneUid",
                                           "DPSpriteEntityUid",
                                           "DPSpriteEntityUidBySpriteUid",
                                           "DPSpriteActive",
                                           "DPSpriteInactive",
                                           "DPSpriteDirection",
                                           "DPSpriteCollectUnarmedState",
                                           "DPSpriteColliderByTagAndType",
                                           "DPSpriteAbilityFired",
                                           "DPSpriteAttackerExist",
                                           "DPSpriteAttributeExist",
                                           "DPSpriteFightAttr",
                                           "DPSpriteFightAttrByConfig",
                                           "DPSpriteDistance",
                                           "DPSpriteDistanceToSea",
                                           "DPSpriteInteractionInstanceId",
                                           "DPSpriteInInteract",
                                           "DPSpriteInteractButtonEnable",
                                           "DPSpriteInteractionAvailable",
                                           "DPSpriteInteractionCollider",
                                           "DPSpriteInteractionTag",
                                           "DPSpriteInteractionType",
                                           "DPSpritePosition",
                                           "DPSpritePositionPlayer",
                                           "DPSpriteLookAtDirection",
                                           "DPSpriteSceneUid",
                                           "DPSpriteSceneUidForPlayer",
                                           "DPSpriteUidByEntityUid",
                                           "DPSpriteTypeIsResource",
                                           "DPSpritePlayerDeathTimes",
                                           "DPSpriteStep",
                                           "DPTaskCounterTid",
                                           "DPTaskCounterValue",
                                           "DPTaskFirstSpecifiedTypeCounter",
                                           "DPTaskIsTargetCounterRelation",
                                           "DPTaskLineName",
                                           "DPTaskTidesByChapter",
                                           "DPTaskTidesByTaskLine",
                                           "DPTaskTidesByTaskType",
                                           "DPTaskTidesForTaskLine",
                                           "DPTableTid",
                                           "DPTableTides",
                                           "DPTick",
                                           "DPVersionOfApplication",
                                           "DPVersionOfResource",
                                           "DPResourceListByResourcePackage",
                                           "DPResourceListByResourceType",
                                           "DPResourcesByResourceType",
                                           "DPResourceTidesByResourceType",
                                           "DPResourcesCreateByTidCount",
                                           "DPResourceListForBatchAdd",
                                           "DPResourceListForBatchAddTemp",
                                           "DPResourceTidListForPlayerOwning",
                                           "DPUnlockResourceList",
                                           "DPUnlockResourceByType",
                                           "DPUnlockResourceListForSpecifiedTypes",
                                           "DPUnlockResourceListForPlantTableSeed"};

// Installs no tables and adds no sprites, so a provider meets missing data as well as unset
// fields. Start is given the managers together with the BindingDriver. A provider that comes to
// need another manager just to exist would need it named here as well.
class UnconfiguredProviders : public BindingTest {
 protected:
  // The managers that every scene has.
  void SetUp() override { Start<TransactionManager, ResourceManager, TaskCounterManager, BindingDriver>(); }
};

// Made in a scene with nothing set, read, stepped, switched off and on and destroyed: none crashes or hangs, and the
// only error is the one that an unset sprite is meant to log.
TEST_F(UnconfiguredProviders, LiveAndDieWithNothingSet) {
  // The names are completed by the prefix, so DPTick stands for
  // Project.Tarnwick.DataProvider.DPTick; a provider from another namespace cannot simply be added
  // to the list. Three frames are run with the provider on and two after it is back on, so a fault
  // that shows only on a later frame, or on a second start, has a chance to appear. A crash or a
  // hang trips no expectation: it stops the test program, so reaching the end is itself part of
  // the check.
  SweepBareProviders(*this, "Project.Tarnwick.DataProvider.", kProviders,
                     {.framesOn = 3, .backOn = true, .framesAfter = 2},
                     [](std::string_view name, const std::vector<std::string>& errors) {
                       // The comparison runs once for each error, so a provider that logs nothing
                       // passes without a check. One error from DPTick would compare that name
                       // with DPSpriteSceneUid, fail, and print the error's text. The reverse is
                       // not demanded: DPSpriteSceneUid passes with no errors, one or several. As
                       // this is an EXPECT, a failure does not end the callback and the remaining
                       // errors are still reported.
                       for (const std::string& error : errors) EXPECT_EQ(name, "DPSpriteSceneUid") << error;
                     });
}

}  // namespace
}  // namespace project
