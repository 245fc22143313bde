// Lists of resources for show: what a package gives, with its boxes opened or not, what a batch added, and the held
// stacks and the tids of a type.
#include "binding/base/data_provider_of.h"
#include "binding/provider/resource/display_resources.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/resource/resource_utility.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "project/singletons/resource_change_info_storage.h"
#include "rules/interface_implement/resource/resource_implement.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"

namespace project {

namespace {

constexpr char kSpace[] = "Project.Tarnwick.DataProvider";

ResourceArray Made(Tid tid, int64_t count) { return ResourceManager::Instance()->Create(tid, count); }

bool IsBox(Tid tid) {
  const auto rules = ResourceManager::ExternalAction();
  return rules && rules->IsBox(tid);
}

/// Opens boxes into their contents, each with its chance within its own box. A top-level box is always opened, a
/// nested one unless it is to be opened by hand. A box that is found inside itself stays shut, with one error.
class BoxOpener {
 public:
  ResourceArray stacks;
  std::vector<float> chances;

  void AddResourceInBox(const Ref<Resource>& stack, int level, float chance) {
    const Tid tid = stack->Tid();
    const auto row = IsBox(tid) ? BoxRandomTable::Get(tid) : nullptr;
    const bool opens = row && !(level + 1 >= 2 && row->manual_unpack);
    if (opens && std::ranges::find(m_Opening, tid) != m_Opening.end()) {
      if (!std::exchange(m_Reported, true)) Log::Error("Box {0} holds itself, and is shown shut", tid);
    } else if (opens) {
      int64_t total = 0;
      for (const int64_t weight : row->weight) total += weight;
      m_Opening.push_back(tid);
      for (size_t i = 0; i < row->resource.size(); ++i) {
        const int64_t count = i < row->count.size() ? row->count[i] : 0;
        const int64_t weight = i < row->weight.size() ? row->weight[i] : 0;
        const float share = total != 0 ? static_cast<float>(weight) / static_cast<float>(total) : 0.f;
        for (const Ref<Resource>& inner : Made(row->resource[i], count)) AddResourceInBox(inner, level + 1, share);
      }
      m_Opening.pop_back();
      DataProvider::Recycle(stack);
      return;
    }
    stacks.push_back(stack);
    chances.push_back(chance);
  }

  /// One entry for each tid and chance, the later ones merged into the first. Without a store for where each came
  /// from, the chances do not tell entries apart: one entry for each tid.
  void Merge(bool byChance) {
    for (size_t i = 0; i < stacks.size(); ++i) {
      for (size_t j = i + 1; j < stacks.size();) {
        if (stacks[j]->Tid() != stacks[i]->Tid() || (byChance && chances[j] != chances[i])) {
          ++j;
          continue;
        }
        stacks[i]->SetCount(stacks[i]->Count() + stacks[j]->Count());
        DataProvider::Recycle(stacks[j]);
        stacks.erase(stacks.begin() + static_cast<std::ptrdiff_t>(j));
        chances.erase(chances.begin() + static_cast<std::ptrdiff_t>(j));
      }
    }
  }

 private:
  std::vector<Tid> m_Opening;
  bool m_Reported = false;
};

}  // namespace

/// What a package gives, as new stacks; optionally with its boxes opened, each content beside whether it came from a
/// box and its chance there, in two stores that run parallel to the list.
class DPResourceListByResourcePackage : public RebuiltProvider<List<Resource>> {
  REFLECTED(DPResourceListByResourcePackage);

  Input<Int64> dataProvider;
  ResourceFilter resourceType = ResourceFilter::All;
  bool ignoreSuperposition = true;
  bool showResBoxAllContent = false;
  Weak<DPStorageForList> isBoxStorageList;
  Weak<DPStorageForList> probabilityStorageList;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    Ref<List<Resource>> list = List<Resource>::New();
    const Tid package = *dataProvider;
    if (resourceType == ResourceFilter::All) {
      rules::ResourceUtility::AddResource(list, ResourceManager::Instance()->ParsePackage(package, nullptr, false));
    } else {
      for (const auto& [tid, count] : ResourceManager::Instance()->ParsePackageResourceCount(package, nullptr, false))
        if (Admits(resourceType, tid)) rules::ResourceUtility::AddResource(list, Made(tid, count));
    }
    if (ignoreSuperposition) rules::ResourceUtility::IgnoreSuperposition(list, true);
    if (showResBoxAllContent) OpenBoxes(*list);
    return list;
  }
  void Dispose() override {
    RecycleElements(Result());
    if (const Ptr<DPStorageForList> store = isBoxStorageList) store->Clear();
    if (const Ptr<DPStorageForList> store = probabilityStorageList) store->Clear();
  }

  void OpenBoxes(List<Resource>& list) {
    BoxOpener boxes;
    for (int i = list.Count() - 1; i >= 0; --i) {
      const Ref<Resource> stack = list.GetItem(i);
      if (IsBox(stack->Tid())) {
        list.DelItem(i);
        boxes.AddResourceInBox(stack, 0, 1.f);
      } else {
        Note(false, 1.0);
      }
    }
    if (ignoreSuperposition) boxes.Merge(static_cast<bool>(isBoxStorageList));
    for (size_t i = 0; i < boxes.stacks.size(); ++i) {
      list.AddItem(boxes.stacks[i]);
      Note(true, boxes.chances[i]);
    }
  }
  void Note(bool fromBox, double chance) {
    if (const Ptr<DPStorageForList> store = isBoxStorageList) store->Add(Boolean::New(fromBox));
    if (const Ptr<DPStorageForList> store = probabilityStorageList) store->Add(Double::New(chance));
  }
};
DESCRIBE(DPResourceListByResourcePackage, kSpace)
    .Relied(FIELD(dataProvider))
    .Field(FIELD(resourceType), Any(EnumeratorLabels{kResourceFilterLabels}))
    .Field(FIELD(ignoreSuperposition))
    .Field(FIELD(showResBoxAllContent))
    .Field(FIELD(isBoxStorageList))
    .Field(FIELD(probabilityStorageList));

/// New stacks for the entries of a list that pass the filter.
class DPResourceListByResourceType : public RebuiltProvider<List<Resource>> {
  REFLECTED(DPResourceListByResourceType);

  Input<List<Resource>> dataProvider;
  ResourceFilter resourceType = ResourceFilter::All;
  bool ignoreSuperposition = true;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    WatchItems(dataProvider);
    Ref<List<Resource>> list = List<Resource>::New();
    for (const Ref<Resource>& entry : *dataProvider.Value())
      if (Admits(resourceType, entry->Tid()))
        rules::ResourceUtility::AddResource(list, Made(entry->Tid(), entry->Count()));
    if (ignoreSuperposition) rules::ResourceUtility::IgnoreSuperposition(list, true);
    return list;
  }
  void Dispose() override { RecycleElements(Result()); }
};
DESCRIBE(DPResourceListByResourceType, kSpace)
    .Relied(FIELD(dataProvider))
    .Field(FIELD(resourceType), Any(EnumeratorLabels{kResourceFilterLabels}))
    .Field(FIELD(ignoreSuperposition));

/// The held stacks of a resource type, themselves, in container order; it follows additions and deletions.
class DPResourcesByResourceType : public DataProviderOf<List<Resource>> {
  REFLECTED(DPResourcesByResourceType);

  int64_t resourceType = 0;

  Ref<Object> Initialize() override {
    Ref<List<Resource>> list = List<Resource>::New();
    if (!ResourceManager::ExternalAction()) return list;
    for (const Ref<ResourceContainer>& container : ResourceManager::Instance()->GetAllResourceContainers()->Values())
      for (const Ref<Resource>& stack : *container->Resources())
        if (OfType(stack->Tid())) list->AddItem(stack);
    Listen(TaskHandleAutoComplete::ResourceAddEvent, &Self::OnResourceAdd);
    Listen(TaskHandleAutoComplete::ResourceDeleteEvent, &Self::OnResourceDelete);
    return list;
  }
  bool OfType(Tid tid) const {
    const auto rules = ResourceManager::ExternalAction();
    return rules && rules->IsResourceType(tid, resourceType);
  }
  void OnResourceAdd(Tid, Ptr<Resource> stack) {
    if (const Ptr<List<Resource>> list = Result(); list && stack && OfType(stack->Tid())) list->AddItem(stack);
  }
  void OnResourceDelete(Tid, Ptr<Resource> stack) {
    const Ptr<List<Resource>> list = Result();
    if (!list || !stack || !OfType(stack->Tid())) return;
    if (const int index = list->GetItemIndex(stack); index >= 0) list->DelItem(index);
  }
};
DESCRIBE(DPResourcesByResourceType, kSpace).Field(FIELD(resourceType));

/// The tids of the resources of a type, in table order; another type makes a new list.
class DPResourceTidesByResourceType : public ComputedProvider<List<Int64>> {
  REFLECTED(DPResourceTidesByResourceType);

  bool OwnsElements() const override { return true; }

  Input<Int64> dataProvider;

  bool RebuildsOnChange() const override { return true; }

  std::vector<int64_t> Compute() override {
    std::vector<int64_t> tids;
    for (const ResourceTable& row : ResourceTable::Get())
      if (std::ranges::find(row.type, *dataProvider) != row.type.end()) tids.push_back(row.tid);
    return tids;
  }
};
DESCRIBE(DPResourceTidesByResourceType, kSpace).Relied(FIELD(dataProvider));

/// New stacks of a tid and count, split by its stack limit.
class DPResourcesCreateByTidCount : public DataProviderOf<List<Resource>> {
  REFLECTED(DPResourcesCreateByTidCount);

  Input<Int64> dpResTid;
  Input<Int64> dpCount;

  Ref<Object> Initialize() override {
    WatchInputs();
    Ref<List<Resource>> list = List<Resource>::New();
    list->AddItems(Made(*dpResTid, *dpCount));
    return list;
  }
  void OnValueChangeOf(Ptr<Object>, const Reference&) override { ReDoInitialize(); }
  void Dispose() override { RecycleElements(Result()); }
};
DESCRIBE(DPResourcesCreateByTidCount, kSpace).Relied(FIELD(dpResTid)).Relied(FIELD(dpCount));

/// What the last pushed change added, as new stacks, one for each tid; a change that added nothing leaves it.
class DPResourceListForBatchAdd : public DataProviderOf<List<Resource>> {
  REFLECTED(DPResourceListForBatchAdd);

  Ref<Object> Initialize() override {
    Listen(BatchResourceChangeInfo::Pushed, &Self::OnBatch);
    return List<Resource>::New();
  }
  void OnBatch(const BatchResourceChangeInfo& batch) {
    const Ptr<List<Resource>> list = Result();
    if (!list || batch.AddList().empty()) return;
    RecycleElements(list);
    list->Clear();
    for (const auto& added : batch.AddList())
      rules::ResourceUtility::AddResource(list, Made(added.ResTid, added.ResCount - added.ResOldCount));
    rules::ResourceUtility::IgnoreSuperposition(list, true);
  }
  void Dispose() override {
    RecycleElements(Result());
    Result()->Clear();
  }
};
DESCRIBE(DPResourceListForBatchAdd, kSpace);

/// The shared list of the last change's gains, as it is at initialisation; it is neither owned nor watched here.
class DPResourceListForBatchAddTemp : public DataProviderOf<List<Resource>> {
  REFLECTED(DPResourceListForBatchAddTemp);

  Ref<Object> Initialize() override { return ResourceChangeInfoStorage::addResList; }
};
DESCRIBE(DPResourceListForBatchAddTemp, kSpace);

}  // namespace project
