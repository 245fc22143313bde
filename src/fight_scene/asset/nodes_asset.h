// Files of fight nodes: every node of an asset's trees as one flat list of records, rebuilt on first use. The built
// trees are templates: fights and game code take copies with Clone.
#pragma once

#include <mutex>

#include "engine/assets/asset.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/buff.h"
#include "fight_scene/common.h"

namespace display {
class AnimatorController;
}  // namespace display
namespace engine {
struct AssetFile;
class Json;
}  // namespace engine

namespace fight_scene::asset {

/// One node as written: its class, its fields as JSON texts, and the engine objects stored at field paths
/// ("a.Array[2].b": element 2 of the array or list in field a, then its field b).
struct NodeRecord {
  std::string typeName;
  std::vector<std::string> fieldNames;
  std::vector<std::string> fieldValues;
  std::vector<std::string> objectFieldNames;
  std::vector<Ref<RefCounted>> objectFieldValues;

  /// The class, or null when none of that name is a node.
  const TypeInfo* Type();
  /// The built node, or null when the class is unknown. `file` names the asset in log lines.
  Ptr<Node> FightNode(std::string_view file);
  void SetFightNode(Ref<Node> node) { m_FightNode = std::move(node); }
  void Clear() { m_FightNode.Reset(); }

 private:
  const TypeInfo* m_Type = nullptr;
  bool m_TypeResolved = false;
  Ref<Node> m_FightNode;
};

/// Stores `value` at `path` in `node`; says whether the path led anywhere.
bool StoreAtPath(Reflected& node, std::string_view path, RefCounted* value);

/// What both kinds of asset share. Building happens once, under a lock, on whichever thread first asks.
class NodesAsset : public engine::Asset {
  REFLECTED(NodesAsset);

 public:
  virtual Ptr<Node> GetNode(uint32_t nodeId);
  /// The first parent node whose children name `nodeId`.
  Ptr<ParentNode> GetParent(uint32_t nodeId);
  /// The built node of every record, in record order; records of unknown classes are left out.
  std::vector<Ptr<Node>> GetNodes();
  /// Drops the built nodes, so that the next use builds new ones.
  virtual void Clear();

  std::vector<NodeRecord>& Records() { return m_Nodes; }
  /// Copies the subtree under `sourceId` of `source` into this asset, under `parentId` (0: as a new root), with new
  /// ids. An authoring operation. Returns the copy's id, or 0 when the source has no such node.
  uint32_t CopySubtree(NodesAsset& source, uint32_t sourceId, uint32_t parentId);

 protected:
  virtual std::vector<uint32_t>& RootIds() = 0;
  virtual bool IsRoot(const Node& node) const = 0;
  /// Builds every node and attaches the children; the roots are `RootIds()`'s nodes, in that order.
  std::vector<Ref<Node>> BuildRoots();
  void EnsureBuilt();
  virtual void OnBuilt(std::vector<Ref<Node>> roots) = 0;
  virtual bool HasBuilt() const = 0;
  /// Fills the asset from a written one: the records from "nodes", its own fields from the other members.
  void ReadDocument(const engine::AssetFile& file);

  std::vector<NodeRecord> m_Nodes;
  std::recursive_mutex m_Build;

 private:
  /// `attaching` holds the parents whose children are being attached further up, so that authored ids that lead
  /// back into themselves end the walk.
  void AttachChildren(ParentNode& parent, std::vector<const ParentNode*>& attaching);
  Ptr<ParentNode> OwnerOf(uint32_t nodeId);
};

/// An asset whose roots are `Root`s; `Leaf` names the field that lists their ids.
template <class Leaf, class Root>
class NodesAssetOf : public NodesAsset {
 public:
  void Clear() override {
    std::lock_guard lock(m_Build);
    NodesAsset::Clear();
    m_Roots.clear();
    m_Built = false;
  }

  static Ref<engine::Asset> Read(const engine::AssetFile& file) {
    auto asset = Make<Leaf>();
    asset->ReadDocument(file);
    return asset;
  }

 protected:
  /// The roots, built on first use.
  const std::vector<Ref<Root>>& Roots() {
    EnsureBuilt();
    return m_Roots;
  }
  bool IsRoot(const Node& node) const override { return Is<Root>(&node); }
  void OnBuilt(std::vector<Ref<Node>> roots) override {
    m_Roots.clear();
    for (const Ref<Node>& root : roots) m_Roots.push_back(Cast<Root>(root));
    m_Built = true;
  }
  bool HasBuilt() const override { return m_Built; }

 private:
  std::vector<Ref<Root>> m_Roots;
  bool m_Built = false;
};

class AbilitiesAsset : public NodesAssetOf<AbilitiesAsset, container::Ability> {
  REFLECTED(AbilitiesAsset);

 public:
  Ref<display::AnimatorController> animatorController;
  std::vector<uint32_t> abilityIds;

  const std::vector<Ref<container::Ability>>& Abilities() { return Roots(); }

 protected:
  std::vector<uint32_t>& RootIds() override { return abilityIds; }
};

class BuffAsset : public NodesAssetOf<BuffAsset, container::Buff> {
  REFLECTED(BuffAsset);

 public:
  std::vector<uint32_t> buffIds;

  const std::vector<Ref<container::Buff>>& Buffs() { return Roots(); }

 protected:
  std::vector<uint32_t>& RootIds() override { return buffIds; }
};

/// Reads the records of a written asset: `{"nodes": [{"$type": "Fight.Container.Ability", "id": 1, "children": [2]},
/// ...]}`; a member "$objects" of a record maps field paths to the assets stored there.
void ReadRecords(const engine::AssetFile& file, const engine::Json& nodes, std::vector<NodeRecord>& records);

}  // namespace fight_scene::asset
