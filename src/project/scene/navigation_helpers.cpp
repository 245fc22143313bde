// The game's navigation policy: builds take only the current scene's modifiers, and a scene's surface is rebuilt once
// whatever shapes it has stood still.
#include "project/scene/navigation_helpers.h"
#include "display/navigation/navigation_collector.h"
#include "display/navigation/navigation_surface.h"
#include "display/physics/collider.h"
#include "project/scene/scene_manager.h"

namespace project {

/// Keeps the bounds of a build as they come, made well formed, in place of the extent of the sources.
class NavMeshCollectSources2d : public NavigationCollector {
  REFLECTED(NavMeshCollectSources2d);

 public:
  void CalculateWorldBounds(Ptr<NavigationSurface> surface, const std::vector<NavigationSource>&,
                            NavigationBuildState& state) override {
    if (surface->collectObjects == CollectObjects::Volume) return;
    const Vec3 min = state.worldBounds.Min(), max = state.worldBounds.Max();
    Bounds bounds = Bounds::FromMinMax(min, {std::max(min.x, max.x), std::max(min.y, max.y), std::max(min.z, max.z)});
    bounds.Include(max);
    state.worldBounds = bounds;
  }
};

DESCRIBE(NavMeshCollectSources2d, "Project.Scene");

void NavMeshModifier::OnSceneChange() {
  const Ptr<Scene> scene = GetScene();
  SetEnabled(scene && scene->Handle() == SceneManager::CurrentScene());
}

void NavMeshModifier::OnCreated() {
  OnSceneChange();
  m_SceneChange = SceneManager::SceneChange.Subscribe(this, &Self::OnSceneChange);
}

void NavMeshModifier::MarkBuildings(Ptr<SceneObject> object) {
  const int building = Layers::Find("Building");
  if (!object || building < 0) return;
  for (const Ptr<Collider>& collider : object->FindAllInChildren<Collider>(Inactive::Include)) {
    const Ptr<SceneObject> owner = collider->Owner();
    if (owner->Layer() != building || owner->FindComponent<NavigationModifier>()) continue;
    owner->AddComponent<NavMeshModifier>([](NavMeshModifier& modifier) {
      modifier.area = 1;
      modifier.overrideArea = true;
      modifier.ignoreFromBuild = false;
    });
  }
}

DESCRIBE(NavMeshModifier, "Project.Scene");

/// Rebuilds its scene's surface once it has stood still for two frames. The flags are shared by every instance, so a
/// quiet frame of one counts for all.
class NavMeshSurfaceRebuildForPositionChanged : public Component {
  REFLECTED(NavMeshSurfaceRebuildForPositionChanged);

 protected:
  void OnFirstFrame() override { m_Position = GetTransform()->Position(); }

  void OnUpdate() override {
    const Vec3 position = GetTransform()->Position();
    if (!(position == m_Position)) {
      s_LastDirty = s_Dirty = true;
      m_Position = position;
    } else if (s_LastDirty) {
      s_LastDirty = false;
    } else if (std::exchange(s_Dirty, false)) {
      for (const Ptr<NavigationSurface>& surface : NavigationSurface::ActiveSurfaces()) {
        if (!Same(surface->GetScene(), GetScene())) continue;
        surface->hideEditorLogs = true;
        surface->UpdateAsync();
        break;
      }
    }
  }

 private:
  static inline bool s_LastDirty = false;
  static inline bool s_Dirty = false;
  Vec3 m_Position;
};

DESCRIBE(NavMeshSurfaceRebuildForPositionChanged, "Project.Runtime.Scene");

}  // namespace project
