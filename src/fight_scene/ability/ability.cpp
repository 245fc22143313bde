/*
 * Fires an ability's effects in stages and decides when the ability is over. Fire starts the
 * effects that the rest must wait for; once none is awaited, at once or later through
 * WaitFireOver, DoFire starts the others. Over and Cancel share End, which drops the subscriptions
 * and leaves the fight's list of fired abilities. Handlers run inside these calls and may release
 * the ability or change the lists, hence the held references and the loops by index.
 */
#include "fight_scene/ability/ability.h"

#include "fight_scene/fight.h"
#include "orvanta/time/time.h"

namespace fight_scene::container {

DESCRIBE(Ability, "Fight.Container").Field(FIELD(isPassivity));

Ptr<fight_scene::Fight> Ability::Fight() const { return m_Fight.Get(); }
DESCRIBE_ENUM(Ability::Status, "Fight.Container.Ability", Success, Waiting, Fail);

using effect::FightEffect;

Ref<Node> Ability::Clone() const {
  Ref<Node> copy = Node::Clone();
  Children::CloneInto(m_Children, static_cast<ParentNode&>(*copy));
  return copy;
}

bool Ability::HasMainEffect() const {
  for (const auto& effect : m_Children.effects)
    if (effect->IsMainEffect()) return true;
  return false;
}

bool Ability::AnyMainEffectFiring() const {
  for (const auto& effect : m_Children.effects)
    if (effect->IsMainEffect() && effect->FireState()) return true;
  return false;
}

void Ability::Wait(const Ref<FightEffect>& effect, bool forFireOver) {
  m_WaitingEffectList.push_back(effect);
  if (forFireOver) {
    effect->FireEvent.Add(this, &Ability::WaitFireOver);
  } else {
    effect->FireEvent.Add(this, &Ability::WaitFire);
  }
}

// The list does not say which handler an effect was given, so both are removed.
void Ability::ReleaseWaiting() {
  for (size_t i = m_WaitingEffectList.size(); i-- > 0;) {
    m_WaitingEffectList[i]->FireEvent.Remove(this, &Ability::WaitFireOver);
    m_WaitingEffectList[i]->FireEvent.Remove(this, &Ability::WaitFire);
  }
  m_WaitingEffectList.clear();
}

Ability::Status Ability::Fire(int64_t nowTime) {
  if (WaitingState()) return Status::Waiting;
  if (!CanFire()) return Status::Fail;
  Ref<Ability> keep(this);
  if (FireState()) Over();
  Ptr<fight_scene::Fight> fight = Fight();
  if (fight && HasMainEffect()) {
    const auto& fired = fight->FiredAbilityList();
    for (size_t i = fired.size(); i-- > 0;) {
      // Over takes abilities out of this list, and its handlers may take more. If five shrink to
      // two at index 4, indexes 3 and 2 are skipped.
      if (i >= fired.size()) continue;
      Ref<Ability> other = fired[i];
      // Of the others, only one still waiting is ended: Over does nothing to one that is not
      // firing.
      if (other->isPassivity || (other->FireState() && !other->WaitingState())) continue;
      if (other->HasMainEffect()) other->Over();
    }
  }
  // Keeps the two times strictly ordered within one millisecond. Over at 1000 and fired at 1000
  // gives 1001; ending at once then gives an over time of 1002.
  m_FireTime = std::max(nowTime, m_OverTime + 1);
  if (fight) fight->AddToFiredAbilities(this);
  // Holds back DoFire, which WaitFireOver would otherwise run if an effect emptied the waiting
  // list in the middle of this loop.
  m_Firing = true;
  const auto& effects = m_Children.effects;
  for (size_t i = 0; i < effects.size(); ++i) {
    Ref<FightEffect> effect = effects[i];
    if (!effect->RequireWaitFire()) continue;
    Wait(effect, true);
    if (effect->Fire(nowTime)) continue;
    effect->FireEvent.Remove(this, &Ability::WaitFireOver);
    // Fire may have changed the list, so the last entry goes only if it is still this effect.
    if (!m_WaitingEffectList.empty() && Same(m_WaitingEffectList.back(), effect)) m_WaitingEffectList.pop_back();
    effect->WaitFire();
    if (effect->HasWaitLimit()) Wait(effect, false);
  }
  m_Firing = false;
  if (WaitingState()) return Status::Waiting;
  DoFire(nowTime);
  return WaitingState() ? Status::Waiting : Status::Success;
}

void Ability::DoFire(int64_t nowTime) {
  if (m_Firing) return;
  m_Firing = true;
  ScopeExit done([this] { m_Firing = false; });
  Ref<Ability> keep(this);
  const auto& effects = m_Children.effects;
  for (size_t i = 0; i < effects.size(); ++i) {
    Ref<FightEffect> effect = effects[i];
    if (effect->RequireWaitFire() || !effect->HasWaitLimit()) continue;
    if (effect->Fire(nowTime)) continue;
    effect->WaitFire();
    Wait(effect, false);
  }
  // These fire last, and a failed one waits outside m_WaitingEffectList, so it does not hold the
  // ability open.
  for (size_t i = 0; i < effects.size(); ++i) {
    Ref<FightEffect> effect = effects[i];
    if (effect->RequireWaitFire() || effect->HasWaitLimit()) continue;
    if (!effect->Fire(nowTime)) effect->WaitFire();
  }
  if (Ptr<fight_scene::Fight> fight = Fight()) {
    const auto& fired = fight->FiredAbilityList();
    for (size_t i = fired.size(); i-- > 0;) {
      if (i >= fired.size()) continue;
      Ref<Ability> other = fired[i];
      if (!other->CheckLimit()) other->Cancel();
    }
  }
  FireEvent.Raise(this);
  if (!isPassivity && !WaitingState() && !AnyMainEffectFiring()) Over();
}

void Ability::WaitFireOver(Ptr<FightEffect> effect) {
  effect->FireEvent.Remove(this, &Ability::WaitFireOver);
  RemoveFirst(m_WaitingEffectList, effect.Get());
  // One such effect settles the wait for its type: with three of one type waiting, the first to
  // fire drops the other two. Going backwards keeps the remaining indexes valid after an erase.
  if (effect->RequireOnlyWaitOneFire()) {
    const TypeInfo& type = effect->GetTypeInfo();
    for (size_t i = m_WaitingEffectList.size(); i-- > 0;) {
      Ref<FightEffect> other = m_WaitingEffectList[i];
      if (!other->GetTypeInfo().IsA(type)) continue;
      other->FireEvent.Remove(this, &Ability::WaitFireOver);
      other->FireEvent.Remove(this, &Ability::WaitFire);
      m_WaitingEffectList.erase(m_WaitingEffectList.begin() + static_cast<ptrdiff_t>(i));
    }
  }
  if (m_WaitingEffectList.empty()) DoFire(orvanta::Time::NowMillisecond());
}

void Ability::WaitFire(Ptr<FightEffect> effect) {
  effect->FireEvent.Remove(this, &Ability::WaitFire);
  RemoveFirst(m_WaitingEffectList, effect.Get());
  if (!m_WaitingEffectList.empty()) return;
  if (!AnyMainEffectFiring()) Over();
}

bool Ability::Over() {
  if (!FireState()) return false;
  End(&effect::FightEffect::Over, OverEvent);
  return true;
}

bool Ability::Cancel() {
  if (!FireState() || isPassivity) return false;
  End(&effect::FightEffect::Cancel, CancelEvent);
  return true;
}

void Ability::End(bool (effect::FightEffect::*endEffect)(), Event<Ptr<Ability>>& ended) {
  Ref<Ability> keep(this);
  ReleaseWaiting();
  if (Ptr<fight_scene::Fight> fight = Fight()) fight->RemoveFromFiredAbilities(this);
  const auto& effects = m_Children.effects;
  // An effect that does not follow its parent is not ended along with the ability.
  for (size_t i = 0; i < effects.size(); ++i)
    if (effects[i]->followParent) (*Ref<FightEffect>(effects[i]).*endEffect)();
  m_OverTime = std::max(orvanta::Time::NowMillisecond(), m_FireTime + 1);
  ended.Raise(this);
}

// A firing ability may be fired again only if every main effect can. Beyond that all limits must
// pass, but one effect that can fire is enough; without effects the answer is no, unless the
// ability is passive.
bool Ability::CanFire() {
  if (isPassivity) return true;
  const auto& effects = m_Children.effects;
  if (FireState()) {
    for (const auto& effect : effects)
      if (effect->IsMainEffect() && !effect->CanFire()) return false;
  }
  if (!CheckLimit()) return false;
  for (size_t i = effects.size(); i-- > 0;)
    if (effects[i]->CanFire()) return true;
  return false;
}

bool Ability::CheckLimit() {
  if (isPassivity) return true;
  const auto& limits = m_Children.limits;
  for (size_t i = limits.size(); i-- > 0;)
    if (!limits[i]->Check()) return false;
  return true;
}

void Ability::AddToTarget(Ptr<fight_scene::Fight> fight) {
  if (m_Fight || !fight) return;
  m_Fight = fight;
  fight->AddAbility(this);
}

void Ability::RemoveFromTarget() {
  Ref<fight_scene::Fight> fight = m_Fight.Lock();
  if (!fight) return;
  Ref<Ability> keep(this);
  fight->RemoveAbility(this);
  // Reset last, so that Fight() still answers while RemoveAbility runs.
  m_Fight.Reset();
}

void Ability::WaitEffect(Ptr<FightEffect> effect) {
  if (!effect) return;
  Ref<FightEffect> held(effect);
  held->Over();
  held->WaitFire();
  if (held->HasWaitLimit()) Wait(held, false);
}

// With two main effects, the end of the first leaves the ability running while the second still
// fires.
void Ability::EffectOver(Ptr<FightEffect> effect) {
  if (isPassivity || !effect || !effect->IsMainEffect()) return;
  if (AnyMainEffectFiring()) return;
  Over();
}

void Ability::Initialize() {
  for (size_t i = 0; i < m_Children.limits.size(); ++i) m_Children.limits[i]->DoInitialize();
  for (size_t i = 0; i < m_Children.effects.size(); ++i) m_Children.effects[i]->DoInitialize();
  // Comes after both loops, because a passive ability fires its effects right here, and they must
  // be initialized by then.
  if (isPassivity) Fire(orvanta::Time::NowMillisecond());
}

void Ability::Dispose() {
  Ref<Ability> keep(this);
  for (size_t i = 0; i < m_Children.limits.size(); ++i) m_Children.limits[i]->DoDispose();
  for (size_t i = 0; i < m_Children.effects.size(); ++i) m_Children.effects[i]->DoDispose();
  // Comes before the events are cleared, so that listeners of OverEvent hear a passive ability
  // end.
  if (isPassivity) Over();
  ReleaseWaiting();
  m_Children.effects.clear();
  m_Children.limits.clear();
  FireEvent.Clear();
  OverEvent.Clear();
  CancelEvent.Clear();
  m_Firing = false;
  m_FireTime = m_OverTime = 0;
}

}  // namespace fight_scene::container
