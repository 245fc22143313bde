// Resource figures of the bag, storage and reward screens: counts across containers, the stacks that make up a count,
// what a box may give, resource lists picked several ways, the names of a resource's types, and two signals.
#include "binding/base/data_provider_of.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/data_structure/id_list.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "rules/interface_implement/resource/resource_implement.h"
#include "rules/resource/insect.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"

namespace project {
/// How many of a resource are held: as a currency, or in the container and its child containers.
class DPResourceCountForRelativeContainer : public RebuiltProvider<Int64> {
  REFLECTED(DPResourceCountForRelativeContainer);

  Input<Int64> resTidProvider;
  int64_t containerTid = 0;

  Ref<Object> Initialize() override {
    const Tid resource = *resTidProvider;
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    if (IsCurrency(resource)) {
      Listen(TaskHandleAutoComplete::CurrencyCountChangedEvent, &Self::OnCurrencyChanged);
      return Int64::New(resources ? ValueOf(resources->GetCurrencyByTid(resource)) : 0);
    }
    Watch(resTidProvider);
    Listen(TaskHandleAutoComplete::ResourceCountChangedEvent, &Self::OnCountChanged);
    return Int64::New(resources ? resources->GetResourceCountInContainers(Counted(), resource, /*positiveOnly=*/true)
                                : 0);
  }

  /// The container and its children.
  std::vector<Tid> Counted() const {
    std::vector<Tid> tids{containerTid};
    if (const RowPtr<ResourceContainerTable> row = ResourceContainerTable::Get(containerTid)) {
      tids.insert(tids.end(), row->children.begin(), row->children.end());
    }
    return tids;
  }
  void OnCountChanged(Tid container, Ptr<Resource> stack, int64_t oldCount, int64_t newCount) {
    if (!stack || stack->Tid() != *resTidProvider || !Result()) return;
    const std::vector<Tid> counted = Counted();
    if (std::ranges::find(counted, container) == counted.end()) return;
    Publish(std::max<int64_t>(Result()->Value() + newCount - oldCount, 0));
  }
  void OnCurrencyChanged(Tid container, int64_t oldAmount, int64_t amount) {
    const auto rules = ResourceManager::ExternalAction();
    if (!rules || container != rules->GetResourceContainer(*resTidProvider) || !Result()) return;
    Publish(std::max<int64_t>(Result()->Value() + amount - oldAmount, 0));
  }
};

DESCRIBE(DPResourceCountForRelativeContainer, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(resTidProvider))
    .Field(FIELD(containerTid));

/// The stacks of a container, by uid, and how much of each makes up a wanted count; all of them when it holds less.
class DPResourceUidCountMapByTidCount : public DataProviderOf<Dictionary<int64_t, Int64>> {
  REFLECTED(DPResourceUidCountMapByTidCount);

  Input<Int64> dpResTid;
  Input<Int64> dpResCount;
  Input<Int64> dpContainerTid;

  Ref<Object> Initialize() override {
    Watch(dpResTid, dpResCount, dpContainerTid);
    const Ref<Dictionary<int64_t, Int64>> stacks = Dictionary<int64_t, Int64>::New();
    Fill(*stacks);
    return stacks;
  }
  /// The counts are its own: each fill gives back those of the last one and writes new ones.
  void OnValueChange() override {
    if (const Ptr<Dictionary<int64_t, Int64>> stacks = Result()) Fill(*stacks);
  }
  void Dispose() override {
    if (const Ptr<Dictionary<int64_t, Int64>> stacks = Result()) {
      RecycleElements(stacks);
      stacks->Clear();
    }
  }

  void Fill(Dictionary<int64_t, Int64>& stacks) {
    RecycleElements(&stacks);
    stacks.Clear();
    const Tid resource = *dpResTid;
    const int64_t wanted = *dpResCount;
    const Ref<ResourceContainer> container = FindResourceContainer(*dpContainerTid);
    if (resource == 0 || wanted == 0 || !container) return;
    int64_t remaining = wanted;
    for (const Ref<Resource>& stack : *container->Resources()) {
      if (!stack || stack->Tid() != resource) continue;
      remaining -= stack->Count();
      if (remaining < 1) {
        stacks.SetItem(stack->Uid(), Int64::New(remaining + stack->Count()));
        break;
      }
      stacks.SetItem(stack->Uid(), Int64::New(stack->Count()));
    }
  }
};

DESCRIBE(DPResourceUidCountMapByTidCount, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpResTid))
    .Relied(FIELD(dpResCount))
    .Relied(FIELD(dpContainerTid));

/// Every final result of opening one box, with its share of the whole.
class DPResourceBoxAllPossibleResult : public ComputedProvider<Dictionary<int64_t, Double>> {
  REFLECTED(DPResourceBoxAllPossibleResult);

  bool OwnsElements() const override { return true; }

  Input<Int64> dpResTid;

  /// Another box is another set of results: its dependents start afresh with it.
  bool RebuildsOnChange() const override { return true; }

  OrderedMap<int64_t, double> Compute() override {
    OrderedMap<int64_t, double> amounts;
    std::vector<Tid> opening;
    Expand(*dpResTid, 1, true, opening, amounts);
    double sum = 0;
    for (const auto& [tid, amount] : amounts) sum += amount;
    if (sum == 0) return {};
    for (auto& [tid, amount] : amounts) amount /= sum;
    return amounts;
  }
  /// A box inside itself is listed rather than opened again; a random box whose weights add up to 0 gives nothing.
  static void Expand(Tid tid, double amount, bool open, std::vector<Tid>& opening,
                     OrderedMap<int64_t, double>& amounts) {
    const RowPtr<BoxRandomTable> random = BoxRandomTable::Get(tid);
    const RowPtr<BoxAllTable> all = random ? nullptr : BoxAllTable::Get(tid);
    const bool looped = std::ranges::find(opening, tid) != opening.end();
    if ((!random && !all) || !open || looped) {
      amounts[tid] += amount;
      return;
    }
    OrderedMap<int64_t, double> contents;
    if (random) {
      double total = 0;
      for (int i = 0; i < random->resource.Count(); ++i) {
        const auto weight = static_cast<double>((i < random->count.Count() ? random->count[i] : 0) *
                                                (i < random->weight.Count() ? random->weight[i] : 0));
        contents[random->resource[i]] += weight;
        total += weight;
      }
      if (total == 0) return;
      for (auto& [content, weight] : contents) weight = weight / total * amount;
    } else {
      for (int i = 0; i < all->resource.Count(); ++i) {
        contents[all->resource[i]] += static_cast<double>(i < all->count.Count() ? all->count[i] : 0) * amount;
      }
    }
    const bool unpacksInside = !(random ? random->manual_unpack : all->manual_unpack);
    opening.push_back(tid);
    for (const auto& [content, share] : contents) Expand(content, share, unpacksInside, opening, amounts);
    opening.pop_back();
  }
};

DESCRIBE(DPResourceBoxAllPossibleResult, "Project.Tarnwick.DataProvider").Relied(FIELD(dpResTid));

/// The resources whose uids a list names; in one container and its children, or in every one. It follows the list
/// step by step: an added uid's resource goes to the end, a changed uid's resource takes the place of the old one's,
/// and a deleted uid takes away the first resource with it.
class DPResourceListByUidList : public DataProviderOf<List<Resource>> {
  REFLECTED(DPResourceListByUidList);

  int64_t containerTid = 0;
  Input<List<Int64>> dpUidList;

  Ref<Object> Initialize() override {
    WatchItems(dpUidList.Provider());
    Ref<List<Resource>> value = List<Resource>::New();
    for (const Ref<Int64>& uid : *dpUidList.Value()) {
      RegisterChangeEvent(uid);
      if (const Ref<Resource> stack = Find(uid->Value())) value->AddItem(stack);
    }
    return value;
  }

  Ref<Resource> Find(Uid uid) const {
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    return resources ? resources->GetResourceFromContainer(uid, containerTid) : nullptr;
  }
  static int IndexOfUid(const List<Resource>& list, Uid uid) {
    return list.GetItemIndexWhere([&](const Ref<Resource>& stack) { return stack && stack->Uid() == uid; });
  }

  void OnEachValueChange(const ValueChange& change) override {
    const Ptr<List<Resource>> list = Result();
    if (!list || !Is<Int64>(Ptr<Object>(change.obj)) || !change.oldValue.Is<int64_t>()) return;
    const int index = IndexOfUid(*list, change.oldValue.int64Value());
    if (index < 0) return;
    const std::vector<Ref<Resource>> held = list->Value();
    std::vector<Ref<Object>> stacks(held.begin(), held.end());
    if (const Ref<Resource> stack = Find(change.value.int64Value())) {
      stacks[index] = stack;
    } else {
      stacks.erase(stacks.begin() + index);
    }
    // The list's elements are the inventory's own stacks: they are swapped, never written to.
    ShareElements(*list, stacks);
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    const Ptr<List<Resource>> list = Result();
    const Ref<Int64> uid = item.Element<Int64>();
    if (!list || !uid) return;
    RegisterChangeEvent(uid);
    if (const Ref<Resource> stack = Find(uid->Value())) list->AddItem(stack);
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    const Ptr<List<Resource>> list = Result();
    const Ref<Int64> uid = item.Element<Int64>();
    if (!list || !uid) return;
    UnRegisterChangeEvent(uid);
    if (const int index = IndexOfUid(*list, uid->Value()); index >= 0) list->DelItem(index);
  }
};

DESCRIBE(DPResourceListByUidList, "Project.Tarnwick.DataProvider").Field(FIELD(containerTid)).Relied(FIELD(dpUidList));

/// The resource of a list that has the uid; none without one.
class DPResourceInListByUid : public RebuiltProvider<Resource> {
  REFLECTED(DPResourceInListByUid);

  Input<Int64> dpResourceUid;
  Input<Object> dpResourceList;

  Ref<Object> Initialize() override {
    Watch(dpResourceUid, dpResourceList);
    const Ptr<List<Resource>> list = As<List<Resource>>(dpResourceList.Value());
    if (!list) return nullptr;
    RegisterCollectionEvent(list);
    for (const Ref<Resource>& stack : *list) {
      if (stack && stack->Uid() == *dpResourceUid) return stack;
    }
    return nullptr;
  }
};

DESCRIBE(DPResourceInListByUid, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpResourceUid))
    .Relied(FIELD(dpResourceList));

/// The stacks of a container that have one of the resource types, in its order, as they come and go.
class DPResourcesByCustomContainerAndCustomResourceTypes : public DataProviderOf<List<Resource>> {
  REFLECTED(DPResourcesByCustomContainerAndCustomResourceTypes);

  int64_t containerTid = 0;
  std::vector<int64_t> resourceTypes;

  Ref<Object> Initialize() override {
    Ref<List<Resource>> value = List<Resource>::New();
    if (const Ref<ResourceContainer> container = FindResourceContainer(containerTid)) {
      for (const Ref<Resource>& stack : *container->Resources()) {
        if (Matches(stack)) value->AddItem(stack);
      }
    }
    Listen(TaskHandleAutoComplete::ResourceAddEvent, &Self::OnAdded);
    Listen(TaskHandleAutoComplete::ResourceDeleteEvent, &Self::OnDeleted);
    return value;
  }
  bool Matches(Ptr<const Resource> stack) const {
    const auto rules = ResourceManager::ExternalAction();
    return rules && stack &&
           std::ranges::any_of(resourceTypes, [&](int64_t type) { return rules->IsResourceType(stack->Tid(), type); });
  }
  void OnAdded(Tid container, Ptr<Resource> stack) {
    if (container == containerTid && Matches(stack) && Result()) Result()->AddItem(stack);
  }
  void OnDeleted(Tid container, Ptr<Resource> stack) {
    const Ptr<List<Resource>> list = Result();
    if (container != containerTid || !Matches(stack) || !list) return;
    for (int index = 0; index < list->Count(); ++index) {
      if (Same(list->GetItem(index), stack)) return void(list->DelItem(index));
    }
  }
};

DESCRIBE(DPResourcesByCustomContainerAndCustomResourceTypes, "Project.Tarnwick.DataProvider")
    .Field(FIELD(containerTid))
    .Field(FIELD(resourceTypes));

/// The tids present in a list of resources, each once: ascending as it starts, and largest first from its first
/// addition on, since each addition sorts the whole list that way. A removal keeps the order of the rest.
class DPResourceTidListByResources : public DataProviderOf<List<Int64>> {
  REFLECTED(DPResourceTidListByResources);

  Input<ICollectionList> dpResources;

  Ref<Object> Initialize() override {
    WatchItems(dpResources.Provider());
    std::vector<int64_t> tids;
    for (const Ref<Object>& element : *dpResources.Value()) {
      const Tid tid = Cast<Resource>(element)->Tid();
      if (std::ranges::find(tids, tid) == tids.end()) tids.push_back(tid);
    }
    std::ranges::sort(tids);
    return List<Int64>::New(tids);
  }
  void Dispose() override { RecycleElements(Result()); }

  void OnEachItemAdd(const ItemEvent& item) override {
    const Ptr<List<Int64>> tids = Result();
    if (!tids) return;
    const Tid tid = Cast<Resource>(item.Element())->Tid();
    AddIfAbsent(*tids, tid);
    tids->Sort([](const Ref<Int64>& a, const Ref<Int64>& b) { return b->Value() <=> a->Value(); });
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    const Ptr<List<Int64>> tids = Result();
    if (!tids) return;
    const Tid tid = Cast<Resource>(item.Element())->Tid();
    for (const Ref<Object>& element : *dpResources.Value()) {
      if (Cast<Resource>(element)->Tid() == tid) return;  // another stack of it is left
    }
    if (const int index = tids->IndexOfValue(tid); index >= 0) tids->DelItem(index);
  }
};

DESCRIBE(DPResourceTidListByResources, "Project.Tarnwick.DataProvider").Relied(FIELD(dpResources));

/// The names of a resource's types, joined by the separator; types without a name are left out. It follows the
/// resource, and takes the separator as it is then.
class DPResourceTypeString : public DataProviderOf<String> {
  REFLECTED(DPResourceTypeString);

  Input<Int64> dataProvider;
  Input<String> dpSeparateText;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    return String::New(Build());
  }
  void OnValueChange() override { Publish(Build()); }

  std::string Build() const {
    std::string text;
    const RowPtr<ResourceTable> row = ResourceTable::Get(*dataProvider);
    const Ptr<LocalizationManager> texts = LocalizationManager::Instance();
    if (!row || !texts) return text;
    bool first = true;
    for (const int64_t type : row->type) {
      const RowPtr<ResourceTypeTable> kind = ResourceTypeTable::Get(type);
      if (!kind || kind->name == 0) continue;
      const std::optional<std::string> name = texts->GetString(kind->name);
      if (!name || name->empty()) continue;
      if (!std::exchange(first, false)) text += *dpSeparateText;
      text += *name;
    }
    return text;
  }
};

DESCRIBE(DPResourceTypeString, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider))
    .Relied(FIELD(dpSeparateText));

/// Pulses (true, then false) when the server brings new resources of the types; the storage list receives their tids.
class DPNewResourceGet : public DataProviderOf<Boolean> {
  REFLECTED(DPNewResourceGet);

  std::vector<int64_t> resTypeFilter;
  Weak<DPStorageForList> resTidList;

  Ref<Object> Initialize() override {
    Listen(BatchResourceChangeInfo::Pushed, &Self::OnBatch);
    return Boolean::New(false);
  }
  void OnBatch(const BatchResourceChangeInfo& batch) {
    bool any = false;
    const Ptr<Insect> insects = Insect::Instance();
    for (const auto& added : batch.AddList()) {
      if (insects && insects->IsInsectRecycled(added.ResUid)) continue;
      const RowPtr<ResourceTable> row = ResourceTable::Get(added.ResTid);
      if (!row) continue;
      const bool typed = resTypeFilter.empty() || std::ranges::any_of(resTypeFilter, [&](int64_t type) {
                           return std::ranges::find(row->type, type) != row->type.end();
                         });
      if (!typed) continue;
      if (!std::exchange(any, true) && resTidList) resTidList->Clear();
      if (resTidList) resTidList->Add(Int64::New(added.ResTid));
    }
    if (!any || !Result()) return;
    Result()->SetValue(true);
    Result()->SetValue(false);
  }
};

DESCRIBE(DPNewResourceGet, "Project.Tarnwick.DataProvider").Field(FIELD(resTypeFilter)).Field(FIELD(resTidList));

/// Pulses (true, then false) whenever the insect-case list changes and holds anything.
class DPHasUnacquiredInsectCase : public DataProviderOf<Boolean> {
  REFLECTED(DPHasUnacquiredInsectCase);

  Input<List<Resource>> dpList;

  Ref<Object> Initialize() override {
    WatchItems(dpList.Provider());
    return Boolean::New(false);
  }
  void OnEachItemAdd(const ItemEvent&) override { Pulse(); }
  void OnEachItemDeleted(const ItemEvent&) override { Pulse(); }
  void Pulse() {
    if (!Result() || dpList->Count() < 1) return;
    Result()->SetValue(true);
    Result()->SetValue(false);
  }
};

DESCRIBE(DPHasUnacquiredInsectCase, "Project.Tarnwick.DataProvider").Relied(FIELD(dpList));

}  // namespace project
