// The tids that the player holds in the backpack and the unlocked storages, with some listed whether held or not.
#include "binding/base/data_provider_of.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/common.h"
#include "project/singletons/storage.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"

namespace project {

/// The held tids in ascending order, counted per tid so that one leaves only with its last stack. Optionally of some
/// types, up to a level, and with an extra list of tids, which count one for each time they are listed.
class DPResourceTidListForPlayerOwning : public DataProviderOf<List<Int64>> {
  REFLECTED(DPResourceTidListForPlayerOwning);

  std::vector<int64_t> resourceTypes;
  Input<Int64> dpMaxLevel;
  Input<List<Int64>> dpAdditionalList;

  /// Held count, plus one for each listing, of every listed tid.
  OrderedMap<Tid, int64_t> m_ResTidCountMap;

  Ref<Object> Initialize() override {
    FollowOptional();
    Ref<List<Int64>> list = List<Int64>::New();
    ReCalc(*list);
    Listen(Storage::OnStorageUnlocked, &Self::OnStorageUnlocked);
    Listen(TaskHandleAutoComplete::ResourceCountChangedEvent, &Self::OnResourceCountChanged);
    return list;
  }
  void FollowOptional() {
    Follow(dpAdditionalList);
    Follow(dpMaxLevel);
    if (const Ptr<List<Int64>> extra = As<List<Int64>>(ProvidedValue(dpAdditionalList))) {
      RegisterChangeEvent(extra);
      RegisterCollectionEvent(extra);
    }
    if (dpMaxLevel.Value()) Watch(dpMaxLevel);
  }
  /// An optional input that comes, goes or rebuilds changes what is listed, not the list.
  void OnFollowedChange() override {
    const Ptr<List<Int64>> list = Result();
    if (!list) return ReDoInitialize();
    FollowOptional();
    ReCalc(*list);
  }
  void OnValueChange() override {
    if (const Ptr<List<Int64>> list = Result()) ReCalc(*list);
  }
  void Dispose() override {
    m_ResTidCountMap.Clear();
    RecycleElements(Result());
  }

  void ReCalc(List<Int64>& list) {
    m_ResTidCountMap.Clear();
    RecycleElements(&list);
    list.Clear();
    for (const Tid container : Storage::UnlockedStorageList()) CheckContainer(list, container);
    CheckContainer(list, ResourceContainerCode::BACKPACK);
    if (const Ptr<List<Int64>> extra = As<List<Int64>>(ProvidedValue(dpAdditionalList))) {
      for (const Ref<Int64>& tid : *extra) Count(list, tid->Value(), 1);
    }
    Sort(list);
  }
  void CheckContainer(List<Int64>& list, Tid containerTid) {
    const Ref<ResourceContainer> container = ResourceManager::Instance()->GetResourceContainer(containerTid);
    if (!container) return;
    const int64_t maxLevel = dpMaxLevel.Value() ? *dpMaxLevel : std::numeric_limits<int64_t>::max();
    const std::vector<Ref<Resource>> stacks = container->Resources()->Value();
    for (auto stack = stacks.rbegin(); stack != stacks.rend(); ++stack) {
      if (!*stack) continue;
      const auto row = ResourceTable::Get((*stack)->Tid());
      if (!row || row->level > maxLevel || !Admitted(*row)) continue;
      Count(list, row->tid, (*stack)->Count());
    }
  }
  bool Admitted(const ResourceTable& row) const {
    if (resourceTypes.empty()) return true;
    return std::ranges::any_of(
        row.type, [&](int64_t type) { return std::ranges::find(resourceTypes, type) != resourceTypes.end(); });
  }
  /// Adds to a listed tid, or lists it; the caller sorts.
  void Count(List<Int64>& list, Tid tid, int64_t count) {
    if (int64_t* entry = m_ResTidCountMap.Find(tid)) {
      *entry += count;
      return;
    }
    m_ResTidCountMap.Add(tid, count);
    list.AddItem(Int64::New(tid));
  }
  /// Takes from a listed tid, and unlists it when nothing is left.
  void Uncount(List<Int64>& list, Tid tid, int64_t count) {
    int64_t* entry = m_ResTidCountMap.Find(tid);
    if (!entry) return;
    if (*entry - count >= 1) {
      *entry -= count;
      return;
    }
    m_ResTidCountMap.Remove(tid);
    if (const int index = list.IndexOfValue(tid); index >= 0) list.DelItem(index);
  }
  static void Sort(List<Int64>& list) {
    list.Sort([](const Ref<Int64>& a, const Ref<Int64>& b) {
      return a->Value() < b->Value() ? -1 : (a->Value() > b->Value() ? 1 : 0);
    });
  }

  void OnStorageUnlocked(Tid containerTid) {
    if (const Ptr<List<Int64>> list = Result()) {
      CheckContainer(*list, containerTid);
      Sort(*list);
    }
  }
  void OnResourceCountChanged(Tid containerTid, Ptr<Resource> stack, int64_t oldCount, int64_t newCount) {
    const Ptr<List<Int64>> list = Result();
    if (!list || !stack) return;
    const std::vector<Tid>& unlocked = Storage::UnlockedStorageList();
    if (containerTid != ResourceContainerCode::BACKPACK && std::ranges::find(unlocked, containerTid) == unlocked.end())
      return;
    const Tid tid = stack->Tid();
    if (!resourceTypes.empty()) {
      const auto row = ResourceTable::Get(tid);
      if (!row || !Admitted(*row)) return;
    }
    const int64_t delta = newCount - oldCount;
    if (m_ResTidCountMap.Find(tid)) {
      if (delta >= 0) return Count(*list, tid, delta);
      return Uncount(*list, tid, -delta);
    }
    if (delta < 1) return;
    Count(*list, tid, delta);
    Sort(*list);
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    const Ptr<List<Int64>> list = Result();
    if (!list) return;
    const Tid tid = item.Element<Int64>()->Value();
    const bool listed = m_ResTidCountMap.Find(tid);
    Count(*list, tid, 1);
    if (!listed) Sort(*list);
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    if (const Ptr<List<Int64>> list = Result()) Uncount(*list, item.Element<Int64>()->Value(), 1);
  }
};
DESCRIBE(DPResourceTidListForPlayerOwning, "Project.Tarnwick.DataProvider")
    .Field(FIELD(resourceTypes))
    .Field(FIELD(dpMaxLevel))
    .Field(FIELD(dpAdditionalList));

}  // namespace project
