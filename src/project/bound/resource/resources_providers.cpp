// Resources made from tids for screens that show what is in no container, and the tids that a container holds.
#include "binding/base/data_provider_of.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"

namespace project {

/// New resources, stacked as ResourceManager makes them, which the provider owns.
class CreatedResources : public DataProviderOf<List<Resource>> {
  REFLECTED(CreatedResources);

 protected:
  /// Tid -> count, in the order the resources come.
  virtual OrderedMap<Tid, int64_t> Counts() = 0;
  /// Watches the items of the source that Counts reads; any change to them builds the resources anew.
  virtual void WatchSource() = 0;

  Ref<Object> Initialize() override {
    Ref<List<Resource>> list = List<Resource>::New();
    Fill(*list);
    WatchSource();
    return list;
  }
  void OnValueChange() override { Rebuild(); }
  void OnEachItemAdd(const ItemEvent&) override { Rebuild(); }
  void OnEachItemDeleted(const ItemEvent& item) override {
    UnRegisterChangeEvent(item.value.ObjectValue());
    Rebuild();
  }
  void Dispose() override {
    if (const Ptr<List<Resource>> list = Result()) {
      for (const Ref<Object>& stack : *list) DataProvider::Recycle(stack);
    }
  }

  void Rebuild() {
    const Ptr<List<Resource>> list = Result();
    if (!list) return;
    // The stacks taken out stay whole: whoever still holds one reads what it was. Only Dispose recycles them.
    list->ClearAndRecycle();
    Fill(*list);
  }

 private:
  void Fill(List<Resource>& list) {
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    for (const auto& [tid, count] : Counts()) {
      for (const Ref<Resource>& stack : resources->Create(tid, count)) list.AddItem(stack);
    }
  }
};
DESCRIBE(CreatedResources, "Tarnwick.DataProvider");

/// From a map tid -> count.
class DPResourceCreateByTidCounts : public CreatedResources {
  REFLECTED(DPResourceCreateByTidCounts);

  Input<Dictionary<int64_t, Int64>> dataProvider;

  OrderedMap<Tid, int64_t> Counts() override {
    OrderedMap<Tid, int64_t> counts;
    for (const auto& [key, count] : *Cast<ICollectionDictionary>(dataProvider.Value())) {
      RegisterChangeEvent(count);
      counts.Add(key.Get<int64_t>(), Cast<Int64>(count)->Value());
    }
    return counts;
  }
  void WatchSource() override { WatchItems(dataProvider); }
};
DESCRIBE(DPResourceCreateByTidCounts, "Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// From a list of tids, each occurrence one, grouped in the order of first occurrence.
class DPResourceCreateByTidList : public CreatedResources {
  REFLECTED(DPResourceCreateByTidList);

  Input<List<Int64>> dataProvider;

  OrderedMap<Tid, int64_t> Counts() override {
    OrderedMap<Tid, int64_t> counts;
    for (const Ref<Object>& element : *Cast<ICollectionList>(dataProvider.Value())) {
      RegisterChangeEvent(element);
      const Tid tid = Cast<Int64>(element)->Value();
      if (int64_t* count = counts.Find(tid)) {
        ++*count;
      } else {
        counts.Add(tid, 1);
      }
    }
    return counts;
  }
  void WatchSource() override { WatchItems(dataProvider); }
};
DESCRIBE(DPResourceCreateByTidList, "Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// The distinct tids in a container, ascending, kept in place as stacks come and go.
class DPResourceTidListByContainer : public RebuiltProvider<List<Int64>> {
  REFLECTED(DPResourceTidListByContainer);

  Input<Int64> dataProvider;

  Ref<Object> Initialize() override {
    std::vector<Tid> tids;
    if (const Ref<ResourceContainer> container = FindResourceContainer(*dataProvider)) {
      for (const Ref<Resource>& stack : *container->Resources()) tids.push_back(stack->Tid());
    }
    std::ranges::sort(tids);
    tids.erase(std::unique(tids.begin(), tids.end()), tids.end());
    Ref<List<Int64>> list = List<Int64>::New();
    for (const Tid tid : tids) list->AddItem(Int64::New(tid));
    Watch(dataProvider);
    Listen(TaskHandleAutoComplete::ResourceAddEvent, &Self::OnResourceAdd);
    Listen(TaskHandleAutoComplete::ResourceDeleteEvent, &Self::OnResourceDelete);
    return list;
  }
  void Dispose() override {
    if (const Ptr<List<Int64>> list = Result()) {
      for (const Ref<Object>& element : *list) DataProvider::Recycle(element);
    }
  }

  void OnResourceAdd(Tid containerTid, Ptr<Resource> resource) {
    const Ptr<List<Int64>> list = Result();
    if (!list || containerTid != *dataProvider || list->GetItemIndexByValue(Any(resource->Tid())) >= 0) return;
    int64_t carried = resource->Tid();
    for (const Ref<Object>& element : *list) {
      const Ref<Int64> held = Cast<Int64>(element);
      const int64_t old = held->Value();
      if (old <= carried) continue;
      held->SetValue(carried);
      carried = old;
    }
    list->AddItem(Int64::New(carried));
  }

  void OnResourceDelete(Tid containerTid, Ptr<Resource> resource) {
    const Ptr<List<Int64>> list = Result();
    if (!list || containerTid != *dataProvider) return;
    const Ref<ResourceContainer> container = FindResourceContainer(containerTid);
    if (container) {
      for (const Ref<Resource>& stack : *container->Resources()) {
        if (stack->Tid() == resource->Tid()) return;
      }
    }
    const int index = list->GetItemIndexByValue(Any(resource->Tid()));
    if (index >= 0) DataProvider::Recycle(list->DelItem(index));
  }
};
DESCRIBE(DPResourceTidListByContainer, "Tarnwick.DataProvider").Relied(FIELD(dataProvider));

}  // namespace project
