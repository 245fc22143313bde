#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/data_structure/deep_copy.h"

namespace tarnwick {
namespace {

/// Creates the flow's entity, or raises its level. It stands first in its flow. The later steps see the new level, but
/// the entity keeps the old one (0, if it is new) for as long as the flow is suspended.
class CUUpgrade : public ComputeUnit {
  static constexpr Tid kLevel = DynamicPropertyCode::LEVEL;

  void FlowRunningEnter(ComputeUnitParam& param) override { AddLevel(param, 1); }
  bool FlowRunningExit(ComputeUnitParam& param) override { return AddLevel(param, -1), true; }

  Status Run(ComputeUnitParam& param) override {
    const EntityFlowTable& flow = *EntityFlowTable::Get(param.flowTid);
    const EntityTable& kind = RequireRow<EntityTable>(flow.entityTid);
    AddLevel(param, -1);
    const Status status = param.entity ? CanUpgrade(param, flow, kind) : Create(param, flow, kind);
    if (status != Success) return status;

    AddLevel(param, 1);
    TarnwickManager::Instance()->AddEntity(param.entity);
    return Success;
  }

  bool FlowSuccess(ComputeUnitParam& param) override {
    TarnwickBuffSettlement::Settlement(param);
    const RowPtr<EntityVariant> variant = TarnwickUtility::VariantOf(param.entity);
    return !variant || CreateChildren(*variant, param);
  }

  static void AddLevel(ComputeUnitParam& param, int64_t levels) {
    param.SetDynamicProperty(kLevel, ValueOf(param.GetDynamicProperty<Int64>(kLevel)) + levels);
  }

  /// The flow's variants for the entity with that index; none if there may not be so many.
  static TableArray<FlowVariant> GroupFor(int64_t index, const EntityFlowTable& flow, const EntityTable& kind) {
    if (index > flow.flows.Count() && !kind.infinitely) return {};
    return TarnwickUtility::GroupAt(flow.flows, index);
  }

  /// There is a next level if the flow has a variant for it.
  Status CanUpgrade(const ComputeUnitParam& param, const EntityFlowTable& flow, const EntityTable& kind) {
    const TableArray<FlowVariant> group = GroupFor(param.entity->Index(), flow, kind);
    if (!group) return Refuse(role::ENTITY_COUNT_LIMIT, kind.tid);

    const Ref<PropertyMap> mainKeys = PropertyMap::New();
    for (const auto& [tid, value] : param.entity->DynamicPropertyMap()) {
      const RowPtr<DynamicPropertyTable> row = DynamicPropertyTable::Get(tid);
      if (row && row->isMainKey) mainKeys->SetItem(tid, Cast<Int64>(value)->Value());
    }
    mainKeys->SetItem(param.DynamicPropertyId(kLevel),
                      ValueOf(param.GetDynamicProperty<Int64>(param.entity, kLevel)) + 1);
    if (!TarnwickUtility::SelectFlow(group, mainKeys)) return Refuse(role::ENTITY_LEVEL_LIMIT, kind.tid);
    return Success;
  }

  Status Create(ComputeUnitParam& param, const EntityFlowTable& flow, const EntityTable& kind) {
    if (kind.parent != 0 && !CheckCreateChild(param)) return Fail();
    const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
    const int64_t index = 1 + (kind.parent != 0 ? manager->CountChildrenOfKind(param.parentEntityUid, kind.tid)
                                                : manager->CountOfKind(kind.tid));
    if (GroupFor(index, flow, kind).empty()) return Refuse(role::ENTITY_COUNT_LIMIT, kind.tid);

    param.entity = Entity::New(GenerateUid(), kind.tid, index, param.parentEntityUid);
    param.SetDynamicProperty(kLevel, std::max<int64_t>(ValueOf(param.GetDynamicProperty<Int64>(kLevel)) - 1, 0));
    for (Tid tid : param.GetDynamicPropertyKeys()) {
      // Of a global property it gets a copy: the server's next word on the entity would write into the original.
      const Ref<Object> value = param.AllDynamicProperties().GetItem(tid);
      const bool isGlobal = Same(value, manager->GetDynamicProperty(tid));
      param.entity->DynamicPropertyMap()->SetItem(tid, isGlobal ? DeepCopy(value) : value);
    }
    if (const Ref<Entity> parent = manager->GetEntity(param.parentEntityUid)) {
      parent->Children()->AddItem(Int64::New(param.entity->Uid()));
    }
    return Success;
  }

  /// The parent is the one that an outer flow has chosen, or else the client.
  bool CheckCreateChild(ComputeUnitParam& param) {
    const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
    Uid& parent = param.parentEntityUid;
    if (parent != 0) return static_cast<bool>(manager->GetEntity(parent));
    parent = param.RequireRequestParam<Int64>(ErrorId(role::CLIENT_PARAM_PARENT_ENTITY_UID_NOT_INT64))->Value();
    if (manager->GetEntity(parent)) return true;
    RecordError(ErrorId(role::CLIENT_PARAM_PARENT_ENTITY_UID_NOT_EXIST), {parent});
    return false;
  }

  static Uid GenerateUid() { return TarnwickManager::Instance()->LargestUid() + 1; }

  /// As many as the entity lacks of those that its variant calls for. Each kind is counted when its turn comes, so
  /// children made for an earlier entry count towards a later one of the same kind.
  static bool CreateChildren(const EntityVariant& variant, ComputeUnitParam& param) {
    const Uid uid = param.entity->Uid();
    const ScopedValue asParent(param.parentEntityUid, uid);
    for (int i = 0; i < std::min(variant.childFlowIds.Count(), variant.childCounts.Count()); ++i) {
      const EntityFlowTable& flow = RequireRow<EntityFlowTable>(variant.childFlowIds[i]);
      const int64_t present = TarnwickManager::Instance()->CountChildrenOfKind(uid, flow.entityTid);
      for (int64_t made = present; made < variant.childCounts[i]; ++made) {
        if (!CreateEntity(flow.tid, param)) return false;
      }
    }
    return true;
  }
};
COMPUTE_UNIT(CUUpgrade, ComputeUnitCode::UPGRADE).Uses({DynamicPropertyCode::LEVEL}).TakesRequestParam();

/// Removes the entity once its flow has finished. Its relatives go on listing its uid.
class CUDestroy : public ComputeUnit {
  Status Run(ComputeUnitParam&) override { return Success; }
  bool FlowSuccess(ComputeUnitParam& param) override {
    TarnwickManager::Instance()->RemoveEntity(param.entity->Uid());
    return true;
  }
};
COMPUTE_UNIT(CUDestroy, ComputeUnitCode::DESTROY);

}  // namespace
}  // namespace tarnwick
