/*
 * Screens written as JSON wire automation controls to named storage parts, and the tests write the
 * inputs, let a frame pass and read the outputs back. Work points and storage distances come out
 * as a minimum and maximum, with 0 and 0 standing for no answer. The distances also depend on
 * locators placed in the scene, and the running time on state kept by EntityAutomationState
 * outside the screen, which tests must clear themselves.
 */
#include <thread>

#include "base/text/text.h"
#include "orvanta/data_structure/object.h"
#include "project/bound/automation/building_locator.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/common.h"
#include "rules/table/buildings.schema.h"
#include "support/binding/screen_test.h"
#include "support/rules/tables.h"

namespace project {
namespace {

class WorkPoints : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The level costs are indexed by resource level: tid 11 (level 1) costs 2.5, tid 14 (level 4)
    // costs 8 and tid 15 (level 5) costs 0. The conversion row pairs its two lists by position, so
    // formula 71 costs 6, 72 costs 0 and 73 costs 4.
    InstallGameContent(R"(
table ResourceTable
  11  level=1
  14  level=4
  15  level=5
table WorkSpentInfoTable
  3  work_point_for_res_level=[0, 2.5, 0, 0, 8, 0]
table WorkSpentInfoForResourceConversionTable
  3  formula=[71, 72, 73]  work_point=[6, 0, 4])");
    // Both controls read the same Work and List but write to separate outputs, so one Fill serves
    // either test.
    Show(Replace(R"("Work": {"components": {"DPStorageForInt64": {}}},
        "List": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
        "Min": {"components": {"DPStorageForDouble": {}}}, "Max": {"components": {"DPStorageForDouble": {}}},
        "FormulaMin": {"components": {"DPStorageForDouble": {}}}, "FormulaMax": {"components": {"DPStorageForDouble": {}}},
        "Levels": {"components": {"DCEntityAutomationWorkPointCalcForResLevel": {"dpWorkTid": "/Work",
          "dpResTidList": "/List", "dpPointMin": "/Min", "dpPointMax": "/Max"}}},
        "Formulas": {"components": {"DCEntityAutomationWorkPointCalcForConversionFormula": {"dpWorkTid": "/Work",
          "dpFormulaList": "/List", "dpPointMin": "/FormulaMin", "dpPointMax": "/FormulaMax"}}})",
                 "$LIST", "Orvanta|" + TypeOf<orvanta::List<Int64>>().FullName()));
    Store("Work", int64_t{3});
  }
  void Fill(const std::vector<int64_t>& tids) {
    Part<DPStorage>("List").SetContent<orvanta::List<Int64>>(tids);
    Step();
  }
};

TEST_F(WorkPoints, TheLowestAndHighestLevelsGiveTheRangeOrNothing) {
  // The order of the tids does not matter: {14, 11} gives 2.5 and 8. In {11, 15, 98} the highest
  // level is 5, which costs 0, and that one end clears both outputs. Tid 99 has no row and is
  // passed over, so level 4 is both ends of {99, 14}.
  const std::tuple<std::vector<int64_t>, double, double> cases[] = {
      {{14, 11}, 2.5, 8},
      {{11, 15, 98}, 0, 0},
      {{}, 0, 0},
      {{99, 14}, 8, 8},
  };
  // The cases share one screen, so zeros expected after a real range also prove that the old range
  // is overwritten.
  for (const auto& [tids, min, max] : cases) {
    Fill(tids);
    EXPECT_EQ(std::pair(Stored<Double>("Min"), Stored<Double>("Max")), std::pair(min, max)) << tids.size();
  }
}

TEST_F(WorkPoints, FormulasWithoutACostAreLeftOut) {
  // Here a zero cost drops just its own formula, where a zero level cost empties the range:
  // without 72, the first case still spans 4 to 6. With 72 alone nothing is left.
  const std::tuple<std::vector<int64_t>, double, double> cases[] = {
      {{71, 72, 73}, 4, 6},
      {{72, 73}, 4, 4},
      {{72}, 0, 0},
      {{}, 0, 0},
  };
  for (const auto& [tids, min, max] : cases) {
    Fill(tids);
    EXPECT_EQ(std::pair(Stored<Double>("FormulaMin"), Stored<Double>("FormulaMax")), std::pair(min, max));
  }
}

class StorageDistances : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Show(Replace(R"("Entity": {"components": {"DPStorageForInt64": {}}},
        "List": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
        "Min": {"components": {"DPStorageForDouble": {}}}, "Max": {"components": {"DPStorageForDouble": {}}},
        "Distances": {"components": {"DCEntityAutomationBuildingDistanceCalcForStorageList": {"dpEntityUid": "/Entity",
          "dpContainerList": "/List", "dpDistanceMin": "/Min", "dpDistanceMax": "/Max"}}})",
                 "$LIST", "Orvanta|" + TypeOf<orvanta::List<Int64>>().FullName()));
  }
  void Locate(int64_t data, int64_t type, Vec3 position) {
    const Ptr<BuildingLocator> locator = SceneObject::Create("Locator")->AddComponent<BuildingLocator>();
    Step();
    locator->Data = data;
    locator->DataType = type;
    locator->BuildingPosition = position;
  }
};

// The nearest and farthest of the building's storages that stand in the scene; nothing without the building.
TEST_F(StorageDistances, TheNearestAndFarthestStoragesOfTheBuildingThatStandInTheScene) {
  // From building 5 at the origin, container 8 lies at distance 5 (a 3-4-5 triangle) and container
  // 9 at 10.
  Locate(5, BuildingDataTypeCode::ENTITY, {0, 0, 0});
  Locate(8, BuildingDataTypeCode::RESOURCE_CONTAINER, {3, 4, 0});
  Locate(9, BuildingDataTypeCode::RESOURCE_CONTAINER, {6, 8, 0});
  // Nearer than both containers, but registered as an entity, so listing uid 7 must not bring the
  // minimum down to 1.
  Locate(7, BuildingDataTypeCode::ENTITY, {1, 0, 0});
  // Uid 10 has no locator and is ignored, so {7, 10} leaves no storage to measure. Entity 6 has no
  // locator either, which gives 0 and 0 although 8 and 9 stand in the scene.
  const std::tuple<int64_t, std::vector<int64_t>, double, double> cases[] = {
      {5, {9, 8, 10}, 5, 10},
      {5, {9}, 10, 10},
      {5, {7, 10}, 0, 0},
      {6, {8, 9}, 0, 0},
  };
  for (const auto& [entity, containers, min, max] : cases) {
    Store("Entity", entity);
    Part<DPStorage>("List").SetContent<orvanta::List<Int64>>(containers);
    Step();
    EXPECT_EQ(std::pair(Stored<Double>("Min"), Stored<Double>("Max")), std::pair(min, max))
        << entity << " " << containers.size();
  }
}

class RunningTime : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Show(R"("Uid": {"components": {"DPStorageForInt64": {}}},
        "Start": {"components": {"DPStorageForInt64": {}}}, "End": {"components": {"DPStorageForInt64": {}}},
        "Exists": {"components": {"DPStorageForBool": {}}},
        "Window": {"components": {"DCEntityAutomationRunningTimeCalc": {"dpEntityUid": "/Uid",
          "dpStartTime": "/Start", "dpEndTime": "/End", "dpTimeExist": "/Exists"}}})");
  }
  std::tuple<bool, int64_t, int64_t> Window() {
    return {Stored<Boolean>("Exists"), Stored<Int64>("Start"), Stored<Int64>("End")};
  }
};

TEST_F(RunningTime, TheWindowOfTheEntitysWorkIsShownWhereverItChanges) {
  EntityAutomationState::SetTaskRunningTime(7, {1000, 5000});
  Store("Uid", int64_t{7});
  Step();
  EXPECT_EQ(Window(), std::tuple(true, 1000, 5000));
  // The join finishes the write before the step, so the test has no race and still shows that a
  // change made off the main thread reaches the screen.
  std::thread([] { EntityAutomationState::SetTaskRunningTime(7, {2000, 6000}); }).join();
  Step();
  EXPECT_EQ(Window(), std::tuple(true, 2000, 6000)) << "from another thread";
  EntityAutomationState::SetTaskRunningTime(8, {1, 2});
  Step();
  EXPECT_EQ(Window(), std::tuple(true, 2000, 6000)) << "not another entity's";
  EntityAutomationState::RemoveRunningTime(7);
  Step();
  EXPECT_EQ(Window(), std::tuple(false, 0, 0));
  // The fixture does not hold the running times, so the test takes out the entry it added for the
  // other entity.
  EntityAutomationState::RemoveRunningTime(8);
}

class RunningTimeUnwired : public ScreenTest {};

TEST_F(RunningTimeUnwired, AnOutputLeftUnsetKeepsTheControlStill) {
  Show(R"("Uid": {"components": {"DPStorageForInt64": {}}}, "Start": {"components": {"DPStorageForInt64": {}}},
      "End": {"components": {"DPStorageForInt64": {}}},
      "Window": {"components": {"DCEntityAutomationRunningTimeCalc": {"dpEntityUid": "/Uid",
        "dpStartTime": "/Start", "dpEndTime": "/End"}}})");
  // A marker that differs both from 1000, the start of the window, and from 0, the value shown
  // without one, so either write by the control would be noticed.
  Store("Start", int64_t{-1});
  EntityAutomationState::SetTaskRunningTime(7, {1000, 5000});
  Store("Uid", int64_t{7});
  Step();
  EXPECT_EQ(Stored<Int64>("Start"), -1);
  EXPECT_EQ(Stored<Int64>("End"), 0);
  EntityAutomationState::RemoveRunningTime(7);
}

}  // namespace
}  // namespace project
