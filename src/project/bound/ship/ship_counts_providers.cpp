// The ship editor's counts: parts still to place, whether a part carries anything, the load on board, the main ship of
// a level, and whether another player's ship has loaded.
#include "binding/base/data_provider_of.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/bound/ship/ship_parts.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/other_player_display_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/ships.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

/// A count over the ship parts of one entity tid. Each part holds its ship tid and whether it is on board in two
/// dynamic properties; the parts whose uids are listed are being edited.
template <class T>
class ShipPartsCount : public ComputedProvider<T> {
 public:
  /// Their entries; `partsLabel` is what an editor calls the entity tid.
  template <class Leaf>
  static void DescribeParts(const char* partsLabel) {
    using Self = Leaf;
    Description(TypeOf<Leaf>())
        .Relied(FIELD(editedDataProvider), "正在编辑中船坞唯一编号列表")
        .Field(FIELD(entityTid), partsLabel)
        .Field(FIELD(shipDynamicPropertyId), "船坞编号动态属性")
        .Field(FIELD(stateDynamicPropertyId), "船坞状态动态属性");
  }

 protected:
  Input<ICollectionList> editedDataProvider;
  int64_t entityTid = 0;
  int64_t shipDynamicPropertyId = 0;
  int64_t stateDynamicPropertyId = 0;
};

/// The parts of each ship tid that are neither on the ship nor being edited. A tid with none left has no key.
class DPShipCountMapForBuildable : public ShipPartsCount<Dictionary<int64_t, Int64>> {
  REFLECTED(DPShipCountMapForBuildable);

  OrderedMap<int64_t, int64_t> Compute() override { return ResetCount(); }
  OrderedMap<int64_t, int64_t> ResetCount() {
    OrderedMap<int64_t, int64_t> counts;
    if (const Ptr<TarnwickManager> manager = TarnwickManager::Instance()) Track(manager->GetEntities());
    Track(ShipDisplayForIsometric::PickUpStateMap());
    const Ptr<ICollectionList> edited = Track(editedDataProvider.Value());
    for (const Ref<Entity>& part : EntitiesOfKindNow(entityTid)) {
      if (const Ptr<Boolean> state = ShipStateOf(*part, stateDynamicPropertyId)) Track(state);
      if (const Ptr<Boolean> flag = PickUpFlagOf(part->Uid())) Track(flag);
      const int64_t shipTid = ShipTidOf(*part, shipDynamicPropertyId);
      if (StandsOnShip(*part, stateDynamicPropertyId) || IsEdited(edited, part->Uid()) || shipTid == 0) continue;
      ++counts[shipTid];
    }
    return counts;
  }
};

DESCRIBE(DPShipCountMapForBuildable, "Project.Tarnwick.DataProvider").Menu("数据提供器/建造-可建造的船坞信息集合");

/// Whether nothing is built on a ship part: no entity is attached to it, and no placed decoration stands on it. A
/// decoration that stands on nothing is given the uid 0 at the start, so that its later placement is heard; one that
/// comes later is seen at the next computation.
class DPShipNoBuild : public ComputedProvider<Boolean> {
  REFLECTED(DPShipNoBuild);

  static constexpr int64_t kStandsOn = logic::ResourcePropertyCode::DECORATION_ENTITY_UID;

  Input<Entity> dataProvider;

  static Ptr<ResourceContainer> Decorations() { return FindResourceContainer(ResourceContainerCode::DECORATION); }

  void Subscribe() override {
    const Ptr<ResourceContainer> decorations = Decorations();
    const Ptr<ThreadManager> threads = ThreadManager::Instance();
    if (!decorations || !threads || dataProvider.Value()->Entities()->Count() > 0) return;
    const auto resources = decorations->Resources()->Value();
    if (std::ranges::all_of(resources,
                            [](const Ref<Resource>& each) { return static_cast<bool>(each->GetExtra(kStandsOn)); })) {
      return;
    }
    // The stacks are the worker's: the 0s are written there, and followed once they are in.
    threads->DoEmergency(
        this,
        [] {
          const Ptr<ResourceContainer> decorations = Decorations();
          if (!decorations) return;
          TransactionScope transaction;
          for (const Ref<Resource>& each : decorations->Resources()->Value()) {
            if (!each->GetExtra(kStandsOn)) each->SetExtra(kStandsOn, int64_t{0});
          }
          transaction.Commit(/*requireSync=*/false);
        },
        [this] {
          if (CurrentValue()) Refresh();
        },
        "DPShipNoBuild.Initialize");
  }

  // The part itself changing starts it afresh, which also gives later decorations their 0; anything else it read
  // brings the flag up to date in place.
  void OnValueChange() override {}
  void OnValueChangeOf(Ptr<Object> obj, const Reference&) override {
    if (Same(obj, dataProvider.Value())) return ReDoInitialize();
    if (CurrentValue()) Refresh();
  }

  bool Compute() override {
    const Ptr<Entity> part = dataProvider.Value();
    if (Track(part->Entities())->Count() > 0) return false;
    const Ptr<ResourceContainer> decorations = Decorations();
    if (!decorations) return true;
    bool free = true;
    for (const Ref<Resource>& decoration : decorations->Resources()->Value()) {
      const Ptr<Int64> standsOn = As<Int64>(decoration->GetExtra(kStandsOn));
      if (standsOn && Track(standsOn)->Value() == part->Uid()) free = false;
    }
    return free;
  }
};

DESCRIBE(DPShipNoBuild, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/建造-船坞上没有建筑")
    .Relied(FIELD(dataProvider), "Tarnwick对象");

/// The module weight of the parts on board or being edited. Parts that come later count from the next change on.
class DPShipWeight : public ShipPartsCount<Int64> {
  REFLECTED(DPShipWeight);

  int64_t Compute() override { return ResetWeight(); }
  int64_t ResetWeight() {
    const Ptr<ICollectionList> edited = Track(editedDataProvider.Value());
    int64_t weight = 0;
    for (const Ref<Entity>& part : EntitiesOfKindNow(entityTid)) {
      const Ptr<Boolean> state = ShipStateOf(*part, stateDynamicPropertyId);
      if (state) Track(state);
      if (!ValueOf(state) && !IsEdited(edited, part->Uid())) continue;
      const RowPtr<ShipModuleInfoTable> module = ShipModuleInfoTable::Get(ShipTidOf(*part, shipDynamicPropertyId));
      if (module) weight += module->weight;
    }
    return weight;
  }
};

DESCRIBE(DPShipWeight, "Project.Tarnwick.DataProvider").Menu("数据提供器/建造-模块仓重量");

ON_LOAD(ShipPartsCounts) {
  ShipPartsCount<Dictionary<int64_t, Int64>>::DescribeParts<DPShipCountMapForBuildable>("船坞对象");
  ShipPartsCount<Int64>::DescribeParts<DPShipWeight>("目标对象编号");
}

/// The main ship of a level. None for a level that no row has.
class DPShipMainByLevel : public DataProviderOf<Int64> {
  REFLECTED(DPShipMainByLevel);

  Input<Int64> levelDataProvider;

  std::optional<Tid> Find() const {
    for (const ShipMainInfoTable& row : ShipMainInfoTable::Get()) {
      if (row.level == *levelDataProvider) return row.tid;
    }
    return std::nullopt;
  }
  Ref<Object> Initialize() override {
    Watch(levelDataProvider);
    const std::optional<Tid> ship = Find();
    return ship ? Int64::New(*ship) : nullptr;
  }
  void OnValueChange() override {
    const std::optional<Tid> ship = Find();
    if (!ship || !Result()) return ReDoInitialize();
    Publish(*ship);
  }
};

DESCRIBE(DPShipMainByLevel, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/模块仓-根据主船等级获取主船编号")
    .Relied(FIELD(levelDataProvider), "主船等级");

/// Whether another player's ship has loaded. Looked at once a frame.
class DPShipLoadingForOther : public ComputedProvider<Boolean> {
  REFLECTED(DPShipLoadingForOther);

  bool Compute() override { return !OtherPlayerDisplayManager::IsLoading(); }
  void OnUpdate() override {
    if (CurrentValue()) Refresh();
  }
};

DESCRIBE(DPShipLoadingForOther, "Project.Tarnwick.DataProvider").Menu("数据提供器/模块仓-加载完成[查看他人主船]");

}  // namespace project
