// The animator bindings of one state and of several.
#pragma once

#include "fight_scene/ability/animator_binding.h"
#include "fight_scene/common.h"

namespace fight_scene::effect {

/// One state.
class FightEffectAnimatorBinding : public FightEffectAnimatorBindingBase {
  REFLECTED(FightEffectAnimatorBinding);

 public:
  std::string stateName;
  // Lets a fire restart the effect while it runs, except in a looping bound state.
  bool allInterruptBySelf = false;
  // Has no effect on a main binding, because HideAnimator returns early for it.
  bool hideOnOver = false;
  std::vector<Parameter> parameters;

  bool AllInterruptBySelf() const override { return allInterruptBySelf; }
  bool HideOnOver() const override { return hideOnOver; }
  std::span<const std::string> StateNames() const override { return m_StateNames; }
  std::span<const Parameter> Parameters() const override { return parameters; }

 protected:
  void Initialize() override;

 private:
  // Holds stateName as a list of one, or none if it is empty, so that StateNames can return a
  // span. It is filled in Initialize; a later change of stateName is not seen until the next one.
  std::vector<std::string> m_StateNames;
};

/// Several states: moving from one to another does not end it.
class FightEffectAnimatorBindings : public FightEffectAnimatorBindingBase {
  REFLECTED(FightEffectAnimatorBindings);

 public:
  bool allInterruptBySelf = false;
  bool hideOnOver = false;
  // The initial empty entry matches no state, yet it counts in the size that OnStateExit tests.
  std::vector<std::string> stateNames{std::string()};
  std::vector<Parameter> parameters;

  bool AllInterruptBySelf() const override { return allInterruptBySelf; }
  bool HideOnOver() const override { return hideOnOver; }
  std::span<const std::string> StateNames() const override { return stateNames; }
  std::span<const Parameter> Parameters() const override { return parameters; }
};

}  // namespace fight_scene::effect
