/*
 * Runs the ship display on real entities and checks which objects it shows, where they stand and
 * when they go. A test adds parts, creates the display on a shared root, lets the loads settle,
 * then changes a property, a state entry or a global flag and compares EntityMap with what should
 * be there. Detail objects come in a second stage, through LoadDisplay or once a ship object is in
 * view, and are counted through OnShipDisplayLoaded. The current scene and the set of other
 * players' uids are static, so they are put back at the end.
 */
#include "binding/provider/storage/storage.h"
#include "display/physics/colliders.h"
#include "display/render/bitmap.h"
#include "display/render/components/sprite_renderer.h"
#include "display/skeleton/world_skeleton.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_kinds/sprite_npc.h"
#include "project/isometric/display/building_display.h"
#include "project/isometric/display/placement_markers.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/collider_combine/polygon_collider_combine_2d.h"
#include "project/scene/other_player_display_manager.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "support/engine/temp_content.h"
#include "support/project/scene_world.h"
#include "support/rules/feature_test.h"

namespace project {

/// A building display beside the ships that shows what the test gives it, and finds nothing of its own.
class SimpleFormBuildings : public BuildDisplayForIsometric {
  REFLECTED(SimpleFormBuildings);

 public:
  // Writes straight into the inherited map, so nothing is loaded or positioned; a second call for
  // the same uid replaces the first object.
  void Show(Uid uid, Ptr<SceneObject> building) { m_EntityMap.Set(uid, building); }

 protected:
  // The base's start does not run, so the map holds just what Show puts there.
  void Start() override {}
};

DESCRIBE(SimpleFormBuildings, "Test");

namespace {

using logic::DynamicPropertyCode;
// Equal to the tid of the Part entity in the tables of SetUp; a display given another number would
// not match the parts.
constexpr Tid kShipKind = 7001;

// Shown ship objects become children of `root`, which is why some tests count its children. `held`
// stays empty unless a test calls HoldOutOfView.
class ShipEntities : public logic::FeatureTest {
 protected:
  void SetUp() override {
    // The rows differ on purpose: Sloop, Brig and Raft are main ships, but the Raft names no
    // template. Ghost names a template that is never written, and the Crate's is written just by
    // the test that shows it.
    StartFeature("F_SHIP_TID F_SHIP_STATE F_MAIN_SHIP_CONNECTOR_TID POSITION_IN_SCENE", R"(
table ShipInfoTable
  Sloop = 1  type=[ShipTypeCode.MAIN]
  Brig = 2  type=[ShipTypeCode.MAIN]
  Hold = 3
  Ghost = 4
  Raft = 5  type=[ShipTypeCode.MAIN]
  Crate = 6
table ShipMainInfoTable
  Sloop  level=1 template="sloop"
  Brig  level=2 template="brig"
  Raft  level=3
table ShipModuleInfoTable
  Hold  template="hold"
  Ghost  template="missing"
  Crate  template="crate"
entity Part = 7001
)");
    content.Write("sloop.template", R"({"children": {"Port": {"position": [3, 1], "components": {
      "BuildConnectorForIsometric": {"connectTid": 5}}}}})");
    // Both main ships carry connector 5, at (3, 1) on the sloop and (-4, 0) on the brig, so a
    // module docked to it can be seen to move when the main ship changes.
    content.Write("brig.template", R"({"children": {"Port": {"position": [-4, 0], "components": {
      "BuildConnectorForIsometric": {"connectTid": 5}}}}})");
    // The storage component lets a test read back the uid that the display hands to the object it
    // loads.
    content.Write("hold.template", R"({"components": {"DPStorageForInt64": {}}})");
    const Ptr<SceneObject> marker = SceneObject::Create("Marker");
    marker->AddComponent<SceneTid>([](SceneTid& made) { made.sceneTid = 77; });
    SceneManager::SetCurrentScene(marker->GetScene()->Handle());
    root = SceneObject::Create("Ship");
  }
  void TearDown() override {
    // Done before the base tears down, so that no later test starts with this scene as the current
    // one.
    SceneManager::SetCurrentScene(0);
    FeatureTest::TearDown();
  }

  // Adds a part that is already switched on. A part that must start without a state, or switched
  // off, is added through AddEntity instead.
  Ref<Entity> Part(Named model, Values more = {}) {
    Values properties{{DynamicPropertyCode::F_SHIP_TID, Id(model)}, {DynamicPropertyCode::F_SHIP_STATE, true}};
    properties.insert(properties.end(), more.begin(), more.end());
    return AddEntity("Part", properties);
  }
  Ptr<ShipDisplayForIsometric> Display() {
    return root->AddComponent<ShipDisplayForIsometric>([](ShipDisplayForIsometric& made) {
      made.entityTid = kShipKind;
      made.shipDynamicPropertyId = DynamicPropertyCode::F_SHIP_TID;
      made.stateDynamicPropertyId = DynamicPropertyCode::F_SHIP_STATE;
    });
  }
  /// The display of the ships' main kind, which takes the simple form while the global flag `flagId` is true.
  Ptr<ShipDisplayForIsometric> SimpleFormDisplay(int64_t flagId, bool onlyBase = false) {
    return root->AddComponent<ShipDisplayForIsometric>([&](ShipDisplayForIsometric& made) {
      made.entityTid = kShipKind;
      made.shipDynamicPropertyId = DynamicPropertyCode::F_SHIP_TID;
      made.stateDynamicPropertyId = DynamicPropertyCode::F_SHIP_STATE;
      // The callers declare the flag under this id before they create the display.
      made.simpleLoadVariableId = flagId;
      made.onlyBase = onlyBase;
    });
  }
  // Gives null both when the uid has no entry and when the entry's object has been destroyed,
  // because the map holds weak handles.
  static Ptr<SceneObject> Shown(Ptr<ShipDisplayForIsometric> display, Uid uid) {
    const Weak<SceneObject>* shown = display->EntityMap().Find(uid);
    return shown ? shown->Get() : nullptr;
  }
  // The part must already have the state property, since it is dereferenced without a check; a
  // part added without one gets it through Set.
  void SetState(Ptr<Entity> part, bool on) {
    OnWorker([&] { part->GetDynamicProperty<Boolean>(DynamicPropertyCode::F_SHIP_STATE)->SetValue(on); });
    Settle();
  }

  /// A main ship (whose template starts with `sloopHead`) with its port far off, and a hold on that port, out of
  /// view: `held.display` shows them, and `held.loaded` gathers the detail objects it announces.
  void HoldOutOfView(const std::string& sloopHead) {
    // `sloopHead` is pasted in front of "children", so it must be empty or end with a comma. Empty
    // means that the main ship has no detail template and announces nothing.
    content.Write("sloop.template", "{" + sloopHead + R"("children": {
      "Port": {"position": [500, 500], "components": {"BuildConnectorForIsometric": {"connectTid": 5}}}}})");
    content.Write("hold.template", R"({"components": {"ShipDisplayInfo": {"template": "deck"},
      "ShipMultipleGridForIsometric": {"gridSize": [1, 0.5], "size": [2, 2]}}})");
    content.Write("deck.template", R"({"components": {"DPStorageForInt64": {}}})");
    Part("Sloop");
    held.hold = Part("Hold", {{DynamicPropertyCode::F_MAIN_SHIP_CONNECTOR_TID, 5}});
    held.display = Display();
    // Subscribed before the first Settle, so the detail of a main ship in view is gathered too.
    held.announced =
        held.display->OnShipDisplayLoaded.Subscribe([this](Ptr<SceneObject> object) { held.loaded.push_back(object); });
    Settle();
  }

  engine::TempContent content;
  Ptr<SceneObject> root;
  struct {
    Ptr<Entity> hold;
    Ptr<ShipDisplayForIsometric> display;
    std::vector<Ptr<SceneObject>> loaded;
    // Declared last and so destroyed first, ahead of the vector that its handler fills.
    Subscription announced;
  } held;
};

TEST_F(ShipEntities, TheMainShipStandsAtTheOriginAndModulesOnItsConnectors) {
  const Ref<Entity> sloop = Part("Sloop");
  // Docked to connector 5 with an offset of its own: (3, 1, 0) on the sloop plus (1, 0, 0) makes
  // (4, 1, 0).
  const Ref<Entity> hold = Part("Hold", {{DynamicPropertyCode::F_MAIN_SHIP_CONNECTOR_TID, 5},
                                         {DynamicPropertyCode::POSITION_IN_SCENE, Vec3{1, 0, 0}}});
  // Has neither a connector nor a position, so it is put at the display's own place for such
  // modules, checked below as (0, 20, 0).
  const Ref<Entity> loose = Part("Hold");
  const Ref<Entity> ghost = Part("Ghost");
  std::vector<Uid> moved;
  int mainChanges = 0;
  const auto display = Display();
  // Both handlers are attached before any frame runs, so the first placement is counted as well.
  const Subscription moves = display->OnPositionChangeEvent.Subscribe([&](Uid uid, Vec3) { moved.push_back(uid); });
  const Subscription mains = display->OnShipMainChangeEvent.Subscribe([&] { ++mainChanges; });
  EXPECT_TRUE(display->IsLoading());
  Settle();
  EXPECT_FALSE(display->IsLoading()) << "a module whose template is missing does not hold it";

  EXPECT_EQ(display->MainShipEntityUid(), sloop->Uid());
  EXPECT_EQ(display->MainShipTid(), Id("Sloop"));
  const Ptr<SceneObject> main = Shown(display, sloop->Uid());
  ASSERT_TRUE(main);
  EXPECT_EQ(main->GetTransform()->Position(), Vec3{});
  const Weak<SceneObject> module = Shown(display, hold->Uid());  // weak: it is destroyed further on
  ASSERT_TRUE(module);
  EXPECT_EQ(module->GetTransform()->Position(), (Vec3{4, 1, 0})) << "the connector plus the offset";
  ASSERT_TRUE(Shown(display, loose->Uid()));
  EXPECT_EQ(Shown(display, loose->Uid())->GetTransform()->Position(), (Vec3{0, 20, 0})) << "where it stands";
  EXPECT_FALSE(Shown(display, ghost->Uid()));
  // The uid arrives in the storage of the loaded object, which ties the object to its entity.
  EXPECT_EQ(Cast<Int64>(module->FindComponent<binding::DPStorageForInt64>()->Value())->Value(), hold->Uid());
  EXPECT_EQ(mainChanges, 1);
  Vec3 at;
  EXPECT_TRUE(display->GetPosition(hold->Uid(), at));
  EXPECT_NE(std::ranges::find(moved, hold->Uid()), moved.end());

  // Another main ship and back: the first object waits parked and comes back, the module follows each time.
  display->SetMainShipTid(Id("Sloop"));
  EXPECT_EQ(mainChanges, 1) << "the same tid changes nothing";
  // The entity and its uid stay the same and just the ship tid changes, so the map entry for that
  // uid passes to another object.
  OnWorker([&] { sloop->GetDynamicProperty<Int64>(DynamicPropertyCode::F_SHIP_TID)->SetValue(Id("Brig")); });
  Settle();
  EXPECT_EQ(display->MainShipTid(), Id("Brig"));
  EXPECT_EQ(main->GetTransform()->Position(), (Vec3{80000, 80000, 80000}));
  // The brig's port at (-4, 0, 0) plus the same offset (1, 0, 0).
  EXPECT_EQ(module->GetTransform()->Position(), (Vec3{-3, 0, 0}));
  OnWorker([&] { sloop->GetDynamicProperty<Int64>(DynamicPropertyCode::F_SHIP_TID)->SetValue(Id("Sloop")); });
  Settle();
  EXPECT_TRUE(Same(Shown(display, sloop->Uid()), main)) << "taken back from the park";
  EXPECT_EQ(main->GetTransform()->Position(), Vec3{});
  EXPECT_EQ(module->GetTransform()->Position(), (Vec3{4, 1, 0}));
  // One for the first sloop, one for the brig and one for the sloop's return; the call with an
  // unchanged tid added none.
  EXPECT_EQ(mainChanges, 3);
  // Cleared so that an earlier placement cannot satisfy the check. The ship is moved away and
  // back, which leaves it at the origin for the steps that follow.
  moved.clear();
  for (const Vec3 to : {Vec3{0, 2, 0}, Vec3{}}) {
    main->GetTransform()->SetPosition(to);
    main->BroadcastTransformChanged();
  }
  EXPECT_NE(std::ranges::find(moved, sloop->Uid()), moved.end()) << "the main ship taken back is heard when it moves";

  // Off and on again destroys the module's object and loads a new one, so `module` is no use from
  // here on.
  SetState(hold, false);
  EXPECT_FALSE(Shown(display, hold->Uid()));
  EXPECT_FALSE(module) << "a module's object goes; only a main ship's is parked";
  SetState(hold, true);
  EXPECT_TRUE(Shown(display, hold->Uid()));

  // Picked up, a module leaves the ship until it is put down again.
  const Ref<Boolean> placed = ShipDisplayForIsometric::PickUpStateMap()->GetItem(hold->Uid());
  ASSERT_TRUE(placed);
  OnWorker([&] { placed->SetValue(false); });
  Settle();
  EXPECT_FALSE(Shown(display, hold->Uid()));
  OnWorker([&] { placed->SetValue(true); });
  Settle();
  EXPECT_TRUE(Shown(display, hold->Uid()));
}

TEST_F(ShipEntities, APreplacedMainShipOfTheMainTidIsTakenInsteadOfALoadedOne) {
  // The brig is placed first, so taking simply the first placed ship would give the wrong one. The
  // match is made through the shipTid of the BuildShip found under each object.
  for (const char* model : {"Brig", "Sloop"}) {
    const Ptr<SceneObject> placed = SceneObject::Create(Format("Placed{0}", model), root);
    SceneObject::Create("Marker", placed)->AddComponent<BuildShip>()->shipTid = Id(model);
  }
  const Ref<Entity> sloop = Part("Sloop");
  const auto display = Display();
  Settle();
  ASSERT_TRUE(Shown(display, sloop->Uid()));
  EXPECT_EQ(Shown(display, sloop->Uid())->Name(), "PlacedSloop");
  // The two children are the placed ships themselves; a loaded sloop would make three.
  EXPECT_EQ(root->ChildCount(), 2) << "nothing loaded beside them";
}

TEST_F(ShipEntities, AMainShipWithNothingToShowHoldsNoMergeOfTheModulesColliders) {
  // One square path, so the merged collider holds exactly one path while the crate is shown and
  // none once it is gone.
  content.Write("crate.template",
                R"({"components": {"PolygonCollider": {"paths": [[[0, 0], [1, 0], [1, 1], [0, 1]]]}}})");
  const Ptr<PolygonColliderCombine2D> combine =
      SceneObject::Create("Colliders")->AddComponent<PolygonColliderCombine2D>();
  // The ships are put beneath the merge so that their colliders are among those it gathers.
  root->SetParent(combine->Owner());
  // It merges in the player's scene only: a scene of no path is where the player is while no scene has loaded.
  const Ptr<Scene> here = Scene::Create("");
  combine->Owner()->MoveToScene(here);
  SceneManager::SetCurrentScene(here->Handle());
  const Ref<Entity> sloop = Part("Sloop");
  const Ref<Entity> crate = Part("Crate");
  const auto display = Display();
  Settle();
  ASSERT_TRUE(Shown(display, crate->Uid()));
  // The sloop's template has no collider, so this single path is the crate's.
  EXPECT_EQ(combine->OwnCollider()->GetPaths().size(), 1u);

  // The raft's row names no template: the sloop is parked and nothing takes its place.
  OnWorker([&] { sloop->GetDynamicProperty<Int64>(DynamicPropertyCode::F_SHIP_TID)->SetValue(Id("Raft")); });
  Step(3);
  // Makes sure that the main ship really has nothing to show before the crate is put away, which
  // is the situation under test.
  ASSERT_FALSE(Shown(display, sloop->Uid()));
  OnWorker([&] { crate->GetDynamicProperty<Boolean>(DynamicPropertyCode::F_SHIP_STATE)->SetValue(false); });
  Step(3);
  EXPECT_FALSE(Shown(display, crate->Uid()));
  EXPECT_TRUE(combine->OwnCollider()->GetPaths().empty()) << "the crate put away leaves the merged collider";
}

TEST_F(ShipEntities, AParkedMainShipsNpcsKeepTheirShownStateWhenTheyRegisterAgain) {
  // Replaces the fixture's sloop. The two NPCs are given opposite states below, so that neither
  // always showing nor always hiding them would pass.
  content.Write("sloop.template", R"({"children": {
    "Cook": {"components": {"SpriteNpc": {"spriteId": 41}}},
    "Mate": {"components": {"SpriteNpc": {"spriteId": 42}}}}})");
  const Ref<Entity> sloop = Part("Sloop");
  const auto display = Display();
  Settle();
  const Ptr<SceneObject> main = Shown(display, sloop->Uid());
  ASSERT_TRUE(main);
  // Children keep the order of the template: the cook is first, the mate second.
  const Ptr<SpriteNpc> cook = main->Child(0)->FindComponent<SpriteNpc>();
  const Ptr<SpriteNpc> mate = main->Child(1)->FindComponent<SpriteNpc>();
  cook->SetRenderState(true);
  cook->SetBehaviorTreeState(true);
  mate->SetRenderState(false);
  OnWorker([&] { sloop->GetDynamicProperty<Int64>(DynamicPropertyCode::F_SHIP_TID)->SetValue(Id("Brig")); });
  Settle();
  ASSERT_EQ(main->GetTransform()->Position(), (Vec3{80000, 80000, 80000})) << "parked";

  // Something else changes them meanwhile; on registering again they take what they had when parked.
  cook->SetRenderState(false);
  cook->SetBehaviorTreeState(false);
  mate->SetRenderState(true);
  // Raising the event by hand plays the part of the sprites registering again while their ship is
  // still parked.
  SpriteBase::OnSpriteAdd.Raise(cook);
  SpriteBase::OnSpriteAdd.Raise(mate);
  EXPECT_TRUE(cook->RenderState());
  EXPECT_TRUE(cook->BehaviorTreeState());
  EXPECT_FALSE(mate->RenderState()) << "hidden when parked";
  TakeErrors();
}

TEST_F(ShipEntities, APartWhoseStateComesLaterShowsOnceItIsOnAndFollowsIt) {
  // Added without Part, which would set the state: here the property is absent altogether, not
  // false.
  const Ref<Entity> sloop = AddEntity("Part", {{DynamicPropertyCode::F_SHIP_TID, Id("Sloop")}});
  const auto display = Display();
  Settle();
  EXPECT_FALSE(Shown(display, sloop->Uid())) << "no state yet";
  // Creates the property on an entity the display already knows, so the display has to notice a
  // new property and not just a changed value.
  Set(sloop, DynamicPropertyCode::F_SHIP_STATE, true);
  Settle();
  EXPECT_TRUE(Shown(display, sloop->Uid()));
  SetState(sloop, false);
  EXPECT_FALSE(Shown(display, sloop->Uid())) << "the state that came later is watched";
}

// A module follows its entry in the shown-state map, and goes, object and all, with its entity.
TEST_F(ShipEntities, AModuleFollowsItsShownEntryAndGoesWithItsEntity) {
  Part("Sloop");
  const Ref<Entity> hold = Part("Hold", {{DynamicPropertyCode::F_MAIN_SHIP_CONNECTOR_TID, 5}});
  const auto display = Display();
  Settle();
  ASSERT_TRUE(Shown(display, hold->Uid()));
  // Changes the entry for this uid in a map that belongs to the building display's class but
  // steers ship modules too.
  const auto show = [&](bool on) {
    OnWorker([&] { BuildDisplayForIsometric::EntityStateMap()->GetItem(hold->Uid())->SetValue(on); });
    Settle();
  };
  show(false);
  EXPECT_FALSE(Shown(display, hold->Uid()));
  show(true);
  // Read afresh after the module is shown again, since an object from before it was hidden need
  // not be the one on show now.
  const Weak<SceneObject> object = Shown(display, hold->Uid());
  ASSERT_TRUE(object);

  // Removes the entity itself without switching its state off first, so the display must clear up
  // on the removal alone.
  OnWorker([&] { Manager().RemoveEntity(hold->Uid()); });
  Settle();
  EXPECT_FALSE(Shown(display, hold->Uid()));
  EXPECT_FALSE(object) << "destroyed";
}

TEST_F(ShipEntities, AModulePutAwayWhileLoadingLeavesNothingBehind) {
  Part("Sloop");
  const auto display = Display();
  Settle();
  const Ref<Entity> hold = Part("Hold");
  // A single step begins the load without finishing it; the check on IsLoading proves that the
  // state is switched off in the middle of it.
  Step();
  ASSERT_TRUE(display->IsLoading());
  hold->GetDynamicProperty<Boolean>(DynamicPropertyCode::F_SHIP_STATE)->SetValue(false);
  Settle();
  EXPECT_FALSE(Shown(display, hold->Uid()));
  EXPECT_FALSE(display->IsLoading());
  // Looks at the root's children and not just the map, to catch an object that finished loading
  // late and was left there without an entry. Loaded objects are recognised by names that begin
  // with the template's.
  int holds = 0;
  for (int i = 0; i < root->ChildCount(); ++i) holds += root->Child(i)->Name().starts_with("hold");
  EXPECT_EQ(holds, 0);
}

TEST_F(ShipEntities, ShipObjectsInViewGetTheirDetailDisplayOnceAndHiddenOnesMove) {
  // The sloop stands at the origin, in view, while its port at (500, 500) takes the hold out of
  // view. Just one of the two gets its detail at first, though both name the same template.
  content.Write("sloop.template", R"({"components": {"ShipDisplayInfo": {"template": "deck"}}, "children": {
    "Port": {"position": [500, 500], "components": {"BuildConnectorForIsometric": {"connectTid": 5}}}}})");
  content.Write("hold.template", R"({"components": {"ShipDisplayInfo": {"template": "deck"},
    "ShipMultipleGridForIsometric": {"gridSize": [1, 0.5], "size": [2, 2]}}})");
  // The sail is the deck's one sprite, so hiding it is enough to make the whole detail count as
  // hidden.
  content.Write("deck.template", R"({"components": {"DPStorageForInt64": {}}, "children": {
    "Sail": {"components": {"SpriteBase": {}}}}})");
  const Ref<Entity> sloop = Part("Sloop");
  const Ref<Entity> far = Part("Hold", {{DynamicPropertyCode::F_MAIN_SHIP_CONNECTOR_TID, 5}});
  std::vector<Ptr<SceneObject>> loaded;
  const auto display = Display();
  const Subscription announced =
      display->OnShipDisplayLoaded.Subscribe([&](Ptr<SceneObject> object) { loaded.push_back(object); });
  Settle();
  const Ptr<SceneObject> main = Shown(display, sloop->Uid());
  ASSERT_TRUE(main);
  ASSERT_EQ(loaded.size(), 1u) << "only the ship object in view";
  const Ptr<SceneObject> deck = loaded[0];
  EXPECT_TRUE(Same(deck->Parent(), main));
  EXPECT_EQ(deck->GetTransform()->LocalPosition(), Vec3{});
  // A detail object is given the uid of the entity whose ship object it hangs on.
  EXPECT_EQ(Cast<Int64>(deck->FindComponent<binding::DPStorageForInt64>()->Value())->Value(), sloop->Uid());
  EXPECT_TRUE(display->InviewCheckSet().Contains(far->Uid())) << "out of view: deferred";

  display->LoadDisplay(sloop->Uid(), main);
  Settle();
  EXPECT_EQ(loaded.size(), 1u) << "a ship object with its display gets no second one";

  // The main ship's display is hidden: a module that comes into view takes it rather than a new copy.
  deck->FindInChildren<SpriteBase>(Inactive::Include)->SetVisible(false);
  const Ptr<SceneObject> module = Shown(display, far->Uid());
  ASSERT_TRUE(module);
  module->GetTransform()->SetPosition({0, 0, 0});
  display->LoadDisplay(far->Uid(), module);
  // Checked without a Settle in between: handing over an existing detail happens within the call,
  // whereas a load would need frames.
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_TRUE(Same(loaded[1], deck)) << "moved, not loaded anew";
  EXPECT_TRUE(Same(deck->Parent(), module));
  EXPECT_TRUE(display->InviewCheckSet().Contains(sloop->Uid())) << "the former owner waits for the view again";
  const Ptr<SpriteBase> sail = deck->FindInChildren<SpriteBase>(Inactive::Include);
  sail->SetAllowCheckInView(false);  // shown again where it went
  // With its sprite visible, the deck is no longer a hidden detail to be taken over, so the main
  // ship must load a copy of its own.
  sail->SetVisible(true);
  ASSERT_TRUE(sail->Visible());
  Settle();
  EXPECT_FALSE(display->InviewCheckSet().Contains(sloop->Uid())) << "in view: loaded again by the frame pass";
  // The count so far: the first deck on the main ship, the same deck moved to the module, and a
  // new one for the main ship.
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_TRUE(Same(loaded[2]->Parent(), main));
  EXPECT_FALSE(Same(loaded[2], deck));
}

// A detail object destroyed meanwhile no longer counts as the ship object's display: asked again, it gets a new one.
TEST_F(ShipEntities, AShipObjectWhoseDetailWasDestroyedGetsANewOne) {
  // The head ends with a comma because "children" follows it in the template.
  HoldOutOfView(R"("components": {"ShipDisplayInfo": {"template": "deck"}}, )");
  ASSERT_EQ(held.loaded.size(), 1u) << "the main ship, in view";
  const Ptr<SceneObject> main = held.loaded[0]->Parent();
  DestroyNow(held.loaded[0]);
  // The helper keeps no handle on the sloop's entity, so its uid is found by searching the map for
  // the object that carried the detail.
  const auto shown =
      std::ranges::find_if(held.display->EntityMap(), [&](const auto& each) { return each.second.Is(main.Get()); });
  ASSERT_NE(shown, held.display->EntityMap().end());
  held.display->LoadDisplay(shown->first, main);
  Settle();
  ASSERT_EQ(held.loaded.size(), 2u);
  EXPECT_TRUE(Same(held.loaded[1]->Parent(), main));
  // Two children rule out both a missing detail and a doubled one.
  EXPECT_EQ(main->ChildCount(), 2) << "its port and the new detail";
}

TEST_F(ShipEntities, AShipObjectComingIntoViewWaitsForItsDetailWhileAnotherSceneIsShown) {
  HoldOutOfView(R"("components": {"ShipDisplayInfo": {"template": "deck"}}, )");
  ASSERT_EQ(held.loaded.size(), 1u) << "the main ship, in view";
  ASSERT_TRUE(held.display->InviewCheckSet().Contains(held.hold->Uid()));
  const int32_t here = SceneManager::CurrentScene();
  // Any handle other than this scene's will do here; no such scene has to exist, since just the
  // comparison with the current one matters.
  SceneManager::SetCurrentScene(here + 1);
  // The module is brought into view while its scene is not the current one, so being in view is
  // not enough by itself.
  Shown(held.display, held.hold->Uid())->GetTransform()->SetPosition({0, 0, 0});
  Settle();
  EXPECT_EQ(held.loaded.size(), 1u) << "another scene is shown";
  SceneManager::SetCurrentScene(here);
  Settle();
  EXPECT_EQ(held.loaded.size(), 2u) << "its scene is shown again";
  EXPECT_FALSE(held.display->InviewCheckSet().Contains(held.hold->Uid()));
}

// Asked twice while its template loads, a ship object still gets one detail object, not one for each time.
TEST_F(ShipEntities, AShipObjectAskedTwiceForItsDetailWhileItLoadsGetsOne) {
  // With an empty head the main ship has no detail, so whatever is counted below belongs to the
  // module.
  HoldOutOfView("");
  ASSERT_TRUE(held.loaded.empty()) << "the module is out of view";
  const Ptr<SceneObject> module = Shown(held.display, held.hold->Uid());
  ASSERT_TRUE(module);
  module->GetTransform()->SetPosition({0, 0, 0});
  // No frame runs between the two calls, so the second comes while the first one's template is
  // still loading.
  held.display->LoadDisplay(held.hold->Uid(), module);
  held.display->LoadDisplay(held.hold->Uid(), module);
  Settle();
  ASSERT_EQ(held.loaded.size(), 1u);
  EXPECT_TRUE(Same(held.loaded[0]->Parent(), module));
  EXPECT_EQ(module->ChildCount(), 1);
}

// A ship object that goes before its detail's template has loaded may be asked for its detail again.
TEST_F(ShipEntities, AShipObjectGoneWhileItsDetailLoadsCanAskAgain) {
  HoldOutOfView("");
  const Uid uid = held.hold->Uid();
  // LoadDisplay works on the object it is given, so one that is not in EntityMap can take the
  // place of the entity's ship object. The real module has a detail template as well, but stays
  // out of view and adds nothing to the count.
  const auto standIn = [&] {
    const Ptr<SceneObject> object = SceneObject::Create("StandIn", root);
    object->AddComponent<ShipDisplayInfo>([](ShipDisplayInfo& info) { info.template_ = "deck"; });
    return object;
  };
  const Ptr<SceneObject> gone = standIn();
  held.display->LoadDisplay(uid, gone);
  // Destroyed before any frame runs, so the load finishes with no object left to receive the
  // detail.
  DestroyNow(gone);
  Settle();
  ASSERT_TRUE(held.loaded.empty());
  const Ptr<SceneObject> again = standIn();
  // Uses the same uid as before; a request left pending under that uid would swallow this one.
  held.display->LoadDisplay(uid, again);
  Settle();
  ASSERT_EQ(held.loaded.size(), 1u);
  EXPECT_TRUE(Same(held.loaded[0]->Parent(), again));
}

// A new ship object of the entity, such as the main ship's after a switch while the former one is parked, gets a
// detail of its own even while the former one's still loads.
TEST_F(ShipEntities, ANewShipObjectAskedWhileTheFormerOnesDetailLoadsGetsItsOwn) {
  HoldOutOfView("");
  const Uid uid = held.hold->Uid();
  const auto standIn = [&] {
    const Ptr<SceneObject> object = SceneObject::Create("StandIn", root);
    object->AddComponent<ShipDisplayInfo>([](ShipDisplayInfo& info) { info.template_ = "deck"; });
    return object;
  };
  const Ptr<SceneObject> former = standIn();
  held.display->LoadDisplay(uid, former);
  const Ptr<SceneObject> later = standIn();
  // The former object's request is still pending under the same uid, so requests have to be told
  // apart by object as well as by uid. The repeated call for `later` must still add nothing.
  held.display->LoadDisplay(uid, later);
  held.display->LoadDisplay(uid, later);
  Settle();
  EXPECT_EQ(later->ChildCount(), 1) << "one detail, not one for each time it was asked";
  EXPECT_EQ(former->ChildCount(), 1);
  // One for `former` and one for `later`, out of three calls.
  EXPECT_EQ(held.loaded.size(), 2u);
}

TEST_F(ShipEntities, SimpleLoadShowsEverySpriteAndGivesRenderersOfOneTextureOneOrder) {
  constexpr int64_t kSimple = 900;
  const Ref<Boolean> simple = Boolean::New(false);
  // Declared before the display is created, which is given just the id and has to find the flag by
  // it.
  GlobalVariable::Declare(kSimple, simple);
  const Ref<Entity> sloop = Part("Sloop");
  const auto display = SimpleFormDisplay(kSimple);
  Settle();
  const Ptr<SceneObject> main = Shown(display, sloop->Uid());
  ASSERT_TRUE(main);
  // The two textures have identical pixels, so they can be told apart just as objects; comparing
  // their contents would wrongly give them one order.
  const Ref<Texture> a = Make<Texture>(Bitmap::Filled(2, 2, Rgba32{255, 0, 0, 255})),
                     b = Make<Texture>(Bitmap::Filled(2, 2, Rgba32{255, 0, 0, 255}));
  struct Case {
    Ref<Texture> texture;
    int32_t order, expected;
  };
  // Within order 5, textures A, B, A: one more order for B; the group above moves up by that one and spreads too.
  const std::vector<Case> cases{{a, 5, 5}, {b, 5, 6}, {a, 5, 5}, {b, 9, 10}, {a, 9, 11}};
  std::vector<Ptr<SpriteRenderer>> renderers;
  std::vector<Ptr<SpriteBase>> sprites;
  for (const Case& each : cases) {
    const Ptr<SceneObject> part = SceneObject::Create("Part", main);
    const Ptr<SpriteRenderer> renderer = part->AddComponent<SpriteRenderer>();
    renderer->sprite = Make<Sprite>(each.texture);
    renderer->sortingOrder = each.order;
    const Ptr<SpriteBase> sprite = part->AddComponent<SpriteBase>();
    // Ties the renderer to the sprite, which is how the simple form reaches it to change its
    // order.
    sprite->SetRenderers({renderer});
    renderers.push_back(renderer);
    sprites.push_back(sprite);
  }
  // A skeleton is drawn through its own renderer, so the component can be stopped while the
  // picture stays.
  const Ptr<WorldSkeleton> figure = SceneObject::Create("Figure", main)->AddComponent<WorldSkeleton>();
  const Ptr<SpriteBase> figureSprite = figure->Owner()->AddComponent<SpriteBase>();
  figureSprite->SetRenderers({figure->GetRenderer()});
  // The form changes inside SetValue: the checks that follow run without a frame in between.
  simple->SetValue(true);
  EXPECT_TRUE(sprites[0]->Visible());
  EXPECT_TRUE(SpriteBase::LayerSortPause);
  EXPECT_FALSE(figure->Enabled()) << "a skeleton stands still in the simple form";
  EXPECT_TRUE(figure->GetRenderer()->Enabled()) << "and is still drawn";
  // In the group at 9, everything first moves up by the one order added below, so B gets 10, and
  // A, the second texture there, gets 11.
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(renderers[i]->sortingOrder, cases[i].expected) << "renderer " << i;
    EXPECT_FALSE(sprites[i]->AllowCheckInView()) << "renderer " << i;
  }
  // A main ship parked during the simple form is dropped on leaving it.
  OnWorker([&] { sloop->GetDynamicProperty<Int64>(DynamicPropertyCode::F_SHIP_TID)->SetValue(Id("Brig")); });
  Settle();
  EXPECT_EQ(main->GetTransform()->Position(), (Vec3{80000, 80000, 80000}));
  // A weak handle, which turns false once the object is destroyed and so can be tested after the
  // flag is cleared.
  const Weak<SceneObject> parked = main;
  simple->SetValue(false);
  EXPECT_FALSE(SpriteBase::LayerSortPause);
  EXPECT_FALSE(parked) << "the parked main ship is destroyed";
  // Just the parked ship goes; the brig on show outlives the end of the simple form.
  ASSERT_TRUE(Shown(display, sloop->Uid()));
  EXPECT_EQ(Shown(display, sloop->Uid())->Name().substr(0, 4), "brig");
  Settle();
}

// The simple form spreads the orders of sprites that share one; leaving it, a sprite sorted lowest takes its own again.
TEST_F(ShipEntities, LeavingTheSimpleFormSortsLowestSpritesAgain) {
  constexpr int64_t kSimple = 902;
  const Ref<Boolean> simple = Boolean::New(false);
  GlobalVariable::Declare(kSimple, simple);
  const Ref<Entity> sloop = Part("Sloop");
  const auto display = SimpleFormDisplay(kSimple);
  Settle();
  const Ptr<SceneObject> main = Shown(display, sloop->Uid());
  ASSERT_TRUE(main);
  std::vector<Ptr<SpriteRenderer>> renderers;
  // Two textures, so the simple form must part them; one shared texture would keep them in one
  // order and show nothing.
  for (const Rgba32 colour : {Rgba32{255, 0, 0, 255}, Rgba32{0, 255, 0, 255}}) {
    const Ptr<SceneObject> part = SceneObject::Create("Part", main);
    const Ptr<SpriteRenderer> renderer = part->AddComponent<SpriteRenderer>();
    renderer->sprite = Make<Sprite>(Make<Texture>(Bitmap::Filled(2, 2, colour)));
    // The sort type is set in the initializer, before InitializeSortingLayer below works out the
    // order from it.
    const Ptr<SpriteBase> sprite =
        part->AddComponent<SpriteBase>([](SpriteBase& made) { made.layerSort = SpriteBase::SortType::Lowest; });
    sprite->SetRenderers({renderer});
    sprite->InitializeSortingLayer();
    renderers.push_back(renderer);
  }
  const int32_t own = renderers[0]->sortingOrder;
  // Both parts stand at the same place and so sort alike. Without this equal start, the spread by
  // one and its undoing would prove nothing.
  ASSERT_EQ(renderers[1]->sortingOrder, own);
  simple->SetValue(true);
  EXPECT_EQ(renderers[1]->sortingOrder, own + 1) << "another texture in the same order";
  // Leaving must undo the spread at once, as no frame runs before the orders are read.
  simple->SetValue(false);
  EXPECT_EQ(renderers[0]->sortingOrder, own);
  EXPECT_EQ(renderers[1]->sortingOrder, own);
  Settle();
}

TEST_F(ShipEntities, AnotherPlayersShipTakesTheSimpleFormToo) {
  constexpr int64_t kSimple = 901;
  const Ref<Boolean> simple = Boolean::New(false);
  GlobalVariable::Declare(kSimple, simple);
  const Ref<Entity> sloop = Part("Sloop");
  // This set marks which entities belong to another player. A display with onlyBase takes just
  // those, so the uid is added before the display looks for its parts.
  OtherPlayerDisplayManager::EntityUidSet.Add(sloop->Uid());
  const auto display = SimpleFormDisplay(kSimple, true);
  Settle();
  const Ptr<SceneObject> main = Shown(display, sloop->Uid());
  ASSERT_TRUE(main);
  // Added to the ship after it was shown, so the simple form has to find its sprites when it
  // begins and not when the ship loads.
  const Ptr<SpriteBase> sprite = SceneObject::Create("Part", main)->AddComponent<SpriteBase>();
  simple->SetValue(true);
  EXPECT_TRUE(SpriteBase::LayerSortPause);
  EXPECT_FALSE(sprite->AllowCheckInView());
  simple->SetValue(false);
  EXPECT_FALSE(SpriteBase::LayerSortPause);
  // The sprite gets its own view check back; otherwise it would stay shown wherever it went.
  EXPECT_TRUE(sprite->AllowCheckInView());
  Settle();
  // The set is static, and a uid left in it could pass for another player's in a later test.
  OtherPlayerDisplayManager::EntityUidSet.Clear();
}

// The simple form puts away the buildings that the display beside the ships shows, and leaving it brings them back.
TEST_F(ShipEntities, TheSimpleFormPutsAwayTheBuildingsBesideItUntilItEnds) {
  constexpr int64_t kSimple = 903;
  const Ref<Boolean> simple = Boolean::New(false);
  GlobalVariable::Declare(kSimple, simple);
  Part("Sloop");
  SimpleFormDisplay(kSimple);
  // Sits on the same object as the ship display, which is how the simple form comes to find it.
  const auto buildings = root->AddComponent<SimpleFormBuildings>();
  Settle();
  // An enabled collider serves as the sign that a building is in place.
  const auto solid = [](const Ptr<SceneObject>& object) { return object->FindComponent<Collider>()->Enabled(); };
  // The hut is not a child of the root, so it can be reached just through the building display's
  // map.
  const Ptr<SceneObject> hut = SceneObject::Create("Hut");
  hut->AddComponent<BoxCollider>();
  // The uid 1 is a mere key; no entity stands behind it.
  buildings->Show(1, hut);
  simple->SetValue(true);
  EXPECT_FALSE(solid(hut));
  simple->SetValue(false);
  EXPECT_TRUE(solid(hut));
  Settle();
}

// A ship object whose detail template is missing is no longer counted as asking for it: once the template is there,
// it is asked for again and comes.
TEST_F(ShipEntities, AShipObjectWhoseDetailTemplateIsMissingCanAskAgain) {
  HoldOutOfView("");
  const Ptr<SceneObject> object = SceneObject::Create("StandIn", root);
  // No cabin template exists yet, so the first request fails and must not stay pending.
  object->AddComponent<ShipDisplayInfo>([](ShipDisplayInfo& info) { info.template_ = "cabin"; });
  held.display->LoadDisplay(held.hold->Uid(), object);
  Settle();
  ASSERT_TRUE(held.loaded.empty());
  TakeErrors();
  // Written between the two requests, so the one difference between them is that the template can
  // now be found.
  content.Write("cabin.template", R"({"components": {}})");
  held.display->LoadDisplay(held.hold->Uid(), object);
  Settle();
  ASSERT_EQ(held.loaded.size(), 1u);
  EXPECT_TRUE(Same(held.loaded[0]->Parent(), object));
}

// The display of another player's ship hears of every entity that arrives, and takes only those of that player.
TEST_F(ShipEntities, APartArrivingLaterShowsOnlyOnTheDisplayOfItsSide) {
  const Ref<Entity> sloop = Part("Sloop");
  // The sloop is put on the other player's side before the display is made; the hold further down
  // is never added to the set.
  OtherPlayerDisplayManager::EntityUidSet.Add(sloop->Uid());
  const auto theirs = root->AddComponent<ShipDisplayForIsometric>([](ShipDisplayForIsometric& made) {
    made.entityTid = kShipKind;
    made.shipDynamicPropertyId = DynamicPropertyCode::F_SHIP_TID;
    made.stateDynamicPropertyId = DynamicPropertyCode::F_SHIP_STATE;
    made.onlyBase = true;
  });
  Settle();
  EXPECT_TRUE(Shown(theirs, sloop->Uid()));
  // Comes with the tid and the state that the display looks for, so its side is the one thing that
  // can keep it out.
  const Ref<Entity> ours = Part("Hold");
  Settle();
  EXPECT_FALSE(Shown(theirs, ours->Uid())) << "the player's own part";
  OtherPlayerDisplayManager::EntityUidSet.Clear();
}

TEST_F(ShipEntities, AModuleListedBeforeTheMainShipIsNotTakenForIt) {
  // Added first so that it precedes the sloop among the entities. The main ship must be chosen by
  // the MAIN type in its row, not by its place in the list.
  Part("Hold", {{DynamicPropertyCode::F_MAIN_SHIP_CONNECTOR_TID, 5}});
  const Ref<Entity> sloop = Part("Sloop");
  const auto display = Display();
  Settle();
  EXPECT_EQ(display->MainShipEntityUid(), sloop->Uid());
  EXPECT_EQ(display->MainShipTid(), Id("Sloop"));
}

// Switched off while it is picked up, a module is put down: it comes back on the ship when it is switched on again.
TEST_F(ShipEntities, AModuleSwitchedOffWhilePickedUpIsPutDown) {
  Part("Sloop");
  const Ref<Entity> hold = Part("Hold", {{DynamicPropertyCode::F_MAIN_SHIP_CONNECTOR_TID, 5}});
  const auto display = Display();
  Settle();
  // The entry is there once the module is shown, and its initial value is true.
  const Ref<Boolean> placed = ShipDisplayForIsometric::PickUpStateMap()->GetItem(hold->Uid());
  ASSERT_TRUE(placed);
  OnWorker([&] { placed->SetValue(false); });
  Settle();
  ASSERT_FALSE(Shown(display, hold->Uid()));
  // Switching the module off must also reset its picked-up entry to true. If it stayed false,
  // switching it on again below would not bring the module back.
  SetState(hold, false);
  EXPECT_TRUE(placed->Value());
  SetState(hold, true);
  EXPECT_TRUE(Shown(display, hold->Uid()));
}

// A module that is switched off as the ships are first shown loads nothing: with nothing else loading, the merge of the
// colliders may go ahead at once.
TEST_F(ShipEntities, AModuleSwitchedOffAtTheFirstShowingLetsTheMergeGoAhead) {
  const Ptr<PolygonColliderCombine2D> combine =
      SceneObject::Create("Colliders")->AddComponent<PolygonColliderCombine2D>();
  // The rock lies under the merge but belongs to no ship, so it gives the merge one path whatever
  // the display shows.
  SceneObject::Create("Rock", combine->Owner())->AddComponent<PolygonCollider>([](PolygonCollider& rock) {
    rock.SetPaths({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}});
  });
  root->SetParent(combine->Owner());
  // The merge works just in the current scene, so it is moved to a scene of no path and that scene
  // is made the current one.
  const Ptr<Scene> here = Scene::Create("");
  combine->Owner()->MoveToScene(here);
  SceneManager::SetCurrentScene(here->Handle());
  // The one part is off from the start, so the display finds an entity of its kind and still has
  // nothing to load.
  AddEntity("Part", {{DynamicPropertyCode::F_SHIP_TID, Id("Crate")}, {DynamicPropertyCode::F_SHIP_STATE, false}});
  Step(2);
  // The two frames before let any earlier merge pass. The flag and the paths are then cleared, so
  // a path found at the end can come only from a merge that the display let through.
  combine->SetLoadOver(false);  // as while the scene's own objects load
  combine->OwnCollider()->SetPaths({});
  Display();
  Settle();
  EXPECT_TRUE(combine->LoadOver());
  EXPECT_EQ(combine->OwnCollider()->GetPaths().size(), 1u) << "the rock";
}

/// Aboard with a real player sprite.
class ShipSimpleFormAboard : public SceneWorldTest {
 protected:
  void SetUp() override {
    // The base prepares the world first; the scene written after it is the one that the test boots
    // into.
    SceneWorldTest::SetUp();
    WritePlayerScene("ship", SceneCode::SHIP);
  }
};

// The simple form draws the ship alone: the player goes undrawn while it lasts.
TEST_F(ShipSimpleFormAboard, ThePlayerIsNotDrawnWhileTheSimpleFormLasts) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<SpritePlayer> player = As<SpritePlayer>(PlayerOf("ship.scene"));
  ASSERT_TRUE(player);
  // The player must be drawn to begin with, or finding it undrawn later would say nothing about
  // the simple form.
  ASSERT_TRUE(player->RenderState());
  constexpr int64_t kSimple = 903;
  const Ref<Boolean> simple = Boolean::New(false);
  GlobalVariable::Declare(kSimple, simple);
  const Ptr<SceneObject> ships = SceneObject::Create("Ships");
  ships->MoveToScene(player->GetScene());
  // Just the flag id is set and no entity kind, since the player's drawing depends on the form and
  // not on a ship being shown.
  ships->AddComponent<ShipDisplayForIsometric>(
      [](ShipDisplayForIsometric& made) { made.simpleLoadVariableId = kSimple; });
  // The display needs frames to start before it can react to the flag; the flag is flipped after
  // them, and its effect is read at once.
  Step(2);
  simple->SetValue(true);
  EXPECT_FALSE(player->RenderState());
  simple->SetValue(false);
  EXPECT_TRUE(player->RenderState());
  Step(2);
}

}  // namespace
}  // namespace project
