#pragma once

#include "fight_scene/ability/container.h"
#include "fight_scene/common.h"

namespace fight_scene::container {

/// Fires a set of effects together under a set of limits, waits where effects ask it to, and ends when its last main
/// effect has ended. Game code fires it and reads the Status.
class Ability : public ContainerNode {
  REFLECTED(Ability);

 public:
  enum class Status : int32_t { Success = 0, Waiting = 1, Fail = 2 };

  /// Fires itself when initialised, is never cancelled and always passes its limits; only Dispose ends it.
  bool isPassivity = false;

  Ref<Node> Clone() const override;

  virtual Status Fire(int64_t nowTime);
  virtual bool Cancel();
  virtual bool Over();
  virtual bool CanFire();
  virtual bool CheckLimit();

  bool FireState() const { return m_OverTime < m_FireTime; }
  bool WaitingState() const { return !m_WaitingEffectList.empty(); }
  int64_t FireTime() const { return m_FireTime; }
  int64_t OverTime() const { return m_OverTime; }
  Ptr<fight_scene::Fight> Fight() const;
  bool HasMainEffect() const;

  void AddToTarget(Ptr<fight_scene::Fight> fight);
  void RemoveFromTarget();
  void DoInitialize() { Initialize(); }
  void DoDispose() { Dispose(); }
  /// Ends the effect and lets its wait limits fire it again; with ensureExecute the ability waits for that.
  void WaitEffect(Ptr<effect::FightEffect> effect);
  /// At the end of a frame in which one of its effects ended: ends the ability once no main effect fires.
  void EffectOver(Ptr<effect::FightEffect> effect);

  Event<Ptr<Ability>> FireEvent;
  Event<Ptr<Ability>> OverEvent;
  Event<Ptr<Ability>> CancelEvent;

 protected:
  void Initialize() override;
  void Dispose() override;
  /// The second phase: the effects that do not require waiting.
  void DoFire(int64_t nowTime);
  void WaitFireOver(Ptr<effect::FightEffect> effect);
  void WaitFire(Ptr<effect::FightEffect> effect);

 private:
  bool AnyMainEffectFiring() const;
  void ReleaseWaiting();
  /// The end of a fire, by `endEffect` on each effect that follows it; then `ended` is raised.
  void End(bool (effect::FightEffect::*endEffect)(), Event<Ptr<Ability>>& ended);
  void Wait(const Ref<effect::FightEffect>& effect, bool forFireOver);

  Weak<fight_scene::Fight> m_Fight;
  int64_t m_FireTime = 0;
  int64_t m_OverTime = 0;
  std::vector<Ref<effect::FightEffect>> m_WaitingEffectList;
  bool m_Firing = false;
};

}  // namespace fight_scene::container
