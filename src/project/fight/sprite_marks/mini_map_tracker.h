#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

class SpriteBase;

/// A thing that wants an icon on the minimap. Always a component, so it has a scene object and a scene.
class IMiniMapTracker {
 public:
  /// The sprite the icon stands for.
  virtual Ptr<SpriteBase> SelfSprite() const = 0;
  /// The sprite the distance is measured from.
  virtual Ptr<SpriteBase> TargetSprite() const = 0;
  /// From the target to the tracked sprite: its direction and length place the icon.
  virtual Vec3 TrackerVector() const = 0;
  virtual bool IsOpen() const = 0;
  /// A MiniMapInfoTypeTable tid.
  virtual int64_t MapType() const = 0;
  virtual Event<Ptr<IMiniMapTracker>, bool>& OnOpenStateChanged() = 0;
  /// The views ignore the value and ask the tracker again.
  virtual Event<Ptr<IMiniMapTracker>, Vec3>& OnPositionChanged() = 0;

  /// The component that implements it.
  Ptr<Component> TrackerComponent() const;
  /// Whether its object is in the scene the player is in.
  bool InCurrentScene() const;

 protected:
  ~IMiniMapTracker() = default;
};

/// The trackers that want an icon, and the minimap's filter. Lives for the whole process; main thread.
class MiniMapTrackerManager {
 public:
  /// In the order registered.
  static const OrderedSet<Weak<IMiniMapTracker>>& MiniMapTrackerSet() { return s_MiniMapTrackerSet; }
  static inline Event<Ptr<IMiniMapTracker>> OnMiniMapTrackerAdded;
  static inline Event<Ptr<IMiniMapTracker>> OnMiniMapTrackerRemoved;
  static inline Event<int64_t> OnMiniMapSortTypeChanged;

  /// The filter: ALL, or the one map type whose icons are open.
  static int64_t SortType() { return s_SortType; }
  /// Always tells OnMiniMapSortTypeChanged, also when the value stays.
  static void SetSortType(int64_t targetType);
  /// Null is ignored; OnMiniMapTrackerAdded only when it was not registered yet.
  static void RegisterTracker(Ptr<IMiniMapTracker> tracker);
  /// Null is ignored; OnMiniMapTrackerRemoved only when it was registered.
  static void UnregisterTracker(Ptr<IMiniMapTracker> tracker);

  /// The trackers' open rule: rendered, and the filter is ALL or their own type.
  static bool OpenRule(bool rendered, int64_t mapType, int64_t sortType);

  static void Reset();

 private:
  static inline OrderedSet<Weak<IMiniMapTracker>> s_MiniMapTrackerSet;
  static int64_t s_SortType;
};

}  // namespace project
