// Placed on states and sub-machines of a controller, it tells every fight that shares the animator.
#include "display/animation/state_behaviour.h"
#include "fight_scene/fight.h"

namespace fight::animator {

class StateMachineEvent : public engine::StateBehaviour {
  REFLECTED(StateMachineEvent);

 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorState& state, int layer) override {
    Fight::StateEnter(animator, state, layer);
  }
  void OnStateExit(engine::Animator& animator, const engine::AnimatorState& state, int layer) override {
    Fight::StateExit(animator, state, layer);
  }
  void OnMachineEnter(engine::Animator& animator, int32_t pathHash) override {
    Fight::StateMachineEnter(animator, pathHash);
  }
  void OnMachineExit(engine::Animator& animator, int32_t pathHash) override {
    Fight::StateMachineExit(animator, pathHash);
  }
};

DESCRIBE(StateMachineEvent, "Fight.Animator");

}  // namespace fight::animator
