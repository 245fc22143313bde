#pragma once

#include "display/common.h"
#include "display/navigation/navigation_source.h"
#include "engine/scene/component.h"

namespace display {

/// Gathers the sources of its object's surface, and decides the bounds of its builds. A game derives from it to
/// change either; a surface without one behaves as if it had this one.
class NavigationCollector : public Component {
  REFLECTED(NavigationCollector);

 public:
  /// The colliders and providers that the surface's mode takes, with their areas. Triggers come only with a modifier
  /// that overrides their area; a collider merged into a composite comes as part of the composite.
  virtual void CollectSources(Ptr<NavigationSurface> surface, std::vector<NavigationSource>& sources);
  /// `state` comes with the surface's volume. For any mode but Volume, this takes the extent of the sources instead.
  virtual void CalculateWorldBounds(Ptr<NavigationSurface> surface, const std::vector<NavigationSource>& sources,
                                    NavigationBuildState& state);

  static void CollectDefault(Ptr<NavigationSurface> surface, std::vector<NavigationSource>& sources);
  static void CalculateDefault(Ptr<NavigationSurface> surface, const std::vector<NavigationSource>& sources,
                               NavigationBuildState& state);
};

}  // namespace display
