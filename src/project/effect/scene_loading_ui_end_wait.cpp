// Holds the scene-loading screen up while enabled.
#include "engine/scene/component.h"
#include "project/common.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {

/// The loading screen stays up after its scene has loaded for as long as one of these is enabled; there is one slot,
/// so the last one enabled holds it and disabling any of them lets the screen go.
class SceneLoadingUIEndWait : public Component {
  REFLECTED(SceneLoadingUIEndWait);

 protected:
  void OnEnabled() override {
    SceneLoadingForCircularForm::WaitLoadingEndCallback = Callback<bool()>([] { return true; });
  }
  void OnDisabled() override { SceneLoadingForCircularForm::WaitLoadingEndCallback = nullptr; }
};

DESCRIBE(SceneLoadingUIEndWait, "Project.Effect");

}  // namespace project
