// The animator bindings: one state or several, fired by their container or by attack pairings.
#include "fight_scene/ability/animator_bindings.h"
#include "fight_scene/ability/by_attack.h"
#include "fight_scene/drawer_attributes.h"

namespace fight_scene::effect {

// The list is rebuilt before the base starts loading, because the load's callback may act on the
// names. Clearing it first keeps a second Initialize from adding the name twice. An empty
// stateName leaves the list empty, and Fire then refuses.
void FightEffectAnimatorBinding::Initialize() {
  m_StateNames.clear();
  if (!stateName.empty()) m_StateNames.push_back(stateName);
  FightEffectAnimatorBindingBase::Initialize();
}

// Fire is virtual, so the forced fire in OnStateEnter meets the gate as well: while it is shut,
// entering the bound state does not start this effect.
class FightEffectAnimatorBindingByAttack : public ByAttackGate<FightEffectAnimatorBinding> {
  REFLECTED(FightEffectAnimatorBindingByAttack);
};

// With the restart argument true, each new attack calls Over before firing, so the run in progress
// is ended rather than tested for self-interruption.
class FightEffectAnimatorBindingByAttacked : public ByAttackedGate<FightEffectAnimatorBinding, true> {
  REFLECTED(FightEffectAnimatorBindingByAttacked);
};

class FightEffectAnimatorBindingsByAttack : public ByAttackGate<FightEffectAnimatorBindings> {
  REFLECTED(FightEffectAnimatorBindingsByAttack);
};

// Over is called here too, whichever of the bound states is current.
class FightEffectAnimatorBindingsByAttacked : public ByAttackedGate<FightEffectAnimatorBindings, true> {
  REFLECTED(FightEffectAnimatorBindingsByAttacked);
};

DESCRIBE(FightEffectAnimatorBinding, "Fight.Effect")
    .Menu("基础效果-状态机绑定")
    .Field(FIELD(stateName), "状态名称", fight_scene::drawer::AnimatorStateNameAttribute{"animatorAsset", "layer"})
    .Field(FIELD(allInterruptBySelf), "允许被自己打断",
           fight_scene::drawer::AnimatorStateNotLoopAttribute{"animatorAsset", "stateName"})
    .Field(FIELD(hideOnOver), "结束后隐藏动画节点", fight_scene::drawer::AnimatorIsMainAttribute{"animatorAsset"})
    .Field(FIELD(parameters), "状态参数");
DESCRIBE(FightEffectAnimatorBindings, "Fight.Effect")
    .Menu("基础效果-状态机绑定（多个状态）")
    .Field(FIELD(allInterruptBySelf), "允许被自己打断",
           fight_scene::drawer::AnimatorStateNotLoopAttribute{"animatorAsset", "stateNames"})
    .Field(FIELD(hideOnOver), "结束后隐藏动画节点", fight_scene::drawer::AnimatorIsMainAttribute{"animatorAsset"})
    .Field(FIELD(stateNames), fight_scene::drawer::AnimatorStateNameAttribute{"animatorAsset", "layer"})
    .Field(FIELD(parameters), "状态参数");
// The four gated classes describe no fields of their own; they differ from their bases only in
// what opens the gate.
DESCRIBE(FightEffectAnimatorBindingByAttack, "Fight.Effect").Menu("基础效果-状态机绑定[通过击中其它战斗对象]");
DESCRIBE(FightEffectAnimatorBindingByAttacked, "Fight.Effect").Menu("基础效果-状态机绑定[通过被攻击]");
DESCRIBE(FightEffectAnimatorBindingsByAttack, "Fight.Effect")
    .Menu("基础效果-状态机绑定[通过击中其它战斗对象]（多个状态）");
DESCRIBE(FightEffectAnimatorBindingsByAttacked, "Fight.Effect").Menu("基础效果-状态机绑定[通过被攻击]（多个状态）");

}  // namespace fight_scene::effect
