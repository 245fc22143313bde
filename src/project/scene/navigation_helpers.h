#pragma once

#include "display/navigation/navigation_modifier.h"
#include "project/common.h"

namespace project {

/// Counts only while its scene is the current one.
class NavMeshModifier : public NavigationModifier {
  REFLECTED(NavMeshModifier);

 public:
  void OnSceneChange();
  /// Every collider on the layer "Building" under the object, inactive ones too, that has no modifier of its own gets
  /// one that makes it unwalkable.
  static void MarkBuildings(Ptr<SceneObject> object);

 protected:
  void OnCreated() override;
  void OnDestroyed() override { m_SceneChange = {}; }

 private:
  Subscription m_SceneChange;
};

}  // namespace project
