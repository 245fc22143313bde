// The animator bindings: one state or several, fired by their container or by attack pairings.
#include "fight/effect/animator_bindings.h"
#include "fight/effect/by_attack.h"

namespace fight::effect {

// Turns the single stateName into the list m_StateNames before the base's Initialize runs.
// Clearing first keeps a repeated call from adding the name twice; an empty name leaves the list
// empty.
void FightEffectAnimatorBinding::Initialize() {
  m_StateNames.clear();
  if (!stateName.empty()) m_StateNames.push_back(stateName);
  FightEffectAnimatorBindingBase::Initialize();
}

// Adds only its reflection entry; the behaviour comes from the gate template and the single
// binding it is given.
class FightEffectAnimatorBindingByAttack : public ByAttackGate<FightEffectAnimatorBinding> {
  REFLECTED(FightEffectAnimatorBindingByAttack);
};

class FightEffectAnimatorBindingByAttacked : public ByAttackedGate<FightEffectAnimatorBinding, true> {
  REFLECTED(FightEffectAnimatorBindingByAttacked);
};

// The same gate around the binding that takes several states.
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
// Differs from the description above in stateNames, which stands in place of stateName; the other
// three fields are the same.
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
