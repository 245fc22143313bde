// The animator bindings: one state or several, fired by their container or by attack pairings.
#include "fight/effect/animator_binding.h"
#include "fight/effect/by_attack.h"

namespace fight::effect {

/// One state.
class FightEffectAnimatorBinding : public FightEffectAnimatorBindingBase {
  REFLECTED(FightEffectAnimatorBinding);

 public:
  std::string stateName;
  bool allInterruptBySelf = false;
  bool hideOnOver = false;
  std::vector<Parameter> parameters;

  bool AllInterruptBySelf() const override { return allInterruptBySelf; }
  bool HideOnOver() const override { return hideOnOver; }
  std::span<const std::string> StateNames() const override { return m_StateNames; }
  std::span<const Parameter> Parameters() const override { return parameters; }

 protected:
  void Initialize() override {
    m_StateNames.clear();
    if (!stateName.empty()) m_StateNames.push_back(stateName);
    FightEffectAnimatorBindingBase::Initialize();
  }

 private:
  std::vector<std::string> m_StateNames;
};

/// Several states: moving from one to another does not end it.
class FightEffectAnimatorBindings : public FightEffectAnimatorBindingBase {
  REFLECTED(FightEffectAnimatorBindings);

 public:
  bool allInterruptBySelf = false;
  bool hideOnOver = false;
  std::vector<std::string> stateNames{std::string()};
  std::vector<Parameter> parameters;

  bool AllInterruptBySelf() const override { return allInterruptBySelf; }
  bool HideOnOver() const override { return hideOnOver; }
  std::span<const std::string> StateNames() const override { return stateNames; }
  std::span<const Parameter> Parameters() const override { return parameters; }
};

class FightEffectAnimatorBindingByAttack : public ByAttackGate<FightEffectAnimatorBinding> {
  REFLECTED(FightEffectAnimatorBindingByAttack);
};

class FightEffectAnimatorBindingByAttacked : public ByAttackedGate<FightEffectAnimatorBinding, true> {
  REFLECTED(FightEffectAnimatorBindingByAttacked);
};

class FightEffectAnimatorBindingsByAttack : public ByAttackGate<FightEffectAnimatorBindings> {
  REFLECTED(FightEffectAnimatorBindingsByAttack);
};

class FightEffectAnimatorBindingsByAttacked : public ByAttackedGate<FightEffectAnimatorBindings, true> {
  REFLECTED(FightEffectAnimatorBindingsByAttacked);
};

DESCRIBE(FightEffectAnimatorBinding, "Fight.Effect")
    .Field(FIELD(stateName), "状态名称")
    .Field(FIELD(allInterruptBySelf), "允许被自己打断")
    .Field(FIELD(hideOnOver), "结束后隐藏动画节点")
    .Field(FIELD(parameters), "状态参数");
DESCRIBE(FightEffectAnimatorBindings, "Fight.Effect")
    .Field(FIELD(allInterruptBySelf), "允许被自己打断")
    .Field(FIELD(hideOnOver), "结束后隐藏动画节点")
    .Field(FIELD(stateNames))
    .Field(FIELD(parameters), "状态参数");
DESCRIBE(FightEffectAnimatorBindingByAttack, "Fight.Effect");
DESCRIBE(FightEffectAnimatorBindingByAttacked, "Fight.Effect");
DESCRIBE(FightEffectAnimatorBindingsByAttack, "Fight.Effect");
DESCRIBE(FightEffectAnimatorBindingsByAttacked, "Fight.Effect");

}  // namespace fight::effect
