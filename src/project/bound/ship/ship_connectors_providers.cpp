// Whether a ship module is joined to the main ship, and where the module loaded last for building stands.
#include "base/system/fresh_start.h"
#include "binding/base/data_provider_of.h"
#include "binding/provider/storage/storage.h"
#include "engine/frame/routine.h"
#include "project/bound/ship/ship_module_template_load.h"
#include "project/common.h"
#include "project/isometric/display/build_connector_for_isometric.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/ships.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

constexpr char kShipConnectors[] = "Project.Tarnwick.DataProvider";

using ConnectorMap = Dictionary<int64_t, Int64>;

Ref<Entity> EntityOf(Uid uid) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  return logic ? logic->GetEntity(uid) : nullptr;
}

bool ShipStateOf(const Entity& entity) {
  return ValueOf(entity.GetDynamicProperty<Boolean>(logic::DynamicPropertyCode::F_SHIP_STATE));
}

/// The connector map of the first module connector in the object's subtree, active objects only.
Ptr<ConnectorMap> PartConnectors(Ptr<SceneObject> part) {
  const Ptr<BuildConnectorAndInfoForIsometric> connector =
      part ? part->FindInChildren<BuildConnectorAndInfoForIsometric>() : nullptr;
  const Ptr<DPStorageForDictionary> storage = connector ? connector->connectorsForEntityUid.Get() : nullptr;
  return storage ? As<ConnectorMap>(storage->Value()) : nullptr;
}

std::vector<Uid> ValuesOf(Ptr<ConnectorMap> map) {
  std::vector<Uid> uids;
  if (map) {
    for (const Ref<Int64>& value : map->Values()) uids.push_back(ValueOf(value));
  }
  return uids;
}

}  // namespace

/// Whether the module is joined to the main ship through a chain of connectors: those of the other modules' own
/// providers, else those of the parts that the player's ship display shows. The walk visits each module once.
class DPShipConnectorState : public DataProviderOf<Boolean> {
  REFLECTED(DPShipConnectorState);

  binding::Input<Int64> entityUidDataProvider;
  binding::Input<ConnectorMap> connectorsForEntityUidDataProvider;
  int64_t shipTypeMain = 0;

  /// Those that exist, in the order in which they were made.
  static inline std::vector<Weak<DPShipConnectorState>> s_InstanceList;
  friend void ForgetShipConnectorStates();

  void OnCreated() override {
    DataProviderOf::OnCreated();
    s_InstanceList.push_back(this);
  }
  void OnDestroyed() override {
    DataProviderOf::OnDestroyed();
    std::erase_if(s_InstanceList, [this](const Weak<DPShipConnectorState>& each) { return !each || Same(each, this); });
  }

  Ref<Object> Initialize() override {
    WatchConnectors();
    WatchItems(connectorsForEntityUidDataProvider.Provider());
    return Boolean::New(CalcState());
  }
  void OnValueChange() override { Publish(CalcState()); }
  // Each entry added or removed is answered on its own.
  void OnEachItemAdd(const ItemEvent& item) override {
    RegisterChangeEvent(item.Element());
    Publish(CalcState());
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    UnRegisterChangeEvent(item.Element());
    Publish(CalcState());
  }

  void WatchConnectors() {
    for (const Ref<Int64>& value : connectorsForEntityUidDataProvider->Values()) RegisterChangeEvent(value);
  }

  bool CalcState() const {
    const Ptr<ConnectorMap> connectors = connectorsForEntityUidDataProvider.Value();
    if (!connectors || connectors->Count() < 1) return false;
    const Ptr<ShipDisplayForIsometric> display = PlayerShipDisplay();
    OrderedMap<Uid, bool> hashSet;
    for (const Uid joined : ValuesOf(connectors)) {
      hashSet.Clear();
      const Ref<Entity> target = EntityOf(joined);
      if (target &&
          CanConnectToMainShip(display, ValueOf(entityUidDataProvider.Value()), *target, shipTypeMain, hashSet))
        return true;
    }
    return false;
  }

  static Ptr<ShipDisplayForIsometric> PlayerShipDisplay() {
    const Ptr<SceneManager> scenes = SceneManager::Instance();
    const Ptr<Component> player = scenes ? scenes->GetPlayer() : nullptr;
    if (!player) return nullptr;
    for (const Weak<ShipDisplayForIsometric>& display : ShipDisplayForIsometric::Instances()) {
      if (display && Same(display->GetScene(), player->GetScene())) return display;
    }
    return nullptr;
  }

 public:
  /// Whether the target, entered from the entity `entityUid`, reaches the main ship; `hashSet` holds the uids entered
  /// in this walk.
  static bool CanConnectToMainShip(Ptr<ShipDisplayForIsometric> display, Uid entityUid, const Entity& targetEntity,
                                   int64_t shipTypeMain, OrderedMap<Uid, bool>& hashSet) {
    const Uid targetUid = targetEntity.Uid();
    if (hashSet.Contains(targetUid)) return false;
    const auto ship =
        ShipInfoTable::Get(ValueOf(targetEntity.GetDynamicProperty<Int64>(logic::DynamicPropertyCode::F_SHIP_TID)));
    if (ship && std::ranges::find(ship->type, shipTypeMain) != ship->type.end()) return true;
    hashSet.Set(targetUid, true);
    const auto enter = [&](Uid from, Uid uid, bool needsShipState) {
      const Ref<Entity> next = EntityOf(uid);
      return next && (!needsShipState || ShipStateOf(*next)) &&
             CanConnectToMainShip(display, from, *next, shipTypeMain, hashSet);
    };

    // The target's own provider decides alone, when it has one.
    for (const Weak<DPShipConnectorState>& instance : std::vector(s_InstanceList)) {
      if (!instance) continue;
      const Uid uid = ValueOf(instance->entityUidDataProvider.Value());
      if (uid == entityUid || uid != targetUid) continue;
      for (const Uid joined : ValuesOf(instance->connectorsForEntityUidDataProvider.Value())) {
        if (enter(uid, joined, false)) return true;
      }
      return false;
    }
    if (!display) return false;
    // The parts that are joined to the target lead on through their other neighbours.
    for (const auto& [partUid, part] : display->EntityMap()) {
      const std::vector<Uid> joined = ValuesOf(PartConnectors(part));
      if (std::ranges::find(joined, targetUid) == joined.end()) continue;
      for (const Uid neighbour : joined) {
        if (neighbour != targetUid && enter(partUid, neighbour, true)) return true;
      }
    }
    // And so does the target's own part.
    const Weak<SceneObject>* own = display->EntityMap().Find(targetUid);
    if (!own) return false;
    for (const Uid neighbour : ValuesOf(PartConnectors(*own))) {
      if (enter(entityUid, neighbour, true)) return true;
    }
    return false;
  }
};
DESCRIBE(DPShipConnectorState, kShipConnectors)
    .Menu("数据提供器/建筑-船坞连接器状态")
    .Relied(FIELD(entityUidDataProvider), "对象唯一编号信息数据提供器")
    .Relied(FIELD(connectorsForEntityUidDataProvider), "关联的对象唯一编号信息数据提供器")
    .Field(FIELD(shipTypeMain), "主船类型编号");

// Only the gone go: a provider that outlives the return to the login screen still decides for its module.
void ForgetShipConnectorStates() {
  std::erase_if(DPShipConnectorState::s_InstanceList, [](const Weak<DPShipConnectorState>& each) { return !each; });
}
ON_FRESH_START(ShipConnectorStates) { ForgetShipConnectorStates(); }

/// Where the module loaded last for building stands, followed each frame.
class DPShipPositionByLastBuild : public DataProviderOf<Vector3> {
  REFLECTED(DPShipPositionByLastBuild);

  RoutineHandle m_Routine;

  Ref<Object> Initialize() override {
    m_Routine = StartRoutine(Follow());
    return Vector3::New(DRShipModuleTemplateBuildLoad::GetLastShipPosition());
  }
  void Dispose() override { m_Routine.Stop(); }
  Routine Follow() {
    while (true) {
      co_await Wait::NextFrame();
      Publish(DRShipModuleTemplateBuildLoad::GetLastShipPosition());
    }
  }
};
DESCRIBE(DPShipPositionByLastBuild, kShipConnectors).Menu("数据提供器/建筑-建造中最后加载船坞位置");

}  // namespace project
