// Providers of the resources of one of an entity's flows: what it would take or give, and what it holds while it waits.
#include "binding/provider/entity/main_keys.h"
#include "binding/provider/resource/display_resources.h"
#include "tarnwick/runtime/tarnwick_utility.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace binding {

class FlowResourceReader : public VariantReader {
  REFLECTED(FlowResourceReader);

 protected:
  Tid flowTid = 0;
  ResourceFilter resourceType = ResourceFilter::All;
};
DESCRIBE(FlowResourceReader, "Tarnwick.DataProvider")
    .Field(FIELD(flowTid), "功能流程", EntityFlowTidAttribute{"entity", "entityLevel"})
    .Field(FIELD(resourceType), "资源类型", Any(EnumeratorLabels{kResourceFilterLabels}));

/// The contents of the packages that a flow parses for one of the two units that handle resources.
class FlowPackages : public DataProviderOf<List<Resource>, FlowResourceReader> {
  REFLECTED(FlowPackages);

  bool ignoreSuperposition = true;

  virtual Tid HandlingUnit() const = 0;

  Ref<Object> Initialize() override {
    const Ref<Entity> target = TargetEntity();
    if (!target) return nullptr;
    WatchInputs();
    RegisterCollectionEvent(target->DynamicPropertyMap());
    for (const auto& [id, mainKey] : MainKeysOf(*target)) RegisterChangeEvent(mainKey);
    const Ref<PropertyMap> properties = ChoosingProperties(*target);
    ResourceArray valueList;
    CollectResources(valueList, SelectEntity(*target, properties), SelectFlow(*target, properties), *target);
    return List<Resource>::New(std::move(valueList));
  }

  void Dispose() override { RecycleElements(Result()); }

  /// Another flow alternative, or none, makes the list afresh. So do other packages under the same one, which another
  /// alternative of the entity gives: the list would show what the flow no longer takes.
  void OnValueChange() override {
    const Ref<Entity> target = TargetEntity();
    if (!target) return ReDoInitialize();
    const Ref<PropertyMap> properties = ChoosingProperties(*target);
    const RowPtr<FlowVariant> flow = SelectFlow(*target, properties);
    if (!flow || flow->tid != m_FlowId ||
        PackagesOf(SelectEntity(*target, properties), flow, target->Uid()) != m_Packages)
      ReDoInitialize();
  }
  void OnEachItemAdd(const ItemEvent& item) override { RegisterChangeEvent(item.Element()); }
  void OnEachItemDeleted(const ItemEvent& item) override { UnRegisterChangeEvent(item.Element()); }
  void OnItemAdd() override { OnValueChange(); }
  void OnItemDeleted() override { OnValueChange(); }

  /// Appends to the list what the flow's packages hold for the entity, whose static properties are read through its
  /// alternative, and keeps the packages to tell when the list is out of date. Without either config, nothing.
  void CollectResources(ResourceArray& valueList, RowPtr<EntityVariant> entityConfig, RowPtr<FlowVariant> flowConfig,
                        const Entity& entityObject) {
    m_FlowId = flowConfig ? flowConfig->tid : 0;
    m_Packages = PackagesOf(entityConfig, flowConfig, entityObject.Uid());
    for (Ref<Resource>& stack : StacksOfPackages(m_Packages, resourceType, ignoreSuperposition)) {
      valueList.push_back(std::move(stack));
    }
  }

  /// Last first. A package counts for the handling unit that follows it most closely.
  std::vector<Tid> PackagesOf(RowPtr<EntityVariant> entityConfig, RowPtr<FlowVariant> flowConfig, Uid entityUid) const {
    if (!entityConfig || !flowConfig) return {};

    std::vector<Tid> packages;
    Tid handledBy = 0;
    TarnwickUtility::ForeachReverse(flowConfig->computeUnits, [&](const FlowNode& node) {
      const Tid unit = node.computeUnitTid;
      if (unit == ComputeUnitCode::RESOURCE_HANDLE_INPUT || unit == ComputeUnitCode::RESOURCE_HANDLE_OUTPUT)
        handledBy = unit;
      if (unit != ComputeUnitCode::RESOURCE_PACKAGE_PARSE || handledBy != HandlingUnit()) return;
      if (const std::optional<Tid> package = PackageOf(node, entityConfig, entityUid)) packages.push_back(*package);
    });
    return packages;
  }

  static std::optional<Tid> PackageOf(const FlowNode& node, RowPtr<EntityVariant> variant, Uid entityUid) {
    const int64_t* propertyId =
        node.staticPropertyMap.Find(ComputeUnitCode::PropertyCode::RESOURCE_PACKAGE_PARSE_PACKAGE_ID);
    if (!propertyId) return std::nullopt;
    return TarnwickUtility::GetStaticNumber(variant, entityUid, *propertyId);
  }

  static RowPtr<EntityVariant> SelectEntity(const Entity& entityObject, Ptr<PropertyMap> properties) {
    const RowPtr<EntityTable> row = EntityTable::Get(entityObject.Tid());
    if (!row) return {};
    return TarnwickUtility::SelectEntity(TarnwickUtility::GroupAt(row->entities, entityObject.Index()), properties);
  }

  RowPtr<FlowVariant> SelectFlow(const Entity& entityObject, Ptr<PropertyMap> properties) const {
    const RowPtr<EntityFlowTable> row = EntityFlowTable::Get(flowTid);
    if (!row) return {};
    return TarnwickUtility::SelectFlow(TarnwickUtility::GroupAt(row->flows, entityObject.Index()), properties);
  }

  /// What the list was made from: the flow alternative's tid, 0 for none, and its packages.
  Tid m_FlowId = 0;
  std::vector<Tid> m_Packages;
};
DESCRIBE(FlowPackages, "Tarnwick.DataProvider").Field(FIELD(ignoreSuperposition), "忽略物品可叠加上限");

class DPResourcesInput : public FlowPackages {
  REFLECTED(DPResourcesInput);

  Tid HandlingUnit() const override { return ComputeUnitCode::RESOURCE_HANDLE_INPUT; }
};
DESCRIBE(DPResourcesInput, "Tarnwick.DataProvider").Menu("数据提供器/ 资源-计算流程需要投入的资源");

class DPResourcesOutput : public FlowPackages {
  REFLECTED(DPResourcesOutput);

  Tid HandlingUnit() const override { return ComputeUnitCode::RESOURCE_HANDLE_OUTPUT; }
};
DESCRIBE(DPResourcesOutput, "Tarnwick.DataProvider").Menu("数据提供器/ 资源-计算流程产出的资源");

namespace {

/// The stacks themselves, from one of the lists of a waiting flow. The list is made afresh when the flow starts or
/// ends; in between, stacks that join are appended and those that leave are removed.
template <Ref<List<Resource>> FlowRunningData::* list>
class RunningFlowStacks : public DataProviderOf<List<Resource>, FlowResourceReader> {
  REFLECTED(RunningFlowStacks);

  Ref<Object> Initialize() override {
    Ref<List<Resource>> stacks = List<Resource>::New();
    const Ref<Entity> target = TargetEntity();
    m_Flows = target ? target->FlowRunningMap() : nullptr;
    if (!target) return stacks;
    RegisterCollectionEvent(target->FlowRunningMap());
    const Ref<FlowRunning> flow = target->FlowRunningMap()->GetItem(flowTid);
    if (!flow) return stacks;
    const Ref<List<Resource>>& held = flow->Members().*list;
    RegisterCollectionEvent(held);
    for (const Ref<Resource>& stack : *held) {
      if (Admits(resourceType, stack->Tid())) stacks->AddItem(stack);
    }
    return stacks;
  }

  void OnEachItemAdd(const ItemEvent& item) override {
    if (OfTheFlows(item)) return;
    const Ref<Resource> stack = item.Element<Resource>();
    if (stack && Admits(resourceType, stack->Tid()) && !Result()->Contains(stack)) Result()->AddItem(stack);
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    if (OfTheFlows(item)) return;
    const Ref<Resource> stack = item.Element<Resource>();
    if (stack && Admits(resourceType, stack->Tid())) Result()->DelItem(Result()->GetItemIndex(stack));
  }
  /// Whether the event is of the entity's running flows, which only this flow's starting or ending concerns.
  bool OfTheFlows(const ItemEvent& item) {
    if (!Same(item.obj.Lock(), m_Flows.Lock())) return false;
    if (item.key.Is<int64_t>() && item.key.int64Value() == flowTid) ReDoInitialize();
    return true;
  }

  Weak<Object> m_Flows;
};

}  // namespace

ON_LOAD(FlowResources) {
  DescribeMainKeyForms<DPResourcesInput>(
      {"Tarnwick.DataProvider.DPResourcesInputForAny", "Tarnwick.DataProvider.DPResourcesInputForCustomAny",
       "Tarnwick.DataProvider.DPResourcesInputForOffset", "Tarnwick.DataProvider.DPResourcesInputForCustomOffset"},
      "数据提供器/ 资源-计算流程需要投入的资源");
  DescribeMainKeyForms<DPResourcesOutput>(
      {"Tarnwick.DataProvider.DPResourcesOutputForAny", "Tarnwick.DataProvider.DPResourcesOutputForCustomAny",
       "Tarnwick.DataProvider.DPResourcesOutputForOffset", "Tarnwick.DataProvider.DPResourcesOutputForCustomOffset"},
      "数据提供器/ 资源-计算流程产出的资源");
  DescribeAs<RunningFlowStacks<&FlowRunningData::ResourceList>>("Tarnwick.DataProvider.DPResourcesByRunningFlow")
      .Menu("数据提供器/ 资源-运行中计算流程的资源");
  DescribeAs<RunningFlowStacks<&FlowRunningData::StashResourceList>>(
      "Tarnwick.DataProvider.DPResourcesByRunningFlowStash")
      .Menu("数据提供器/ 资源-运行中计算流程暂存器中的资源");
}

}  // namespace binding
