#pragma once

#include "display/common.h"
#include "display/physics/shape.h"

namespace engine {
class Component;
}  // namespace engine

namespace display {

class NavigationSurface;

/// A component other than a collider that brings areas to a navigation build, such as a tilemap with its cells. The
/// component derives from this beside Component; a surface finds it like a collider, and a modifier gives it an area.
class NavigationSourceProvider {
 public:
  /// Appends what it covers, mapped by `space` from its transform's space. Each path bounds an area of its own, so that
  /// overlapping ones add up and never cancel. Main thread, while a build takes its snapshot.
  virtual void CollectNavigationAreas(const Affine& space, Contours& areas) const = 0;

 protected:
  ~NavigationSourceProvider() = default;
};

/// One collider or provider as a build sees it, in its surface's space.
struct NavigationSource {
  Weak<Component> component;
  /// A collider's shape; the areas inside it, its discs and what its walls close all count.
  ColliderShape shape;
  /// A provider's areas, each on its own.
  Contours areas;
  /// 0 is walkable, any other is not.
  int area = 0;

  /// Empty when it covers nothing.
  Rect Extent() const;
};

/// What a build has decided so far. Its bounds are in the surface's space; only x and y count.
struct NavigationBuildState {
  Bounds worldBounds;
};

}  // namespace display
