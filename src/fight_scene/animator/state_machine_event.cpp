// Placed on states and sub-machines of a controller, it tells every fight that shares the animator.
#include "display/animation/state_behaviour.h"
#include "fight_scene/fight.h"

namespace fight_scene::animator {

class StateMachineEvent : public display::StateBehaviour {
  REFLECTED(StateMachineEvent);

 public:
  void OnStateEnter(display::Animator& animator, const display::AnimatorState& state, int layer) override {
    Fight::StateEnter(animator, state, layer);
  }
  void OnStateExit(display::Animator& animator, const display::AnimatorState& state, int layer) override {
    Fight::StateExit(animator, state, layer);
  }
  void OnMachineEnter(display::Animator& animator, int32_t pathHash) override {
    Fight::StateMachineEnter(animator, pathHash);
  }
  void OnMachineExit(display::Animator& animator, int32_t pathHash) override {
    Fight::StateMachineExit(animator, pathHash);
  }
};

DESCRIBE(StateMachineEvent, "Fight.Animator");

}  // namespace fight_scene::animator
