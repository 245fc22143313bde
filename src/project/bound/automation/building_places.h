// Where the buildings of the player's scene are, for the providers and for the automation that measures its ways.
#pragma once

#include "project/bound/automation/building_locator.h"
#include "project/common.h"

namespace project {

/// Finds buildings and measures between them. Main thread.
struct BuildingLookup {
  /// The distance in the ground plane (x and y, in single precision) between two locators; 0 for one locator, or
  /// one that is missing or has no position.
  static double GetDistance(int64_t uid1, int64_t uid2);
  /// Its info's position while it has a live one, else its own. False with a zero position for no locator.
  static bool TryGetBuildingPosition(Ptr<const BuildingLocator> locator, Vec3& position);
  /// The first locator, in map order, that stands for the building.
  static bool TryGetBuildingLocatorByIdAndType(int64_t buildingId, int64_t buildingType, Ptr<BuildingLocator>& locator);
  /// The first info of the list that stands for it, and its index; 0 and none when none does.
  static bool TryGetBuildingInfoByIdAndType(int64_t buildingId, int64_t buildingType, int& buildingIndex,
                                            Ptr<BuildingInfo>& buildingInfo);
};

}  // namespace project
