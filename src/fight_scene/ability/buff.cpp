/*
 * Attaches a buff to a fight, fires its effects once and takes it off again by timer or by call.
 * AddToTarget sets the fight, then initialises limits, effects and timer before firing.
 * RemoveFromTarget goes the other way: it leaves the fight's list, ends the effects, disposes the
 * children and only then forgets the fight.
 */
#include "fight_scene/ability/buff.h"

#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"

namespace fight_scene::container {

DESCRIBE(Buff, "Fight.Container").Field(FIELD(asset));

Ptr<fight_scene::Fight> Buff::Fight() const { return m_Fight.Get(); }

Ref<Node> Buff::Clone() const {
  Ref<Node> copy = Node::Clone();
  Children::CloneInto(m_Children, static_cast<ParentNode&>(*copy));
  return copy;
}

// Before a start is recorded, now cancels out and the full Duration is returned. With Duration
// 5000 and start 1000, the result is 2000 at 4000 and -1000 at 7000.
int64_t Buff::RemainTime() const {
  const int64_t now = orvanta::Time::NowMillisecond();
  return Duration() + (m_StartTime >= 1 ? m_StartTime : now) - now;
}

// A buff belongs to one fight at a time, so a second call is ignored. The fight is set before
// DoInitialize so that the children can reach it.
void Buff::AddToTarget(Ptr<fight_scene::Fight> fight) {
  if (m_Fight || !fight) return;
  m_Fight = fight;
  fight->AddBuff(this);
  DoInitialize();
}

void Buff::RemoveFromTarget() {
  Ref<fight_scene::Fight> fight = m_Fight.Lock();
  if (!fight) return;
  // The fight's list may hold the last reference, so this one carries the buff through the rest of
  // the removal.
  Ref<Buff> keep(this);
  fight->RemoveBuff(this);
  DoDispose();
  m_Fight.Reset();
}

void Buff::DoInitialize() {
  Initialize();
  const int64_t now = orvanta::Time::NowMillisecond();
  const auto& effects = m_Children.effects;
  // Walks by index and reads the size again each time, so the loop ends if a fired effect removes
  // the buff and Dispose clears the list. An effect that refuses to fire is left waiting.
  auto pass = [&](auto&& take) {
    for (size_t i = 0; i < effects.size(); ++i) {
      Ref<effect::FightEffect> effect = effects[i];
      if (take(*effect) && !effect->Fire(now)) effect->WaitFire();
    }
  };
  pass([](effect::FightEffect& effect) { return effect.RequireWaitFire(); });
  pass([](effect::FightEffect& effect) { return !effect.RequireWaitFire() && effect.HasWaitLimit(); });
  pass([](effect::FightEffect& effect) { return !effect.RequireWaitFire() && !effect.HasWaitLimit(); });
}

void Buff::Initialize() {
  for (size_t i = 0; i < m_Children.limits.size(); ++i) m_Children.limits[i]->DoInitialize();
  for (size_t i = 0; i < m_Children.effects.size(); ++i) m_Children.effects[i]->DoInitialize();
  const int64_t duration = Duration();
  if (duration < 1) return;
  m_StartTime = StartTime() >= 1 ? StartTime() : orvanta::Time::NowMillisecond();
  // Clamped because the timer takes 32 bits; without it, a duration of 4294967296 would wrap to 0.
  const auto milliseconds = static_cast<uint32_t>(std::min<int64_t>(duration, UINT32_MAX));
  m_Timer = orvanta::TimerManager::Add(
      this, milliseconds, milliseconds, 1, [this](uint32_t) { RemoveFromTarget(); }, "Buff.Initialize");
}

void Buff::DoDispose() {
  // Effects end while the limits and the fight are still there. The reference holds each one
  // during its Over.
  for (size_t i = 0; i < m_Children.effects.size(); ++i) Ref<effect::FightEffect>(m_Children.effects[i])->Over();
  Dispose();
}

void Buff::Dispose() {
  for (size_t i = 0; i < m_Children.limits.size(); ++i) m_Children.limits[i]->DoDispose();
  for (size_t i = 0; i < m_Children.effects.size(); ++i) m_Children.effects[i]->DoDispose();
  if (m_Timer != 0) {
    orvanta::TimerManager::Remove(m_Timer);
    m_Timer = 0;
  }
  // The children are gone after this, so a removed buff cannot serve again; another attachment
  // needs a new clone.
  m_Children.effects.clear();
  m_Children.limits.clear();
  SetDuration(0);
}

}  // namespace fight_scene::container
