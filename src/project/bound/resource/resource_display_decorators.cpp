// What a display shows of a resource: its icon and lists of resources by type.
#include "binding/base/data_provider_of.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/resource/resource.h"
#include "project/common.h"
#include "rules/table/resource.schema.h"
#include "rules/table/workshop.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

std::string ResourceIconOf(int64_t resourceTid) {
  const auto row = table::ResourceTable::Get(resourceTid);
  return row ? row->icon : std::string();
}

bool HasType(Ptr<Resource> resource, int64_t resourceType) {
  const auto row = resource ? table::ResourceTable::Get(resource->Tid()) : nullptr;
  return row && std::ranges::find(row->type, resourceType) != row->type.end();
}

}  // namespace

/// A resource's icon, by a resource or its tid. A worn-out tool ball shows its broken icon, and follows its durability.
class DDResourceIcon : public ComputedDecorator<String, Resource, Int64> {
  REFLECTED(DDResourceIcon);
  using Base = ComputedDecorator<String, Resource, Int64>;

 public:
  /// Ends the durability subscriptions, all together, when the events are unregistered.
  Event<> OnUnRegisterEvent;

  void UnRegisterEvent() override {
    Base::UnRegisterEvent();
    OnUnRegisterEvent.Raise();
    OnUnRegisterEvent.Clear();
  }

 private:
  Input<> dataProvider;

  std::string Compute() override {
    const Ptr<Object> source = dataProvider.Value();
    if (const Ptr<Int64> tid = As<Int64>(source)) return ResourceIconOf(tid->Value());
    const Ptr<Resource> resource = As<Resource>(source);
    if (!resource) return {};
    const auto toolBall = table::ToolBallInfoTable::Get(resource->Tid());
    if (!toolBall) return ResourceIconOf(resource->Tid());
    const Ref<Int64> durability = Cast<Int64>(resource->GetExtra(ResourcePropertyCode::DURABILITY));
    if (durability) {
      const auto subscription = std::make_shared<Subscription>(durability->OnValueChanged.Subscribe(
          this, [this, tid = resource->Tid()](Ptr<Object>, const int64_t&, const int64_t& value) {
            const auto row = table::ToolBallInfoTable::Get(tid);
            Publish(value < 1 && row ? row->broken_icon : ResourceIconOf(tid));
          }));
      OnUnRegisterEvent.Add([subscription] { *subscription = {}; });
    }
    return !durability || durability->Value() < 1 ? toolBall->broken_icon : ResourceIconOf(resource->Tid());
  }
};

DESCRIBE(DDResourceIcon, "Project.Tarnwick.DataDecorator").Relied(FIELD(dataProvider), "资源数据提供器");

/// The resources of a type, or all with those of the type first; the same objects as the source's. A storage may hear,
/// for each one kept, whether it is of the type.
class DDResourceListByCustomResourceType : public DataDecoratorOf<List<Resource>, List<Resource>> {
  REFLECTED(DDResourceListByCustomResourceType);

  Input<List<Resource>> dataProvider;
  int64_t resourceType = 0;
  bool reserveUnmatchedItems = false;
  bool order = false;
  Weak<DPStorageForList> isCustomTypeList;

  Ref<Object> Initialize() override {
    WatchItems(dataProvider);
    std::vector<Ref<Resource>> sources = dataProvider->Value();
    if (order) {
      std::ranges::stable_partition(sources, [this](const Ref<Resource>& each) { return HasType(each, resourceType); });
    }
    Ref<List<Resource>> result = List<Resource>::New();
    for (const Ref<Resource>& resource : sources) {
      const bool matches = HasType(resource, resourceType);
      if (!matches && !reserveUnmatchedItems) continue;
      result->AddItem(resource);
      if (isCustomTypeList) isCustomTypeList->Add(Boolean::New(matches));
    }
    return result;
  }
  void OnItemAdd() override { ReDoInitialize(); }
  void OnItemDeleted() override { ReDoInitialize(); }
  void Dispose() override {
    if (isCustomTypeList) isCustomTypeList->Clear();
  }
};

DESCRIBE(DDResourceListByCustomResourceType, "Project.Tarnwick.DataDecorator")
    .Relied(FIELD(dataProvider), "资源列表数据提供器")
    .Field(FIELD(resourceType), "资源类型")
    .Field(FIELD(reserveUnmatchedItems), "保留不匹配项")
    .Field(FIELD(order), "匹配项排在前面")
    .Field(FIELD(isCustomTypeList), "匹配标记列表");

}  // namespace project
