// The game's side of the tree runtime: its manager, which ticks every tree in the late pass, its tree asset class, and
// the 64-bit integer variable.
#include "display/behaviour/behaviour_manager.h"
#include "display/behaviour/tree_asset.h"
#include "project/behaviour/shared_long.h"

namespace project::behaviour {

/// Ticks all trees in the late pass, after the rest of the frame's updates.
class ProjectBehaviorManager : public display::BehaviourManager {
  REFLECTED(ProjectBehaviorManager);

 protected:
  void OnUpdate() override {}
  void OnLateUpdate() override {
    Tick();
    LateTick();
  }
};
DESCRIBE(ProjectBehaviorManager, "Project.Behaviour");

/// The class of the game's trees.
class ExternalBehaviorTree : public display::TreeAsset {
  REFLECTED(ExternalBehaviorTree);
};
DESCRIBE(ExternalBehaviorTree, "Project.Behaviour");

DESCRIBE(SharedLong, "Project.Behaviour");

}  // namespace project::behaviour
