// The limits of the fight package. Each names what it watches by ids: of an ability of the same fight, or of effects
// of that ability or of its own container.
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/buff.h"
#include "fight_scene/ability/fight_limit.h"
#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"
#include "orvanta/timer/timer_manager.h"

namespace fight_scene::limit {

using container::Ability;
using effect::FightEffect;

namespace {

/// The first ability of the fight with that id.
Ptr<Ability> NamedAbility(Ptr<fight_scene::Fight> fight, uint32_t abilityId) {
  return fight ? FindById(fight->AbilityList(), abilityId) : nullptr;
}

/// The ability's effects whose ids are listed, in the ability's order.
void SelectEffects(Ptr<Ability> ability, const std::vector<uint32_t>& effectIds, std::vector<Weak<FightEffect>>& into) {
  into.clear();
  if (!ability) return;
  for (const auto& effect : ability->Effects())
    if (std::find(effectIds.begin(), effectIds.end(), effect->id) != effectIds.end()) into.emplace_back(effect);
}

/// hp × 100 ÷ maxHp in single precision, against `rate`.
bool HpTest(Ptr<fight_scene::Fight> fight, int32_t mode, float rate, std::optional<int64_t> hp = std::nullopt) {
  if (!fight || fight->MaxHp() < 1) return false;
  const float percentage = static_cast<float>(hp.value_or(fight->Hp())) * 100.0f / static_cast<float>(fight->MaxHp());
  return mode == 0 ? percentage >= rate : percentage < rate;
}

}  // namespace

/// Whether the named ability fires, or not.
class FightLimitAbilityFireState : public FightLimit {
  REFLECTED(FightLimitAbilityFireState);

 public:
  uint32_t abilityId = 0;
  bool fireState = false;

  bool Check() override {
    Ptr<Ability> ability = m_Ability.Get();
    return !ability || ability->FireState() == fireState;
  }

 protected:
  void Initialize() override { m_Ability = NamedAbility(Fight(), abilityId); }
  void Dispose() override { m_Ability.Reset(); }

 private:
  Weak<Ability> m_Ability;
};

/// A limit over some effects of the named ability.
class EffectsLimit : public FightLimit {
  REFLECTED(EffectsLimit);

 public:
  uint32_t abilityId = 0;
  std::vector<uint32_t> effectIds;

 protected:
  void Initialize() override { SelectEffects(NamedAbility(Fight(), abilityId), effectIds, m_EffectList); }
  void Dispose() override { m_EffectList.clear(); }
  bool AnyFiring() const {
    for (const auto& weak : m_EffectList)
      if (Ptr<FightEffect> effect = weak.Get(); effect && effect->FireState()) return true;
    return false;
  }

  std::vector<Weak<FightEffect>> m_EffectList;
};

class FightLimitAllEffectNotFired : public EffectsLimit {
  REFLECTED(FightLimitAllEffectNotFired);

 public:
  bool Check() override { return !AnyFiring(); }
};

class FightLimitAnyEffectFired : public EffectsLimit {
  REFLECTED(FightLimitAnyEffectFired);

 public:
  bool Check() override { return AnyFiring(); }
};

/// Of the listed sibling effects, only the first to fire takes effect in one run of the parent.
class FightLimitFirstEffect : public FightLimit {
  REFLECTED(FightLimitFirstEffect);

 public:
  std::vector<uint32_t> effectIds;

  bool Check() override { return true; }

 protected:
  void Initialize() override {
    HearParent([this](auto& event, auto handler) { event.Add(this, handler); });
    Ptr<ParentNode> parent = Parent();
    if (!parent) return;
    for (uint32_t id : effectIds) {
      auto effect = As<FightEffect>(parent->GetChild(id));
      if (!effect) continue;
      effect->FireEvent.Add(this, &FightLimitFirstEffect::OnFire);
      effect->AddExternalLimit(this, [weak = Weak<FightLimitFirstEffect>(this)](Ptr<FightEffect>) {
        Ptr<FightLimitFirstEffect> limit = weak.Get();
        return !limit || !limit->m_FightEffect.IsSet();
      });
      m_Watched.emplace_back(effect);
    }
  }
  void Dispose() override {
    HearParent([this](auto& event, auto handler) { event.Remove(this, handler); });
    for (const auto& weak : m_Watched) {
      if (Ptr<FightEffect> effect = weak.Get()) {
        effect->FireEvent.Remove(this, &FightLimitFirstEffect::OnFire);
        effect->RemoveExternalLimits(this);
      }
    }
    m_Watched.clear();
    m_FightEffect.Reset();
  }

 private:
  /// `change` adds or removes a handler: the parent's end, or its cancel, forgets the first effect.
  template <class Change>
  void HearParent(const Change& change) {
    Ptr<ParentNode> parent = Parent();
    if (auto ability = As<Ability>(parent)) {
      change(ability->CancelEvent, &FightLimitFirstEffect::OnAbilityReset);
      change(ability->OverEvent, &FightLimitFirstEffect::OnAbilityReset);
    } else if (auto effect = As<FightEffect>(parent)) {
      change(effect->CancelEvent, &FightLimitFirstEffect::OnEffectReset);
      change(effect->OverEvent, &FightLimitFirstEffect::OnEffectReset);
    }
  }
  void OnFire(Ptr<FightEffect> effect) { m_FightEffect = effect; }
  void OnAbilityReset(Ptr<Ability>) { m_FightEffect.Reset(); }
  void OnEffectReset(Ptr<FightEffect>) { m_FightEffect.Reset(); }

  Weak<FightEffect> m_FightEffect;
  std::vector<Weak<FightEffect>> m_Watched;
};

/// The HP percentage of the fight, at or above the rate, or below it.
class FightLimitHpRate : public FightLimit {
  REFLECTED(FightLimitHpRate);

 public:
  enum class Mode : int32_t { OverTop = 0, Under = 1 };

  Mode mode = Mode::OverTop;
  /// 0 to 100.
  float rate = 0;

  bool Check() override { return HpTest(Fight(), static_cast<int32_t>(mode), rate); }
};

/// Acts when any of the effects that `Select` finds starts, or ends.
template <bool kOnStart, class Base>
class OnAnyEffect : public Base {
 protected:
  void Initialize() override {
    Select(m_EffectList);
    for (const auto& weak : m_EffectList)
      if (Ptr<FightEffect> effect = weak.Get()) Heard(*effect).Add(this, &OnAnyEffect::OnEffect);
  }
  void Dispose() override {
    Base::Dispose();
    for (const auto& weak : m_EffectList)
      if (Ptr<FightEffect> effect = weak.Get()) Heard(*effect).Remove(this, &OnAnyEffect::OnEffect);
    m_EffectList.clear();
  }
  /// Fills `into` afresh.
  virtual void Select(std::vector<Weak<FightEffect>>& into) const = 0;
  virtual void Act() = 0;

 private:
  static auto& Heard(FightEffect& effect) { return kOnStart ? effect.FireEvent : effect.OverEvent; }
  void OnEffect(Ptr<FightEffect>) { Act(); }

  std::vector<Weak<FightEffect>> m_EffectList;
};

/// Starts its effect after any listed sibling ends, or starts.
template <bool kOnStart>
class WaitAnyEffect : public OnAnyEffect<kOnStart, FightLimitWait> {
 public:
  std::vector<uint32_t> effectIds;

  bool Check() override { return false; }  // the effect fires only when released

 protected:
  void Select(std::vector<Weak<FightEffect>>& into) const override {
    Ptr<ParentNode> container = this->Parent();
    if (auto effect = As<FightEffect>(container)) container = effect->Parent();
    into.clear();
    if (!container) return;
    for (uint32_t id : effectIds)
      if (auto effect = As<FightEffect>(container->GetChild(id))) into.emplace_back(effect);
  }
  void Act() override {
    Ref<WaitAnyEffect> keep(this);
    if (Ptr<FightEffect> owner = this->ParentEffect())
      if (Ptr<Ability> ability = owner->ParentAbility()) ability->WaitEffect(owner);
    this->WaitOver();
  }
};

class FightLimitWaitAnyEffectOver : public WaitAnyEffect<false> {
  REFLECTED(FightLimitWaitAnyEffectOver);
};

class FightLimitWaitAnyEffectStart : public WaitAnyEffect<true> {
  REFLECTED(FightLimitWaitAnyEffectStart);
};

/// Acts when the HP percentage comes to meet its condition: on the crossing, not while it holds.
template <class Base>
class HpRateCrossing : public Base {
 public:
  FightLimitHpRate::Mode mode = FightLimitHpRate::Mode::OverTop;
  float rate = 0;

  bool Check() override { return HpTest(this->Fight(), static_cast<int32_t>(mode), rate); }

 protected:
  void Initialize() override {
    for (const Ref<Int64>& value : Watched()) value->OnValueChanged.Add(this, &HpRateCrossing::OnChange);
  }
  void Dispose() override {
    Base::Dispose();
    for (const Ref<Int64>& value : Watched()) value->OnValueChanged.Remove(this, &HpRateCrossing::OnChange);
  }
  virtual void Act() = 0;

 private:
  std::vector<Ref<Int64>> Watched() const {
    std::vector<Ref<Int64>> values;
    Ptr<fight_scene::Fight> fight = this->Fight();
    if (!fight || !fight->HpGetter) return values;
    for (const auto& map : {fight->Attr().AttributeMap, fight->Attr().MaxAttributeMap})
      if (Ref<Int64> value = fight->HpGetter(*map)) values.push_back(value);
    return values;
  }
  void OnChange(Ptr<Object>, const int64_t& oldValue, const int64_t& newValue) {
    Ptr<fight_scene::Fight> fight = this->Fight();
    if (!fight || fight->MaxHp() < 1) return;
    const auto modeNumber = static_cast<int32_t>(mode);
    if (HpTest(fight, modeNumber, rate, oldValue)) return;
    if (HpTest(fight, modeNumber, rate, newValue)) Act();
  }
};

class FightLimitWaitHpRate : public HpRateCrossing<FightLimitWait> {
  REFLECTED(FightLimitWaitHpRate);

 protected:
  void Act() override { WaitOver(); }
};

class FightLimitAbortHpRate : public HpRateCrossing<FightLimitAbort> {
  REFLECTED(FightLimitAbortHpRate);

 protected:
  void Act() override { Abort(); }
};

/// Acts `time` ms after its effect fires; the effect's end stops the clock.
template <class Base>
class AfterFire : public Base {
 public:
  uint32_t time = 0;

  bool Check() override { return true; }

 protected:
  void Initialize() override {
    if (Ptr<FightEffect> effect = this->ParentEffect()) {
      effect->FireEvent.Add(this, &AfterFire::OnFire);
      effect->OverEvent.Add(this, &AfterFire::OnOver);
    }
  }
  void Dispose() override {
    Base::Dispose();
    StopTimer();
    if (Ptr<FightEffect> effect = this->ParentEffect()) {
      effect->FireEvent.Remove(this, &AfterFire::OnFire);
      effect->OverEvent.Remove(this, &AfterFire::OnOver);
    }
  }
  virtual void Act() = 0;
  virtual const char* Tag() const = 0;

 private:
  void OnFire(Ptr<FightEffect> effect) {
    // A fire while the clock runs leaves it running: the release still comes `time` ms after the first fire, and the
    // effect's end stops the one clock there is. An effect that ends while it waits to finish its fire says nothing
    // of its end, and may finish that wait after it: such a fire starts no clock, and a clock whose run has ended
    // since gives way to the new run's.
    if (time == 0 || !effect->FireState()) return;
    if (m_Timer != 0 && effect->OverTime() == m_RunOver) return;
    StopTimer();
    m_RunOver = effect->OverTime();
    // The timer holds the limit weakly: a limit that has left its fight does nothing. The act may fire the effect
    // again, within the clock's own run, so that the clock stopped after it is still this one: one release a fire.
    m_Timer = orvanta::TimerManager::Add(
        nullptr, time, time, 1,
        [weak = Weak<AfterFire>(this)](uint32_t) {
          Ref<AfterFire> limit = weak.Lock();
          if (!limit) return;
          if (limit->Fight() && limit->InRun()) limit->Act();
          limit->StopTimer();
        },
        orvanta::ProfilerTag::Of(Tag()));
  }
  void OnOver(Ptr<FightEffect>) { StopTimer(); }
  void StopTimer() {
    if (m_Timer != 0) orvanta::TimerManager::Remove(std::exchange(m_Timer, 0));
  }
  /// The run that started the clock has not ended.
  bool InRun() const {
    Ptr<FightEffect> effect = this->ParentEffect();
    return effect && effect->OverTime() == m_RunOver;
  }

  uint32_t m_Timer = 0;
  /// The effect's end time when the clock started.
  int64_t m_RunOver = 0;
};

class FightLimitWaitTime : public AfterFire<FightLimitWait> {
  REFLECTED(FightLimitWaitTime);

 protected:
  void Act() override { WaitOver(); }
  const char* Tag() const override { return "FightLimitWaitTime.OnFire"; }
};

class FightLimitAbortTime : public AfterFire<FightLimitAbort> {
  REFLECTED(FightLimitAbortTime);

 protected:
  void Act() override {
    if (Ptr<FightEffect> effect = ParentEffect(); effect && effect->FireState()) Abort();
  }
  const char* Tag() const override { return "FightLimitAbortTime.OnFire"; }
};

/// Ends its effect as soon as any selected effect of the named ability starts, or ends.
template <bool kOnStart>
class AbortAnyEffect : public OnAnyEffect<kOnStart, FightLimitAbort> {
 public:
  uint32_t abilityId = 0;
  std::vector<uint32_t> effectIds;

  bool Check() override { return true; }

 protected:
  void Select(std::vector<Weak<FightEffect>>& into) const override {
    SelectEffects(NamedAbility(this->Fight(), abilityId), effectIds, into);
  }
  void Act() override { this->Abort(); }
};

class FightLimitAbortAnyEffectFired : public AbortAnyEffect<true> {
  REFLECTED(FightLimitAbortAnyEffectFired);
};

class FightLimitAbortAnyEffectOver : public AbortAnyEffect<false> {
  REFLECTED(FightLimitAbortAnyEffectOver);
};

DESCRIBE(FightLimitAbilityFireState, "Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Container.Ability", "Fight.Effect.FightEffect"}})
    .Field(FIELD(abilityId), fight_scene::drawer::AbilityAttribute{})
    .Field(FIELD(fireState));
DESCRIBE(EffectsLimit, "Fight.Limit")
    .Field(FIELD(abilityId), fight_scene::drawer::AbilityAttribute{})
    .Field(FIELD(effectIds), fight_scene::drawer::FightEffectAttribute{"abilityId"});
DESCRIBE(FightLimitAllEffectNotFired, "Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Container.Ability", "Fight.Effect.FightEffect"}});
DESCRIBE(FightLimitAnyEffectFired, "Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Container.Ability", "Fight.Effect.FightEffect"}});
DESCRIBE(FightLimitFirstEffect, "Fight.Limit")
    .With(fight_scene::drawer::ParentLimitAttribute{
        {"Fight.Container.Ability", "Fight.Container.Buff", "Fight.Effect.FightEffectContainer"}})
    .Field(FIELD(effectIds), fight_scene::drawer::FightLimitForSiblingAttribute{});
DESCRIBE(FightLimitHpRate, "Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(mode))
    .Field(FIELD(rate));
DESCRIBE_ENUM(FightLimitHpRate::Mode, "Fight.Limit.FightLimitHpRate", OverTop, Under);
DESCRIBE(FightLimitWaitAnyEffectOver, "Fight.Limit")
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Effect.FightEffect"}})
    .Field(FIELD(effectIds), fight_scene::drawer::FightEffectAttribute{});
DESCRIBE(FightLimitWaitAnyEffectStart, "Fight.Limit")
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Effect.FightEffect"}})
    .Field(FIELD(effectIds), fight_scene::drawer::FightEffectAttribute{});
DESCRIBE(FightLimitWaitHpRate, "Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Effect.FightEffect"}})
    .Field(FIELD(mode))
    .Field(FIELD(rate));
DESCRIBE(FightLimitAbortHpRate, "Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Effect.FightEffect"}})
    .Field(FIELD(mode))
    .Field(FIELD(rate));
DESCRIBE(FightLimitWaitTime, "Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Effect.FightEffect"}})
    .Field(FIELD(time));
DESCRIBE(FightLimitAbortTime, "Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Effect.FightEffect"}})
    .Field(FIELD(time));
DESCRIBE(FightLimitAbortAnyEffectFired, "Fight.Limit")
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Effect.FightEffect"}})
    .Field(FIELD(abilityId), fight_scene::drawer::AbilityAttribute{})
    .Field(FIELD(effectIds), fight_scene::drawer::FightEffectAttribute{"abilityId"});
DESCRIBE(FightLimitAbortAnyEffectOver, "Fight.Limit")
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Effect.FightEffect"}})
    .Field(FIELD(abilityId), fight_scene::drawer::AbilityAttribute{})
    .Field(FIELD(effectIds), fight_scene::drawer::FightEffectAttribute{"abilityId"});

}  // namespace fight_scene::limit
