#pragma once

#include "display/navigation/navigation_surface.h"
#include "display/physics/colliders.h"
#include "display/physics/composite_collider.h"
#include "engine/scene/component.h"
#include "project/common.h"
#include "project/tilemap/collider_combine_2d.h"

namespace project {

/// Merges the polygon colliders beneath it that lie on its own layer, and the composite colliders of the registered
/// subtrees, into one outline: the composite collider unions them, the outline is written back into its own polygon
/// collider and copied to one trigger per trigger layer, the navigation mesh is rebuilt and OnCombine raised. Merges
/// only for the current scene, and never while another player's ship is shown. Main thread.
class PolygonColliderCombine2D : public ColliderCombine2D {
  REFLECTED(PolygonColliderCombine2D);

 public:
  uint32_t triggerLayer = 0;
  float vertexDistance = 0.01f;
  float offsetDistance = 0.00001f;
  Weak<NavigationSurface> navMeshSurface;

  bool LoadOver() const override { return m_LoadOver; }
  void SetLoadOver(bool loadOver) { m_LoadOver = loadOver; }
  bool IgnoreUnActive() const { return m_IgnoreUnActive; }
  void SetIgnoreUnActive(bool ignore) { m_IgnoreUnActive = ignore; }

  /// Records the flag; merges when the scene is current, the flag is set and the composite collider is running.
  void Combine(bool loadOver);
  /// The merge itself; its output half runs in a later completion pass of the thread manager.
  void Combine();
  void AddCompositeCollider2DRoot(Ptr<SceneObject> root);

  Ptr<PolygonCollider> OwnCollider() const override { return m_Collider2D; }
  Ptr<CompositeCollider> Composite() const { return m_CompositeCollider2D; }
  const std::vector<Weak<PolygonCollider>>& TriggerColliders() const { return m_TriggerCollider2DList; }

  /// Where a point p of a path of `collider` lands in the space of an object at `origin`, rotation left out.
  static Vec2 MapPoint(Vec2 p, Vec3 colliderPosition, Vec3 lossyScale, Vec2 colliderOffset, Vec3 origin);

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  bool InCurrentScene() const;
  void ApplySceneChange();
  void RebuildNavigation();
  void HandToTilemapCombines(Ptr<SceneObject> root);
  void CompleteCombine();
  void AppendMapped(const Contours& paths, Ptr<Collider> collider, Vec3 origin, Contours& into) const;

  bool m_LoadOver = true;
  bool m_IgnoreUnActive = false;
  Weak<PolygonCollider> m_Collider2D;
  Weak<CompositeCollider> m_CompositeCollider2D;
  std::vector<Weak<PolygonCollider>> m_TriggerCollider2DList;
  std::vector<Weak<SceneObject>> m_CompositeCollider2DRootList;
  Subscription m_SceneChange;
  Subscription m_SceneLoaded;
};

/// Registers the subtree `root` with the combiner beside it.
class PolygonColliderCombine2DChildren : public Component {
  REFLECTED(PolygonColliderCombine2DChildren);

 public:
  Weak<SceneObject> root;

 protected:
  void OnCreated() override;
};

}  // namespace project
