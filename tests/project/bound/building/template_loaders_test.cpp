#include "binding/provider/storage/storage.h"
#include "display/physics/colliders.h"
#include "display/render/components/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "orvanta/resource/resource_manager.h"
#include "project/bound/building/building_template_load.h"
#include "project/bound/camera/camera_bounds.h"
#include "project/bound/ship/ship_module_template_load.h"
#include "project/common.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/isometric/build/build_area.h"
#include "project/isometric/build/build_area_config.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/display/build_connector_for_isometric.h"
#include "project/isometric/display/illegal_area.h"
#include "project/scene/scene_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/resource.schema.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

constexpr int64_t kGround = 7;
constexpr Vec2 kCell{1, 0.5f};
constexpr int64_t kMaterial = ResourceTypeCode::MATERIAL;
using Tag = DRBuildingTemplateBuildLoad::InteractionTag;

class BuildLoaders : public logic::FeatureTest {
 protected:
  void SetUp() override {
    StartFeature("", R"(
table ResourceSceneEditTable
  Wood  prefab_build="hut" prefab_edit="hut_edit"
  Stone  prefab_edit="tower_edit"
)");
    const std::string footprint =
        R"({"components": {"BuildMultipleGridForIsometric": {"gridSize": [1, 0.5], "size": [1, 1]}}})";
    content.Write("hut.template", footprint);
    content.Write("hut_edit.template", footprint);
    content.Write("tower_edit.template", footprint);
    LogIn({{"Wood", 1}, {"Stone", 1}});  // uids 1 and 2
  }
  void TearDown() override {
    SceneManager::SetCurrentScene(0);
    FeatureTest::TearDown();
  }

  /// A two-by-two diamond of cells in the current scene, seen from above its cell (0, 1).
  void AddArea() {
    SceneObject::Create("SceneManager")->AddComponent<SceneManager>([](SceneManager& manager) {
      manager.SetEnabled(false);
    });
    const Ptr<SceneObject> config = SceneObject::Create("Config");
    config->AddComponent<PolygonCollider>()->SetPaths({{{0, 0}, {2, 1}, {0, 2}, {-2, 1}}});
    config->AddComponent<InteractionTag>()->SetTag(kGround);
    config->AddComponent<BuildAreaLineConfigForIsometric>([](auto& made) { made.cellSize = kCell; });
    const Ptr<SceneObject> area = SceneObject::Create("Area");
    area->AddComponent<BuildAreaLineForIsometric>([](BuildAreaLineForIsometric& made) {
      made.cellSize = kCell;
      made.interactionTagId = kGround;
    });
    SceneManager::SetCurrentScene(area->GetScene()->Handle());
    const Ptr<SceneObject> view = SceneObject::Create("Camera");
    view->SetTag(std::string(Camera::kMainTag));
    view->GetTransform()->SetPosition({0, 1, 0});
    view->AddComponent<Camera>();
    Settle();
    TakeErrors();
  }
  Ptr<DataRenderer> BuildLoader(Uid uid) {
    const auto renderer = AddBound<DataRenderer>(
        "Project.Tarnwick.DataRenderer.DRBuildingTemplateBuildLoad",
        {{"dataProvider", Given(Int64::New(uid))},
         // The first tag of a type the resource has decides.
         {"interactionTags", std::vector<Any>{Any(Tag{ResourceTypeCode::MONEY, 98}), Any(Tag{kMaterial, kGround}),
                                              Any(Tag{kMaterial, 99})}}});
    Settle();
    return renderer;
  }
  /// The live footprints that loaders made.
  static int Footprints() {
    return static_cast<int>(std::ranges::count_if(IBuildMultipleGridForIsometric::ObjectList(),
                                                  [](const auto& each) { return static_cast<bool>(each); }));
  }
  void SetExtra(Uid uid, int64_t code, int64_t value) {
    OnWorker([&] { ResourceManager::Instance()->GetResource(uid)->SetExtra(code, Int64::New(value)); });
    Settle();
  }

  engine::TempContent content;
};

TEST_F(BuildLoaders, ABuildingGoesToTheCentreCellAndASecondLoaderAdoptsIt) {
  AddArea();
  const Ptr<DataRenderer> first = BuildLoader(1);
  first->Do();
  EXPECT_EQ(DRBuildingTemplateBuildLoad::GetPosition(1), Vec3{}) << "still loading";
  ASSERT_TRUE(StepUntil([] { return Footprints() == 1; }));
  Settle();
  // Its own footprint, still at the origin while it is placed, takes the cell under the centre.
  EXPECT_EQ(DRBuildingTemplateBuildLoad::GetPosition(1), (Vec3{-1, 0.5f, 0}));

  const Ptr<DataRenderer> second = BuildLoader(1);
  second->Do();
  Settle();
  EXPECT_EQ(Footprints(), 1) << "adopted, not loaded again";

  const Ptr<DataRenderer> nothing = BuildLoader(99);
  nothing->Do();
  Settle();
  EXPECT_FALSE(DRBuildingTemplateBuildLoad::LoadedResourceMap().Contains(99)) << "no such resource";
  EXPECT_EQ(DRBuildingTemplateBuildLoad::GetPosition(99), Vec3{});
}

TEST_F(BuildLoaders, ALoadThatIsNoLongerWantedIsDestroyedWhenItArrives) {
  AddArea();
  const Ptr<DataRenderer> loader = BuildLoader(1);
  loader->Do();
  loader->Do();  // while the first load is under way
  ASSERT_TRUE(StepUntil([] { return Footprints() >= 1; }));
  StepFrames(5);
  EXPECT_EQ(Footprints(), 1) << "the earlier arrival would stand orphaned";
  const Weak<SceneObject>* held = DRBuildingTemplateBuildLoad::LoadedResourceMap().Find(1);
  ASSERT_TRUE(held && *held);

  // Disabled in the middle of a load: what arrives goes at once.
  loader->SetEnabled(false);
  EXPECT_EQ(Footprints(), 0) << "dispose destroys the held object";
  loader->SetEnabled(true);
  Settle();
  loader->Do();
  loader->SetEnabled(false);
  StepFrames(10);
  EXPECT_EQ(Footprints(), 0);
  EXPECT_FALSE(DRBuildingTemplateBuildLoad::LoadedResourceMap().Contains(1));
}

TEST_F(BuildLoaders, AgainTheLoaderKeepsItsBuildingAndLoadsAnotherOnlyOnceItIsGone) {
  AddArea();
  const Ptr<DataRenderer> loader = BuildLoader(1);
  loader->Do();
  ASSERT_TRUE(StepUntil([] { return Footprints() == 1; }));
  const Weak<SceneObject> first = *DRBuildingTemplateBuildLoad::LoadedResourceMap().Find(1);
  ASSERT_TRUE(first);
  loader->Do();
  StepFrames(5);
  EXPECT_TRUE(Same(*DRBuildingTemplateBuildLoad::LoadedResourceMap().Find(1), first)) << "the same resource";

  Destroy(first.Get());
  StepFrames(2);
  ASSERT_FALSE(first);
  loader->Do();
  ASSERT_TRUE(StepUntil([] { return Footprints() == 1; }));
  const Weak<SceneObject>* again = DRBuildingTemplateBuildLoad::LoadedResourceMap().Find(1);
  EXPECT_TRUE(again && *again);
}

TEST_F(BuildLoaders, WithoutAnAreaTheLoadedObjectGoes) {
  const Ptr<DataRenderer> loader = BuildLoader(1);
  loader->Do();
  StepFrames(10);
  EXPECT_EQ(Footprints(), 0);
  EXPECT_EQ(DRBuildingTemplateBuildLoad::GetPosition(1), Vec3{});
}

TEST_F(BuildLoaders, TheEditLoaderMakesOnlyWhatItsValueStillNamesAtTheEndOfTheNextFrame) {
  using Code = logic::ResourcePropertyCode;
  const Ref<Int64> uid = Int64::New(1);
  const auto loader = AddBound<DRBuildingTemplateEditLoad>(
      "DRBuildingTemplateEditLoad",
      {{"dataProvider", Given(uid)}, {"offsetDataProvider", Given(Vector3::New(Vec3{3, 4, 0}))}});
  AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(loader)}});
  Settle();
  StepFrames(3);
  EXPECT_EQ(Footprints(), 0) << "not placed";
  EXPECT_TRUE(loader->SceneObjectMap().Empty());

  SetExtra(1, Code::DECORATION_ENTITY_UID, 5);
  SetExtra(2, Code::DECORATION_ENTITY_UID, 5);
  OnWorker([&] { uid->SetValue(2); });  // stone is looked at first
  StepFrames(1);
  ASSERT_TRUE(loader->SceneObjectMap().Contains(2)) << "a placeholder while it waits";
  OnWorker([&] { uid->SetValue(1); });  // and left before its object is made
  StepFrames(4);
  EXPECT_EQ(Footprints(), 1);
  EXPECT_FALSE(loader->SceneObjectMap().Contains(2));
  const Ptr<SceneObject> hut = loader->SceneObjectMap().At(1);
  ASSERT_TRUE(hut);
  EXPECT_EQ(hut->GetTransform()->Position(), (Vec3{3, 4, 0})) << "no ship display: the offset alone";
}

// Ship modules.

using Direction = BuildConnectorForIsometric::Direction;

TEST(ShipConnectors, AConnectorIsTakenOnlyByOneOfEqualWidthFacingItFromTheNextCells) {
  struct Case {
    Direction mine, theirs;
    Vec2i mySize, theirSize, offset;  // my cell less theirs
    bool occupied;
  };
  const Case cases[] = {
      {Direction::Up, Direction::Down, {2, 1}, {2, 3}, {1, -1}, true},
      {Direction::Up, Direction::Down, {2, 1}, {3, 1}, {1, -1}, false},  // another width
      {Direction::Up, Direction::Up, {2, 1}, {2, 1}, {1, -1}, false},    // facing the same way
      {Direction::Up, Direction::Down, {2, 2}, {2, 1}, {1, -1}, false},  // dy must be minus my height
      {Direction::Down, Direction::Up, {2, 1}, {2, 3}, {-3, 3}, true},   // dy is their height
      {Direction::Down, Direction::Up, {2, 1}, {2, 3}, {-1, 1}, false},
      {Direction::Left, Direction::Right, {1, 2}, {4, 2}, {4, 4}, true},  // dx is their width
      {Direction::Left, Direction::Right, {1, 2}, {4, 2}, {4, -4}, false},
      {Direction::Right, Direction::Left, {3, 2}, {1, 2}, {-3, -3}, true},  // dx is minus my width
      {Direction::Right, Direction::Left, {3, 2}, {1, 5}, {-3, -3}, false},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(DRShipModuleTemplateBuildLoad::IsOccupied(static_cast<int32_t>(each.mine), each.mySize,
                                                        static_cast<int32_t>(each.theirs), each.theirSize, each.offset),
              each.occupied)
        << static_cast<int>(each.mine) << " " << each.offset.x << "," << each.offset.y;
  }
}

class ShipModules : public logic::FeatureTest {
 protected:
  void SetUp() override {
    StartFeature("", R"(
table ShipInfoTable
  Sloop = 1
  Crate = 2
table ShipMainInfoTable
  Sloop  level=1
table ShipModuleInfoTable
  Crate  template_for_build="crate"
table ShipConnectorInfoTable
  SloopTop = 41  ship=Sloop
)");
    content.Write("crate.template", R"({"components": {"DPStorageForBool": {},
        "ShipMultipleGridForIsometric": {"gridSize": [1, 0.5], "size": [2, 2]},
        "BuildGridIllegalAreaForShip": {"statusStorage": "."}}})");
    LogIn();
    const Ptr<SceneObject> here = SceneObject::Create("Here");
    SceneManager::SetCurrentScene(here->GetScene()->Handle());
  }
  void TearDown() override {
    SceneManager::SetCurrentScene(0);
    FeatureTest::TearDown();
  }
  Ptr<BuildConnectorForIsometric> Connector(Ptr<SceneObject> parent, int64_t tid, Direction direction, Vec3 at) {
    const Ptr<SceneObject> object = SceneObject::Create("Connector", parent);
    object->GetTransform()->SetPosition(at);
    return object->AddComponent<BuildConnectorForIsometric>([&](BuildConnectorForIsometric& made) {
      made.connectTid = tid;
      made.gridSize = kCell;
      made.size = {2, 1};
      made.direction = direction;
    });
  }
  /// A two-by-two module with a connector at its bottom vertex, facing that way.
  Ptr<SceneObject> Module(Direction facing) {
    const Ptr<SceneObject> module = SceneObject::Create("Module");
    const Ptr<SceneObject> hull = SceneObject::Create("Hull", module);
    hull->AddComponent<ShipMultipleGridForIsometric>([](ShipMultipleGridForIsometric& made) {
      made.gridSize = kCell;
      made.size = {2, 2};
    });
    hull->AddComponent<BuildGridIllegalAreaForShip>(
        [](auto& made) { made.statusStorage = AddBound<binding::DPStorage>("DPStorageForBool"); });
    Connector(module, 0, facing, {});
    return module;
  }

  engine::TempContent content;
};

TEST_F(ShipModules, ANewModuleJoinsAFreeShipConnectorThroughOneFacingItAndTheCameraFollows) {
  const Ptr<SceneObject> view = SceneObject::Create("Camera");
  view->SetTag(std::string(Camera::kMainTag));
  view->GetTransform()->SetPosition({5, 5, -10});
  view->AddComponent<Camera>();
  Connector(nullptr, 41, Direction::Up, {0, 0, 0});
  Step();
  int stops = 0;
  const Subscription stopping = CameraCommon::StopMoveEvent.Subscribe([&] { ++stops; });

  const Ptr<SceneObject> wrongWay = Module(Direction::Up);
  Step();
  wrongWay->GetTransform()->SetPosition({7, 7, 0});
  DRShipModuleTemplateBuildLoad::CalculateShipPosition(wrongWay);
  EXPECT_EQ(view->GetTransform()->Position(), (Vec3{5, 5, -10})) << "no connector of it faces down";
  DestroyNow(wrongWay);

  const Ptr<SceneObject> module = Module(Direction::Down);
  Step();
  DRShipModuleTemplateBuildLoad::CalculateShipPosition(module);
  // Up, by the new connector's height of 1: (0 - 1 * 1, 0 + 0.5 * 1).
  EXPECT_EQ(module->GetTransform()->Position(), (Vec3{-1, 0.5f, 0}));
  EXPECT_EQ(view->GetTransform()->Position(), (Vec3{-1, 0.5f, -10}));
  EXPECT_EQ(stops, 1) << "the camera's movers stop";
  DestroyNow(module);

  // A second free connector further from the camera takes the module once another one stands on the first place.
  Connector(nullptr, 41, Direction::Up, {10, 0, 0});
  const Ptr<SceneObject> other = SceneObject::Create("Other");
  other->GetTransform()->SetPosition({-1, 0.5f, 0});
  other->AddComponent<ShipMultipleGridForIsometric>([](ShipMultipleGridForIsometric& made) {
    made.gridSize = kCell;
    made.size = {2, 2};
  });
  const Ptr<SceneObject> next = Module(Direction::Down);
  Step();
  DRShipModuleTemplateBuildLoad::CalculateShipPosition(next);
  EXPECT_EQ(next->GetTransform()->Position(), (Vec3{9, 0.5f, 0}));
}

TEST_F(ShipModules, OneLoadStartsInFiveSecondsUnlessTheCountChanges) {
  const Ref<Int64> count = Int64::New(0);
  const Ref<Boolean> status = Boolean::New(true);
  const auto loader =
      AddBound<DataRenderer>("DRShipModuleTemplateBuildLoad", {{"statusDataProvider", Given(status)},
                                                               {"dataProvider", Given(Int64::New(Id("Crate")))},
                                                               {"countDataProvider", Given(count)}});
  AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(loader)}});
  EXPECT_EQ(DRShipModuleTemplateBuildLoad::GetLastShipPosition(), Vec3{}) << "before any module";
  // Every module that arrives becomes the last one.
  int arrivals = 0;
  Weak<SceneObject> last;
  const auto arrived = [&] {
    if (const Ptr<SceneObject> now = DRShipModuleTemplateBuildLoad::LastShip(); now && !Same(now, last)) {
      last = now;
      ++arrivals;
    }
    return arrivals;
  };
  const auto allowAgain = [&] {
    OnWorker([&] { status->SetValue(false); });
    Settle();
    OnWorker([&] { status->SetValue(true); });
    Settle();
  };
  ASSERT_TRUE(StepUntil([&] { return arrived() == 1; })) << "the first when it starts listening";
  allowAgain();
  for (int i = 0; i < 5; ++i) StepFrames(1), arrived();
  EXPECT_EQ(arrivals, 1) << "one load";
  OnWorker([&] { count->SetValue(1); });
  Settle();
  allowAgain();
  ASSERT_TRUE(StepUntil([&] { return arrived() == 2; })) << "the count released the lock";
  DestroyNow(DRShipModuleTemplateBuildLoad::LastShip());
  EXPECT_EQ(DRShipModuleTemplateBuildLoad::GetLastShipPosition(), Vec3{}) << "gone";
}

}  // namespace
}  // namespace project
