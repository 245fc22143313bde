// What abilities and buffs share: effects and limits as children, placed by the effects' own rules.
#pragma once

#include "fight_scene/effect/fight_effect.h"

namespace fight::container {

/// The children of a container node. Not a node itself: abilities and buffs each hold one.
class Children {
 public:
  std::vector<Ref<effect::FightEffect>> effects;
  std::vector<Ref<limit::FightLimit>> limits;

  /// Limits once by id and appended; effects once by id, placed by BeforeAt, those that are IsLast after the rest.
  void Add(ParentNode& owner, Nodes nodes);
  void Remove(Nodes nodes);
  /// An effect with that id, else a limit, else null.
  Ptr<Node> Find(uint32_t nodeId) const;
  /// Clones of `from`'s children, added to `to` one per call: effects, then limits.
  static void CloneInto(const Children& from, ParentNode& to);

 private:
  void Place(ParentNode& owner, const Ref<effect::FightEffect>& effect);
};

}  // namespace fight::container
