/*
 * Holds the list of running trees and decides which manager ticks it. A tree that leaves turns its
 * slot to null and moves no other, so hooks may change the list during a walk; Tick closes the
 * holes before its own. Tick runs the trees, and LateTick restarts those that completed and are
 * due.
 */
#include "display/behaviour/behaviour_manager.h"

#include "engine/scene/scene_object.h"

namespace display {

DESCRIBE(BehaviourManager, "Engine").With(OnePerObject{});

namespace {

/// The running trees, with holes where some have left; those are closed when no tick walks the list.
struct TreeList {
  std::vector<BehaviourTree*> trees;
  size_t holes = 0;
  // A count, so that the end of a nested walk does not pass for the end of the outer one.
  int walking = 0;
  Weak<BehaviourManager> instance;
};

TreeList& List() {
  static TreeList list;
  return list;
}

}  // namespace

Ptr<BehaviourManager> BehaviourManager::Instance() {
  const Ptr<BehaviourManager> instance = List().instance.Get();
  return instance && instance->IsRunning() ? instance : nullptr;
}

bool BehaviourManager::IsInstance() const { return List().instance.Is(this) && IsRunning(); }

Ptr<BehaviourManager> BehaviourManager::Require() {
  if (Ptr<BehaviourManager> instance = Instance()) return instance;
  const Ref<SceneObject> object = SceneObject::CreateDormant("BehaviourManager");
  // OnEnabled reads this mark to decide who gives way, so it is set while the object is still
  // dormant.
  object->AddComponent<BehaviourManager>([](BehaviourManager& manager) { manager.m_MadeByTree = true; });
  object->MoveToScene(Scene::Persistent());
  return Instance();
}

void BehaviourManager::OnEnabled() {
  const Ptr<BehaviourManager> current = Instance();
  // The current instance stays, unless it was made by a tree and this one was not.
  if (current && !(current->m_MadeByTree && !m_MadeByTree)) return;
  // Replaced before the old one is destroyed, so that its OnDisabled finds itself no longer the
  // instance and leaves this one alone.
  List().instance = this;
  if (current) Destroy(current->Owner());
}

void BehaviourManager::OnDisabled() {
  if (!List().instance.Is(this)) return;
  List().instance.Reset();
  // The list does not belong to one manager, so another running one can take over with the trees
  // still in it.
  for (Ptr<BehaviourManager> other : Scene::FindAll<BehaviourManager>()) {
    if (other.Get() != this && other->IsRunning()) {
      List().instance = other;
      return;
    }
  }
}

void BehaviourManager::Tick() {
  if (!IsInstance()) return;
  TreeList& list = List();
  if (list.holes > 0 && list.walking == 0) {
    std::erase(list.trees, nullptr);
    list.holes = 0;
    // In [A, null, C], C moves from slot 2 to slot 1, and Remove relies on that number.
    for (size_t slot = 0; slot < list.trees.size(); ++slot) list.trees[slot]->m_Slot = static_cast<int>(slot);
  }
  // Trees that begin to run during the tick wait for the next.
  const size_t count = list.trees.size();
  ++list.walking;
  const ScopeExit done([&] { --list.walking; });
  // Goes by index, since a tree that joins may make the vector reallocate.
  for (size_t slot = 0; slot < count; ++slot) {
    if (BehaviourTree* tree = list.trees[slot]) tree->Tick();
  }
}

void BehaviourManager::LateTick() {
  if (!IsInstance()) return;
  TreeList& list = List();
  const size_t count = list.trees.size();
  ++list.walking;
  const ScopeExit done([&] { --list.walking; });
  for (size_t slot = 0; slot < count; ++slot) {
    BehaviourTree* tree = list.trees[slot];
    // The mark is cleared even when the tree has left the completed state since.
    if (tree && std::exchange(tree->m_RestartDue, false) && tree->m_State == BehaviourTree::State::Completed) {
      const Ref<BehaviourTree> hold(tree);
      // Restart makes the tree leave and join again, so its new slot lies past `count` and is not
      // visited in this walk.
      tree->Restart();
    }
  }
}

void BehaviourManager::Restart(Ptr<BehaviourTree> tree) { tree->Restart(); }

void BehaviourManager::DisableTree(Ptr<BehaviourTree> tree, bool pause) { pause ? tree->Pause() : tree->Stop(); }

void BehaviourManager::Add(BehaviourTree& tree) {
  Require();
  TreeList& list = List();
  tree.m_Slot = static_cast<int>(list.trees.size());
  list.trees.push_back(&tree);
}

void BehaviourManager::Remove(BehaviourTree& tree) {
  TreeList& list = List();
  // Resets the slot to -1, which tells the tree that it is in no list.
  list.trees[std::exchange(tree.m_Slot, -1)] = nullptr;
  ++list.holes;
}

}  // namespace display
