#include "project/fight/sprite_effects/sprite_variable_effects.h"

#include "fight_scene/ability/by_attack.h"
#include "fight_scene/fight.h"
#include "project/fight/sprite/sprite_alive.h"

namespace project {

bool FightEffectSetSpriteVariableForBool::Fire(int64_t nowTime) {
  SetSpriteVariable(targetValue);
  return FightEffect::Fire(nowTime);
}

bool FightEffectSetSpriteVariableForBool::Over() {
  if (!FightEffect::Over()) return false;
  SetSpriteVariable(!targetValue);
  return true;
}

void FightEffectSetSpriteVariableForBool::SetSpriteVariable(bool value) {
  const Ptr<fight_scene::Fight> fight = Fight();
  if (const Ptr<SpriteAlive> sprite = fight ? As<SpriteAlive>(fight->CustomData()) : nullptr)
    sprite->SetVariable(variableId, value);
}

/// Sets the variable when its fight hits something; a new hit first ends the run of the last one.
class FightEffectSetSpriteVariableForBoolByAttack
    : public fight_scene::effect::ByAttackGate<FightEffectSetSpriteVariableForBool> {
  REFLECTED(FightEffectSetSpriteVariableForBoolByAttack);

 public:
  void AttackBegin(Ptr<fight_scene::Fight> target) override {
    Over();
    ByAttackGate::AttackBegin(target);
  }
};

/// Sets the variable when its fight is hit; a new hit first ends the run of the last one.
class FightEffectSetSpriteVariableForBoolByAttacked
    : public fight_scene::effect::ByAttackedGate<FightEffectSetSpriteVariableForBool, true> {
  REFLECTED(FightEffectSetSpriteVariableForBoolByAttacked);
};

DESCRIBE(FightEffectSetSpriteVariableForBool, "Fight.Effect")
    .Menu("基础效果-设置精灵变量-布尔值")
    .Field(FIELD(targetValue), "目标布尔值")
    .Field(FIELD(variableId), "精灵变量");
DESCRIBE(FightEffectSetSpriteVariableForBoolByAttacked, "Fight.Effect")
    .Menu("基础效果-设置精灵变量-布尔值[通过被攻击]");
DESCRIBE(FightEffectSetSpriteVariableForBoolByAttack, "Project.Fight.Effect")
    .Menu("基础效果-设置精灵变量-布尔值[通过击中精灵]");

}  // namespace project
