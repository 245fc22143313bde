#pragma once

#include "binding/provider/storage/storage.h"
#include "project/fight/sprite_marks/mini_map_tracker.h"

namespace project {

/// Inside an icon template: the binding components of the icon show the type's picture, the sprite and the scale
/// from these.
class MiniMapItemHelper : public Component {
  REFLECTED(MiniMapItemHelper);

 public:
  Weak<DPStorageForInt64> mapItemTypeStorage;
  Weak<DPStorageForInt64> spriteTidStorage;
  Weak<DPStorageForVector2> localScaleStorage;

  /// All three hold a value.
  bool Ready() const;
  void Write(int64_t mapType, Ptr<SpriteBase> sprite, float scale) const;
  void WriteScale(float scale) const;
};

/// What both minimap views share: the icons of the trackers of the current scene, placed around the point that stands
/// for the player by direction and by a distance compressed band by band, and scaled down with distance.
class MiniMapViewBase : public Component {
  REFLECTED(MiniMapViewBase);

 public:
  /// The icon template.
  std::string itemTemplate;
  Weak<Transform> playerMapPos;
  int64_t mapMaxRadius = 300;
  /// The scene distance each band covers.
  int64_t segmentSceneDistance = 0;
  /// The share of the radius given to each band.
  std::vector<int32_t> mapSegmentScale;
  /// The icon scale at the outer edge of each band.
  std::vector<float> mapIconScale;
  float outOfRangeMapIconScale = 0;
  float outOfRangeMapRadius = 0;

  /// Where the tracker's icon goes, and its scale.
  Vec3 CalcTrackerInfo(const IMiniMapTracker& tracker, float& scale) const;
  void CalcMapScale();
  const std::vector<float>& MapSegmentDistance() const { return m_MapSegmentDistance; }
  const std::vector<float>& MapSegmentScale() const { return m_MapSegmentScale; }
  /// The shown icons, or none while the view holds no icon map.
  const OrderedMap<Weak<IMiniMapTracker>, Weak<SceneObject>>* Icons() const { return m_Icons ? &*m_Icons : nullptr; }

 protected:
  explicit MiniMapViewBase(int bands);
  /// Places the tracker's icon, loading it first.
  void Show(Ptr<IMiniMapTracker> tracker);
  virtual void Arrived(Ptr<IMiniMapTracker> tracker, Ptr<SpriteBase> sprite, Ptr<SceneObject> icon, Vec3 at,
                       float scale) = 0;
  /// Show or hide it by the tracker, and follow the tracker's events.
  void Follow(Ptr<IMiniMapTracker> tracker, Ptr<SceneObject> icon);
  void Unfollow(Ptr<IMiniMapTracker> tracker);
  /// Whether a position change looks for the helper below the icon too.
  virtual bool HelperBelow() const = 0;
  void ShowAllOfCurrentScene();
  /// Unfollows every tracker and destroys the icons; the map goes.
  void DropIcons(bool now);

  void OnAdded(Ptr<IMiniMapTracker> tracker);
  void OnRemoved(Ptr<IMiniMapTracker> tracker);
  void SubscribeRegistry();
  void UnsubscribeRegistry();

  std::optional<OrderedMap<Weak<IMiniMapTracker>, Weak<SceneObject>>> m_Icons;

 private:
  void OnOpenStateChanged(Ptr<IMiniMapTracker> tracker, bool open);
  void OnPositionChanged(Ptr<IMiniMapTracker> tracker, Vec3 position);

  int m_Bands;
  std::vector<float> m_MapSegmentDistance;
  std::vector<float> m_MapSegmentScale;
};

/// The minimap of three bands, shown while its object is enabled.
class MiniMapShow : public MiniMapViewBase {
  REFLECTED(MiniMapShow);

 public:
  MiniMapShow() : MiniMapViewBase(3) {}

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void Arrived(Ptr<IMiniMapTracker> tracker, Ptr<SpriteBase> sprite, Ptr<SceneObject> icon, Vec3 at,
               float scale) override;
  bool HelperBelow() const override { return true; }
};

/// The minimap of two bands, built anew on every scene change.
class MiniMapSceneShow : public MiniMapViewBase {
  REFLECTED(MiniMapSceneShow);

 public:
  MiniMapSceneShow() : MiniMapViewBase(2) {}
  bool Initialized() const { return m_Initialized; }

  /// Forgets every icon and every child of the view.
  void Recycle();
  void InitMapInfo();

 protected:
  void OnFirstFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;
  void Arrived(Ptr<IMiniMapTracker> tracker, Ptr<SpriteBase> sprite, Ptr<SceneObject> icon, Vec3 at,
               float scale) override;
  bool HelperBelow() const override { return false; }

 private:
  void OnSceneChange();
  static Routine FillHelper(Weak<MiniMapItemHelper> helper, int64_t mapType, Weak<SpriteBase> sprite, float scale);

  bool m_Initialized = false;
};

}  // namespace project
