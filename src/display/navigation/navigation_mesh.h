#pragma once

#include <memory>

#include "display/common.h"
#include "display/physics/shape.h"

namespace display {

/// What a build reads, taken on the main thread and handed whole to the worker. In the surface's space.
struct NavigationSnapshot {
  struct Area {
    ColliderShape shape;
    Contours pieces;
    bool walkable = true;
  };

  float agentRadius = 0.5f;
  Rect bounds;
  std::vector<Area> areas;
};

enum class PathStatus { Complete, Partial, Invalid };

/// A finished mesh on a flat ground, in its surface's space. Building it is the worker's; asking it is the main
/// thread's, since its queries keep scratch memory.
class NavigationMesh {
 public:
  /// The ground is cut into square cells of at most this many.
  static constexpr int kMaxCells = 2048 * 2048;

  /// Throws when the mesh cannot be made.
  explicit NavigationMesh(const NavigationSnapshot& snapshot);
  NavigationMesh(const NavigationMesh&) = delete;
  NavigationMesh& operator=(const NavigationMesh&) = delete;
  ~NavigationMesh();

  int VertexCount() const;

  /// The point of the mesh nearest to `point`, no farther than `reach` along either axis.
  std::optional<Vec2> Nearest(Vec2 point, float reach) const;
  /// Corners from the point of the mesh nearest to `from` to the one nearest to `to`, both included. Partial when
  /// `to` cannot be reached: the path then ends where the mesh comes closest to it.
  PathStatus FindPath(Vec2 from, Vec2 to, float reach, std::vector<Vec2>& corners) const;

 private:
  struct Detour;

  std::unique_ptr<Detour> m_Detour;
};

}  // namespace display
