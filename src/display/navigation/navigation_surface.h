#pragma once

#include <memory>

#include "display/common.h"
#include "display/navigation/navigation_mesh.h"
#include "engine/frame/operation.h"
#include "engine/scene/component.h"

namespace display {

struct NavigationJob;

/// Where a surface takes its sources from: its whole scene, what overlaps its volume, or its own object and below.
enum class CollectObjects { All, Volume, Children };

/// The navigation mesh of a scene. It is built on a worker thread from a snapshot of the colliders and tilemaps that it
/// collects, and it keeps the mesh in its own space: its object's world position, so that moving it moves the mesh.
/// Turning and scaling the object change nothing. Main thread only.
class NavigationSurface : public Component {
  REFLECTED(NavigationSurface);

 public:
  CollectObjects collectObjects = CollectObjects::All;
  /// The area of a source that no modifier gives one: 0 is walkable, any other is not.
  int defaultArea = 0;
  /// How far paths keep from whatever is not walkable, and from the ground's edge.
  float agentRadius = 0.5f;
  /// The volume, in the surface's space: what Volume collects, and the bounds that a build starts from.
  Vec2 center;
  Vec2 size{10, 10};
  /// Kept for the game's settings: the builder writes nothing to an editor.
  bool hideEditorLogs = false;

  /// Those enabled on active objects, in the order in which they were enabled.
  static std::vector<Ptr<NavigationSurface>> ActiveSurfaces();

  /// Whether a build has finished, so that there is a mesh to ask.
  bool HasData() const { return m_Mesh != nullptr; }
  /// The last finished mesh, or null.
  const std::shared_ptr<const NavigationMesh>& Mesh() const { return m_Mesh; }
  /// Starts a build from what is there now. While one runs, it promises one more build, which starts from what is
  /// there when the running one ends: every request made meanwhile gets that same operation.
  Ref<Operation> BuildAsync();
  /// The same as BuildAsync: a build is whole, and the old mesh serves until the new one is there.
  Ref<Operation> UpdateAsync() { return BuildAsync(); }
  bool IsBuilding() const { return static_cast<bool>(m_Running); }

  Vec2 ToSurface(Vec3 world) const;
  Vec3 FromSurface(Vec2 point) const;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  friend class NavigationBuilds;

  void Start();
  NavigationSnapshot TakeSnapshot();
  void Finish();

  std::shared_ptr<const NavigationMesh> m_Mesh;
  Ref<Operation> m_Running;
  Ref<Operation> m_Next;
  std::shared_ptr<NavigationJob> m_Job;
};

}  // namespace display
