// Bases of the effects that fire only from their fight's attack pairings, not when their container fires.
#pragma once

#include "fight_scene/effect/fight_effect.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"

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
  void Dispose() override { m_AttackedState = false; }

 private:
  bool m_AttackedState = false;
};

/// The same gates over any family of effects: `class X : public ByAttackGate<FightEffectAnimatorBinding>`.
template <class Base>
class ByAttackGate : public Base, public IAttack {
 public:
  bool Fire(int64_t nowTime) override { return m_AttackState && Base::Fire(nowTime); }
  void AttackBegin(Ptr<fight::Fight> target) override {
    m_AttackState = true;
    ScopeExit clear([this] { m_AttackState = false; });
    Fire(orvanta::Time::NowMillisecond());
  }
  void AttackEnd(Ptr<fight::Fight> target) override {}

 protected:
  void Dispose() override {
    Base::Dispose();
    m_AttackState = false;
  }

 private:
  bool m_AttackState = false;
};

/// With `kRestart`, a new attack ends the run in progress and fires again; without, it is ignored while one fires.
template <class Base, bool kRestart>
class ByAttackedGate : public Base, public IAttacked {
 public:
  bool Fire(int64_t nowTime) override { return m_AttackedState && Base::Fire(nowTime); }
  void AttackedBegin(Ptr<fight::Fight> attacker) override {
    if (kRestart) {
      this->Over();
    } else if (m_AttackedState) {
      return;
    }
    m_AttackedState = true;
    ScopeExit clear([this] { m_AttackedState = false; });
    Fire(orvanta::Time::NowMillisecond());
  }
  void AttackedEnd(Ptr<fight::Fight> attacker) override {}

 protected:
  void Dispose() override {
    Base::Dispose();
    m_AttackedState = false;
  }

 private:
  bool m_AttackedState = false;
};

}  // namespace fight::effect
