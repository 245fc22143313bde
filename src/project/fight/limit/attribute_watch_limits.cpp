// The game's wait and abort limits: they watch attributes of their fight and release or end their effect when the
// listed attributes all come to be present, or all absent, or when the stiffness of a hit has run out.
#include "base/math/numbers.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/ability/fight_limit.h"
#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "project/common.h"
#include "rules/table/fight.schema.h"

namespace project {

using fight_scene::container::Ability;
using fight_scene::effect::FightEffect;
using fight_scene::limit::FightLimitAbort;
using fight_scene::limit::FightLimitWait;

/// Subscribes to the listed attributes of the fight's current map, making the missing ones with 0, and acts when the
/// condition over the whole list holds after a change. `kPresent` picks all present or all absent.
template <class Base, bool kPresent>
class AttributeWatch : public Base {
 public:
  std::vector<int64_t> attributes;

  bool Check() override { return true; }

 protected:
  void Initialize() override {
    const Ptr<fight_scene::Fight> fight = this->Fight();
    if (!fight) return;
    for (const int64_t id : attributes) {
      Ref<Int64> value = fight->Attr().AttributeMap->GetItem(id);
      if (!value) {
        fight->Attr().AttributeMap->SetItem(id, 0);
        value = fight->Attr().AttributeMap->GetItem(id);
      }
      value->OnValueChanged.Add(this, &AttributeWatch::OnChange);
    }
  }
  void Dispose() override {
    Base::Dispose();
    const Ptr<fight_scene::Fight> fight = this->Fight();
    if (!fight) return;
    for (const int64_t id : attributes)
      if (const Ref<Int64> value = fight->Attr().AttributeMap->GetItem(id))
        value->OnValueChanged.Remove(this, &AttributeWatch::OnChange);
  }
  virtual void Act() = 0;

 private:
  void OnChange(Ptr<Object>, const int64_t&, const int64_t&) {
    const Ptr<fight_scene::Fight> fight = this->Fight();
    if (!fight) return;
    for (const int64_t id : attributes) {
      const Ref<Int64> value = fight->Attr().AttributeMap->GetItem(id);
      if ((value && value->Value() > 0) != kPresent) return;
    }
    Ref<Base> keep(this);
    Act();
  }
};

template <bool kPresent>
class AttributeAbort : public AttributeWatch<FightLimitAbort, kPresent> {
 protected:
  void Act() override { this->Abort(); }
};

/// Releases its effect: fires it now when its ability fires, or when it rests under any other parent.
template <bool kPresent>
class AttributeWait : public AttributeWatch<FightLimitWait, kPresent> {
 protected:
  void Act() override {
    this->WaitOver();
    const Ref<FightEffect> effect(this->ParentEffect().Get());
    if (!effect) return;
    const Ptr<Ability> ability = As<Ability>(effect->Parent());
    if ((ability && ability->FireState()) || (!effect->FireState() && !ability))
      effect->Fire(orvanta::Time::NowMillisecond());
  }
};

class FightLimitAbortAttributeExist : public AttributeAbort<true> {
  REFLECTED(FightLimitAbortAttributeExist);
};

class FightLimitAbortAttributeNotExist : public AttributeAbort<false> {
  REFLECTED(FightLimitAbortAttributeNotExist);
};

class FightLimitWaitAttributeExist : public AttributeWait<true> {
  REFLECTED(FightLimitWaitAttributeExist);
};

class FightLimitWaitAttributeNotExist : public AttributeWait<false> {
  REFLECTED(FightLimitWaitAttributeNotExist);
};

/// Ends a stiffness reaction when the stiffness of the hit, at least `minTime` ms, has run out. The hit's stiffness
/// is used up when the reaction fires.
class FightLimitAbortStiffnessTime : public FightLimitAbort {
  REFLECTED(FightLimitAbortStiffnessTime);

 public:
  /// Milliseconds.
  uint32_t minTime = 100;

  bool Check() override { return true; }

 protected:
  void Initialize() override {
    minTime = std::max<uint32_t>(minTime, 1);
    if (const Ptr<FightEffect> effect = ParentEffect()) {
      effect->FireEvent.Add(this, &FightLimitAbortStiffnessTime::OnFire);
      effect->OverEvent.Add(this, &FightLimitAbortStiffnessTime::OnOver);
    }
  }
  void Dispose() override {
    FightLimitAbort::Dispose();
    StopTimer();
    if (const Ptr<FightEffect> effect = ParentEffect()) {
      effect->FireEvent.Remove(this, &FightLimitAbortStiffnessTime::OnFire);
      effect->OverEvent.Remove(this, &FightLimitAbortStiffnessTime::OnOver);
    }
  }

 private:
  void OnFire(Ptr<FightEffect>) {
    const Ptr<fight_scene::Fight> fight = Fight();
    if (!fight) return;
    const Ref<Int64> stiffness = fight->Attr().AttributeMap->GetItem(FightAttributeTypeCode::STIFFNESS_TIME);
    const float time = std::max(static_cast<float>(stiffness ? stiffness->Value() : 0), static_cast<float>(minTime));
    StopTimer();
    // The timer holds the limit weakly: a limit that has left its fight does nothing.
    const auto milliseconds = Truncate<uint32_t>(time);
    m_Timer = orvanta::TimerManager::Add(
        nullptr, milliseconds, milliseconds, 1,
        [weak = Weak<FightLimitAbortStiffnessTime>(this)](uint32_t) {
          const Ref<FightLimitAbortStiffnessTime> limit = weak.Lock();
          if (!limit) return;
          limit->m_Timer = 0;
          if (const Ptr<FightEffect> effect = limit->ParentEffect(); effect && effect->FireState()) limit->Abort();
        },
        orvanta::ProfilerTag::Of("FightLimitAbortStiffnessTime.OnFire"));
    fight->Attr().AttributeMap->SetItem(FightAttributeTypeCode::STIFFNESS_TIME, 0);
  }
  void OnOver(Ptr<FightEffect>) { StopTimer(); }
  void StopTimer() {
    if (m_Timer != 0) orvanta::TimerManager::Remove(std::exchange(m_Timer, 0));
  }

  uint32_t m_Timer = 0;
};

DESCRIBE(FightLimitAbortAttributeExist, "Project.Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Effect.FightEffect"}})
    .Field(FIELD(attributes));
DESCRIBE(FightLimitAbortAttributeNotExist, "Project.Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Effect.FightEffect"}})
    .Field(FIELD(attributes));
DESCRIBE(FightLimitWaitAttributeExist, "Project.Fight.Limit")
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Effect.FightEffect"}})
    .Field(FIELD(attributes));
DESCRIBE(FightLimitWaitAttributeNotExist, "Project.Fight.Limit")
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Effect.FightEffect"}})
    .Field(FIELD(attributes));
DESCRIBE(FightLimitAbortStiffnessTime, "Project.Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Effect.FightEffect"}})
    .Field(FIELD(minTime));

}  // namespace project
