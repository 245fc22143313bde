// Bases of the effects that fire only from their fight's attack pairings, not when their container fires.
#pragma once

#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/common.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"

namespace fight_scene::effect {

/// Fires only while an occasion of the fight calls it, not when its container fires: the gate is open for the length
/// of that call. A leaf may say what a fire through the gate does.
template <class Base>
class AttackGate : public Base {
 public:
  bool Fire(int64_t nowTime) override { return m_Open && FireThroughGate(nowTime); }

 protected:
  virtual bool FireThroughGate(int64_t nowTime) { return Base::Fire(nowTime); }
  /// Opens the gate and fires; with `once`, not while a fire through the open gate is under way.
  void FireOnOccasion(bool once) {
    if (once && m_Open) return;
    m_Open = true;
    ScopeExit close([this] { m_Open = false; });
    Fire(orvanta::Time::NowMillisecond());
  }
  void Dispose() override {
    Base::Dispose();
    m_Open = false;
  }

 private:
  bool m_Open = false;
};

/// The gate over any family of effects, opened when the fight's attack begins:
/// `class X : public ByAttackGate<FightEffectAnimatorBinding>`.
template <class Base>
class ByAttackGate : public AttackGate<Base>, public IAttack {
 public:
  void AttackBegin(Ptr<fight_scene::Fight> target) override { this->FireOnOccasion(false); }
  void AttackEnd(Ptr<fight_scene::Fight> target) override {}
};

/// Opened when the fight is attacked. With `kRestart`, a new attack ends the run in progress and fires again; without,
/// a second pairing that begins inside the first does not fire it again.
template <class Base, bool kRestart>
class ByAttackedGate : public AttackGate<Base>, public IAttacked {
 public:
  void AttackedBegin(Ptr<fight_scene::Fight> attacker) override {
    if (kRestart) this->Over();
    this->FireOnOccasion(!kRestart);
  }
  void AttackedEnd(Ptr<fight_scene::Fight> attacker) override {}
};

/// Fires when its fight's attack begins. A leaf says what firing does in FireByAttack.
class FightEffectByAttack : public ByAttackGate<FightEffect> {
  REFLECTED(FightEffectByAttack);

 protected:
  virtual bool FireByAttack(int64_t nowTime) { return FightEffect::Fire(nowTime); }

 private:
  bool FireThroughGate(int64_t nowTime) final { return FireByAttack(nowTime); }
};

/// Fires when its fight is attacked; a second pairing that begins inside the first does not fire it again.
class FightEffectByAttacked : public ByAttackedGate<FightEffect, false> {
  REFLECTED(FightEffectByAttacked);

 protected:
  virtual bool FireByAttacked(int64_t nowTime) { return FightEffect::Fire(nowTime); }

 private:
  bool FireThroughGate(int64_t nowTime) final { return FireByAttacked(nowTime); }
};

}  // namespace fight_scene::effect
