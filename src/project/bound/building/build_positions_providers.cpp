// Positions of buildings and drops in the frame of the player's scene, which may be the ship; and the portals shown.
#include "binding/base/data_provider_of.h"
#include "engine/frame/routine.h"
#include "engine/scene/scene.h"
#include "project/bound/building/building_template_load.h"
#include "project/common.h"
#include "project/isometric/display/building_display.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "rules/logic/properties.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

constexpr char kBuildPositions[] = "Project.Tarnwick.DataProvider";

Ptr<Scene> PlayerScene() {
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  const Ptr<Component> player = scenes ? scenes->GetPlayer() : nullptr;
  return player ? player->GetScene() : nullptr;
}

bool OnBoard() {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  return logic && ValueOf(logic->GetDynamicProperty<Boolean>(logic::DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD));
}

/// The main ship's displayed position in the scene, when the scene's marker has a ship display.
std::optional<Vec3> MainShipPosition(Ptr<Scene> scene) {
  for (const Weak<SceneTid>& marker : SceneTid::Instances()) {
    if (!marker || !Same(marker->GetScene(), scene)) continue;
    const Ptr<ShipDisplayForIsometric> ship = As<ShipDisplayForIsometric>(marker->ShipDisplay());
    if (!ship) return std::nullopt;
    Vec3 position;
    ship->GetPosition(ship->MainShipEntityUid(), position);
    return position;
  }
  return std::nullopt;
}

/// A world position in the player scene's frame: less the scene's offset and, on board, less the main ship.
Vec3 InPlayerFrame(Vec3 position) {
  const Ptr<Scene> scene = PlayerScene();
  if (!scene) return position;
  position = position - SceneManager::Instance()->GetOffset(scene->Handle());
  if (OnBoard()) {
    if (const auto ship = MainShipPosition(scene)) position = position - *ship;
  }
  return position;
}

}  // namespace

/// Its own world position relative to the entity it belongs to: on the player scene's ship display, or at the entity's
/// scene position. Without the entity it has no value, unless allowBuildNotExist.
class DPBuildPosition : public DataProviderOf<Vector3> {
  REFLECTED(DPBuildPosition);

  binding::Input<Int64> uidDataProvider;
  bool allowBuildNotExist = false;
  Vec3 m_Position;

  Ref<Object> Initialize() override {
    m_Position = GetTransform()->Position();
    Watch(uidDataProvider);
    const std::optional<Vec3> offset = Offset();
    return offset ? Vector3::New(m_Position - *offset) : nullptr;
  }
  void OnValueChange() override { Update(); }
  void OnUpdate() override {
    if (!Result()) return;
    const Vec3 position = GetTransform()->Position();
    if (position == m_Position) return;  // the engine's equality of positions
    m_Position = position;
    Update();
  }
  void Update() {
    const std::optional<Vec3> offset = Offset();
    offset ? Publish(m_Position - *offset) : ReDoInitialize();
  }

  std::optional<Vec3> Offset() const {
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    const Uid uid = uidDataProvider.Value() ? *uidDataProvider : 0;
    const Ref<Entity> entity = logic ? logic->GetEntity(uid) : nullptr;
    if (!entity) return allowBuildNotExist ? std::optional(Vec3{}) : std::nullopt;
    const Ptr<Scene> scene = PlayerScene();
    for (const Weak<ShipDisplayForIsometric>& ship : ShipDisplayForIsometric::Instances()) {
      if (!ship || !Same(ship->GetScene(), scene)) continue;
      Vec3 position;
      if (ship->GetPosition(uid, position)) return position;
      break;
    }
    const Ref<Vector3> inScene = entity->GetDynamicProperty<Vector3>(logic::DynamicPropertyCode::POSITION_IN_SCENE);
    return inScene ? inScene->Value() : Vec3{};
  }
};
DESCRIBE(DPBuildPosition, kBuildPositions).Relied(FIELD(uidDataProvider)).Field(FIELD(allowBuildNotExist));

/// A building's position in the player scene's frame, from the scene's building display; zero when it has none.
class DPBuildPositionForGlobal : public ComputedProvider<Vector3> {
  REFLECTED(DPBuildPositionForGlobal);

  binding::Input<Int64> uidDataProvider;

  Vec3 Compute() override {
    const Ptr<Scene> scene = PlayerScene();
    for (const Weak<BuildDisplayForIsometric>& display : BuildDisplayForIsometric::Instances()) {
      if (!display || !scene || !Same(display->GetScene(), scene)) continue;
      const Vec3* stored = display->EntityPositionMap().Find(*uidDataProvider);
      return stored ? InPlayerFrame(*stored) : Vec3{};
    }
    return {};
  }
};
DESCRIBE(DPBuildPositionForGlobal, kBuildPositions).Relied(FIELD(uidDataProvider));

/// Where the loaded building of a uid is, followed each frame while the uid has a value.
class DPBuildPositionByBuildForGlobal : public DataProviderOf<Vector3> {
  REFLECTED(DPBuildPositionByBuildForGlobal);

  binding::Input<Int64> uidDataProvider;
  RoutineHandle m_Routine;

  Ref<Object> Initialize() override {
    m_Routine = StartRoutine(Follow());
    return Vector3::New(DRBuildingTemplateBuildLoad::GetPosition(*uidDataProvider));
  }
  void Dispose() override { m_Routine.Stop(); }
  Routine Follow() {
    co_await Wait::NextFrame();
    while (uidDataProvider.Value()) {
      Publish(DRBuildingTemplateBuildLoad::GetPosition(*uidDataProvider));
      co_await Wait::NextFrame();
    }
  }
};
DESCRIBE(DPBuildPositionByBuildForGlobal, kBuildPositions).Relied(FIELD(uidDataProvider));

/// How many entities of the tid are shown in the scene. It reads the entity map through a snapshot, as the worker
/// changes it, and follows each flag, or each property map until its flag appears.
class DPBuildPortalCount : public ComputedProvider<Int64> {
  REFLECTED(DPBuildPortalCount);

  int64_t entityTid = 0;

  int64_t Compute() override {
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    if (!logic) return 0;
    int64_t count = 0;
    for (const Ref<Entity>& entity : Track(Ptr<EntityMap>(logic->GetEntities()))->Values()) {
      if (!entity || entity->Tid() != entityTid) continue;
      const Ref<Boolean> shown = entity->GetDynamicProperty<Boolean>(logic::DynamicPropertyCode::SHOW_IN_SCENE);
      if (shown) {
        count += Track(Ptr<Boolean>(shown))->Value() ? 1 : 0;
      } else {
        Track(Ptr<Object>(entity->DynamicPropertyMap()));
      }
    }
    return count;
  }
  // A flag that changes, or one that appears, is counted and written; any other change of the maps, such as an entity
  // of another tid, leaves the value as it is, unassigned.
  void OnValueChange() override {}
  void OnEachValueChange(const ValueChange& change) override {
    const Ptr<PropertyMap> properties = As<PropertyMap>(change.obj.Get());
    const bool counts = Is<Boolean>(change.obj.Get()) ||
                        (properties && properties->ContainsKey(logic::DynamicPropertyCode::SHOW_IN_SCENE));
    counts ? Refresh() : RefreshIfChanged();
  }
};
DESCRIBE(DPBuildPortalCount, kBuildPositions).Field(FIELD(entityTid));

/// A drop's world position in the player scene's frame.
class DDActuallyDropPosition : public ComputedDecorator<Vector3, Vector3> {
  REFLECTED(DDActuallyDropPosition);

  binding::Input<Vector3> dataProvider;

  Vec3 Compute() override { return InPlayerFrame(*dataProvider); }
};
DESCRIBE(DDActuallyDropPosition, kBuildPositions).Relied(FIELD(dataProvider));

}  // namespace project
