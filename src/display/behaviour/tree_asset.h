#pragma once

#include "display/behaviour/task.h"
#include "display/common.h"
#include "engine/assets/asset_kinds.h"

namespace display {

/// A `.tree` file: the variables of a tree with their start values, and its tasks. Each tree that runs it gets tasks
/// and variables of its own. See docs/engine/behaviour_trees.md.
class TreeAsset : public Asset {
  REFLECTED(TreeAsset);

 public:
  /// With their start values, in the file's order.
  std::span<const Ref<TreeVariable>> Variables() const { return m_Variables; }
  /// Null when the file has no tasks.
  const Json& WrittenRoot() const { return m_Root; }

  /// Reads a file as a `type`, or as the subclass that its "$type" names. A game whose trees are of its own class
  /// registers that class for `.tree` with this as the loader.
  static Ref<Asset> Read(const AssetFile& file, const TypeInfo& type);

 private:
  std::vector<Ref<TreeVariable>> m_Variables;
  Json m_Root;
};

/// What one tree is made of.
struct BuiltTree {
  OrderedMap<std::string, Ref<TreeVariable>> variables;
  Ref<TreeTask> root;
  /// Depth first, the root first.
  std::vector<Weak<TreeTask>> tasks;
};

/// Makes the tasks and variables of one tree. Throws ContentError naming the file, the task and the field.
class TreeBuilder {
 public:
  /// `variables` are the tree's; those that the file declares and that are missing, or of another class, are added.
  static void Build(const TreeAsset& asset, BehaviourTree* tree, BuiltTree& built);
  /// Gives the variables that the file declares their start values: in place where the class is the same, else as
  /// new variables under their names. Others are left as they are.
  static void ResetVariables(const TreeAsset& asset, OrderedMap<std::string, Ref<TreeVariable>>& variables);

 private:
  explicit TreeBuilder(const TreeAsset& asset, BehaviourTree* tree, BuiltTree& built)
      : m_Asset(asset), m_Tree(tree), m_Built(built) {}

  Ref<TreeTask> ReadTask(const Json& written, ParentTask* parent, int childIndex, const std::string& way);
  void ReadFields(const Json& written, TreeTask& task) const;
  Ref<RefCounted> FindVariable(const TypeInfo& type, std::string_view name) const;

  const TreeAsset& m_Asset;
  BehaviourTree* m_Tree;
  BuiltTree& m_Built;
};

}  // namespace display
