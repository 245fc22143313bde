/*
 * Switches a boolean variable of the fight's SpriteAlive while an effect runs: Fire writes
 * targetValue, and the Over that ends the run writes its opposite. The two derived effects fire
 * from the fight's hit callbacks, through a flag that is up only inside AttackBegin or
 * AttackedBegin, so a Fire from elsewhere is refused. Both call Over before Fire, so the closing
 * write of the last run comes first.
 */
#include "project/fight/effect/sprite_variable_effects.h"

#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "project/fight/sprite/sprite_alive.h"

namespace project {

bool FightEffectSetSpriteVariableForBool::Fire(int64_t nowTime) {
  SetSpriteVariable(targetValue);
  return FightEffect::Fire(nowTime);
}

bool FightEffectSetSpriteVariableForBool::Over() {
  // Only an Over that really ended a run writes. The value from before the run is not kept: with
  // targetValue false the variable ends as true, whatever it was.
  if (!FightEffect::Over()) return false;
  SetSpriteVariable(!targetValue);
  return true;
}

void FightEffectSetSpriteVariableForBool::SetSpriteVariable(bool value) {
  const Ptr<fight::Fight> fight = Fight();
  // A missing fight, or custom data that is no SpriteAlive, skips the write only; the effect
  // itself still fires or ends.
  if (const Ptr<SpriteAlive> sprite = fight ? As<SpriteAlive>(fight->CustomData()) : nullptr)
    sprite->SetVariable(variableId, value);
}

/// Sets the variable when its fight hits something; a new hit first ends the run of the last one.
class FightEffectSetSpriteVariableForBoolByAttack : public FightEffectSetSpriteVariableForBool, public fight::IAttack {
  REFLECTED(FightEffectSetSpriteVariableForBoolByAttack);

 public:
  bool Fire(int64_t nowTime) override { return m_AttackState && FightEffectSetSpriteVariableForBool::Fire(nowTime); }
  void AttackBegin(Ptr<fight::Fight>) override {
    // After Fire, this call's write of !targetValue would undo the new value.
    Over();
    m_AttackState = true;
    ScopeExit clear([this] { m_AttackState = false; });
    Fire(orvanta::Time::NowMillisecond());
  }
  void AttackEnd(Ptr<fight::Fight>) override {}

 protected:
  void Dispose() override { m_AttackState = false; }

 private:
  bool m_AttackState = false;
};

/// Sets the variable when its fight is hit; a new hit first ends the run of the last one.
class FightEffectSetSpriteVariableForBoolByAttacked : public FightEffectSetSpriteVariableForBool,
                                                      public fight::IAttacked {
  REFLECTED(FightEffectSetSpriteVariableForBoolByAttacked);

 public:
  bool Fire(int64_t nowTime) override {
    if (!m_AttackedState) return false;
    SetSpriteVariable(targetValue);
    return FightEffect::Fire(nowTime);
  }
  void AttackedBegin(Ptr<fight::Fight>) override {
    Over();
    m_AttackedState = true;
    ScopeExit clear([this] { m_AttackedState = false; });
    Fire(orvanta::Time::NowMillisecond());
  }
  void AttackedEnd(Ptr<fight::Fight>) override {}

 private:
  bool m_AttackedState = false;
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
