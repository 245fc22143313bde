/*
 * Takes a fixed list of control type names and gives each one the same short life with no field
 * set: made, read once if it is a data provider, stepped, disabled, enabled and destroyed. The
 * names are looked up in the type registry at run time, so a control that is no longer registered
 * under its name fails the test instead of dropping out of it. The fixture puts the content and
 * the task setup in place and then starts the managers, which all the controls in the loop share.
 */
#include "engine/scene/scene.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_tasks.h"

namespace project {
namespace {

/// The game's controls, by the names that scenes use.
constexpr std::string_view kControls[] = {
    "DataControl.DCStorageListAddByClick",
    "DataControl.DCStorageListAddPluralByClick",
    "DataControl.DCStorageListClearByClick",
    "DataControl.DCStorageListClearByDisable",
    "DataControl.DCStorageListClearByStatus",
    "DataControl.DCSodaMakerStorageListDeleteByClick",
    "DataControl.DCStorageListSetRangeByStatus",
    "DataControl.DCStorageMapDeleteByClick",
    "DataControl.DCStorageMapSetByClick",
    "DataControl.DCStorageMapSetByEnable",
    "DataControl.DCGlobalVariableLimitForList",
    "DataControl.DCSpriteConnectTaskList",
    "DataControl.DCStoryBookCalcStoryState",
    "DataControl.DCEncouragerTaskNotice",
    "DataRenderer.DCTaskAchievementsComplete",
    "DataControl.DCEntityAutomationBuildingDistanceCalcForStorageList",
    "DataControl.DCEntityAutomationWorkPointCalcForConversionFormula",
    "DataControl.DCEntityAutomationWorkPointCalcForResLevel",
    "DataControl.DCAddSeedMachineLogToList",
    "DataControl.DCSeedMachineCalcPacketUpgradeInfo",
    "DataControl.DCSodaBookLevel",
    "DataControl.DCSodaSellCalc",
    "DataControl.DCSodaSellCalcList",
    "DataRenderer.DCSodaFormulaUnlockNotice",
    "DataControl.DCSailingIslands",
    "DataControl.DCStoreSliderValue",
    "DataControl.DCStoreUnlockedIsland",
    "DataRenderer.DCIslandStoreFirstItemForSpecifiedResource",
    "DataControl.DCInsectResourceSort",
    "DataControl.DCInsectUidSort",
    "DataControl.DCResourceNameSearch",
    "DataControl.DCTableTickSearchEditor",
    "DataControl.DCShowStateRecord",
    "DataControl.DCCalcEquipmentAvailable",
    "DataControl.DCManagementScaleRank",
    "DataControl.DCBuildChangeFlipState",
    "DataControl.DCWorldBookLocked",
    "DataControl.DCWorldBookPageLocked",
    "DataRenderer.RoleNameCheck",
    "DataControl.DCTimeHourMinute",
    "DataControl.DCFriendInfo",
    "DataProvider.DPSpriteConnectTaskList",
    "DataProvider.DPFormIsOpen",
    "DataProvider.DPFormIsOpenForDefaultLayer",
    "DataProvider.DPFormScaling",
    "DataProvider.DPInputFieldText",
    "DataProvider.DPInputForAnyKey",
    "DataProvider.DPScrollRectDragging",
    "DataProvider.DPScrollRectScrolling",
    "DataProvider.DPPlayableDirectorPlaying",
    "DataProvider.DPSceneTid",
    "DataProvider.DPSceneTidForSelf",
    "DataProvider.DPSceneIsCurrent",
    "DataProvider.DPSceneSwitchEffectStart",
    "DataProvider.DPSceneSwitchEffectCompleted",
    "DataProvider.DPSceneSwitchLoadingUIStart",
    "DataProvider.DPInteractionTag",
    "DataProvider.DPGlobalPlayerWearResourcePropertyHandleForAuto",
    "DataProvider.DPCanFlushForEveryTime",
    "DataProvider.DPChapterLastTaskTid",
    "DataProvider.DPFirstMatchTableTidInList",
};

// One set of managers serves the whole list, so anything a control leaves behind in them is still
// there for the controls after it.
class UnconfiguredControls : public BindingTest {
 protected:
  void SetUp() override {
    // The content and the tasks go in before Start, so that they are in place when the managers
    // come up.
    InstallGameContent(std::string(kTaskContent));
    InstallGameTasks();
    Start<TransactionManager, ResourceManager, TaskCounterManager, TaskManager, BindingDriver>();
  }
};

// Made in a scene with nothing set, stepped, switched off and on and destroyed: none crashes, hangs or logs.
TEST_F(UnconfiguredControls, LiveAndDieWithNothingSet) {
  for (const std::string_view name : kControls) {
    // All the controls run through the same lines, so the trace is what tells which of them a
    // failure belongs to.
    SCOPED_TRACE(name);
    const std::string fullName = Format("Project.Tarnwick.{0}", name);
    // ASSERT returns from the test body, so a name that is not registered also leaves the names
    // after it untried.
    ASSERT_TRUE(TypeRegistry::Find(fullName));
    const Ptr<Component> component = AddBound<Component>(fullName);
    // The cast gives null for a component that is not a provider, and the read is then skipped. A
    // provider without inputs may give an empty value here, as the value itself is not checked,
    // but it must not throw.
    if (const Ptr<DataProvider> provider = As<DataProvider>(component)) EXPECT_NO_THROW(provider->Value());
    Step(3);
    component->SetEnabled(false);
    Step();
    component->SetEnabled(true);
    Step(2);
    // The object goes and not just the component. The steps that follow let work that was still
    // pending run after its control has gone.
    DestroyNow(component->Owner());
    Step(2);
    // Checked inside the loop, so that an error is reported under the control that was being
    // tried.
    EXPECT_THAT(TakeErrors(), testing::IsEmpty());
  }
}

}  // namespace
}  // namespace project
