#pragma once

#include "display/behaviour/behaviour_tree.h"
#include "display/common.h"

namespace display {

/// Ticks every running tree, in the order in which they began to run. One manager does that: the first that is
/// enabled, or else one that a tree makes in the persistent scene. A game's own takes over from such a made one.
///
/// By default it ticks in the update pass and finishes in the late pass; a subclass may move both, as long as it
/// calls Tick before LateTick.
class BehaviourManager : public Component {
  REFLECTED(BehaviourManager);

 public:
  /// The manager that ticks, or null.
  static Ptr<BehaviourManager> Instance();

  /// One tick of every running tree. Only the instance ticks; any other does nothing.
  void Tick();
  /// Restarts the trees that completed in the tick and are set to restart.
  void LateTick();

  void Restart(Ptr<BehaviourTree> tree);
  /// Pausing keeps the running tasks; otherwise they are aborted.
  void DisableTree(Ptr<BehaviourTree> tree, bool pause);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnUpdate() override { Tick(); }
  void OnLateUpdate() override { LateTick(); }

 private:
  friend class BehaviourTree;

  /// The instance, made when there is none.
  static Ptr<BehaviourManager> Require();
  static void Add(BehaviourTree& tree);
  static void Remove(BehaviourTree& tree);
  bool IsInstance() const;

  bool m_MadeByTree = false;
};

}  // namespace display
