/*
 * Runs the life of an effect from the limit check through fire to end, cancel and disposal.
 * CheckLimit gathers the verdicts of wait limits, ordinary limits and external predicates, while a
 * fire and an end move two timestamps whose order is the firing state. WaitFire listens to the
 * wait limits and OnWaitOver tries Fire again; Over and Cancel both stop that listening.
 * DoInitialize has to run before an abort limit can end a run, and DoDispose drops children,
 * listeners and times.
 */
#include "fight_scene/ability/fight_effect.h"

#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/buff.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"

namespace fight_scene::effect {

DESCRIBE(FightEffect, "Fight.Effect").Field(FIELD(followParent));

// A pure virtual destructor still needs a body, because every derived destructor calls it.
FightEffect::~FightEffect() = default;

Ptr<container::Ability> FightEffect::ParentAbility() const { return As<container::Ability>(m_Parent.Get()); }

Ptr<fight_scene::Fight> FightEffect::Fight() const {
  Ptr<ParentNode> parent = m_Parent.Get();
  if (auto ability = As<container::Ability>(parent)) return ability->Fight();
  if (auto buff = As<container::Buff>(parent)) return buff->Fight();
  return nullptr;
}

Ref<Node> FightEffect::Clone() const {
  Ref<Node> copy = Node::Clone();
  auto& effect = static_cast<FightEffect&>(*copy);
  for (const auto& wait : m_LimitWaitList) effect.AddChild(wait->Clone());
  for (const auto& limit : m_Limits) effect.AddChild(limit->Clone());
  return copy;
}

void FightEffect::AddChild(Nodes nodes) {
  for (const Ref<Node>& node : nodes) {
    auto limit = As<limit::FightLimit>(node);
    if (!limit || FindById(m_Limits, limit->id)) continue;
    limit->SetParent(this);
    if (auto wait = As<limit::FightLimitWait>(limit)) {
      m_LimitWaitList.push_back(wait);
      continue;
    }
    // An abort limit goes into both lists: m_Limits lets its Check take part in CheckLimit, and
    // m_LimitAbortList is what DoInitialize subscribes to.
    m_Limits.push_back(limit);
    if (auto abort = As<limit::FightLimitAbort>(limit)) m_LimitAbortList.push_back(abort);
  }
}

void FightEffect::DelChild(Nodes nodes) {
  for (const Ref<Node>& node : nodes) {
    auto limit = As<limit::FightLimit>(node);
    if (!limit) continue;
    limit->SetParent(nullptr);
    if (Is<limit::FightLimitWait>(limit)) {
      RemoveFirst(m_LimitWaitList, limit.Get());
      continue;
    }
    RemoveFirst(m_Limits, limit.Get());
    RemoveFirst(m_LimitAbortList, limit.Get());
  }
}

Ptr<Node> FightEffect::GetChild(uint32_t nodeId) const { return FindById(m_Limits, nodeId); }

void FightEffect::AddExternalLimit(const void* owner, std::function<bool(Ptr<FightEffect>)> check) {
  m_ExternalLimits.push_back({owner, std::move(check)});
}

void FightEffect::RemoveExternalLimits(const void* owner) {
  std::erase_if(m_ExternalLimits, [owner](const ExternalLimit& limit) { return limit.owner == owner; });
}

bool FightEffect::HasWaitLimit() const {
  for (const auto& wait : m_LimitWaitList)
    if (wait->ensureExecute) return true;
  return false;
}

bool FightEffect::Fire(int64_t nowTime) {
  // The time is pushed past the last end when the clock has not moved on: an end at 1000 followed
  // by a fire at 1000 gives 1001, so FireState turns true.
  m_FireTime = std::max(nowTime, m_OverTime + 1);
  if (RequireWaitFire()) {
    m_WaitFireState = true;
  } else {
    FireEvent.Raise(this);
  }
  return true;
}

void FightEffect::WaitFire() {
  for (size_t i = m_LimitWaitList.size(); i-- > 0;) m_LimitWaitList[i]->OnWaitOver.Add(this, &FightEffect::OnWaitOver);
}

void FightEffect::UnsubscribeWaits() {
  for (size_t i = m_LimitWaitList.size(); i-- > 0;)
    m_LimitWaitList[i]->OnWaitOver.Remove(this, &FightEffect::OnWaitOver);
}

void FightEffect::OnWaitOver() {
  Ptr<container::Ability> ability = ParentAbility();
  // A wait that is over after its ability stopped firing must not start the effect. Under a buff
  // ParentAbility is null, and the effect goes on to Fire.
  if (ability && !ability->FireState()) return;
  // Makes CheckLimit skip the wait limits during this Fire, as one of them has just been met;
  // ordinary and external limits can still refuse.
  m_WaitState = true;
  ScopeExit leave([this] { m_WaitState = false; });
  Fire(orvanta::Time::NowMillisecond());
}

bool FightEffect::Over() {
  // Comes before the firing test because an effect that is still waiting has not fired, yet must
  // stop listening.
  UnsubscribeWaits();
  if (!FireState()) return false;
  // Closing a pairing can call Over again. The flag makes that inner call skip this block and
  // finish the end itself; the outer call then finds FireState false and returns false, so
  // OverEvent is not raised twice.
  if (!m_OverExecuteState) {
    Ref<FightEffect> keep(this);  // closing a pairing may let go of this effect
    if (auto* attack = dynamic_cast<IAttack*>(this); attack && attack->AttackBeginState() && attack->AttackTarget()) {
      m_OverExecuteState = true;
      Ref<fight_scene::Fight> target(attack->AttackTarget());
      ScopeExit leave([this] { m_OverExecuteState = false; });
      attack->AttackEnd(target);
      attack->SetAttackTarget(nullptr);
    }
    if (auto* attacked = dynamic_cast<IAttacked*>(this);
        attacked && attacked->AttackedBeginState() && attacked->Attacker()) {
      m_OverExecuteState = true;
      Ref<fight_scene::Fight> attacker(attacked->Attacker());
      ScopeExit leave([this] { m_OverExecuteState = false; });
      attacked->AttackedEnd(attacker);
      attacked->SetAttacker(nullptr);
    }
    if (!FireState()) return false;
  }
  m_OverTime = std::max(orvanta::Time::NowMillisecond(), m_FireTime + 1);
  // While a wait fire is pending its FireEvent has not gone out, so listeners get no end for it
  // either.
  if (!m_WaitFireState) OverEvent.Raise(this);
  if (ParentAbility()) {
    // At the end of the frame the ability checks whether it has ended, if it is still in a fight by then.
    orvanta::RoutineUtility::EndOfFrameRun(
        nullptr,
        [weak = Weak<FightEffect>(this)] {
          Ref<FightEffect> effect = weak.Lock();
          if (!effect) return;
          Ptr<container::Ability> ability = effect->ParentAbility();
          if (ability && ability->Fight()) ability->EffectOver(effect);
        },
        "FightEffect.Over");
  }
  UndoFire();
  return true;
}

bool FightEffect::Cancel() {
  UnsubscribeWaits();
  if (!FireState()) return false;
  if (!followParent) Over();
  if (!m_WaitFireState) CancelEvent.Raise(this);
  UndoFire();
  return true;
}

bool FightEffect::CanFire() { return !FireState() && CheckLimit(); }

bool FightEffect::CheckLimit() {
  if (!m_WaitState) {
    for (size_t i = m_LimitWaitList.size(); i-- > 0;)
      if (!m_LimitWaitList[i]->Check()) return false;
  }
  for (size_t i = m_Limits.size(); i-- > 0;)
    if (!m_Limits[i]->Check()) return false;
  for (size_t i = m_ExternalLimits.size(); i-- > 0;) {
    if (i >= m_ExternalLimits.size()) continue;  // a predicate may remove others
    const auto& check = m_ExternalLimits[i].check;
    if (check && !check(this)) return false;
  }
  return true;
}

void FightEffect::DoFireOver() {
  if (!m_WaitFireState) return;
  m_WaitFireState = false;
  FireEvent.Raise(this);
}

void FightEffect::DoInitialize() {
  // Limits come before the effect's own Initialize, so an override finds them ready.
  for (size_t i = 0; i < m_LimitWaitList.size(); ++i) m_LimitWaitList[i]->DoInitialize();
  for (size_t i = 0; i < m_Limits.size(); ++i) m_Limits[i]->DoInitialize();
  Initialize();
  for (const auto& abort : m_LimitAbortList) abort->OnAbort.Add(this, &FightEffect::OnAbort);
  JoinFight(Fight());
}

void FightEffect::DoDispose() {
  // Read while m_Parent is still set, since Fight goes through it. The limits reach the fight the
  // same way, so their DoDispose also has to run before m_Parent.Reset.
  Ptr<fight_scene::Fight> fight = Fight();
  for (size_t i = 0; i < m_LimitWaitList.size(); ++i) m_LimitWaitList[i]->DoDispose();
  m_LimitWaitList.clear();
  for (size_t i = 0; i < m_Limits.size(); ++i) m_Limits[i]->DoDispose();
  Dispose();
  for (const auto& abort : m_LimitAbortList) abort->OnAbort.Remove(this, &FightEffect::OnAbort);
  m_LimitAbortList.clear();
  LeaveFight(fight);
  m_ExternalLimits.clear();
  m_Limits.clear();
  m_Parent.Reset();
  FireEvent.Clear();
  OverEvent.Clear();
  CancelEvent.Clear();
  m_WaitState = m_WaitFireState = m_OverExecuteState = false;
  // Equal times mean not firing, so a disposed effect is idle although no OverEvent was raised
  // here.
  m_FireTime = m_OverTime = 0;
}

}  // namespace fight_scene::effect
