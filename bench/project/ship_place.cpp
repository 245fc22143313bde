/*
 * Measures how finding the place of a new ship module grows with the connectors already there, 400
 * over 40. A ship is laid out as a grid of modules with a footprint and four connectors apiece,
 * and a new module with an illegal-area overlay waits at the origin. One placement runs untimed to
 * prove that the module moves, and 20 more are timed. Destroying the ship clears the scene for the
 * next one.
 */
#include "binding/provider/storage/storage.h"
#include "display/render/components/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "project/bound/ship/ship_module_template_load.h"
#include "project/common.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/display/build_connector_for_isometric.h"
#include "project/isometric/display/illegal_area.h"
#include "project/scene/scene_manager.h"
#include "rules/table/ships.schema.h"
#include "support/binding/binding_test.h"
#include "support/figure.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using Direction = BuildConnectorForIsometric::Direction;
constexpr Vec2 kCell{1, 0.5f};

struct ShipRuntime : BindingTest {
  ShipRuntime() {
    SetUp();
    // The ship's connectors below carry this tid, 41, and find their row here; those of the new
    // module carry 0.
    InstallTable<ShipConnectorInfoTable>(R"({"41": {"tid": 41, "ship": 1}})");
    const Ptr<SceneObject> view = SceneObject::Create("Camera");
    view->SetTag(std::string(Camera::kMainTag));
    view->AddComponent<Camera>();
    SceneManager::SetCurrentScene(view->GetScene()->Handle());
  }
  ~ShipRuntime() override { TearDown(); }
  void TestBody() override {}
};

Ptr<SceneObject> Footprint(const std::string& name, Vec3 at) {
  const Ptr<SceneObject> object = SceneObject::Create(name);
  object->GetTransform()->SetPosition(at);
  object->AddComponent<ShipMultipleGridForIsometric>([](ShipMultipleGridForIsometric& made) {
    made.gridSize = kCell;
    made.size = {2, 2};
  });
  return object;
}

// The position is one in the scene and not an offset from the parent, which is why callers add the
// module's own position to it.
void Connector(Ptr<SceneObject> parent, int64_t tid, Direction direction, Vec3 at) {
  const Ptr<SceneObject> object = SceneObject::Create("Connector", parent);
  object->GetTransform()->SetPosition(at);
  object->AddComponent<BuildConnectorForIsometric>([&](BuildConnectorForIsometric& made) {
    made.connectTid = tid;
    made.gridSize = kCell;
    made.size = {2, 1};
    made.direction = direction;
  });
}

/// A ship of `modules` modules in a square, four connectors each, and a new module with a connector of every way.
class Ship {
 public:
  explicit Ship(int modules) {
    // Rounded up so that the grid has room for all the modules: 100 give 10 columns, and 10 give
    // 4, in rows of 4, 4 and 2.
    const int side = static_cast<int>(std::ceil(std::sqrt(modules)));
    for (int i = 0; i < modules; ++i) {
      // Integer division picks the row. Module 5 of 10 is in column 1 and row 1, at (8, 4).
      const Vec3 at{static_cast<float>(i % side) * 8, static_cast<float>(i / side) * 4, 0};
      const Ptr<SceneObject> module = m_Parts.emplace_back(Footprint("Module", at));
      Connector(module, 41, Direction::Up, at + Vec3{-2, 1, 0});
      Connector(module, 41, Direction::Down, at + Vec3{2, 1, 0});
      Connector(module, 41, Direction::Left, at + Vec3{-1, 1.5f, 0});
      Connector(module, 41, Direction::Right, at + Vec3{1, 0.5f, 0});
    }
    m_New = Footprint("New", {});
    const Ptr<binding::DPStorage> storage = binding::AddBound<binding::DPStorage>("DPStorageForBool");
    m_Storage = storage->Owner();
    m_New->AddComponent<BuildGridIllegalAreaForShip>([&](auto& made) { made.statusStorage = storage; });
    // These start at the origin together with their module, one for each direction, so there is a
    // counterpart for any side of the ship.
    for (const Direction direction : {Direction::Up, Direction::Down, Direction::Left, Direction::Right}) {
      Connector(m_New, 0, direction, {});
    }
    // Lets a frame pass over the new components before the first placement.
    Frame::Step();
  }
  ~Ship() {
    // Connectors are children of their module and go with it.
    for (const Ptr<SceneObject>& part : m_Parts) DestroyNow(part);
    DestroyNow(m_New);
    // The new module's storage is an object of its own, which would otherwise stay in the scene for later ships.
    DestroyNow(m_Storage);
    Frame::Step();
  }
  // The result is left in the module's transform, where Placed reads it. Nothing here moves the
  // module back between calls, so a repeated call begins where the last one ended.
  void Place() { DRShipModuleTemplateBuildLoad::CalculateShipPosition(m_New); }
  Vec3 Placed() const { return m_New->GetTransform()->Position(); }

 private:
  std::vector<Ptr<SceneObject>> m_Parts;
  Ptr<SceneObject> m_New;
  Ptr<SceneObject> m_Storage;
};

/// One ship at a time, so that the other's connectors are not in the way.
double SecondsToPlace(int modules) {
  Ship ship(modules);
  ship.Place();
  // The new module starts at the origin, where the ship's first module stands too, so finding it
  // there still means that it was not placed and the timing would be worthless.
  if (ship.Placed() == Vec3{}) throw Error("the module found no place");
  return bench::RunningSeconds([&] {
    for (int i = 0; i < 20; ++i) ship.Place();
  });
}

// Placing a new module on a ship of 400 connectors, over one of 40.
FIGURE("ship.place", 13) {
  ShipRuntime runtime;
  return RatioOfTimes([] { return SecondsToPlace(100); }, [] { return SecondsToPlace(10); });
}

}  // namespace
}  // namespace project
