#pragma once

#include "display/navigation/navigation_surface.h"
#include "display/physics/collider.h"
#include "engine/frame/application.h"
#include "engine/frame/routine.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

class ColliderCombine2D;

/// One layer of a scene's stacked tilemaps: its place in the stack, its range of sorting orders, and the object layers
/// of the sprites that stand on it. After each change into its scene it builds or refreshes the scene's navigation
/// mesh. Main thread.
class TilemapColliderCombine2D : public Component {
  REFLECTED(TilemapColliderCombine2D);

 public:
  static constexpr int32_t SORTING_LAYER_ORDER_MIN = -32768;
  static constexpr int32_t EVERY_BLOCK_LAYER_ORDER_COUNT = 64000;
  static constexpr int32_t BLOCK_LAYER_ORDER_COUNT = 100;

  struct LayerMapping {
    RECORD(LayerMapping);
    int32_t originLayer = 0;
    int32_t layer = 0;
  };

  /// Every layer of every loaded scene, by LayerIndex.
  static const std::vector<Weak<TilemapColliderCombine2D>>& InstanceList() {
    Application::ExpectMainThread("TilemapColliderCombine2D.InstanceList");
    return s_InstanceList;
  }
  /// Runs once, with the next layer of that scene to wake.
  static void AddInitializeCallback(Ptr<Scene> scene, Callback<void(Ptr<TilemapColliderCombine2D>)> callback);
  /// What the layers learn of the scenes, set by the scene manager: the event raised after each change into a scene,
  /// the handle of the current scene, and where a scene is placed in the world.
  static inline Event<>* SceneChangeEvent = nullptr;
  static inline int32_t (*CurrentSceneOf)() = nullptr;
  static inline Vec3 (*SceneOffsetOf)(int32_t sceneHandle) = nullptr;

  uint32_t LayerIndex() const { return m_LayerIndex; }
  void SetLayerIndex(uint32_t index) { m_LayerIndex = index; }
  int32_t SortingOrderStart() const { return m_SortingOrderStart; }
  void SetSortingOrderStart(int32_t start) { m_SortingOrderStart = start; }
  const OrderedMap<int32_t, int32_t>& LayerMappingMap() const { return m_LayerMappingMap; }
  std::vector<Weak<Collider>>& TriggerColliderList() { return m_TriggerColliderList; }
  Ptr<NavigationSurface> GetNavigationSurface() const { return m_NavigationSurface; }
  void SetNavigationSurface(Ptr<NavigationSurface> surface) { m_NavigationSurface = surface; }

  /// The layer in front of this one; none for the front-most.
  Weak<TilemapColliderCombine2D> frontTilemapColliderCombine2D;
  uint32_t triggerLayer = 0;
  int32_t sortingLayer = 0;
  std::vector<LayerMapping> layerMappings{LayerMapping{}};

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;
  static void Enlist(Ptr<TilemapColliderCombine2D> layer);
  static void Delist(Ptr<TilemapColliderCombine2D> layer);

 private:
  void OnSceneChange();
  static Routine BuildNavigation(Ref<TilemapColliderCombine2D> layer);

  static inline std::vector<Weak<TilemapColliderCombine2D>> s_InstanceList;
  static inline std::vector<std::pair<Weak<Scene>, std::vector<Callback<void(Ptr<TilemapColliderCombine2D>)>>>>
      s_CallbackMap;

  uint32_t m_LayerIndex = 0;
  int32_t m_SortingOrderStart = SORTING_LAYER_ORDER_MIN;
  OrderedMap<int32_t, int32_t> m_LayerMappingMap;
  std::vector<Weak<Collider>> m_TriggerColliderList;
  Weak<NavigationSurface> m_NavigationSurface;
  Subscription m_SceneChange;
};

/// A layer that also gives the outlines of its merged ground in scene coordinates, and which of them are holes.
class TilemapColliderCombineForPolygonCollider2D : public TilemapColliderCombine2D {
  REFLECTED(TilemapColliderCombineForPolygonCollider2D);

 public:
  /// None until the first complete initialisation.
  const std::optional<std::vector<std::vector<Vec2>>>& TriggerPolygons() const { return m_TriggerPolygons; }
  /// Ascending.
  const std::vector<int32_t>& InnerPolygonIndexes() const { return m_InnerPolygonIndexes; }
  int32_t SceneHandle() const { return m_SceneHandle; }
  Ptr<TilemapColliderCombineForPolygonCollider2D> GetRealCombine();

  void Initialize();
  /// Binds the collider merge whose outline this layer reads; each of its merges builds the polygons again.
  void SetCombine(Ptr<ColliderCombine2D> combine2D);

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  void Retry();

  std::optional<std::vector<std::vector<Vec2>>> m_TriggerPolygons;
  std::vector<int32_t> m_InnerPolygonIndexes;
  int32_t m_SceneHandle = 0;
  bool m_LayerInitialized = false;
  bool m_RetryQueued = false;
  Weak<ColliderCombine2D> m_Combine;
  /// The polygon layer on the bound merge's object or above it, while that merge was enabled at binding.
  Weak<TilemapColliderCombineForPolygonCollider2D> m_TilemapColliderCombine;
  /// A merge bound earlier keeps its subscription.
  std::vector<Subscription> m_CombineSubscriptions;
};

/// Names the layer another component draws on.
class TilemapColliderCombine2DReference : public Component {
  REFLECTED(TilemapColliderCombine2DReference);

 public:
  Weak<TilemapColliderCombine2D> tilemapColliderCombine2D;

 protected:
  void OnCreated() override {
    if (!tilemapColliderCombine2D) tilemapColliderCombine2D = FindInParents<TilemapColliderCombine2D>();
  }
};

}  // namespace project
