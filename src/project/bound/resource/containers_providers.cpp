// The storage screens: the player's storage containers, each with its name, icon, entry count and whether two of its
// stacks could be merged.
#include "binding/base/data_provider_of.h"
#include "binding/base/source_type.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "project/singletons/storage.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"

namespace project {
namespace {

std::string TableName(Tid containerTid) {
  const RowPtr<ResourceContainerTable> row = ResourceContainerTable::Get(containerTid);
  const Ptr<LocalizationManager> texts = LocalizationManager::Instance();
  return texts ? texts->GetString(row ? row->name : 0).value_or("") : "";
}

}  // namespace

/// The unlocked storage containers but the excluded one, ascending by tid. The list keeps its elements: a change of the
/// excluded container rewrites or removes the element concerned, so a renderer of an element sees it change in place.
class DPDisplayResContainerList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPDisplayResContainerList);

  /// Optional.
  Input<Int64> dpExcludedContainerTid;

  Ref<Object> Initialize() override {
    m_OldExcludedContainerTid = 0;
    if (const Ptr<DataProvider> excluded = dpExcludedContainerTid.Provider()) {
      // Its starting afresh is answered below, by the same steps as a change of its value.
      Follow(excluded);
      RegisterChangeEvent(dpExcludedContainerTid.Value());
      m_OldExcludedContainerTid = dpExcludedContainerTid.Or(0);
    }
    Ref<List<Int64>> tids = List<Int64>::New();
    for (const Tid tid : Storage::UnlockedStorageList()) {
      if (tid != m_OldExcludedContainerTid) tids->AddItem(Int64::New(tid));
    }
    SortInPlace(*tids);
    Listen(Storage::OnStorageUnlocked, &Self::OnStorageUnlocked);
    return tids;
  }
  void Dispose() override { RecycleElements(Result()); }

  void OnValueChange() override { OnExcludedChanged(); }
  // Midway through the excluded provider starting afresh it has no value, and the list stays as it is.
  void OnFollowedChange() override {
    const Ptr<Int64> excluded = dpExcludedContainerTid.Value();
    if (!excluded) return;
    UnRegisterChangeEvent();
    RegisterChangeEvent(excluded);
    OnExcludedChanged();
  }

  void OnStorageUnlocked(Tid containerTid) {
    const Ptr<List<Int64>> tids = Result();
    if (!tids) return;
    if (const Ptr<Int64> excluded = dpExcludedContainerTid.Value(); excluded && excluded->Value() == containerTid) {
      return;
    }
    tids->AddItem(Int64::New(containerTid));
    SortInPlace(*tids);
  }

  void OnExcludedChanged() {
    const Ptr<List<Int64>> tids = Result();
    const Ptr<Int64> excluded = dpExcludedContainerTid.Value();
    if (!tids || !excluded || excluded->Value() == m_OldExcludedContainerTid) return;
    const int64_t old = std::exchange(m_OldExcludedContainerTid, excluded->Value());
    const std::vector<Tid>& unlocked = Storage::UnlockedStorageList();
    const bool oldIsUnlocked = std::ranges::find(unlocked, old) != unlocked.end();
    const int index = tids->IndexOfValue(m_OldExcludedContainerTid);
    if (index >= 0 && oldIsUnlocked) {
      tids->GetItem(index)->SetValue(old);
    } else if (index >= 0) {
      Recycle(tids->DelItem(index));
      return;
    } else if (oldIsUnlocked) {
      tids->AddItem(Int64::New(old));
    } else {
      return;
    }
    SortInPlace(*tids);
  }

  /// Orders the values, writing them back into the elements by position: no element is replaced or moved.
  static void SortInPlace(List<Int64>& tids) {
    std::vector<int64_t> values;
    for (const Ref<Int64>& each : tids) values.push_back(each->Value());
    std::ranges::sort(values);
    for (int i = 0; i < tids.Count(); ++i) tids.GetItem(i)->SetValue(values[i]);
  }

  /// The excluded tid last applied; 0 when none.
  int64_t m_OldExcludedContainerTid = 0;
};

DESCRIBE(DPDisplayResContainerList, "Project.Tarnwick.DataProvider").Field(FIELD(dpExcludedContainerTid));

namespace {

/// One text of a storage container, and the event that tells of its change.
struct ContainerText {
  std::string (*text)(Tid containerTid);
  Event<Tid, std::string>* changed;
  /// What the event's text makes the value.
  std::string (*shown)(Tid containerTid, const std::string& text);
};

std::string AliasOf(Tid tid) { return Storage::GetAlias(tid); }
std::string IconOf(Tid tid) { return Storage::GetIcon(tid); }
std::string NameOf(Tid tid) {
  const std::string alias = Storage::GetAlias(tid);
  return alias.empty() ? TableName(tid) : alias;
}
std::string AsSent(Tid, const std::string& text) { return text; }
std::string NameAsSent(Tid tid, const std::string& text) { return text.empty() ? TableName(tid) : text; }

const ContainerText kAlias{&AliasOf, &Storage::OnAliasChanged, &AsSent};
const ContainerText kIcon{&IconOf, &Storage::OnIconChanged, &AsSent};
const ContainerText kName{&NameOf, &Storage::OnAliasChanged, &NameAsSent};

}  // namespace

/// A storage container's alias, icon or name.
template <const ContainerText& kText>
class DPResContainerText : public ComputedProvider<String> {
  REFLECTED(DPResContainerText);

  Input<Int64> dpResContainerTid;

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(dpResContainerTid)); }
  void Subscribe() override { Listen(*kText.changed, &Self::OnChanged); }
  std::string Compute() override { return kText.text(*dpResContainerTid); }
  void OnChanged(Tid containerTid, const std::string& text) {
    if (containerTid == *dpResContainerTid) this->Publish(kText.shown(containerTid, text));
  }
};

/// How many entries the container holds: 0 until it is found, -1 once it has gone.
class DPResContainerCapacityUsage : public ComputedProvider<Int64> {
  REFLECTED(DPResContainerCapacityUsage);

  Input<Int64> dpResContainerTid;

  void Subscribe() override {
    m_Found = false;
    m_Resources = nullptr;
    Follow(dpResContainerTid.Provider());
  }
  void Dispose() override {
    m_Resources = nullptr;
    ComputedProvider::Dispose();
  }
  // A new tid, or the tid's provider starting afresh with its new value, keeps what was found so far, and writes only
  // when it leads to another list of entries, or from one to none.
  void OnValueChange() override { OnTidChange(); }
  void OnFollowedChange() override { OnTidChange(); }
  void OnTidChange() {
    const Ref<Object> before = m_Resources;
    const int64_t shown = ValueOf(Result());
    RefreshIfChanged();
    if (!Same(before, m_Resources) && ValueOf(Result()) == shown) Publish(shown);
  }
  int64_t Compute() override {
    const Ref<ResourceContainer> container = FindResourceContainer(ValueOf(Track(dpResContainerTid.Value())));
    const Ref<Object> resources = container ? Ref<Object>(container->Resources()) : nullptr;
    if (!Same(resources, m_Resources)) {
      if (m_Resources) UnRegisterCollectionEvent(m_Resources);
      RegisterCollectionEvent(resources);
    }
    m_Resources = resources;
    if (!container) return m_Found ? -1 : 0;
    m_Found = true;
    return container->Resources()->Count();
  }
  // Each entry added or taken away writes the count, also two in one frame.
  void OnItemAdd() override {}
  void OnItemDeleted() override {}
  void OnEachItemAdd(const ItemEvent&) override { WriteCount(); }
  void OnEachItemDeleted(const ItemEvent&) override { WriteCount(); }
  void WriteCount() {
    if (const Ptr<ICollection> entries = As<ICollection>(m_Resources)) Publish(entries->Count());
  }

  bool m_Found = false;
  /// The entries of the container found last; none when it was not found.
  Ref<Object> m_Resources;
};

DESCRIBE(DPResContainerCapacityUsage, "Project.Tarnwick.DataProvider").Field(FIELD(dpResContainerTid));

/// Whether the container holds two stacks of one resource that are both below the stack limit.
class DRResourceContainerCanMerge : public WithSourceType<ComputedProvider<Boolean>, Int64> {
  REFLECTED(DRResourceContainerCanMerge);

  Input<Int64> dataProvider;

  Ref<Object> Initialize() override {
    // Its dependants wait for a container.
    return FindResourceContainer(*dataProvider) ? ComputedProvider::Initialize() : nullptr;
  }
  bool Compute() override {
    const Ref<ResourceContainer> container = FindResourceContainer(*dataProvider);
    if (!container) return false;
    // Every count is watched, and a change of any of them tests again; so is each entry that comes or goes, but not
    // the list's own change that comes with it.
    RegisterCollectionEvent(container->Resources());
    std::vector<Ref<Resource>> stacks;
    for (const Ref<Resource>& stack : *container->Resources()) {
      if (stack) stacks.push_back(stack), Track(stack->Members().Count);
    }
    for (size_t i = 0; i < stacks.size(); ++i) {
      const int64_t limit = Limit(stacks[i]->Tid());
      if (stacks[i]->Count() >= limit) continue;
      for (size_t j = i + 1; j < stacks.size(); ++j) {
        if (stacks[j]->Tid() == stacks[i]->Tid() && stacks[j]->Count() < limit) return true;
      }
    }
    return false;
  }
  // Each entry added or taken away tests again, also two in one frame.
  void OnItemAdd() override {}
  void OnItemDeleted() override {}
  void OnEachItemAdd(const ItemEvent&) override { Refresh(); }
  void OnEachItemDeleted(const ItemEvent&) override { Refresh(); }
  static int64_t Limit(Tid resourceTid) {
    const RowPtr<ResourceTable> resource = ResourceTable::Get(resourceTid);
    const RowPtr<ResourceDBTypeTable> storage = ResourceDBTypeTable::Get(resource ? resource->db_type : 0);
    return storage ? storage->repeat_num : 0;
  }
};

DESCRIBE(DRResourceContainerCanMerge, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

ON_LOAD(ContainerTexts) {
  DescribeAs<DPResContainerText<kAlias>>("Project.Tarnwick.DataProvider.DPResContainerAlias");
  DescribeAs<DPResContainerText<kIcon>>("Project.Tarnwick.DataProvider.DPResContainerIcon");
  DescribeAs<DPResContainerText<kName>>("Project.Tarnwick.DataProvider.DPResContainerName");
}

}  // namespace project
