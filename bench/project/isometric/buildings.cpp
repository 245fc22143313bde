/*
 * Times how long a fresh building display takes to show the huts of a ship, as the ratio of a
 * 1,000-hut scene to a 100-hut one. The fixture puts one ship and its huts into the logic once and
 * makes a scene for either number, with a deck object that holds a ship display. A measurement
 * adds a building display to a deck and steps frames until its entity map has the expected size.
 * Display and deck children are destroyed afterwards, so that the next run on the same deck starts
 * empty.
 */
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "project/isometric/display/building_display.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "support/engine/temp_content.h"
#include "support/figure.h"
#include "support/rules/feature_test.h"

namespace project {

/// Stands a ship's object for a ship entity, as the ship display does once it has placed it.
class BenchShip : public ShipDisplayForIsometric {
  REFLECTED(BenchShip);

 public:
  // Writes the inherited map directly, so the ship counts as standing without anything being
  // loaded for it.
  void Show(Uid uid, Ptr<SceneObject> ship) { m_EntityMap.Set(uid, ship); }
};

DESCRIBE(BenchShip, "Bench");

namespace {

using logic::DynamicPropertyCode;
constexpr int64_t kEditVariable = 9101;

/// The main ship, with 1,000 huts in scene 77 and 100 in scene 78, as the login leaves them in the logic.
class ShipOfHuts : public logic::FeatureTest {
 public:
  ShipOfHuts() {
    StartFeature("SHOW_IN_SCENE POSITION_IN_SCENE SCENE_TID CAPSULE_RESOURCE_UID F_SHIP_TID", R"(
table ShipInfoTable
  Sloop = 1  type=[ShipTypeCode.MAIN]
table ShipMainInfoTable
  Sloop  level=1
table ResourceSceneEditTable
  Wood  prefab="hut"
)");
    content.Write("hut.template", R"({"components": {"DPStorageForInt64": {}}})");
    LogIn({{"Wood", 1}});
    GlobalVariable::Declare(kEditVariable, Boolean::New(false));
    m_Ship = AddEntity("Subject", {{DynamicPropertyCode::F_SHIP_TID, Id("Sloop")}});
    // The ship has to exist by now, since Deck enters its uid into the ship display.
    for (const int64_t scene : {77, 78}) m_Decks[scene] = Deck(scene);
    // Huts stand 40 to a row: number 85 is at (5, 2). Numbers 0 to 999 go to scene 77 and the last
    // 100 to scene 78, and these sizes must match the ones the figure waits for.
    for (int i = 0; i < 1'100; ++i)
      AddHut(i < 1'000 ? 77 : 78, {static_cast<float>(i % 40), static_cast<float>(i / 40), 0});
    Settle();
  }
  ~ShipOfHuts() override { TearDown(); }
  void TestBody() override {}

  /// From a new display in that scene to every hut of the ship shown there.
  double SecondsToShow(int64_t scene, size_t huts) {
    const Ptr<SceneObject> deck = m_Decks.at(scene);
    SceneManager::SetCurrentScene(deck->GetScene()->Handle());
    Ptr<BuildDisplayForIsometric> display;
    const double seconds = bench::RunningSeconds([&] {
      display = deck->AddComponent<BuildDisplayForIsometric>(
          [](BuildDisplayForIsometric& made) { made.editGlobalVariableId = kEditVariable; });
      // The map size is compared for equality, so a display with more huts than expected does not
      // satisfy the wait either.
      StepUntil([&] { return !display->IsLoading() && display->EntityMap().Size() == huts; });
    });
    Destroy(display);
    // Counts down, so that a destroyed child does not shift the indexes of those still to come.
    for (int i = deck->ChildCount() - 1; i >= 0; --i) DestroyNow(deck->Child(i));
    Settle();
    return seconds;
  }

 private:
  Ptr<SceneObject> Deck(int64_t scene) {
    const Ptr<Scene> own = Scene::Create(Format("deck{0}", scene));
    // Objects are created without naming a scene, so the new one must be active before marker,
    // deck and ship are made.
    Scene::SetActive(own);
    const Ptr<SceneObject> marker = SceneObject::Create("Marker");
    marker->AddComponent<SceneTid>([&](SceneTid& made) { made.sceneTid = scene; });
    const Ptr<SceneObject> deck = SceneObject::Create("Ship displays");
    const Ptr<SceneObject> ship = SceneObject::Create("Ship");
    deck->AddComponent<BenchShip>()->Show(m_Ship->Uid(), ship);
    return deck;
  }
  void AddHut(int64_t scene, Vec3 position) {
    const Ref<Entity> hut = AddEntity("Subject");
    // The link has two sides, the hut's owner and the ship's entity list; both are written in one
    // call on the worker.
    OnWorker([&] {
      hut->Owner()->SetValue(m_Ship->Uid());
      m_Ship->Entities()->AddItem(Int64::New(hut->Uid()));
    });
    Set(hut, DynamicPropertyCode::SCENE_TID, scene);
    Set(hut, DynamicPropertyCode::CAPSULE_RESOURCE_UID, 1);
    Set(hut, DynamicPropertyCode::POSITION_IN_SCENE, position);
    // Comes last, when scene, resource and position are already set, so the hut is complete once
    // it is flagged as shown.
    Set(hut, DynamicPropertyCode::SHOW_IN_SCENE, true);
  }

  engine::TempContent content;
  Ref<Entity> m_Ship;
  std::map<int64_t, Ptr<SceneObject>> m_Decks;
};

// From the logic's buildings to every one of the main ship shown, 1,000 buildings over 100.
FIGURE("display.populate", 13) {
  ShipOfHuts ship;
  return RatioOfTimes([&] { return ship.SecondsToShow(77, 1'000); }, [&] { return ship.SecondsToShow(78, 100); });
}

}  // namespace
}  // namespace project
