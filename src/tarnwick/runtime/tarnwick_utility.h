#pragma once

#include "tarnwick/data_structure/entity.h"
#include "tarnwick/table/logic.schema.h"

namespace tarnwick {

using EntityVariant = EntityTable::Entity;
using FlowVariant = EntityFlowTable::Flow;
using FlowNode = EntityFlowTable::ComputeUnit;
using FlowNodes = TableArray<FlowNode>;

/// Where a node is in its flow: its position, from 1, on each level. The sign of every element but the last chooses
/// that node's success (+) or fail (-) children.
using NodePath = std::vector<int32_t>;

/// Reads the logic tables. For any thread.
class TarnwickUtility {
 public:
  /// Looks at the whole map; on the worker, TarnwickManager::EntitiesOfKind does not.
  static std::vector<Ref<Entity>> SelectEntitiesByTid(Ptr<const EntityMap> entityMap, Tid entityTid);

  // The variant of one group that expects these main keys, or none. A group of one needs no match. Without an entity it
  // is the one that expects least.
  static RowPtr<EntityVariant> SelectEntity(TableArray<EntityVariant> variants, Ptr<const Entity> entity);
  static RowPtr<EntityVariant> SelectEntity(TableArray<EntityVariant> variants, Ptr<const PropertyMap> properties);
  static RowPtr<FlowVariant> SelectFlow(TableArray<FlowVariant> variants, Ptr<const Entity> entity);
  static RowPtr<FlowVariant> SelectFlow(TableArray<FlowVariant> variants, Ptr<const PropertyMap> properties);

  /// The group for an entity's index; the last one serves every higher index. Empty when there is none.
  template <class Variant>
  static TableArray<Variant> GroupAt(TableArray<TableArray<Variant>> groups, int64_t index) {
    return groups.empty() || index < 1 ? TableArray<Variant>() : groups[std::min<int64_t>(index, groups.Count()) - 1];
  }
  /// The variant that holds for the entity now, by its kind, index and main keys; or none.
  static RowPtr<EntityVariant> VariantOf(Ptr<const Entity> entity);
  /// The same of a flow. Without an entity, the variant that would create one.
  static RowPtr<FlowVariant> VariantOf(const EntityFlowTable& flow, Ptr<const Entity> entity);

  /// None when the path leads nowhere.
  static RowPtr<FlowNode> GetComputeUnit(FlowNodes nodes, std::span<const int32_t> path);
  /// The list that the path's last element counts in.
  static FlowNodes SiblingsAt(FlowNodes nodes, std::span<const int32_t> path);
  /// The nearest node of that unit at or before the path, on its level or one above; empty when there is none.
  static NodePath GetFrontComputeUnitIndex(const FlowVariant& flow, std::span<const int32_t> path, Tid computeUnitTid);
  /// Where a suspended flow waits.
  static NodePath ResumePath(Ptr<const FlowRunning> record);

  /// Depth first: a node, its success children, its fail children.
  static void Foreach(FlowNodes nodes, const std::function<void(const FlowNode&)>& callback);
  static void ForeachReverse(FlowNodes nodes, const std::function<void(const FlowNode&)>& callback);
  /// Whether the node, or one below it, takes a client parameter.
  static bool HasRequestParam(const FlowNode& node);

  /// None also for an element of another class.
  template <class TValue, class Map>
  static Ref<TValue> GetItem(const Map& map, const typename Map::Pointee::Key& key) {
    return As<TValue>(map->GetItem(key));
  }

  /// The texts of a static property of the variant, as the buffs of the entity rewrite them. Every 8 bits by which the
  /// id is shifted up mean one parent further.
  static std::optional<std::vector<std::string>> GetStaticValue(RowPtr<EntityVariant> variant, Uid entityUid,
                                                                int64_t propertyId);
  /// The first of those texts as a whole number, read as a compute unit reads one; none when there is no text or it
  /// is no whole number.
  static std::optional<int64_t> GetStaticNumber(RowPtr<EntityVariant> variant, Uid entityUid, int64_t propertyId);

  /// Fills an error's text. An array (a std::vector) gives its first element; or, written "{0}, {~}", all of them with
  /// that separator.
  static std::string BuildErrorText(std::string text, std::span<const Any> param);
};

}  // namespace tarnwick
