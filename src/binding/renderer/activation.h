#pragma once

#include "binding/common.h"
#include "binding/renderer/renderer.h"

namespace binding {

/// Keeps an object active while a flag is true.
class DRSceneObjectActive : public RendererOf<Boolean> {
  REFLECTED(DRSceneObjectActive);

 public:
  /// (object, active): told just before each activation or deactivation.
  static Callback<void(Ptr<SceneObject>, bool)> DoActive;

  Weak<SceneObject> engineObject;
  /// The object does not show until the flag is known to be true.
  bool hideOnDefault = false;

 protected:
  void Execute() override { Apply(MayShow() && *dataProvider); }
  bool MayShow() const { return !hideOnDefault || IsStart(); }
  void Apply(bool active);

 private:
  void OnCreated() override { SetCulled(true); }
  void OnFirstFrame() override;
  void OnEnabled() override;
  void Dispose() override;
  void ApplyDefault();
  /// Hides a UI up to the first frame while leaving it active, so that the components in it get to wake.
  void SetCulled(bool culled);
};

}  // namespace binding
