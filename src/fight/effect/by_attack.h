// Bases of the effects that fire only from their fight's attack pairings, not when their container fires.
#pragma once

#include "fight/effect/fight_effect.h"
#include "fight/fight.h"

namespace fight::effect {

/// Fires when its fight's attack begins. A leaf says what firing does in FireByAttack.
class FightEffectByAttack : public FightEffect, public IAttack {
  REFLECTED(FightEffectByAttack);

 public:
  bool Fire(int64_t nowTime) override { return m_AttackState && FireByAttack(nowTime); }
  void AttackBegin(Ptr<fight::Fight> target) override;
  void AttackEnd(Ptr<fight::Fight> target) override {}

 protected:
  virtual bool FireByAttack(int64_t nowTime) { return FightEffect::Fire(nowTime); }
  void Initialize() override {}
  void Dispose() override { m_AttackState = false; }

 private:
  bool m_AttackState = false;
};

/// Fires when its fight is attacked; a second pairing that begins inside the first does not fire it again.
class FightEffectByAttacked : public FightEffect, public IAttacked {
  REFLECTED(FightEffectByAttacked);

 public:
  bool Fire(int64_t nowTime) override { return m_AttackedState && FireByAttacked(nowTime); }
  void AttackedBegin(Ptr<fight::Fight> attacker) override;
  void AttackedEnd(Ptr<fight::Fight> attacker) override {}

 protected:
  virtual bool FireByAttacked(int64_t nowTime) { return FightEffect::Fire(nowTime); }
  void Initialize() override {}
  void Dispose() override { m_AttackedState = false; }

 private:
  bool m_AttackedState = false;
};

}  // namespace fight::effect
