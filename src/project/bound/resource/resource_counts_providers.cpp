// How much of a resource lies in storages, in the containers of one type, in a currency, a package or a list, and
// how much more a list can take. Counting providers apply each change as it comes, clamped where the class says.
#include "binding/base/data_provider_of.h"
#include "binding/base/source_type.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/resource/resource_utility.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "project/singletons/storage.h"
#include "rules/table/container.schema.h"

namespace project {

namespace {

/// The stacks of the tid in these containers; missing ones count nothing.
int64_t CountIn(std::span<const Tid> containers, Tid resourceTid, bool positiveOnly) {
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  return resources ? resources->GetResourceCountInContainers(containers, resourceTid, positiveOnly) : 0;
}

}  // namespace

/// A tid in the unlocked storages. Later changes count in any storage, also one unlocked since.
class DPResourceCountForStorage : public ComputedProvider<Int64> {
  REFLECTED(DPResourceCountForStorage);

  Input<Int64> dpResTid;

  bool RebuildsOnChange() const override { return true; }
  void Subscribe() override {
    Listen(TaskHandleAutoComplete::ResourceCountChangedEvent, &Self::OnResourceCountChanged);
  }
  int64_t Compute() override { return CountIn(Storage::UnlockedStorageList(), *dpResTid, false); }
  void OnResourceCountChanged(Tid containerTid, Ptr<Resource> resource, int64_t oldCount, int64_t newCount) {
    if (resource->Tid() != *dpResTid || !Storage::IsStorage(containerTid)) return;
    Publish(Result()->Value() + newCount - oldCount);
  }
};
DESCRIBE(DPResourceCountForStorage, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/资源-储物箱资源数量")
    .Relied(FIELD(dpResTid), "资源编号数据提供器");

/// A tid over every container of one type, or a currency's amount; never below 0.
class DPResourceCountForDataProviderByContainerType : public RebuiltProvider<Int64> {
  REFLECTED(DPResourceCountForDataProviderByContainerType);

  Input<Int64> dataProvider;
  int64_t containerType = 0;
  std::vector<Tid> m_ContainerList;

  Ref<Object> Initialize() override {
    // Another tid may be another currency, or none: either way the count starts afresh.
    Watch(dataProvider);
    const Tid containerTid = HomeContainerOf(*dataProvider);
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    if (IsCurrencyContainer(containerTid)) {
      Listen(TaskHandleAutoComplete::CurrencyCountChangedEvent, &Self::OnCurrencyCountChanged);
      const Ref<Int64> amount = resources ? resources->GetCurrency(containerTid) : nullptr;
      return Int64::New(amount ? amount->Value() : 0);
    }
    m_ContainerList.clear();
    if (resources) {
      for (const auto& [tid, container] : *resources->GetAllResourceContainers()) {
        const auto row = ResourceContainerTable::Get(tid);
        if (row && row->type == containerType) m_ContainerList.push_back(tid);
      }
    }
    Listen(TaskHandleAutoComplete::ResourceCountChangedEvent, &Self::OnResourceCountChanged);
    return Int64::New(CountIn(m_ContainerList, *dataProvider, true));
  }
  void Dispose() override { m_ContainerList.clear(); }

  void OnResourceCountChanged(Tid containerTid, Ptr<Resource> resource, int64_t oldCount, int64_t newCount) {
    if (resource->Tid() != *dataProvider || std::ranges::find(m_ContainerList, containerTid) == m_ContainerList.end()) {
      return;
    }
    Publish(std::max<int64_t>(Result()->Value() + newCount - oldCount, 0));
  }
  void OnCurrencyCountChanged(Tid containerTid, int64_t oldValue, int64_t newValue) {
    if (containerTid == HomeContainerOf(*dataProvider))
      Publish(std::max<int64_t>(Result()->Value() + newValue - oldValue, 0));
  }
};
DESCRIBE(DPResourceCountForDataProviderByContainerType, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/资源-容器类型资源数量")
    .Relied(FIELD(dataProvider), "资源编号数据提供器")
    .Field(FIELD(containerType), "容器类型", ExcelTidAttribute{"资源容器类型表"});

/// The amount of a tid's currency; 0 until its container exists.
class DPResourceCurrencyCountByTid : public WithSourceType<ComputedProvider<Int64>, Int64> {
  REFLECTED(DPResourceCurrencyCountByTid);

 private:
  Input<Int64> dataProvider;
  /// Whether it hears of currency containers added, which it does from the first time its currency is missing.
  bool m_ListeningCollection = false;

  void Subscribe() override { m_ListeningCollection = false; }
  int64_t Compute() override {
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    if (!resources) return 0;
    if (const Ref<Int64> amount = resources->GetCurrencyByTid(*dataProvider)) return Track(amount)->Value();
    if (!std::exchange(m_ListeningCollection, true)) RegisterCollectionEvent(resources->GetAllCurrencyContainers());
    return 0;
  }
  // Each change of the currency writes the amount that it carried, also two in one frame; another tid reads the amount
  // again once a batch.
  void OnValueChange() override {}
  void OnValueChangeOf(Ptr<Object> obj, const Reference&) override {
    if (Same(obj, dataProvider.Value())) Refresh();
  }
  void OnEachValueChange(const ValueChange& change) override {
    if (!Same(change.obj.Get(), dataProvider.Value())) Publish(change.value.int64Value());
  }
  // Each container added writes the amount again, also once the currency is found; one taken away changes nothing.
  void OnItemAdd() override {}
  void OnItemDeleted() override {}
  void OnEachItemAdd(const ItemEvent&) override { Refresh(); }
};
DESCRIBE(DPResourceCurrencyCountByTid, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/资源-货币数量")
    .Relied(FIELD(dataProvider), "资源编号数据提供器");

/// How much of one resource type a package gives, boxes unopened.
class DPResourceCountByPackageForResourceType : public ComputedProvider<Int64> {
  REFLECTED(DPResourceCountByPackageForResourceType);

  Input<Int64> dataProvider;
  int64_t resourceType = 0;

  int64_t Compute() override {
    int64_t sum = 0;
    ForEachOfType([&](int64_t count) { sum += count; });
    return sum;
  }
  // Another package starts the same value again from 0 and adds each count of the type to it in turn, so that its
  // listeners hear each sum on the way.
  void OnValueChange() override {
    if (!Result()) return;
    Publish(0);
    ForEachOfType([&](int64_t count) { Publish(Result()->Value() + count); });
  }
  template <class Each>
  void ForEachOfType(Each each) const {
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    const auto rules = ResourceManager::ExternalAction();
    if (!resources || !rules) return;
    for (const auto& [tid, count] : resources->ParsePackageResourceCount(*dataProvider, nullptr, false)) {
      if (rules->IsResourceType(tid, resourceType)) each(count);
    }
  }
};
DESCRIBE(DPResourceCountByPackageForResourceType, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/资源-资源包中类型数量")
    .Relied(FIELD(dataProvider), "资源包编号数据提供器")
    .Field(FIELD(resourceType), "资源类型", ResourceTypeTidAttribute{});

/// A tid in a list of stacks, never below 0.
class DPResourceCountByResourceList : public DataProviderOf<Int64> {
  REFLECTED(DPResourceCountByResourceList);

  Input<Int64> dataProvider;
  Input<List<Resource>> listDataProvider;
  /// The counted stacks and their counts as last heard, for a stack that may be blank by the time it leaves.
  OrderedMap<const Object*, int64_t> m_Counted;

  Ref<Object> Initialize() override {
    m_Counted.Clear();
    WatchItems(listDataProvider);
    Watch(dataProvider);
    int64_t sum = 0;
    for (const Ref<Resource>& stack : *listDataProvider.Value()) {
      if (stack->Tid() == *dataProvider) sum += Count(stack);
    }
    return Int64::New(sum);
  }
  void Dispose() override { m_Counted.Clear(); }

  void OnEachValueChange(const ValueChange& change) override {
    if (change.param.IsDefault()) return ReDoInitialize();
    const Ref<Object> stack = change.param.ObjectValue();
    int64_t* counted = m_Counted.Find(stack.Get());
    if (!counted) return;
    const int64_t now = change.value.int64Value();
    Add(now - std::exchange(*counted, now));
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    const Ref<Resource> stack = item.Element<Resource>();
    if (stack->Tid() == *dataProvider && !m_Counted.Contains(stack.Get())) Add(Count(stack));
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    const Ref<Resource> stack = item.Element<Resource>();
    const int64_t* counted = m_Counted.Find(stack.Get());
    if (!counted) return;
    Add(-*counted);
    UnRegisterChangeEvent(stack->Members().Count);
    m_Counted.Remove(stack.Get());
  }

  /// Watches the stack's count, and returns it.
  int64_t Count(Ptr<Resource> stack) {
    RegisterChangeEvent(stack->Members().Count, Reference::New(Ref<Object>(stack)));
    m_Counted.Set(stack.Get(), stack->Count());
    return stack->Count();
  }
  void Add(int64_t delta) { Publish(std::max<int64_t>(Result()->Value() + delta, 0)); }
};
DESCRIBE(DPResourceCountByResourceList, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/资源-资源列表中数量")
    .Relied(FIELD(dataProvider), "资源编号数据提供器")
    .Relied(FIELD(listDataProvider), "资源列表数据提供器");

/// All the counts of a list of stacks.
class DPResourceTotalCountByResourceList : public ComputedProvider<Int64> {
  REFLECTED(DPResourceTotalCountByResourceList);

  Input<List<Resource>> dataProvider;

  // It hears the stacks come and go and their counts change, not the list's own change that comes with each stack.
  void Subscribe() override {
    UnRegisterChangeEvent(dataProvider.Value());
    WatchItems(dataProvider.Provider());
  }
  int64_t Compute() override {
    int64_t sum = 0;
    for (const Ref<Resource>& stack : *dataProvider.Value()) sum += Track(stack->Members().Count)->Value();
    return sum;
  }
  // Each stack added or taken away writes the sum, also two in one frame.
  void OnItemAdd() override {}
  void OnItemDeleted() override {}
  void OnEachItemAdd(const ItemEvent&) override { Refresh(); }
  void OnEachItemDeleted(const ItemEvent&) override { Refresh(); }
};
DESCRIBE(DPResourceTotalCountByResourceList, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/资源-资源列表总数量")
    .Relied(FIELD(dataProvider), "资源列表数据提供器");

/// How many more of a tid a list of stacks takes: full stacks in each free entry, and what its least filled stack
/// still takes. Saturates, as a tid without a stack limit has room without end. A change makes the number anew.
class DPResourceListAllowAddCount : public ComputedProvider<Int64> {
  REFLECTED(DPResourceListAllowAddCount);

  Input<Int64> dataProvider;
  Input<List<Resource>> listDataProvider;
  Input<Int64> listLengthDataProvider;

  bool RebuildsOnChange() const override { return true; }

  int64_t Compute() override {
    constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();
    const auto rules = ResourceManager::ExternalAction();
    if (!rules) return kUnlimited;
    const Tid tid = *dataProvider;
    const int64_t max = rules->GetResourceMaxSuperposition(tid);
    const Ptr<List<Resource>> list = listDataProvider.Value();
    const Ref<Resource> best = orvanta::ResourceUtility::GetResourceByTid(list, tid);
    const __int128 room = best ? __int128{max} - Track(best->Members().Count)->Value() : 0;
    const __int128 free = __int128{*listLengthDataProvider} - list->Count();
    const __int128 total = __int128{max} * free + room;
    return static_cast<int64_t>(std::clamp<__int128>(total, std::numeric_limits<int64_t>::min(), kUnlimited));
  }
};
DESCRIBE(DPResourceListAllowAddCount, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/资源-资源列表可添加数量")
    .Relied(FIELD(dataProvider), "资源编号数据提供器")
    .Relied(FIELD(listDataProvider), "资源列表数据提供器")
    .Relied(FIELD(listLengthDataProvider), "列表长度数据提供器");

}  // namespace project
