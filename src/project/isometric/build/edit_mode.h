// A building's two looks: the building itself, or, in build mode, its edit icon at the middle of its footprint grid.
#pragma once

#include "binding/base/data_rendering.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace binding {
class DataProvider;
class DRTemplateLoad;
}  // namespace binding

namespace project {

class BuildGridForIsometric;
class SpriteBase;

/// On a building's edit-icon object. Build mode and the edited building are two global variables; every building
/// follows their changes. Main thread.
class BuildEditMode : public Component, public binding::IDataRendering {
  REFLECTED(BuildEditMode);

 public:
  void ReDoInitializeFrom(Ptr<binding::DataProvider> sourceProvider) override;
  /// Gives the sprites of an object that a template load brought the state of the current look.
  void Handle(Ptr<binding::DRTemplateLoad> templateLoad, Ptr<SceneObject> obj);

  /// The renderer that mirrors the building's visual; its target names the roots that build mode hides.
  Weak<Component> targetObject;
  /// Gives the building's entity uid.
  Weak<binding::DataProvider> buildIdStorage;
  Weak<BuildGridForIsometric> buildMultipleGrid;
  /// The Boolean variable of build mode.
  int64_t iconGlobalVariableId = 0;
  /// The Int64 variable of the edited building's uid.
  int64_t editingGlobalVariableId = 0;
  Rgba color{0, 0, 0, 0};
  Rgba editColor{0, 0, 0, 0};

 protected:
  /// The visual roots that build mode hides.
  virtual std::vector<Ptr<Transform>> TargetTransforms() const;

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void Enable();
  void OnModeChanged(bool value);
  void OnEditingChanged();
  void OnGridRebuild();
  void Redraw();
  Routine CheckRenderState();
  bool BuildMode() const;
  bool Edited() const;
  Uid BuildingUid() const;

  bool m_Rebuilding = false;
  std::optional<std::vector<Weak<SpriteBase>>> m_SpriteList;
  RoutineHandle m_Routine;
  bool m_RendererState = true;
  std::vector<Subscription> m_Subscriptions;
};

/// The twin for buildings whose visual is split over several mirrored roots; a root that carries a footprint is left
/// alone.
class BuildEditModeForOptimized : public BuildEditMode {
  REFLECTED(BuildEditModeForOptimized);

 protected:
  std::vector<Ptr<Transform>> TargetTransforms() const override;
};

}  // namespace project
