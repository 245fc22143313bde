// The base of every effect: what happens when its container fires. An effect's children are limits only.
#pragma once

#include "fight_scene/ability/fight_limit.h"
#include "fight_scene/common.h"

namespace fight_scene::container {
class Ability;
}  // namespace fight_scene::container

namespace fight_scene::effect {

/// Firing exactly while OverTime < FireTime. Fire keeps FireTime above OverTime and Over the reverse, so firing and
/// ending within one millisecond still change the state. Times are server milliseconds.
class FightEffect : public ParentNode {
  REFLECTED(FightEffect);

 public:
  /// A condition that another node adds at run time; `owner` tells it apart for removal. Clones do not carry them.
  struct ExternalLimit {
    const void* owner;
    std::function<bool(Ptr<FightEffect> effect)> check;
  };

  /// Pure, so that only a leaf can be made.
  ~FightEffect() override = 0;

  /// Its life follows its container's: ended with the container's end, cancelled with its cancel.
  bool followParent = true;

  Ref<Node> Clone() const override;
  void AddChild(Nodes nodes) override;
  void DelChild(Nodes nodes) override;
  Ptr<Node> GetChild(uint32_t nodeId) const override;
  using ParentNode::AddChild;
  using ParentNode::DelChild;

  /// The container places this effect before the first sibling of one of these classes.
  virtual std::span<const TypeInfo* const> BeforeAt() const { return {}; }
  /// The container adds it after the other effects of the same AddChild call.
  virtual bool IsLast() const { return false; }
  /// An override that cannot fire returns false without calling the base, and its container calls WaitFire.
  virtual bool Fire(int64_t nowTime);
  virtual void WaitFire();
  virtual bool Cancel();
  virtual bool Over();
  virtual bool CanFire();
  virtual bool CheckLimit();
  /// Main effects decide how long their ability lasts.
  virtual bool IsMainEffect() const { return false; }
  /// Once fired, it finishes its fire later with DoFireOver, and its ability waits for that.
  virtual bool RequireWaitFire() const { return false; }
  /// The first of its class to finish its wait releases the ability's wait on the others.
  virtual bool RequireOnlyWaitOneFire() const { return false; }

  bool FireState() const { return m_OverTime < m_FireTime; }
  int64_t FireTime() const { return m_FireTime; }
  int64_t OverTime() const { return m_OverTime; }
  Ptr<ParentNode> Parent() const { return m_Parent.Get(); }
  void SetParent(Ptr<ParentNode> parent) { m_Parent = parent; }
  Ptr<container::Ability> ParentAbility() const;
  /// The fight of its ability or buff, or null.
  Ptr<fight_scene::Fight> Fight() const;
  const std::vector<Ref<limit::FightLimit>>& Limits() const { return m_Limits; }
  const std::vector<Ref<limit::FightLimitWait>>& WaitLimits() const { return m_LimitWaitList; }
  std::vector<ExternalLimit>& ExternalLimits() { return m_ExternalLimits; }
  void AddExternalLimit(const void* owner, std::function<bool(Ptr<FightEffect>)> check);
  void RemoveExternalLimits(const void* owner);
  /// Whether a wait limit has ensureExecute set: the ability may end only after this effect has run.
  bool HasWaitLimit() const;

  void DoInitialize();
  void DoDispose();

  Event<Ptr<FightEffect>> FireEvent;
  Event<Ptr<FightEffect>> OverEvent;
  Event<Ptr<FightEffect>> CancelEvent;

 protected:
  /// What Cancel and Over each do last, once they have taken effect: put back what the fire set up. A cancel may leave
  /// the effect firing with its parent, and one without followParent ends it as well, so this may run twice.
  virtual void UndoFire() {}
  bool WaitFireState() const { return m_WaitFireState; }
  /// For an effect that requires waiting: its fire is finished, FireEvent is raised.
  void DoFireOver();

 private:
  void OnWaitOver();
  void OnAbort() { Over(); }
  void UnsubscribeWaits();

  int64_t m_FireTime = 0;
  int64_t m_OverTime = 0;
  Weak<ParentNode> m_Parent;
  std::vector<Ref<limit::FightLimit>> m_Limits;
  std::vector<ExternalLimit> m_ExternalLimits;
  bool m_WaitState = false;
  bool m_WaitFireState = false;
  bool m_OverExecuteState = false;
  std::vector<Ref<limit::FightLimitWait>> m_LimitWaitList;
  std::vector<Ref<limit::FightLimitAbort>> m_LimitAbortList;
};

}  // namespace fight_scene::effect
