#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

class BuildingLocator;
class SpriteAlive;

/// Marks a building display by what it stands for. The infos of the player's scene are listed; a building's index is
/// its place in that list.
class BuildingInfo : public Component {
  REFLECTED(BuildingInfo);

 public:
  static const std::vector<Weak<BuildingInfo>>& BuildingInfoList() { return List(); }

  /// The building's sprite; none for a building without one.
  Weak<SpriteAlive> sprite;
  int64_t Data = 0;
  int64_t DataType = 0;
  /// Logical: the world position with y doubled, taken when enabled.
  Vec3 BuildingPosition;

 private:
  static std::vector<Weak<BuildingInfo>>& List();
  void OnEnabled() override;
  void OnDisabled() override;
  void OnSceneChange();
  void Unlist();

  bool m_IsPlayerScene = false;
  Subscription m_SceneChange;
};

/// A placeholder told at run time what it stands for; it picks the first matching info among those below it.
class BuildingLocator : public Component {
  REFLECTED(BuildingLocator);

 public:
  static const OrderedMap<int64_t, Weak<BuildingLocator>>& BuildingLocatorMap() { return Map(); }

  /// When the matched info changes.
  Event<> OnBuildingInfoChanged;
  /// Unique in the process, never reused.
  int64_t Uid = 0;
  int64_t Data = 0;
  int64_t DataType = 0;
  Vec3 BuildingPosition;
  bool Initialized = false;
  Weak<project::BuildingInfo> BuildingInfo;

  void SetData(int64_t data, int64_t dataType);
  void SetBuildingInfo(Ptr<project::BuildingInfo> info);
  void DelBuildingInfo(Ptr<project::BuildingInfo> info);
  /// Keeps the previous match when none matches.
  void OnDataUpdated();

  /// The ground-plane distance between the first enabled locators that stand for the two buildings, as
  /// BuildingLookup measures it; false when either is not placed. Any thread: it reads a snapshot that the locators
  /// keep up to date on the main thread.
  static bool TryGetPlacedDistance(int64_t data1, int64_t dataType1, int64_t data2, int64_t dataType2,
                                   double& distance);

 private:
  static OrderedMap<int64_t, Weak<BuildingLocator>>& Map();
  /// Puts what it stands for and where into the snapshot, or takes it out.
  void Publish(bool placed) const;
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

  std::vector<Weak<project::BuildingInfo>> m_BuildingInfos;
  static inline int64_t m_NextUid = 1;
};

}  // namespace project
