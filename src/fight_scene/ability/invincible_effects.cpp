// Invincibility through the fight's hook: for the life of the ability, or for a fixed time.
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"
#include "orvanta/timer/timer_manager.h"

namespace fight_scene::effect {

/// On from a fire that succeeds to the matching end.
class FightEffectInvincible : public FightEffect {
  REFLECTED(FightEffectInvincible);

 public:
  bool Fire(int64_t nowTime) override {
    if (!CanFire()) return false;
    if (Ptr<fight_scene::Fight> fight = Fight()) fight->SetInvincible(true);
    return FightEffect::Fire(nowTime);
  }
  bool Over() override {
    if (!FightEffect::Over()) return false;
    if (Ptr<fight_scene::Fight> fight = Fight()) fight->SetInvincible(false);
    return true;
  }
};

/// Ends itself `duration` ms after it fired. The timer belongs to that run: an earlier end removes it.
class FightEffectInvincibleByTime : public FightEffectInvincible {
  REFLECTED(FightEffectInvincibleByTime);

 public:
  /// Milliseconds.
  uint32_t duration = 0;

  bool Fire(int64_t nowTime) override {
    if (!FightEffectInvincible::Fire(nowTime)) return false;
    StopTimer();
    m_Timer = orvanta::TimerManager::Add(
        nullptr, duration, 0, 1,
        [weak = Weak<FightEffectInvincibleByTime>(this)](uint32_t) {
          Ref<FightEffectInvincibleByTime> effect = weak.Lock();
          if (!effect || !effect->Fight()) return;
          effect->m_Timer = 0;
          effect->Over();
        },
        "FightEffectInvincibleByTime.Fire");
    return true;
  }
  bool Over() override {
    StopTimer();
    return FightEffectInvincible::Over();
  }

 protected:
  void Dispose() override { StopTimer(); }

 private:
  void StopTimer() {
    if (m_Timer != 0) orvanta::TimerManager::Remove(std::exchange(m_Timer, 0));
  }

  uint32_t m_Timer = 0;
};

DESCRIBE(FightEffectInvincible, "Fight.Effect")
    .Menu("基础效果-无敌（整个技能生命周期）")
    .With(fight_scene::drawer::DisallowMultipleAttribute{});
DESCRIBE(FightEffectInvincibleByTime, "Fight.Effect")
    .Menu("基础效果-无敌（固定时间）")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(duration), "持续时间");

}  // namespace fight_scene::effect
