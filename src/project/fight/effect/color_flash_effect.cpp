// The colour flash that a hit starts afresh.
#include "fight_scene/effect/color_effects.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "project/common.h"

namespace project {

/// Each hit on its fight stops a running flash, gives the colours back and flashes again from the start.
class FightEffectDoColorFlashByAttacked : public fight::effect::FightEffectDoColorFlash, public fight::IAttacked {
  REFLECTED(FightEffectDoColorFlashByAttacked);

 public:
  Weak<fight::Fight> Attacker;
  bool AttackedBeginState = false;

  bool Fire(int64_t nowTime) override {
    if (!m_AttackedState) return false;
    return FightEffectDoColorFlash::Fire(nowTime);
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

DESCRIBE(FightEffectDoColorFlashByAttacked, "Fight.Effect").Menu("基础效果-闪烁[通过被攻击]");

}  // namespace project
