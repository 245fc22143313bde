// The resources that the player has unlocked, all of them or those of some types, and the seeds for a planting table.
#include "binding/base/data_provider_of.h"
#include "binding/base/tid_list.h"
#include "orvanta/resource/resource_manager.h"
#include "project/common.h"
#include "project/singletons/player_resource.h"
#include "rules/table/planting.schema.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

namespace {

constexpr char kUnlockedSpace[] = "Project.Tarnwick.DataProvider";

bool AnyTypeIn(const ResourceTable& row, const std::vector<int64_t>& types) {
  return std::ranges::any_of(row.type, [&](int64_t type) { return std::ranges::find(types, type) != types.end(); });
}

}  // namespace

/// The framework's list of unlocked tids itself.
class DPUnlockResourceList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPUnlockResourceList);

  Ref<Object> Initialize() override { return ResourceManager::Instance()->GetUnlockResourceList(); }
};
DESCRIBE(DPUnlockResourceList, kUnlockedSpace);

/// The tids of a list that are of a resource type, in its order; empty without the game's rules.
class DPUnlockResourceByType : public RebuiltProvider<List<Int64>> {
  REFLECTED(DPUnlockResourceByType);

  Input<List<Int64>> dataProvider;
  Input<Int64> resourceTypeDataProvider;

  Ref<Object> Initialize() override {
    WatchItems(dataProvider);
    Watch(resourceTypeDataProvider);
    const Tid type = *resourceTypeDataProvider;
    const auto rules = ResourceManager::ExternalAction();
    Ref<List<Int64>> list = List<Int64>::New();
    for (const Ref<Int64>& tid : *dataProvider.Value())
      if (rules && rules->IsResourceType(tid->Value(), type)) list->AddItem(Int64::New(tid->Value()));
    return list;
  }
};
DESCRIBE(DPUnlockResourceByType, kUnlockedSpace).Relied(FIELD(dataProvider)).Relied(FIELD(resourceTypeDataProvider));

/// The unlocked list kept in one list object that is written in place, as each tid comes.
class UnlockedTidsInPlace : public DataProviderOf<List<Int64>> {
  REFLECTED(UnlockedTidsInPlace);

 protected:
  /// The tids to show, in order.
  virtual std::vector<int64_t> Select(const List<Int64>& unlocked) = 0;

  void Calc(List<Int64>& list) { WriteTids(list, Select(*ResourceManager::Instance()->GetUnlockResourceList())); }
  void Recalc() {
    if (const Ptr<List<Int64>> list = Result()) Calc(*list);
  }
  Ref<Object> NewList() {
    Listen(ResourceManager::Instance()->GetUnlockResourceList()->OnGenericItemAdd, &Self::OnResTidAdd);
    Ref<List<Int64>> list = List<Int64>::New();
    Calc(*list);
    return list;
  }
  void OnValueChange() override { Recalc(); }
  void Dispose() override { RecycleElements(Result()); }

 private:
  void OnResTidAdd() { Recalc(); }
};
DESCRIBE(UnlockedTidsInPlace, kUnlockedSpace);

/// The unlocked tids of some types, of none of some others, up to a level, in ascending order; all of them, with or
/// without a row, when no filter is set.
class DPUnlockResourceListForSpecifiedTypes : public UnlockedTidsInPlace {
  REFLECTED(DPUnlockResourceListForSpecifiedTypes);

  std::vector<int64_t> resourceTypes;
  std::vector<int64_t> excludedResourceTypes;
  Input<Object> dpMaxLevel;

  Ref<Object> Initialize() override {
    Follow(dpMaxLevel);
    if (dpMaxLevel.Value()) Watch(dpMaxLevel);
    return NewList();
  }
  void OnFollowedChange() override {
    if (!Result()) return ReDoInitialize();
    if (dpMaxLevel.Value()) Watch(dpMaxLevel);
    Recalc();
  }

  std::vector<int64_t> Select(const List<Int64>& unlocked) override {
    const Ptr<Int64> cap = As<Int64>(dpMaxLevel.Value());
    const bool filtered = !resourceTypes.empty() || !excludedResourceTypes.empty() || cap;
    std::vector<int64_t> tids;
    for (const Ref<Int64>& element : unlocked) {
      const Tid tid = element->Value();
      if (filtered) {
        const auto row = ResourceTable::Get(tid);
        if (!row || (!resourceTypes.empty() && !AnyTypeIn(*row, resourceTypes)) ||
            (!excludedResourceTypes.empty() && AnyTypeIn(*row, excludedResourceTypes)) ||
            (cap && row->level > cap->Value()))
          continue;
      }
      tids.push_back(tid);
    }
    std::ranges::stable_sort(tids);
    return tids;
  }
};
DESCRIBE(DPUnlockResourceListForSpecifiedTypes, kUnlockedSpace)
    .Field(FIELD(resourceTypes))
    .Field(FIELD(excludedResourceTypes))
    .Field(FIELD(dpMaxLevel));

/// The unlocked seeds that a planting table takes at its level, in ascending order; optionally each as its base star
/// seed, which is listed when any of its unlocked stars passes.
class DPUnlockResourceListForPlantTableSeed : public UnlockedTidsInPlace {
  REFLECTED(DPUnlockResourceListForPlantTableSeed);

  Input<Object> dpEntityUid;
  std::vector<int64_t> excludedResourceTypes;
  bool onlyBaseStarSeed = false;

  int64_t m_EntityTid = -1;
  int64_t m_EntityLevel = -1;

  Ref<Object> Initialize() override {
    Follow(dpEntityUid);
    if (FindEntity()) Watch(dpEntityUid);
    return NewList();
  }
  void OnValueChange() override {
    FindEntity();
    Recalc();
  }
  /// Whether the uid names an entity with a level; the filters are off otherwise.
  bool FindEntity() {
    m_EntityTid = -1;
    m_EntityLevel = -1;
    const Ptr<Int64> uid = As<Int64>(dpEntityUid.Value());
    const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
    const Ref<Entity> entity = uid && manager ? manager->GetEntity(uid->Value()) : nullptr;
    const Ptr<Int64> level =
        entity ? As<Int64>(entity->DynamicPropertyMap()->GetItem(DynamicPropertyCode::LEVEL)) : nullptr;
    if (!level) return false;
    m_EntityTid = entity->Tid();
    m_EntityLevel = level->Value();
    return true;
  }

  std::vector<int64_t> Select(const List<Int64>& unlocked) override {
    OrderedSet<Tid> candidates;
    for (const Ref<Int64>& element : unlocked) candidates.Add(element->Value());
    std::vector<int64_t> tids;
    for (const Tid tid : candidates) {
      const auto row = ResourceTable::Get(tid);
      const auto seed = row ? SeedInfoTable::Get(tid) : nullptr;
      if (!seed || (m_EntityTid >= 0 && std::ranges::find(seed->entity, m_EntityTid) == seed->entity.end()) ||
          (m_EntityLevel >= 0 && m_EntityLevel < row->level) ||
          (!excludedResourceTypes.empty() && AnyTypeIn(*row, excludedResourceTypes)))
        continue;
      Tid shown = tid;
      if (onlyBaseStarSeed) {
        Tid base = 0;
        if (ResourceStar::TryGetBaseStarResTid(tid, base)) shown = base;
        if (std::ranges::find(tids, shown) != tids.end()) continue;
      }
      tids.push_back(shown);
    }
    std::ranges::stable_sort(tids);
    return tids;
  }
};
DESCRIBE(DPUnlockResourceListForPlantTableSeed, kUnlockedSpace)
    .Field(FIELD(dpEntityUid))
    .Field(FIELD(excludedResourceTypes))
    .Field(FIELD(onlyBaseStarSeed));

}  // namespace project
