// The game's structural effects: re-firing another ability at an interval, a global flag held while firing, and the
// marker of player buffs built from tables.
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "project/fight/sprite_effects/player_buff_tid.h"

namespace project {

using fight_scene::container::Ability;
using fight_scene::effect::FightEffect;

/// Fires an ability of the same fight, and again `interval` ms after each of its ends, for as long as this effect
/// exists or until the ability refuses.
class FightEffectFireAbilitySequential : public FightEffect {
  REFLECTED(FightEffectFireAbilitySequential);

 public:
  uint32_t abilityId = 0;
  /// Milliseconds.
  uint32_t interval = 0;

  bool Fire(int64_t nowTime) override {
    if (!CanFire() || !m_Ability) return false;
    FightEffect::Fire(nowTime);
    Ref<Ability>(m_Ability.Get())->Fire(orvanta::Time::NowMillisecond());
    return true;
  }

 protected:
  void Initialize() override {
    Ptr<fight_scene::Fight> fight = Fight();
    m_Ability = fight ? fight_scene::FindById(fight->AbilityList(), abilityId) : nullptr;
    if (Ptr<Ability> ability = m_Ability.Get()) {
      ability->OverEvent.Add(this, &FightEffectFireAbilitySequential::OnAbilityOver);
      ability->CancelEvent.Add(this, &FightEffectFireAbilitySequential::OnAbilityCancel);
    }
  }
  void Dispose() override {
    if (Ptr<Ability> ability = m_Ability.Get()) {
      ability->OverEvent.Remove(this, &FightEffectFireAbilitySequential::OnAbilityOver);
      ability->CancelEvent.Remove(this, &FightEffectFireAbilitySequential::OnAbilityCancel);
    }
    for (uint32_t timer : m_Timers) orvanta::TimerManager::Remove(timer);
    m_Timers.clear();
    m_Ability.Reset();
  }

 private:
  void OnAbilityOver(Ptr<Ability>) { Schedule("FightEffectFireAbilitySequential.OnAbilityOver"); }
  void OnAbilityCancel(Ptr<Ability>) { Schedule("FightEffectFireAbilitySequential.OnAbilityCancel"); }
  void Schedule(orvanta::ProfilerTag tag) {
    if (!m_Ability) return;
    std::erase_if(m_Timers, [](uint32_t timer) { return !orvanta::TimerManager::IsRunning(timer); });
    // The timer holds this effect weakly, and fires only while it still has its ability.
    const uint32_t timer = orvanta::TimerManager::Add(
        nullptr, interval, interval, 1,
        [weak = Weak<FightEffectFireAbilitySequential>(this)](uint32_t) {
          Ref<FightEffectFireAbilitySequential> effect = weak.Lock();
          if (!effect || !effect->Fight()) return;
          if (Ref<Ability> ability = effect->m_Ability.Lock()) ability->Fire(orvanta::Time::NowMillisecond());
        },
        tag);
    if (timer != 0) m_Timers.push_back(timer);
  }

  Weak<Ability> m_Ability;
  std::vector<uint32_t> m_Timers;
};

/// Sets a global boolean for as long as it fires, and puts the former value back at its end or cancel.
class FightEffectGlobalVariableBoolean : public FightEffect {
  REFLECTED(FightEffectGlobalVariableBoolean);

 public:
  int64_t variableId = 0;
  bool value = false;

  bool Fire(int64_t nowTime) override {
    FightEffect::Fire(nowTime);
    if (auto variable = Variable()) {
      m_Value = variable->Value();
      variable->SetValue(value);
      m_Changed = true;
    }
    return true;
  }
  /// A cancel restores too, but the effect may go on firing with its parent, and its end restores again.
  bool Over() override {
    if (!FightEffect::Over()) return false;
    m_Changed = false;
    return true;
  }

 protected:
  /// Only a value that this effect wrote: a variable that appeared after the fire keeps its own.
  void UndoFire() override {
    if (auto variable = Variable(); variable && m_Changed) variable->SetValue(m_Value);
  }

 private:
  Ref<Boolean> Variable() const { return As<Boolean>(GlobalVariable::GetVariable(variableId)); }

  bool m_Value = false;
  /// Whether its last fire wrote the variable.
  bool m_Changed = false;
};

DESCRIBE(FightEffectFireAbilitySequential, "Project.Fight.Effect")
    .Menu("基础效果-释放技能-持续多次")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(abilityId), "技能编号", fight_scene::drawer::AbilityAttribute{},
           fight_scene::drawer::NonBuffSerializedAttribute{})
    .Field(FIELD(interval), "释放间隔（毫秒）");
DESCRIBE(FightEffectGlobalVariableBoolean, "Project.Fight.Effect")
    .Menu("基础效果-全局变量[布尔值]")
    .Field(FIELD(variableId), "全局变量", GlobalVariableIdAttribute{})
    .Field(FIELD(value), "全局变量值");
DESCRIBE(FightBuffEffectPlayerBuffTid, "Project.Fight.Effect").With(fight_scene::drawer::DisallowMultipleAttribute{});

}  // namespace project
