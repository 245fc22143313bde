// The buff buildings' screens: whether a buff is active, the buffs in display order, a buff's tid and upgrade input at
// a level, and whether a building is served.
#include "binding/base/data_provider_of.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/buildings.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

Ref<Entity> LiveEntity(Uid uid) {
  const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
  return manager ? manager->GetEntity(uid) : nullptr;
}

/// Whether the building is a live entity of the condition's kind, at a level in its range; one without a level is at 0.
bool Satisfies(Uid building, const BuildingBuffEntityTable& condition) {
  const Ref<Entity> entity = LiveEntity(building);
  if (!entity || entity->Tid() != condition.entity) return false;
  const int64_t level =
      ValueOf(As<Int64>(entity->DynamicPropertyMap()->GetItem(tarnwick::table::DynamicPropertyCode::LEVEL)));
  return level >= condition.level_min && level <= condition.level_max;
}

/// The condition of a buff: the first of its row's conditions; none without one.
RowPtr<BuildingBuffEntityTable> ConditionOf(Tid buffTid) {
  const RowPtr<BuildingBuffTable> row = BuildingBuffTable::Get(buffTid);
  return row && !row->entity.empty() ? BuildingBuffEntityTable::Get(row->entity[0]) : nullptr;
}

bool AnySatisfies(Ptr<const List<Int64>> buildings, RowPtr<BuildingBuffEntityTable> condition) {
  if (!buildings || !condition) return false;
  return std::ranges::any_of(*buildings, [&](const Ref<Int64>& uid) { return Satisfies(uid->Value(), *condition); });
}

}  // namespace

/// Whether one of the buildings meets the buff's one condition.
class DPBuffBuildingActiveState : public ComputedProvider<Boolean> {
  REFLECTED(DPBuffBuildingActiveState);

  Input<Int64> dataProvider;
  Input<List<Int64>> entityUidListDataProvider;

  // The buildings are heard one by one as they come and go, without the list's own change that comes with each.
  void Subscribe() override {
    UnRegisterChangeEvent(entityUidListDataProvider.Value());
    WatchItems(entityUidListDataProvider.Provider());
  }
  void OnItemAdd() override {}
  void OnItemDeleted() override {}
  void OnEachItemAdd(const ItemEvent&) override { Refresh(); }
  void OnEachItemDeleted(const ItemEvent&) override { Refresh(); }

  bool Compute() override {
    const RowPtr<BuildingBuffTable> row = BuildingBuffTable::Get(*dataProvider);
    if (!row || row->entity.Count() != 1) return false;
    return AnySatisfies(entityUidListDataProvider.Value(), BuildingBuffEntityTable::Get(row->entity[0]));
  }
};

DESCRIBE(DPBuffBuildingActiveState, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider))
    .Relied(FIELD(entityUidListDataProvider));

/// The buff list itself, sorted in place: active buffs first, then by level, highest first, then by tid.
class DPBuffBuildingBuffSort : public DataProviderOf<List<Int64>> {
  REFLECTED(DPBuffBuildingBuffSort);

  Input<List<Int64>> dataProvider;
  /// Optional, both.
  Input<List<Int64>> activeListDataProvider;
  Input<Dictionary<int64_t, Int64>> levelMapDataProvider;

  Ref<Object> Initialize() override {
    Follow(activeListDataProvider.Provider());
    Follow(levelMapDataProvider.Provider());
    const Ptr<List<Int64>> buffs = dataProvider.Value();
    RegisterCollectionEvent(buffs);
    for (const Ref<Int64>& each : *buffs) RegisterChangeEvent(each);
    WatchOptional();
    Sort();
    return dataProvider.Value();
  }
  // Elements that come later are not followed: their items and values sort the list, nothing more.
  void OnValueChange() override { Sort(); }
  void OnItemAdd() override { Sort(); }
  void OnItemDeleted() override { Sort(); }
  // Another active list or level map: its elements and items are followed, and the list sorted again.
  void OnFollowedChange() override {
    WatchOptional();
    Sort();
  }

  /// The items and every element of the active list and the level map, as they are now.
  void WatchOptional() {
    if (const Ptr<List<Int64>> active = activeListDataProvider.Value()) {
      RegisterCollectionEvent(active);
      for (const Ref<Int64>& each : *active) RegisterChangeEvent(each);
    }
    if (const Ptr<Dictionary<int64_t, Int64>> levels = levelMapDataProvider.Value()) {
      RegisterCollectionEvent(levels);
      for (const auto& [tid, level] : *levels) RegisterChangeEvent(level);
    }
  }
  /// The elements move, each keeping its value.
  void Sort() {
    const Ptr<List<Int64>> active = activeListDataProvider.Value();
    const Ptr<Dictionary<int64_t, Int64>> levels = levelMapDataProvider.Value();
    auto key = [&](const Ref<Int64>& buff) {
      const int64_t tid = buff->Value();
      const int64_t level = levels ? ValueOf(levels->GetItem(tid)) : 0;
      return std::tuple(!AnySatisfies(active, ConditionOf(tid)), -level, tid);
    };
    dataProvider.Value()->Sort([&](const Ref<Int64>& a, const Ref<Int64>& b) {
      const auto first = key(a), second = key(b);
      return first < second ? -1 : second < first ? 1 : 0;
    });
  }
};

DESCRIBE(DPBuffBuildingBuffSort, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider))
    .Field(FIELD(activeListDataProvider))
    .Field(FIELD(levelMapDataProvider));

/// One column of a buff's row at a level (1 at least); it keeps what it holds when the level is not listed.
template <TableArray<int64_t> BuildingBuffTable::* kColumn>
class DPBuffBuildingColumn : public DataProviderOf<Int64> {
  REFLECTED(DPBuffBuildingColumn);

  Input<Int64> dataProvider;
  Input<Int64> levelDataProvider;

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(dataProvider)).Relied(FIELD(levelDataProvider)); }
  Ref<Object> Initialize() override {
    Watch(dataProvider, levelDataProvider);
    Ref<Int64> value = Int64::New(0);
    if (const std::optional<int64_t> found = Find()) value->SetValue(*found);
    return value;
  }
  void OnValueChange() override {
    if (const std::optional<int64_t> found = Find()) Publish(*found);
  }
  std::optional<int64_t> Find() const {
    const RowPtr<BuildingBuffTable> row = BuildingBuffTable::Get(*dataProvider);
    const int64_t level = std::max<int64_t>(*levelDataProvider, 1);
    if (!row) return std::nullopt;
    const TableArray<int64_t>& column = (*row).*kColumn;
    for (int i = 0; i < row->level.Count(); ++i) {
      if (row->level[i] == level) return i < column.Count() ? std::optional(column[i]) : std::nullopt;
    }
    return std::nullopt;
  }
};

/// Whether a buff building of the kind and of the same owner serves the building.
class DPBuffBuildingTargetBuildingIsActive : public ComputedProvider<Boolean> {
  REFLECTED(DPBuffBuildingTargetBuildingIsActive);

  Input<Int64> dataProvider;
  int64_t entityTid = 0;

  bool Compute() override {
    const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
    if (!manager) return false;
    // Buildings, lists and elements that come later are followed too.
    Track(manager->GetEntities());
    bool served = false;
    const Ref<Entity> target = LiveEntity(*dataProvider);
    for (const auto& [uid, entity] : *manager->GetEntities()) {
      if (!entity || entity->Tid() != entityTid) continue;
      Track(entity->DynamicPropertyMap());
      const Ref<List<Int64>> active = As<List<Int64>>(
          entity->DynamicPropertyMap()->GetItem(logic::DynamicPropertyCode::F_BUFF_BUILDING_ACTIVE_LIST));
      if (!active) continue;
      Track(active);
      for (const Ref<Int64>& each : *active) {
        if (Track(each)->Value() == (target ? target->Uid() : 0) && target &&
            ValueOf(entity->Owner()) == ValueOf(target->Owner())) {
          served = true;
        }
      }
    }
    return served;
  }
};

DESCRIBE(DPBuffBuildingTargetBuildingIsActive, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider))
    .Field(FIELD(entityTid));

ON_LOAD(BuffBuildingColumns) {
  DescribeAs<DPBuffBuildingColumn<&BuildingBuffTable::buff>>("Project.Tarnwick.DataProvider.DPBuffBuildingBuffTid");
  DescribeAs<DPBuffBuildingColumn<&BuildingBuffTable::input>>(
      "Project.Tarnwick.DataProvider.DPBuffBuildingBuffUpgradeInput");
}

}  // namespace project
