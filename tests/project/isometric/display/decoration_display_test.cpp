#include "display/render/components/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "orvanta/resource/resource_container.h"
#include "orvanta/thread/thread_manager.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/display/building_display.h"
#include "project/isometric/display/illegal_area.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/other_player_display_manager.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "support/engine/temp_content.h"
#include "support/rules/feature_test.h"

namespace project {

/// Stands a ship's object for a ship entity, as the ship display does once it has placed it.
class DeckShipStandIn : public ShipDisplayForIsometric {
  REFLECTED(DeckShipStandIn);

 public:
  void Show(Uid uid, Ptr<SceneObject> ship) { m_EntityMap.Set(uid, ship); }
};

DESCRIBE(DeckShipStandIn, "Test");

namespace {

using logic::DynamicPropertyCode;
using Extra = logic::ResourcePropertyCode;
constexpr int64_t kDeckEditVariable = 9102;

class DecorationDisplays : public logic::FeatureTest {
 protected:
  void SetUp() override {
    StartFeature("F_SHIP_TID", R"(
table ShipInfoTable
  Sloop = 1  type=[ShipTypeCode.MAIN]
  Raft = 4
table ShipMainInfoTable
  Sloop  level=1
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE base_capacity=20
  Deck = 301
table ResourceSceneEditTable
  Wood  prefab="lamp"
  Stone  prefab="statue"
)");
    content.Write("lamp.template", R"({"components": {"DPStorageForInt64": {}}})");
    content.Write("statue.template", R"({"components": {}})");
    GlobalVariable::Declare(kDeckEditVariable, Boolean::New(false));
    const Ptr<SceneObject> marker = SceneObject::Create("Marker");
    marker->AddComponent<SceneTid>([](SceneTid& made) { made.sceneTid = 77; });
    SceneManager::SetCurrentScene(marker->GetScene()->Handle());
    root = SceneObject::Create("Ship displays");
    ships = root->AddComponent<DeckShipStandIn>();
  }
  void TearDown() override {
    SceneManager::SetCurrentScene(0);
    FeatureTest::TearDown();
  }

  Ref<Entity> Ship(Named model, Vec3 at) {
    const Ref<Entity> ship = AddEntity("Subject", {{DynamicPropertyCode::F_SHIP_TID, Id(model)}});
    shipObject = SceneObject::Create("Ship");
    shipObject->GetTransform()->SetPosition(at);
    ships->Show(ship->Uid(), shipObject);
    return ship;
  }
  /// A decoration in the deck container, on that ship (uid) or, for 0, standing in scene `scene`.
  Ref<Resource> Decoration(Named kind, Uid ship, Vec3 position, int64_t scene = 0) {
    const Ref<Resource> resource = Loose(kind);
    OnWorker([&] {
      resource->SetExtra(Extra::DECORATION_ENTITY_UID, ship);
      resource->SetExtra(Extra::DECORATION_POSITION, position);
      if (scene != 0) resource->SetExtra(Extra::DECORATION_SCENE_ID, scene);
      Inventory().GetResourceContainer(Id("Deck"))->AddResource(Id("Deck"), resource);
    });
    return resource;
  }
  Ptr<DecorationDisplayForIsometric> Display() {
    return root->AddComponent<DecorationDisplayForIsometric>([&](DecorationDisplayForIsometric& made) {
      made.editGlobalVariableId = kDeckEditVariable;
      made.resourceContainer = Id("Deck");
    });
  }
  static Ptr<SceneObject> Shown(Ptr<DecorationDisplayForIsometric> display, Ptr<Resource> resource) {
    const Weak<SceneObject>* shown = display->ResourceMap().Find(resource->Uid());
    return shown ? shown->Get() : nullptr;
  }
  int Made(std::string_view name) const {
    int count = 0;
    for (int i = 0; i < root->ChildCount(); ++i) count += root->Child(i)->Name().starts_with(name);
    return count;
  }

  engine::TempContent content;
  Ptr<SceneObject> root;
  Ptr<SceneObject> shipObject;
  Ptr<DeckShipStandIn> ships;
};

TEST_F(DecorationDisplays, DecorationsStandOnTheirShipOrInTheirSceneAndFollowTheShip) {
  const Ref<Entity> sloop = Ship("Sloop", {10, 5, 0});
  const Ref<Resource> onDeck = Decoration("Wood", sloop->Uid(), {1, 2, 3});
  const Ref<Resource> inScene = Decoration("Stone", 0, {4, 4, 0}, 77);
  const Ref<Resource> elsewhere = Decoration("Stone", 0, {4, 4, 0}, 78);
  const Ref<Resource> nowhere = Decoration("Stone", 0, {4, 4, 0});
  const auto display = Display();
  EXPECT_TRUE(display->IsLoading());
  Settle();
  EXPECT_FALSE(display->IsLoading());

  const Ptr<SceneObject> lamp = Shown(display, onDeck);
  ASSERT_TRUE(lamp);
  EXPECT_TRUE(lamp->IsActive());
  EXPECT_EQ(lamp->GetTransform()->Position(), (Vec3{11, 7, 3})) << "the stored z is kept";
  const Ptr<SceneObject> statue = Shown(display, inScene);
  ASSERT_TRUE(statue);
  EXPECT_EQ(statue->GetTransform()->Position(), (Vec3{4, 4, 0}));
  EXPECT_FALSE(Shown(display, elsewhere));
  EXPECT_FALSE(Shown(display, nowhere));
  EXPECT_EQ(Made("statue"), 1);

  shipObject->GetTransform()->SetPosition({0, 0, 0});
  ships->OnPositionChangeEvent.Raise(sloop->Uid(), Vec3{});
  EXPECT_EQ(lamp->GetTransform()->Position(), (Vec3{1, 2, 3}));

  display->SetVisibleAll(false);
  EXPECT_FALSE(display->PositionMap().Empty());
  OnWorker([&] {
    const Ref<List<Resource>> list = Inventory().GetResourceContainer(Id("Deck"))->Resources();
    list->DelItem(list->GetItemIndex(onDeck));
  });
  Settle();
  EXPECT_FALSE(Shown(display, onDeck));
  EXPECT_EQ(Made("lamp"), 0) << "destroyed a frame later";
}

// A decoration on a ship other than the main one waits until its place comes into view, is made once, and goes when
// it is taken away.
TEST_F(DecorationDisplays, ADecorationOutOfViewIsMadeOnceItComesIntoViewAndGoesWhenRemoved) {
  const Ref<Entity> raft = Ship("Raft", {50, 50, 0});
  const Ref<Resource> lamp = Decoration("Wood", raft->Uid(), {});
  const auto display = Display();
  Settle();
  EXPECT_FALSE(Shown(display, lamp)) << "out of view";
  EXPECT_TRUE(display->InviewCheckSet().Contains(lamp->Uid()));

  shipObject->GetTransform()->SetPosition({0, 0, 0});
  Settle();
  const Weak<SceneObject> shown = Shown(display, lamp);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->IsActive());
  EXPECT_FALSE(display->InviewCheckSet().Contains(lamp->Uid())) << "no longer waited for";
  Step(3);
  EXPECT_FALSE(display->IsLoading()) << "made once, not asked for again each frame";
  EXPECT_EQ(Made("lamp"), 1);

  OnWorker([&] {
    const Ref<List<Resource>> list = Inventory().GetResourceContainer(Id("Deck"))->Resources();
    list->DelItem(list->GetItemIndex(lamp));
  });
  Settle();
  EXPECT_FALSE(Shown(display, lamp));
  EXPECT_FALSE(shown && shown->IsActive());
}

// The display of another player's decorations shows those in view whichever scene is the current one.
TEST_F(DecorationDisplays, AnotherPlayersDecorationInViewIsMadeOutsideTheCurrentScene) {
  const Ref<Entity> raft = Ship("Raft", {0, 0, 0});
  const Ref<Resource> lamp = Decoration("Wood", raft->Uid(), {});
  OtherPlayerDisplayManager::ResourceUidMap.Set(lamp->Uid(), Id("Deck"));
  const ScopeExit forget([] { OtherPlayerDisplayManager::ResourceUidMap.Clear(); });
  SceneManager::SetCurrentScene(0);
  const auto display = root->AddComponent<DecorationDisplayForIsometric>([&](DecorationDisplayForIsometric& made) {
    made.editGlobalVariableId = kDeckEditVariable;
    made.resourceContainer = Id("Deck");
    made.onlyBase = true;
  });
  Settle();
  EXPECT_TRUE(Shown(display, lamp));
  EXPECT_FALSE(display->InviewCheckSet().Contains(lamp->Uid()));
}

TEST_F(DecorationDisplays, ADecorationRemovedWhileLoadingNeverShowsAndAMissingContainerIsAwaited) {
  const Ref<Entity> sloop = Ship("Sloop", {0, 0, 0});
  const auto display = root->AddComponent<DecorationDisplayForIsometric>(
      [&](DecorationDisplayForIsometric& made) { made.resourceContainer = 999; });
  Step(3);
  EXPECT_TRUE(display->IsLoading()) << "no container yet";
  display->SetState(false);
  EXPECT_FALSE(display->IsLoading());

  const auto deck = Display();
  OnWorker([&] { As<Boolean>(GlobalVariable::GetVariable(kDeckEditVariable))->SetValue(true); });
  Settle();
  const Ref<Resource> lamp = Decoration("Wood", sloop->Uid(), {});
  Step();
  ASSERT_TRUE(deck->IsLoading());
  // Hidden in build mode on this thread, so that it is heard before the template arrives.
  DecorationDisplayForIsometric::EntityStateMap()->GetItem(lamp->Uid())->SetValue(false);

  Settle();
  EXPECT_FALSE(Shown(deck, lamp));
  EXPECT_EQ(Made("lamp"), 0);
  EXPECT_FALSE(deck->IsLoading());
}

TEST_F(DecorationDisplays, ADisplaySwitchedOffMakesNothingForADecorationAddedAfter) {
  const auto display = Display();
  Settle();
  display->SetState(false);
  const Ref<Resource> standing = Decoration("Stone", 0, {4, 4, 0}, 77);
  Settle();
  EXPECT_FALSE(Shown(display, standing));
  EXPECT_EQ(Made("statue"), 0);
}

TEST_F(DecorationDisplays, AHiddenDecorationInASceneKeepsItsObject) {
  const Ref<Entity> sloop = Ship("Sloop", {0, 0, 0});
  const Ref<Resource> standing = Decoration("Stone", 0, {4, 4, 0}, 77);
  const auto display = Display();
  Settle();
  const Ptr<SceneObject> statue = Shown(display, standing);
  ASSERT_TRUE(statue);
  display->SetVisibleAll(false);
  // Another statue of the same template on the main ship: it must get its own copy.
  const Ref<Resource> aboard = Decoration("Stone", sloop->Uid(), {});
  Settle();
  EXPECT_TRUE(Same(Shown(display, standing), statue));
  EXPECT_TRUE(Shown(display, aboard));
  EXPECT_EQ(Made("statue"), 2);
}

// A hidden decoration on a ship gives its object up to another of its template, and waits for the view to get one
// again.
TEST_F(DecorationDisplays, ADecorationWhoseHiddenObjectIsTakenOverWaitsForTheView) {
  content.Write("lamp.template", R"({"components": {"SpriteBase": {}}})");
  const Ref<Entity> sloop = Ship("Sloop", {0, 0, 0});
  const Ref<Resource> first = Decoration("Wood", sloop->Uid(), {});
  const auto display = Display();
  Settle();
  const Ptr<SceneObject> object = Shown(display, first);
  ASSERT_TRUE(object);
  Cast<Boolean>(DecorationDisplayForIsometric::EntityStateMap()->GetItem(first->Uid()))->SetValue(false);
  Settle();
  const Ref<Resource> second = Decoration("Wood", sloop->Uid(), {1, 0, 0});
  Settle();
  EXPECT_TRUE(Same(Shown(display, second), object));
  EXPECT_FALSE(Shown(display, first));
  EXPECT_TRUE(display->InviewCheckSet().Contains(first->Uid()));
  EXPECT_EQ(Made("lamp"), 1);
}

TEST_F(DecorationDisplays, AHiddenDecorationKeepsItsObjectUnlessTheDeckIsBeingEdited) {
  const Ref<Entity> sloop = Ship("Sloop", {0, 0, 0});
  const Ref<Resource> lamp = Decoration("Wood", sloop->Uid(), {});
  const auto display = Display();
  Settle();
  const Ptr<SceneObject> shown = Shown(display, lamp);
  ASSERT_TRUE(shown);
  const auto show = [&](bool visible) {
    Cast<Boolean>(DecorationDisplayForIsometric::EntityStateMap()->GetItem(lamp->Uid()))->SetValue(visible);
    Settle();
  };
  show(false);
  EXPECT_TRUE(Same(Shown(display, lamp), shown));
  show(true);
  EXPECT_TRUE(Same(Shown(display, lamp), shown));

  Cast<Boolean>(GlobalVariable::GetVariable(kDeckEditVariable))->SetValue(true);
  Settle();
  show(false);
  EXPECT_FALSE(Shown(display, lamp)) << "while the deck is edited a hidden decoration goes";
  show(true);
  EXPECT_TRUE(Shown(display, lamp));
  EXPECT_EQ(Made("lamp"), 1);
}

// A decoration of the main ship is made at once when its template arrives while its scene is in front, however things
// stood when the template was asked for; otherwise it waits its turn in the thread manager's queues.
TEST_F(DecorationDisplays, WhetherADecorationIsMadeAtOnceIsAskedWhenItsTemplateArrives) {
  const Ref<Entity> sloop = Ship("Sloop", {0, 0, 0});
  const Ref<Resource> lamp = Decoration("Wood", sloop->Uid(), {});
  std::vector<int32_t> paced;
  ThreadManager::Instance()->CheckIdle([&](int32_t scene) { return paced.push_back(scene), 0; });
  const int32_t own = root->GetScene()->Handle();
  SceneManager::SetCurrentScene(0);
  const auto display = Display();
  Step();
  ASSERT_TRUE(display->IsLoading());
  ASSERT_FALSE(Shown(display, lamp)) << "asked for while another scene is in front";
  SceneManager::SetCurrentScene(own);
  Settle();
  EXPECT_TRUE(Shown(display, lamp));
  EXPECT_THAT(paced, testing::Not(testing::Contains(own)));
}

// A removal while a second load of a shown decoration is pending cancels that load only: the shown object stays.
TEST_F(DecorationDisplays, ARemovalWhileASecondLoadIsPendingLeavesTheShownObject) {
  const Ref<Resource> standing = Decoration("Stone", 0, {4, 4, 0}, 77);
  const auto display = Display();
  Settle();
  const Ptr<SceneObject> shown = Shown(display, standing);
  ASSERT_TRUE(shown);
  OnWorker([&] {
    const Ref<List<Resource>> list = Inventory().GetResourceContainer(Id("Deck"))->Resources();
    list->AddItem(standing);  // listed twice: a second load is asked for
    list->DelItem(list->Count() - 1);
  });
  Settle();
  EXPECT_TRUE(Same(Shown(display, standing), shown));
  EXPECT_TRUE(shown->IsActive());
  EXPECT_EQ(Made("statue"), 1);
}

// The decoration being moved is known by the first footprint of its object that is active, as the placement overlay of
// a building looks for it: a spare one switched off does not stand in for it.
TEST_F(DecorationDisplays, TheDecorationBeingMovedIsKnownByItsFirstActiveFootprint) {
  constexpr int64_t kSelected = 9103;
  content.Write("statue.template", R"({"children": {
    "Spare": {"active": false, "components": {
      "BuildMultipleGridForIsometric": {"gridSize": [1, 0.5], "size": [1, 1]}}},
    "Body": {"components": {"BuildMultipleGridForIsometric": {"gridSize": [1, 0.5], "size": [1, 1]}}}}})");
  const Ref<Resource> statue = Decoration("Stone", 0, {0, 0, 0}, 77);
  const auto display = Display();
  Settle();
  ASSERT_TRUE(Shown(display, statue));

  const Ref<Int64> selected = Int64::New(statue->Uid());
  GlobalVariable::Declare(kSelected, selected);
  SceneObject::Create("Buildings")->AddComponent<BuildDisplayForIsometric>([&](BuildDisplayForIsometric& made) {
    made.selectBuildingGlobalVariableId = kSelected;
  });
  BuildDisplayForIsometric::SetEditState(Boolean::New(true));
  const Ptr<SceneObject> placed = SceneObject::Create("Placed");
  placed->AddComponent<BuildMultipleGridForIsometric>([](BuildMultipleGridForIsometric& footprint) {
    footprint.gridSize = {1, 0.5f};
    footprint.size = {1, 1};
  });
  const auto overlay = placed->AddComponent<BuildGridIllegalAreaForBuild>();
  const auto painted = [&] { return overlay->RenderObject()->FindComponent<MeshRenderer>()->mesh.Get() != nullptr; };
  Settle();
  EXPECT_FALSE(painted()) << "the statue being moved";

  selected->SetValue(0);
  overlay->OnDirty();
  Settle();
  EXPECT_TRUE(painted()) << "a statue standing there";
  BuildDisplayForIsometric::SetEditState(nullptr);
}

// A decoration whose ship has no object yet is tried again each frame, on the main ship or off it, and stands on the
// ship once it is placed; one already hidden when the display starts waits for its state to show it.
TEST_F(DecorationDisplays, ADecorationWhoseShipIsNotYetPlacedShowsOnceItIsAndAHiddenOneWaits) {
  struct Case {
    const char* model;
    Vec3 ship, stored, placed;
  };
  // Off the main ship it is made only in view, which is near the origin here.
  for (const Case& each : {Case{"Sloop", {1, 1, 0}, {1, 2, 0}, {2, 3, 0}}, Case{"Raft", {}, {}, {}}}) {
    const Ref<Entity> ship = AddEntity("Subject", {{DynamicPropertyCode::F_SHIP_TID, Id(each.model)}});
    const Ref<Resource> lamp = Decoration("Wood", ship->Uid(), each.stored);
    const Ref<Resource> hidden = Decoration("Stone", ship->Uid(), each.stored);
    DecorationDisplayForIsometric::EntityStateMap()->SetItem(hidden->Uid(), Boolean::New(false));
    const auto display = Display();
    Step(5);  // it tries again each frame: nothing settles
    EXPECT_FALSE(Shown(display, lamp)) << each.model;
    const Ptr<SceneObject> object = SceneObject::Create("Ship");
    object->GetTransform()->SetPosition(each.ship);
    ships->Show(ship->Uid(), object);
    Settle();
    const Ptr<SceneObject> shown = Shown(display, lamp);
    ASSERT_TRUE(shown) << each.model;
    EXPECT_EQ(shown->GetTransform()->Position(), each.placed) << each.model;
    EXPECT_FALSE(Shown(display, hidden)) << each.model;
    Cast<Boolean>(DecorationDisplayForIsometric::EntityStateMap()->GetItem(hidden->Uid()))->SetValue(true);
    Settle();
    EXPECT_TRUE(Shown(display, hidden)) << each.model;
    DestroyNow(display);
  }
}

}  // namespace
}  // namespace project
