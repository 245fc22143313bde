// What abilities and buffs share: effects and limits as children, placed by the effects' own rules.
#pragma once

#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/common.h"

namespace fight_scene::container {

/// The children of a container node.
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

/// The base of abilities and buffs: a parent node whose children are its effects and limits.
class ContainerNode : public ParentNode {
 public:
  void AddChild(Nodes nodes) override { m_Children.Add(*this, nodes); }
  void DelChild(Nodes nodes) override { m_Children.Remove(nodes); }
  Ptr<Node> GetChild(uint32_t nodeId) const override { return m_Children.Find(nodeId); }
  using ParentNode::AddChild;
  using ParentNode::DelChild;

  const std::vector<Ref<effect::FightEffect>>& Effects() const { return m_Children.effects; }
  const std::vector<Ref<limit::FightLimit>>& Limits() const { return m_Children.limits; }

 protected:
  Children m_Children;
};

}  // namespace fight_scene::container
