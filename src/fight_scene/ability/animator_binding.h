// Effects whose life is that of named states of one of the fight's animators: firing moves the animator into a bound
// state, the fire counts once the state is reached, and leaving the states ends the effect.
#pragma once

#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/common.h"
#include "fight_scene/fight.h"

namespace display {
class Animator;
}  // namespace display

namespace fight_scene::effect {

class FightEffectAnimatorBindingBase : public FightEffect, public IStateMachineChange {
  REFLECTED(FightEffectAnimatorBindingBase);

 public:
  /// A parameter of the controller and its value as text.
  struct Parameter {
    RECORD(Parameter);
    std::string name;
    std::string value;
  };

  /// The controller whose animator the effect drives; empty: none is ever found.
  std::string animatorAsset;
  int32_t layer = 0;

  bool Fire(int64_t nowTime) override;
  bool Over() override;
  bool CanFire() override;
  bool CheckLimit() override;
  bool IsMainEffect() const override;
  bool RequireWaitFire() const override { return true; }
  bool RequireOnlyWaitOneFire() const override { return true; }
  void OnStateEnter(display::Animator& animator, const display::AnimatorState& state, int layerIndex) override;
  void OnStateExit(display::Animator& animator, const display::AnimatorState& state, int layerIndex) override;

  virtual bool AllInterruptBySelf() const = 0;
  virtual bool HideOnOver() const = 0;
  virtual std::span<const std::string> StateNames() const = 0;
  virtual std::span<const Parameter> Parameters() const = 0;
  Ptr<display::Animator> Animator() const { return m_Animator.Get(); }

  /// Applies one parameter's text to the animator by the parameter's type. Names it lacks are skipped.
  static void ApplyParameter(display::Animator& animator, const Parameter& parameter);

 protected:
  void Initialize() override;
  void Dispose() override;
  virtual void Action();

 private:
  bool IsBound(const display::AnimatorState& state) const;
  bool CurrentIsBound() const;
  void SetParameters();
  void ResetTriggers();
  void ModifyParameters();
  void HideAnimator();
  /// Run at the end of the frame after a bound state was left: each acts only when no bound state followed it.
  void CheckAndOver();
  void CheckAndHideAnimator();
  void LeaveUsers();
  void OnControllerLoaded(Ref<display::AnimatorController> controller);

  Weak<display::Animator> m_Animator;
  bool m_Initialized = false;
  bool m_ForceFire = false;
  bool m_WaitModifyParameter = false;
  uint64_t m_Life = 0;  // one per Initialize: a load that comes back for an earlier life does nothing
};

}  // namespace fight_scene::effect
