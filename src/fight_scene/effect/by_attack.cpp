#include "fight_scene/effect/by_attack.h"

#include "orvanta/time/time.h"

namespace fight::effect {

DESCRIBE(FightEffectByAttack, "Fight.Effect");
DESCRIBE(FightEffectByAttacked, "Fight.Effect");

void FightEffectByAttack::AttackBegin(Ptr<fight::Fight> target) {
  m_AttackState = true;
  ScopeExit clear([this] { m_AttackState = false; });
  Fire(orvanta::Time::NowMillisecond());
}

void FightEffectByAttacked::AttackedBegin(Ptr<fight::Fight> attacker) {
  if (m_AttackedState) return;
  m_AttackedState = true;
  ScopeExit clear([this] { m_AttackedState = false; });
  Fire(orvanta::Time::NowMillisecond());
}

}  // namespace fight::effect
