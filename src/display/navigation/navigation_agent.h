#pragma once

#include "display/common.h"
#include "display/navigation/navigation_mesh.h"
#include "engine/scene/component.h"

namespace display {

class NavigationSurface;

/// The corners of a planned path, in world space, the start first. Reused from plan to plan.
class NavigationPath {
 public:
  PathStatus Status() const { return m_Status; }
  int CornerCount() const { return static_cast<int>(m_Corners.size()); }
  const std::vector<Vec3>& Corners() const { return m_Corners; }
  /// Copies as many corners as fit, and says how many that was.
  int CopyCorners(std::span<Vec3> buffer) const;
  void Clear();

 private:
  friend class NavigationAgent;

  PathStatus m_Status = PathStatus::Invalid;
  std::vector<Vec3> m_Corners;
};

/// Plans paths over the active surfaces' meshes, and steers nothing: it keeps a position of its own, which a warp
/// sets. The switches say whether it may write its transform; a warp is all that ever does.
class NavigationAgent : public Component {
  REFLECTED(NavigationAgent);

 public:
  /// Whether a warp moves the transform too.
  bool updatePosition = true;
  /// It never turns anything; these are kept for the game's settings.
  bool updateRotation = true;
  bool updateUpAxis = true;

  /// Puts it on the mesh nearest to `position`, within about two radii, and says whether there was one. Off the
  /// mesh, its position is `position` as it is.
  bool Warp(Vec3 position);
  /// Whether its position lies on a mesh of an active surface as that mesh is now. Until it is first put on one, it
  /// takes the nearest within a warp's reach of its transform, as a warp would, and leaves its transform alone.
  bool IsOnMesh() const;
  /// Its own position: where the last warp put it, else its transform's.
  Vec3 NextPosition() const { return m_Placed ? m_Position : GetTransform()->Position(); }
  /// Plans from its position to the point of the mesh nearest to `target`. False, with the path cleared, when it is
  /// off the mesh or nothing of that mesh is near the target; a path that cannot get there all the way is partial.
  bool CalculatePath(Vec3 target, NavigationPath& path) const;

 protected:
  void OnEnabled() override;

 private:
  struct Place {
    Weak<NavigationSurface> surface;
    /// In the surface's space.
    Vec2 point;
  };
  /// The nearest point of the meshes of the active surfaces, those of its own scene first: within a warp's reach
  /// when `nearby`, else no farther than a hair.
  std::optional<Place> PlaceOf(Vec3 position, bool nearby) const;
  /// Where it stands on a mesh, taking one within reach if it has stood on none yet.
  std::optional<Place> Standing() const;

  mutable Vec3 m_Position;
  mutable bool m_Placed = false;
};

}  // namespace display
