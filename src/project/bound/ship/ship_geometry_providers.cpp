// Geometry of the assembled ship: where a module stands from the main ship's connection point that holds it, and the
// camera size that shows the whole ship.
#include "binding/base/data_provider_of.h"
#include "binding/provider/storage/storage.h"
#include "display/render/components/renderer.h"
#include "display/render/screen.h"
#include "engine/scene/transform.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/display/build_connector_for_isometric.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/ships.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

Uid EntityUidOf(const BuildConnectorForIsometric& connector) {
  return ValueOf(As<Int64>(ProvidedValue(connector.entityUidDataProvider.Get())));
}

// Each lookup may come up empty: without a manager or an entity the tid falls back to 0 and is
// looked up like any other, and without a table row the answer is false.
bool IsMainShip(Uid entityUid) {
  const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
  const Ptr<Entity> entity = manager ? manager->GetEntity(entityUid) : nullptr;
  const int64_t shipTid =
      entity ? ValueOf(As<Int64>(entity->DynamicPropertyMap()->GetItem(logic::DynamicPropertyCode::F_SHIP_TID))) : 0;
  const RowPtr<ShipInfoTable> ship = ShipInfoTable::Get(shipTid);
  return ship && ship->type.Contains(ShipTypeCode::MAIN);
}

}  // namespace

/// Where a module stands from the main ship's connection point through which it is joined, maybe over other modules;
/// the storage learns that point's tid. (0, 0, 0) and 0 while the module is not joined.
class DPShipConnectPosition : public DataProviderOf<Vector3> {
  REFLECTED(DPShipConnectPosition);

  Weak<DPStorageForInt64> storage;
  Weak<ShipDisplayForIsometric> m_ShipDisplay;
  Weak<BuildConnectorAndInfoForIsometric> m_BuildConnector;
  Weak<ShipMultipleGridForIsometric> m_ShipMultipleGrid;
  // Where the provider's own object stood at the last recompute that came from OnUpdate.
  // Recomputes that come from events leave it alone.
  Vec3 m_Position;

  // The value stays null, and no event is registered, unless the player, a display in the player's
  // scene and a build connector are all found.
  Ref<Object> Initialize() override {
    const Ptr<SceneManager> scenes = SceneManager::Instance();
    const Ptr<Component> player = scenes ? scenes->GetPlayer() : nullptr;
    if (!player) return nullptr;
    m_ShipDisplay = nullptr;
    for (const Weak<ShipDisplayForIsometric>& display : ShipDisplayForIsometric::Instances()) {
      if (display && Same(display->GetScene(), player->GetScene())) {
        m_ShipDisplay = display;
        break;
      }
    }
    if (!m_ShipDisplay) return nullptr;
    Ptr<SceneObject> at = Owner();
    m_BuildConnector = nullptr;
    // Climbs from the owner towards the root and searches the whole subtree at each step. The
    // conditional in the step keeps `at` on the ancestor whose subtree held the connector, because
    // the grid is then sought below that same object. If the owner's parent is the first to have
    // one, `at` ends on the parent; if none has one, it ends null and the next check returns
    // before it is used.
    for (; at && !m_BuildConnector; at = m_BuildConnector ? at : at->Parent()) {
      m_BuildConnector = at->FindInChildren<BuildConnectorAndInfoForIsometric>(Inactive::Include);
    }
    if (!m_BuildConnector) return nullptr;
    m_ShipMultipleGrid = at->FindInChildren<ShipMultipleGridForIsometric>(Inactive::Include);
    // The search reads both dictionaries, one for the neighbour at each joint and one for the
    // point by which that neighbour is entered, so a change in either can change the result.
    RegisterCollectionEvent(ProvidedValue(m_BuildConnector->connectors.Get()));
    RegisterCollectionEvent(ProvidedValue(m_BuildConnector->connectorsForEntityUid.Get()));
    Listen(m_ShipDisplay->OnShipMainChangeEvent, &Self::OnShipMainChange);
    return Vector3::New(GetPosition());
  }

  // Has a side effect besides its result: it writes the tid of the point found to the storage, or
  // 0 when the module is not joined, so the two outputs change together.
  Vec3 GetPosition() {
    OrderedSet<Uid> visited;
    Ptr<BuildConnectorForIsometric> found;
    if (!m_BuildConnector || !CheckConnectToMain(EntityUidOf(*m_BuildConnector), 0, visited, found)) {
      if (storage) storage->SetValue(int64_t{0});
      return {};
    }
    // A module without a grid is measured from the provider's own object.
    const Vec3 position =
        m_ShipMultipleGrid ? m_ShipMultipleGrid->GetTransform()->Position() : GetTransform()->Position();
    if (!storage) return position;
    storage->SetValue(found->connectTid);
    // A module at (5, 3, 0) joined through a point at (2, 1, 0) gives (3, 2, 0). `found` can be
    // read here because the search sets it whenever it returns true.
    return position - found->GetTransform()->Position();
  }
  /// Whether the entity, entered through that connection point, reaches the main ship; and by which of its points.
  bool CheckConnectToMain(Uid uid, int64_t connectorTid, OrderedSet<Uid>& visited,
                          Ptr<BuildConnectorForIsometric>& found) const {
    // Joints may lead in circles, so an entity already entered answers false at once. With A
    // joined to B and B back to A, the search from A enters B, and B's look at A ends there
    // instead of recursing forever.
    if (!visited.Add(uid)) return false;
    const auto counts = [this](const BuildConnectorForIsometric& connector) {
      // The main ship's connectors count only on a display: a parked copy has them too.
      const bool ofMain = m_ShipDisplay && EntityUidOf(connector) == m_ShipDisplay->MainShipEntityUid();
      return !ofMain || connector.Owner()->FindInParents<ShipDisplayForIsometric>(Inactive::Include);
    };
    const std::vector<Ref<BuildConnectorForIsometric>> connectors = BuildConnectorForIsometric::Instances();
    // The main ship ends the search and is never passed through. Here the tid handed down by the
    // caller matters: the connector must match both the entity and that tid.
    if (IsMainShip(uid)) {
      for (const Ref<BuildConnectorForIsometric>& connector : connectors) {
        if (EntityUidOf(*connector) != uid || connector->connectTid != connectorTid || !counts(*connector)) continue;
        found = connector;
        return true;
      }
      return false;
    }
    // For any other entity the walk goes depth first through its joints and stops at the first
    // route that reaches the main ship, which need not be the shortest.
    for (const Ref<BuildConnectorForIsometric>& each : connectors) {
      const Ptr<BuildConnectorAndInfoForIsometric> connector = As<BuildConnectorAndInfoForIsometric>(each);
      if (!connector || EntityUidOf(*connector) != uid || !counts(*connector)) continue;
      using Joints = Dictionary<int64_t, Int64>;
      const Ptr<Joints> neighbours = As<Joints>(ProvidedValue(connector->connectorsForEntityUid.Get()));
      const Ptr<Joints> points = As<Joints>(ProvidedValue(connector->connectors.Get()));
      if (!neighbours) continue;
      for (const auto& [joint, neighbour] : *neighbours) {
        // The tid stored for a joint names the point on the neighbour's side. If joint 3 leads to
        // entity 70 with point 12 and 70 is the main ship, the next call looks for 70's connector
        // with connectTid 12. For a neighbour that is not the main ship the tid is ignored.
        const int64_t point = points ? ValueOf(points->GetItem(joint)) : 0;
        if (CheckConnectToMain(neighbour->Value(), point, visited, found)) return true;
      }
    }
    return false;
  }

  void Recompute() { Publish(GetPosition()); }
  void OnShipMainChange() { Recompute(); }
  void OnEachItemAdd(const ItemEvent& item) override {
    // Elements carry their own change event. This registration brings a value changed in place to
    // OnValueChange, and the delete handler undoes it.
    RegisterChangeEvent(item.Element());
    Recompute();
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    UnRegisterChangeEvent(item.Element());
    Recompute();
  }
  void OnValueChange() override { Recompute(); }
  // Movement of the object raises none of the events above, so its position is polled here, once
  // there is a value to update.
  void OnUpdate() override {
    if (!Value()) return;
    const Vec3 position = GetTransform()->Position();
    // The limit is a squared length, so moves shorter than about 0.00001 are ignored. m_Position
    // is renewed only past the limit, so a slow drift adds up until it counts.
    if ((position - m_Position).LengthSquared() < 9.9999994e-11f) return;
    m_Position = position;
    Recompute();
  }
};

DESCRIBE(DPShipConnectPosition, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/建造-连接到主船的连接点的相对位置")
    .Field(FIELD(storage), "连接的主船连接点编号");

/// The orthographic size that shows every renderer of the displayed ship: half its height, or half its width over the
/// screen's aspect, whichever is larger. Computed every frame; with nothing to show it keeps its last size.
class DPShipMaxCameraOrthographicSizeForIsometric : public DataProviderOf<Double> {
  REFLECTED(DPShipMaxCameraOrthographicSizeForIsometric);

  /// Each shown object's renderers, found once.
  OrderedMap<Weak<SceneObject>, std::vector<Weak<Renderer>>> m_RenderMap;

  Ref<Object> Initialize() override {
    m_RenderMap.Clear();
    // Only the first value falls back to 0 when nothing can be measured; later frames then publish
    // nothing.
    return Double::New(CalcOrthographicSize().value_or(0));
  }
  void Dispose() override { m_RenderMap.Clear(); }
  void OnUpdate() override {
    if (!Result()) return;
    const std::optional<double> size = CalcOrthographicSize();
    // Differences up to about 0.00001 are not published, so a ship at rest does not notify
    // listeners each frame.
    if (size && std::abs(Result()->Value() - *size) > 9.999999747378752e-06) Publish(*size);
  }

  /// None when no renderer of an active display has bounds.
  std::optional<double> CalcOrthographicSize() {
    constexpr float kLargest = std::numeric_limits<float>::max();
    // The limits start inside out, so the first bounds replace all four. `any` keeps these
    // starting values from reaching the arithmetic at the end.
    float minX = kLargest, minY = kLargest, maxX = -kLargest, maxY = -kLargest;
    bool any = false;
    for (const Weak<ShipDisplayForIsometric>& display : ShipDisplayForIsometric::Instances()) {
      if (!display || !display->IsRunning()) continue;
      const auto& shown = display->EntityMap();
      // Stale entries go only when the cache outnumbers the shown objects. If one of three objects
      // is swapped for another, the old entry stays while the new one makes four, and the next
      // frame removes it. Meanwhile it does not affect the size, since the measuring loop walks
      // `shown`.
      if (m_RenderMap.Size() > shown.Size()) {
        std::vector<Weak<SceneObject>> gone;
        for (const auto& [object, renderers] : m_RenderMap) {
          if (std::ranges::none_of(shown, [&](const auto& entry) { return Same(entry.second, object); }))
            gone.push_back(object);
        }
        // Removal waits until the walk over the map has finished, so the map does not change under
        // its own iteration.
        for (const Weak<SceneObject>& object : gone) m_RenderMap.Remove(object);
      }
      for (const auto& [uid, object] : shown) {
        if (!object) continue;
        std::vector<Weak<Renderer>>* renderers = m_RenderMap.Find(object);
        if (!renderers) {
          std::vector<Weak<Renderer>> found;
          for (const Ptr<Renderer>& renderer : object->FindAllInChildren<Renderer>(Inactive::Include)) {
            found.push_back(renderer);
          }
          // An object without renderers is not cached, so it is searched again next frame and
          // renderers that appear later are still found.
          if (found.empty()) continue;
          renderers = &m_RenderMap.Add(object, std::move(found));
        }
        for (const Weak<Renderer>& renderer : *renderers) {
          if (!renderer) continue;
          const Bounds bounds = renderer->WorldBounds();
          minX = std::min(minX, bounds.center.x - bounds.size.x / 2);
          maxX = std::max(maxX, bounds.center.x + bounds.size.x / 2);
          minY = std::min(minY, bounds.center.y - bounds.size.y / 2);
          maxY = std::max(maxY, bounds.center.y + bounds.size.y / 2);
          any = true;
        }
      }
    }
    if (!any) return std::nullopt;
    const Vec2 screen = Screen::Size();
    const float height = (maxY - minY) * 0.5f;
    // Bounds 20 wide and 8 high on a 1600 by 800 screen give a half height of 4 and 10 / 2 = 5 for
    // the width, so the size is 5.
    const float width = (maxX - minX) * 0.5f / (screen.x / screen.y);
    return static_cast<double>(width > height ? width : height);
  }
};

DESCRIBE(DPShipMaxCameraOrthographicSizeForIsometric, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/建造-船坞显示相机视口最大大小");

}  // namespace project
