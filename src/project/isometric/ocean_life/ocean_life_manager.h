#pragma once

#include "binding/base/data_provider.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

class PolygonColliderCombine2D;
class ShipDisplayForIsometric;

enum class OceanLifeType { Top, Mid, Bot };

/// Read from a life's template.
class OceanLifeInfo : public Component {
  REFLECTED(OceanLifeInfo);

 public:
  OceanLifeType type = OceanLifeType::Bot;
  Vec3 selfDirection;
  float selfVelocity = 0;
};

/// While one is enabled, ocean life is hidden and none is added.
class OceanLifePrevent : public Component {
  REFLECTED(OceanLifePrevent);

 private:
  void OnEnabled() override;
  void OnDisabled() override;
};

class OceanLifeManager;

/// One life in the sea around the ship; records are reused.
class OceanLife : public RefCounted {
 public:
  /// An idle record, or a new one.
  static Ref<OceanLife> Take();
  static std::vector<Ref<OceanLife>>& IdleOceanLifePool();

  /// Last known, local to the manager.
  Vec3 pos;
  Weak<Transform> root;
  int assetIndex = 0;
  OceanLifeType type = OceanLifeType::Bot;
  /// Hidden until recycled.
  bool Disable = false;
  bool Initialized = false;
  Vec3 selfDirection;
  float selfVelocity = 0;
  Weak<SceneObject> lifeObj;

  bool Visible() const { return m_Visible; }
  void SetVisible(bool visible);

  void Initialize();
  void Tick();
  void Recycle();
  /// False while a Mid life touches a collider tagged with the manager's tag.
  bool CheckValidForPhysics() const;

 private:
  friend class OceanLifeManager;
  void Place(Ptr<SceneObject> object);

  bool m_Visible = true;
};

/// Fills the sea around the ship with drifting life, as many as the box around the hull holds by `lifeDensity`,
/// replacing each that leaves the box, keeping Mid lives clear of the hull, and hiding all while any OceanLifePrevent
/// is enabled. Positions are local to the manager; lives are its children. Main thread.
class OceanLifeManager : public Component {
  REFLECTED(OceanLifeManager);

 public:
  struct AssetWithWeight {
    RECORD(AssetWithWeight);

    std::string asset;
    float weight = 0;
  };
  /// An axis-aligned box.
  struct Box {
    Vec3 center, extents;
    bool Contains(Vec3 point) const;
  };

  static Ptr<OceanLifeManager> Instance() { return s_Instance; }
  static std::vector<Ref<OceanLife>>& OceanLifePool();
  static OrderedMap<int, std::vector<Weak<SceneObject>>>& IdleAssetObjMap();
  static std::vector<Weak<OceanLifePrevent>>& PreventComponentList();
  static void AddToPreventList(Ptr<OceanLifePrevent> comp);
  static void RemoveFromPreventList(Ptr<OceanLifePrevent> comp);

  /// A Boolean: the ship is sailing.
  Weak<DataProvider> dpForSailingState;
  std::vector<AssetWithWeight> assets;
  float sailVelocity = 0;
  Vec3 sailDirection;
  float expansionDistance = 2;
  float shipExpansionDistance = 2;
  float topSpeedFactor = 0;
  /// Lives a square unit.
  float lifeDensity = 0.1f;
  /// A Mid life must not touch this tag.
  int64_t interactionTagId = 0;

  bool sailingState() const;
  bool Initialized() const { return m_Initialized; }
  int MaxCount() const { return m_MaxCount; }
  const Box& Bounds() const { return m_Bounds; }
  const std::vector<Vec2>& PolygonBound() const { return m_PolygonBound; }

  /// The ship's outline is known: lays out the box and the lives. Local to the manager.
  void InitFromOutline(const std::vector<Vec2>& points);
  void UpdatePreventState();
  /// The ship's outline has changed.
  void OnBoundChange(const std::vector<Vec2>& points);
  void CreateOceanLife();
  void InitOceanLife();
  void OnSail();
  void Recycle();
  Vec3 GetRandomPosition() const;
  bool IsValidForMidType(float x, float y) const;
  bool CheckBounds(float x, float y, float z) const { return m_Bounds.Contains({x, y, z}); }
  /// By weight: a draw below the float total, against a running sum of whole weights.
  int ChooseAsset() const;

  /// The convex hull, without collinear points; empty below 3 points.
  static std::vector<Vec2> SimplifyPolygon(std::vector<Vec2> points);
  static Box GetPolygonBounds(const std::vector<Vec2>& points);

 private:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override { Recycle(); }
  void OnDestroyed() override;
  void OnUpdate() override;
  /// Looks each frame, from the first at once, until the ship's display and outline are there, and lays out.
  static Routine StartUp(OceanLifeManager* self);
  /// False while something that the start waits for is missing.
  bool TryStart();
  void Layout(const std::vector<Vec2>& points);
  /// The ship's outline as its merged collider holds it; false while the collider is missing.
  bool ReadOutline(std::vector<Vec2>& points) const;

  int m_MaxCount = 0;
  std::vector<Vec2> m_PolygonBound;
  Box m_Bounds;
  bool m_Initialized = false;
  RoutineHandle m_StartUp;
  Weak<ShipDisplayForIsometric> m_ShipDisplay;
  Weak<PolygonColliderCombine2D> m_Combine;
  Subscription m_BoundChange;

  static inline Weak<OceanLifeManager> s_Instance;
};

}  // namespace project
