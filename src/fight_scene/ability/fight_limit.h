// The condition nodes: whether a container or an effect may fire, when a waiting effect starts, when a running
// one ends.
#pragma once

#include "fight_scene/common.h"
#include "fight_scene/node.h"

namespace fight_scene::effect {
class FightEffect;
}  // namespace fight_scene::effect

namespace fight_scene::limit {

class FightLimit : public Node {
  REFLECTED(FightLimit);

 public:
  /// Whether the limit lets its parent fire now.
  virtual bool Check() = 0;

  /// An ability, a buff or an effect; set by the parent's AddChild.
  Ptr<ParentNode> Parent() const { return m_Parent.Get(); }
  void SetParent(Ptr<ParentNode> parent) { m_Parent = parent; }
  /// The fight of the parent ability, or of the parent effect; null under a buff or with no parent.
  Ptr<fight_scene::Fight> Fight() const;
  /// The parent when it is an effect.
  Ptr<effect::FightEffect> ParentEffect() const;

  void DoInitialize();
  void DoDispose();

 private:
  Weak<ParentNode> m_Parent;
};

/// Releases a waiting effect: raises OnWaitOver when its condition is met.
class FightLimitWait : public FightLimit {
  REFLECTED(FightLimitWait);

 public:
  /// While the effect waits on this limit its ability counts it as pending, and ends only after it has run.
  bool ensureExecute = true;

  void WaitOver() { OnWaitOver.Raise(); }
  Event<> OnWaitOver;

 protected:
  void Dispose() override { OnWaitOver.Clear(); }
};

/// Ends a running effect: raises OnAbort when its condition is met.
class FightLimitAbort : public FightLimit {
  REFLECTED(FightLimitAbort);

 public:
  void Abort() { OnAbort.Raise(); }
  Event<> OnAbort;

 protected:
  void Dispose() override { OnAbort.Clear(); }
};

}  // namespace fight_scene::limit
