// The two bases of every fight node: a node has an id and a name, a parent node has children by id.
#pragma once

#include <span>

#include "fight_scene/common.h"

namespace fight_scene {

class Fight;

/// A node of an ability's or a buff's tree. Its described fields are what the author wrote, and all that Clone copies:
/// a copy starts from its constructor's values in everything else.
class Node : public Reflected {
  REFLECTED(Node);

 public:
  /// Pure, so that only a leaf can be made: a record naming the base makes nothing.
  ~Node() override = 0;

  /// Unique within one asset.
  uint32_t id = 0;
  std::string name;

  /// "name[Full.Class.Name](id)".
  virtual std::string ToString() const;
  /// What an editor shows for the class: its menu entry, or the class name when it has none.
  std::string Label() const;
  /// A new node of the same class with this one's authored fields; references are shared, not copied. Touches no
  /// engine object, so that it may run on the worker.
  virtual Ref<Node> Clone() const;

 protected:
  /// The node's own set-up and tear-down, run by its parent's. Most nodes have none.
  virtual void Initialize() {}
  virtual void Dispose() {}

  /// Registers with `fight` for every listener interface the node implements, in the order of docs/game/fight.md.
  void JoinFight(Ptr<Fight> fight);
  /// Unregisters, and forgets the other side of an attack that has not ended.
  void LeaveFight(Ptr<Fight> fight);
};

using Nodes = std::span<const Ref<Node>>;

/// A node whose children are named by id in `children`; the asset attaches them with AddChild.
class ParentNode : public Node {
  REFLECTED(ParentNode);

 public:
  std::vector<uint32_t> children;

  virtual uint32_t MaxChildren() const { return 2147483647; }
  virtual void AddChild(Nodes nodes) = 0;
  virtual void DelChild(Nodes nodes) = 0;
  virtual Ptr<Node> GetChild(uint32_t nodeId) const = 0;
  void AddChild(Ref<Node> node) { AddChild(Nodes(&node, 1)); }
  void DelChild(Ref<Node> node) { DelChild(Nodes(&node, 1)); }
};

/// The first node of `nodes` with that id, or null.
template <class T>
Ptr<T> FindById(const std::vector<Ref<T>>& nodes, uint32_t nodeId) {
  for (const Ref<T>& node : nodes)
    if (node->id == nodeId) return node;
  return nullptr;
}

/// Removes the first entry that is `node`; says whether there was one.
template <class List, class T>
bool RemoveFirst(List& list, const T* node) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (&**it == node) {
      list.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace fight_scene
