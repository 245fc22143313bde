#pragma once

#include <functional>

#include "display/common.h"
#include "engine/scene/component.h"

namespace display {

/// Gives the sources on its object and below an area, or leaves them out of every build. The nearest modifier that
/// counts wins: one that is enabled on an active object and that the filter accepts.
class NavigationModifier : public Component {
  REFLECTED(NavigationModifier);

 public:
  /// Decides which modifiers count; an empty one accepts all. It is asked while a build takes its snapshot.
  using Filter = std::function<bool(const Component&)>;

  /// Whether `area` replaces the surface's default area.
  bool overrideArea = false;
  /// 0 is walkable, any other is not.
  int area = 0;
  bool ignoreFromBuild = false;

  static void SetFilter(Filter filter);
  static const Filter& GetFilter();

  bool Counts() const;
  /// The nearest one that counts on the object or above it; null when there is none.
  static Ptr<NavigationModifier> For(const SceneObject& object);
};

}  // namespace display
