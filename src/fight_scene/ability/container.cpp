/*
 * Keeps the effects and limits of a container node in order while nodes come and go. Add sorts
 * each node by class into one of two lists and gives an accepted node its owner as parent, with
 * Place choosing the position of an effect that is not IsLast. Remove undoes both steps, and Find
 * and CloneInto read the lists.
 */
#include "fight_scene/ability/container.h"

namespace fight_scene::container {

void Children::Add(ParentNode& owner, Nodes nodes) {
  for (const Ref<Node>& node : nodes) {
    if (auto limit = As<limit::FightLimit>(node)) {
      if (FindById(limits, limit->id)) continue;
      limit->SetParent(&owner);
      limits.push_back(limit);
    } else if (auto effect = As<effect::FightEffect>(node)) {
      if (effect->IsLast() || FindById(effects, effect->id)) continue;
      Place(owner, effect);
    }
  }
  // A second pass, so that an IsLast effect lands behind the others of this call even when it
  // comes first in `nodes`: into an empty container, [last, a] is stored as a, last.
  for (const Ref<Node>& node : nodes) {
    auto effect = As<effect::FightEffect>(node);
    if (!effect || !effect->IsLast() || FindById(effects, effect->id)) continue;
    effect->SetParent(&owner);
    effects.push_back(effect);
  }
}

void Children::Place(ParentNode& owner, const Ref<effect::FightEffect>& effect) {
  effect->SetParent(&owner);
  const std::span<const TypeInfo* const> before = effect->BeforeAt();
  if (!before.empty()) {
    for (auto it = effects.begin(); it != effects.end(); ++it) {
      const TypeInfo& sibling = (*it)->GetTypeInfo();
      for (const TypeInfo* type : before) {
        if (type && sibling.IsA(*type)) {
          // The insert may reallocate and invalidate `it`, so the search has to stop here.
          effects.insert(it, effect);
          return;
        }
      }
    }
  }
  effects.push_back(effect);
}

void Children::Remove(Nodes nodes) {
  for (const Ref<Node>& node : nodes) {
    if (auto effect = As<effect::FightEffect>(node)) {
      effect->SetParent(nullptr);
      RemoveFirst(effects, effect.Get());
    } else if (auto limit = As<limit::FightLimit>(node)) {
      limit->SetParent(nullptr);
      RemoveFirst(limits, limit.Get());
    }
  }
}

Ptr<Node> Children::Find(uint32_t nodeId) const {
  if (auto effect = FindById(effects, nodeId)) return effect;
  return FindById(limits, nodeId);
}

void Children::CloneInto(const Children& from, ParentNode& to) {
  for (const auto& effect : from.effects) to.AddChild(effect->Clone());
  for (const auto& limit : from.limits) to.AddChild(limit->Clone());
}

}  // namespace fight_scene::container
