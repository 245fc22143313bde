/*
 * Checks the index at which BuildingLookup finds a building among those of the player's scene.
 * SetUp writes the ship's scene, boots it and waits for it to settle before a test looks anything
 * up. No frame is stepped after a component is enabled or disabled, so the list has to follow at
 * once.
 */
#include "project/bound/automation/building_locator.h"
#include "project/bound/automation/building_places.h"
#include "project/common.h"
#include "rules/table/buildings.schema.h"
#include "support/project/scene_world.h"

namespace project {
namespace {

constexpr int64_t kEntity = BuildingDataTypeCode::ENTITY;

/// The ship, where the player stands, holds a well (entity 5) and a field (entity 6) in that order.
class BuildingIndexes : public SceneWorldTest {
 protected:
  void SetUp() override {
    SceneWorldTest::SetUp();
    content.Write("ship.scene",
                  Format(R"({{"objects": {{"Marker": {{"components": {{"SceneTid": {{"sceneTid": {0}}}}}}},
        "Ground": {{"components": {{"NavMeshModifier": {{}}}}}}, "Hero": {{"components": {{"ScenePlayerStub": {{}}}}}},
        "Well": {{"components": {{"BuildingInfo": {{"Data": 5, "DataType": {1}}}}}}},
        "Field": {{"components": {{"BuildingInfo": {{"Data": 6, "DataType": {1}}}}}}}}}}})",
                         SceneCode::SHIP, kEntity));
    Boot();
    Settle(SceneCode::SHIP);
  }
  /// The building's index in the scene's list, or -1.
  static int IndexOf(int64_t data, int64_t type) {
    // Each negative number tells a different outcome: -1 is a plain miss, -9 a miss that still
    // filled in an info, -8 a hit whose info is null or stands for something else, and -7 a hit
    // that left the index unset.
    int index = -7;
    Ptr<BuildingInfo> info;
    if (!BuildingLookup::TryGetBuildingInfoByIdAndType(data, type, index, info)) return info ? -9 : -1;
    return info && info->Data == data && info->DataType == type ? index : -8;
  }
};

TEST_F(BuildingIndexes, ABuildingOfThePlayersSceneIsFoundByWhatItStandsForAndLeavesWhenDisabled) {
  EXPECT_EQ(IndexOf(5, kEntity), 0);
  EXPECT_EQ(IndexOf(6, kEntity), 1);
  EXPECT_EQ(IndexOf(6, BuildingDataTypeCode::RESOURCE_CONTAINER), -1) << "the kind counts";
  EXPECT_EQ(IndexOf(7, kEntity), -1);

  const Ptr<BuildingInfo> well = BuildingInfo::BuildingInfoList().front().Get();
  ASSERT_TRUE(well);
  well->SetEnabled(false);
  EXPECT_EQ(IndexOf(5, kEntity), -1);
  EXPECT_EQ(IndexOf(6, kEntity), 0) << "the others stay, one place up";
  // Enabling adds the well at the end and does not restore its old place: the order is now field,
  // well.
  well->SetEnabled(true);
  EXPECT_EQ(IndexOf(5, kEntity), 1);
}

}  // namespace
}  // namespace project
