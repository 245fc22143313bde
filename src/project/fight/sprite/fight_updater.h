#pragma once

#include "engine/scene/scene_object.h"
#include "project/common.h"

namespace project {

/// The one frame driver of the sprites: the engine's frame calls reach every visible sprite through it. Without a
/// driver no sprite is ever in view.
class FightUpdater : public Component {
  REFLECTED(FightUpdater);

 public:
  static Ptr<FightUpdater> Instance() { return s_Instance; }

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  void OnUpdate() override;
  void OnFixedUpdate() override;
  void OnLateUpdate() override;

  static inline Weak<FightUpdater> s_Instance;
};

}  // namespace project
