#pragma once

#include "binding/common.h"
#include "binding/renderer/renderer.h"

namespace display {
class Animator;
}  // namespace display

namespace binding {

/// Writes a flag or a number into a parameter of an animator. An animator that is not running loses what it is given,
/// so the write is repeated each frame until it reads back; in a scene that is not the current one, once it is.
class DRAnimatorParameter : public RendererOf<Object, Boolean, Int64, Double> {
  REFLECTED(DRAnimatorParameter);

 public:
  Weak<Animator> animator;
  std::string parameterName;
  std::string typeName;

  Types SourceType() const override;

 private:
  void Execute() override;
  void Dispose() override { m_DelayRoutine.Stop(); }

  /// Says whether the value has taken hold.
  bool Write(const Any& value);
  Routine Retry(Any value);
  void OnSceneLoadCompleted();
  bool InCurrentScene() const;

  RoutineHandle m_DelayRoutine;
  Subscription m_SceneWait;
};

}  // namespace binding
