#include "project/isometric/display/building_display.h"
#include "project/common.h"

#include "base/system/fresh_start.h"
#include "binding/provider/storage/storage.h"
#include "display/physics/collider.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/base/global_variable.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/other_player_display_manager.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "support/engine/temp_content.h"
#include "support/rules/feature_test.h"

namespace project {

/// Stands a ship's object for a ship entity, as the ship display does once it has placed it.
class ShipStandIn : public ShipDisplayForIsometric {
  REFLECTED(ShipStandIn);

 public:
  void Show(Uid uid, Ptr<SceneObject> ship) { m_EntityMap.Set(uid, ship); }
};

DESCRIBE(ShipStandIn, "Test");

namespace {

using logic::DynamicPropertyCode;
constexpr int64_t kEditVariable = 9101;

class BuildingDisplays : public logic::FeatureTest {
 protected:
  void SetUp() override {
    StartFeature("SHOW_IN_SCENE POSITION_IN_SCENE SCENE_TID CAPSULE_RESOURCE_UID F_SHIP_TID", R"(
table ShipInfoTable
  Sloop = 1  type=[ShipTypeCode.MAIN]
  Raft = 4
table ShipMainInfoTable
  Sloop  level=1
table ResourceSceneEditTable
  Wood  prefab="hut"
  Stone  prefab="tower"
entity BuffHut = 13313
table CounterTypeTable
  CounterTypeCode.PUT_BUFF_BUILDING_TO_BUILDING_NEAR
table CounterTable
  HutNearBuff = 7700  type=CounterTypeCode.PUT_BUFF_BUILDING_TO_BUILDING_NEAR link=["990000000"]
)");
    content.Write("hut.template", R"({"components": {"DPStorageForInt64": {}, "BoxCollider": {}}})");
    content.Write("tower.template", R"({"components": {}})");
    LogIn({{"Wood", 1}, {"Stone", 1}});  // capsules 1 (a hut) and 2 (a tower)
    GlobalVariable::Declare(kEditVariable, Boolean::New(false));

    const Ptr<SceneObject> marker = SceneObject::Create("Marker");
    marker->AddComponent<SceneTid>([](SceneTid& made) { made.sceneTid = 77; });
    SceneManager::SetCurrentScene(marker->GetScene()->Handle());
    root = SceneObject::Create("Ship displays");
    ships = root->AddComponent<ShipStandIn>();
  }
  void TearDown() override {
    SceneManager::SetCurrentScene(0);
    OtherPlayerDisplayManager::EntityUidSet.Clear();
    FeatureTest::TearDown();
  }

  /// A ship of that model whose object stands at `at`.
  Ref<Entity> Ship(Named model, Vec3 at) {
    const Ref<Entity> ship = AddEntity("Subject", {{DynamicPropertyCode::F_SHIP_TID, Id(model)}});
    const Ptr<SceneObject> object = SceneObject::Create("Ship");
    object->GetTransform()->SetPosition(at);
    ships->Show(ship->Uid(), object);
    return ship;
  }
  /// A building on that ship, shown in scene 77 unless the properties say otherwise.
  Ref<Entity> Building(Ptr<Entity> ship, int64_t capsule, Vec3 position, Values properties = {},
                       Named kind = "Subject") {
    const Ref<Entity> building = AddEntity(kind);
    OnWorker([&] {
      building->Owner()->SetValue(ship->Uid());
      ship->Entities()->AddItem(Int64::New(building->Uid()));
    });
    Values all{{DynamicPropertyCode::SCENE_TID, 77},
               {DynamicPropertyCode::CAPSULE_RESOURCE_UID, capsule},
               {DynamicPropertyCode::POSITION_IN_SCENE, position}};
    all.insert(all.begin(), properties.begin(), properties.end());
    for (const auto& [property, value] : all) {
      if (!Property(building, property)) Set(building, property, value);
    }
    if (!Property(building, DynamicPropertyCode::SHOW_IN_SCENE))
      Set(building, DynamicPropertyCode::SHOW_IN_SCENE, true);
    return building;
  }
  Ref<Object> Property(Ptr<Entity> entity, Named property) {
    return entity->DynamicPropertyMap()->GetItem(Id(property));
  }
  Ptr<BuildDisplayForIsometric> Display(bool onlyBase = false) {
    return root->AddComponent<BuildDisplayForIsometric>([&](BuildDisplayForIsometric& made) {
      made.editGlobalVariableId = kEditVariable;
      made.onlyBase = onlyBase;
    });
  }
  static Ptr<SceneObject> Shown(Ptr<BuildDisplayForIsometric> display, Uid uid) {
    const Weak<SceneObject>* shown = display->EntityMap().Find(uid);
    return shown ? shown->Get() : nullptr;
  }
  /// The building objects that exist under the display, active or not.
  int Made(std::string_view name) const {
    int count = 0;
    for (int i = 0; i < root->ChildCount(); ++i) count += root->Child(i)->Name().starts_with(name);
    return count;
  }
  void SetEditing(bool on) {
    OnWorker([&] { As<Boolean>(GlobalVariable::GetVariable(kEditVariable))->SetValue(on); });
    Settle();
  }

  engine::TempContent content;
  Ptr<SceneObject> root;
  Ptr<ShipStandIn> ships;
};

TEST_F(BuildingDisplays, ABuildingStandsOnItsShipAtZMinus100AndGetsItsUid) {
  const Ref<Entity> sloop = Ship("Sloop", {10, 5, 0});
  const Ref<Entity> hut = Building(sloop, 1, {2, 1, 0});
  const Ref<Entity> elsewhere = Building(sloop, 1, {0, 0, 0}, {{DynamicPropertyCode::SCENE_TID, 78}});
  const Ref<Entity> nowhere = AddEntity(
      "Subject", {{DynamicPropertyCode::SHOW_IN_SCENE, true}, {DynamicPropertyCode::CAPSULE_RESOURCE_UID, 1}});
  OnWorker([&] { nowhere->Owner()->SetValue(sloop->Uid()); });
  int dirty = 0;
  const Subscription counting = BuildDisplayForIsometric::OnDirtyEvent.Subscribe([&] { ++dirty; });
  const auto display = Display();
  EXPECT_TRUE(display->IsLoading()) << "before its first population";
  Settle();

  const Ptr<SceneObject> object = Shown(display, hut->Uid());
  ASSERT_TRUE(object);
  EXPECT_TRUE(object->IsActive());
  EXPECT_EQ(object->GetTransform()->Position(), (Vec3{12, 6, -100}));
  EXPECT_EQ(display->EntityPositionMap().At(hut->Uid()), (Vec3{12, 6, -100}));
  EXPECT_EQ(Cast<Int64>(object->FindComponent<binding::DPStorageForInt64>()->Value())->Value(), hut->Uid());
  EXPECT_FALSE(Shown(display, elsewhere->Uid())) << "another scene's building";
  EXPECT_FALSE(Shown(display, nowhere->Uid())) << "no scene at all";
  EXPECT_EQ(Made("hut"), 1);
  EXPECT_EQ(dirty, 1);
  EXPECT_FALSE(display->IsLoading());

  // The ship moves: its buildings go with it.
  ships->OnPositionChangeEvent.Raise(sloop->Uid(), {-4, 1, 0});
  EXPECT_EQ(object->GetTransform()->Position(), (Vec3{-2, 2, -100}));
  EXPECT_EQ(display->EntityPositionMap().At(hut->Uid()), (Vec3{-2, 2, -100}));

  OnWorker([&] { hut->GetDynamicProperty<Boolean>(DynamicPropertyCode::SHOW_IN_SCENE)->SetValue(false); });
  Settle();
  EXPECT_FALSE(Shown(display, hut->Uid()));
  EXPECT_EQ(Made("hut"), 0) << "destroyed a frame later";
  EXPECT_EQ(dirty, 2);
}

TEST_F(BuildingDisplays, ADisplaySwitchedOffBeforeItsPopulationShowsNothing) {
  const Ref<Entity> sloop = Ship("Sloop", {10, 5, 0});
  const Ref<Entity> hut = Building(sloop, 1, {2, 1, 0});
  const auto display = Display();
  Settle();
  ASSERT_TRUE(Shown(display, hut->Uid()));
  display->SetState(false);
  display->SetState(true);   // populates at the end of the frame...
  display->SetState(false);  // ...which finds it off again
  Settle();
  EXPECT_EQ(display->EntityMap().Size(), 0u);
  const Ref<Entity> tower = Building(sloop, 2, {0, 0, 0});
  Settle();
  EXPECT_FALSE(Shown(display, tower->Uid())) << "nor hears of new buildings";
}

TEST_F(BuildingDisplays, AShowFlagGivenAfterTheBuildingShowsItAndIsWatched) {
  const Ref<Entity> sloop = Ship("Sloop", {10, 5, 0});
  const Ref<Entity> hut = AddEntity("Subject");
  OnWorker([&] {
    hut->Owner()->SetValue(sloop->Uid());
    sloop->Entities()->AddItem(Int64::New(hut->Uid()));
  });
  Set(hut, DynamicPropertyCode::SCENE_TID, 77);
  Set(hut, DynamicPropertyCode::CAPSULE_RESOURCE_UID, 1);
  Set(hut, DynamicPropertyCode::POSITION_IN_SCENE, Vec3{2, 1, 0});
  const auto display = Display();
  Settle();
  EXPECT_FALSE(Shown(display, hut->Uid())) << "no flag yet";

  Set(hut, DynamicPropertyCode::SHOW_IN_SCENE, true);
  Settle();
  const Ptr<SceneObject> object = Shown(display, hut->Uid());
  ASSERT_TRUE(object);
  EXPECT_EQ(object->GetTransform()->Position(), (Vec3{12, 6, -100}));
  OnWorker([&] { hut->GetDynamicProperty<Boolean>(DynamicPropertyCode::SHOW_IN_SCENE)->SetValue(false); });
  Settle();
  EXPECT_FALSE(Shown(display, hut->Uid())) << "the flag given later is watched as well";
}

TEST_F(BuildingDisplays, APositionStoredWithTheSceneOffsetIsPlacedWithoutItAndLogged) {
  const Ptr<SceneObject> scenes = SceneObject::Create("Scenes");
  scenes->AddComponent<SceneManager>([](SceneManager& made) { made.offset = {100, 0, 7}; });
  const Ref<Entity> sloop = Ship("Sloop", {0, 0, 0});
  struct Case {
    Vec3 stored, placed;
  };
  const Case cases[] = {
      {{49, 0, 0}, {49, 0, -100}},    // under half the offset: as stored
      {{102, 1, 0}, {2, 1, -100}},    // one offset too far out
      {{-98, -1, 0}, {2, -1, -100}},  // one offset too far the other way
  };
  std::vector<Ref<Entity>> huts;
  for (const Case& each : cases) huts.push_back(Building(sloop, 1, each.stored));
  const auto display = Display();
  ASSERT_TRUE(StepUntil([&] { return display->EntityMap().Size() == huts.size(); }));
  DestroyNow(scenes);  // it waits for its game's setup
  for (size_t i = 0; i < huts.size(); ++i) {
    const Ptr<SceneObject> object = Shown(display, huts[i]->Uid());
    ASSERT_TRUE(object) << i;
    EXPECT_EQ(object->GetTransform()->Position(), cases[i].placed) << i;
  }
  const std::vector<std::string> errors = TakeErrors();
  EXPECT_EQ(
      std::ranges::count_if(errors, [](const std::string& line) { return line.starts_with("建筑在船上位置异常"); }), 2);
}

TEST_F(BuildingDisplays, ABuildingRemovedWhileItsTemplateLoadsNeverShows) {
  const Ref<Entity> sloop = Ship("Sloop", {0, 0, 0});
  const auto display = Display();
  Settle();
  const Ref<Entity> hut = Building(sloop, 1, {});
  Step();
  ASSERT_TRUE(display->IsLoading()) << "a building of the main ship is loading";
  // Put away on this thread, so that it is heard before the template arrives.
  hut->GetDynamicProperty<Boolean>(DynamicPropertyCode::SHOW_IN_SCENE)->SetValue(false);
  Settle();
  EXPECT_FALSE(Shown(display, hut->Uid()));
  EXPECT_EQ(Made("hut"), 0);
  EXPECT_FALSE(display->IsLoading());
}

// A building whose template arrives while the ship's scene is put aside is finished all the same: the wait for its
// uid runs on the shared host, not on the display, and it stands, active and knowing its uid, once the scene is back.
TEST_F(BuildingDisplays, ABuildingArrivingWhileTheDisplayIsHiddenShowsOnceItIsBack) {
  const Ref<Entity> sloop = Ship("Sloop", {0, 0, 0});
  const auto display = Display();
  Settle();
  const Ref<Entity> hut = Building(sloop, 1, {});
  Step();
  root->SetActive(false);
  Settle();
  root->SetActive(true);
  Settle();
  const Ptr<SceneObject> object = Shown(display, hut->Uid());
  ASSERT_TRUE(object);
  EXPECT_TRUE(object->IsActive());
  EXPECT_EQ(Cast<Int64>(object->FindComponent<binding::DPStorageForInt64>()->Value())->Value(), hut->Uid());
  EXPECT_FALSE(display->IsLoading());
}

// Whether a building off the main ship is made at once is asked when its template arrives: build mode that has ended
// by then no longer puts it ahead of the thread manager's queues.
TEST_F(BuildingDisplays, WhetherABuildingIsMadeAtOnceIsAskedWhenItsTemplateArrives) {
  const Ref<Entity> raft = Ship("Raft", {0, 0, 0});
  const auto display = Display();
  Settle();
  SetEditing(true);
  std::vector<int32_t> paced;
  ThreadManager::Instance()->CheckIdle([&](int32_t scene) { return paced.push_back(scene), 0; });
  const Ref<Entity> hut = Building(raft, 1, {});
  Step();
  ASSERT_FALSE(Shown(display, hut->Uid())) << "asked for in build mode";
  // Ended on this thread, so that it is heard before the template arrives.
  As<Boolean>(GlobalVariable::GetVariable(kEditVariable))->SetValue(false);
  Settle();
  EXPECT_TRUE(Shown(display, hut->Uid()));
  EXPECT_THAT(paced, testing::Contains(root->GetScene()->Handle()));
}

TEST_F(BuildingDisplays, BuildModeKeepsRemovedObjectsForTheSameTemplateOnly) {
  const Ref<Entity> sloop = Ship("Sloop", {0, 0, 0});
  const Ref<Entity> first = Building(sloop, 1, {});
  const Ref<Entity> second = Building(sloop, 1, {1, 0, 0});
  const auto display = Display();
  Settle();
  const Ptr<SceneObject> kept = Shown(display, first->Uid());
  ASSERT_TRUE(kept);
  SetEditing(true);

  // Put away and back again: the same object, without a new load.
  const auto show = [&](Ptr<Entity> building, bool on) {
    OnWorker([&] { building->GetDynamicProperty<Boolean>(DynamicPropertyCode::SHOW_IN_SCENE)->SetValue(on); });
    Settle();
  };
  show(first, false);
  EXPECT_FALSE(Shown(display, first->Uid()));
  EXPECT_TRUE(display->EntityCacheMap().Contains(first->Uid()));
  EXPECT_FALSE(kept->IsActive());
  show(first, true);
  EXPECT_TRUE(Same(Shown(display, first->Uid()), kept));
  EXPECT_TRUE(kept->IsActive());
  EXPECT_EQ(Made("hut"), 2);

  // Another capsule while editing: the cached hut must not come back for the tower.
  OnWorker([&] { first->GetDynamicProperty<Int64>(DynamicPropertyCode::CAPSULE_RESOURCE_UID)->SetValue(2); });
  Settle();
  const Ptr<SceneObject> tower = Shown(display, first->Uid());
  ASSERT_TRUE(tower);
  EXPECT_TRUE(tower->Name().starts_with("tower")) << tower->Name();
  EXPECT_TRUE(tower->IsActive());

  // Build mode ends: what is still cached goes, one a frame.
  show(second, false);
  EXPECT_EQ(display->EntityCacheMap().Size(), 1u);
  SetEditing(false);
  EXPECT_TRUE(display->EntityCacheMap().Empty());
  EXPECT_EQ(Made("hut"), 0);
  EXPECT_EQ(Made("tower"), 1);
}

// What build mode kept goes one object a frame once it ends, and nothing goes while it is back on.
TEST_F(BuildingDisplays, BuildModeEndingDestroysTheKeptObjectsOneAFrame) {
  const Ref<Entity> sloop = Ship("Sloop", {0, 0, 0});
  std::vector<Ref<Entity>> huts;
  for (int i = 0; i < 3; ++i) huts.push_back(Building(sloop, 1, {static_cast<float>(i), 0, 0}));
  const auto display = Display();
  Settle();
  SetEditing(true);
  OnWorker([&] {
    for (const Ref<Entity>& hut : huts)
      hut->GetDynamicProperty<Boolean>(DynamicPropertyCode::SHOW_IN_SCENE)->SetValue(false);
  });
  Settle();
  ASSERT_EQ(display->EntityCacheMap().Size(), 3u);

  OnWorker([&] { As<Boolean>(GlobalVariable::GetVariable(kEditVariable))->SetValue(false); });
  for (int frames = 0; BuildDisplayForIsometric::Editing() && frames < 10; ++frames) Step();
  ASSERT_FALSE(BuildDisplayForIsometric::Editing());
  const size_t kept = display->EntityCacheMap().Size();
  ASSERT_GE(kept, 2u);
  Step();
  EXPECT_EQ(display->EntityCacheMap().Size(), kept - 1);
  Step();
  EXPECT_EQ(display->EntityCacheMap().Size(), kept - 2);
  Settle();
  EXPECT_TRUE(display->EntityCacheMap().Empty());
  EXPECT_EQ(Made("hut"), 0);
}

// The scenes stay loaded through the login screen. A display in them goes on following its switches: the build mode
// ends with its variable, which the next start declares again with its first value, and the next build mode and the
// next hide reach it. Once no display is left, a fresh start drops them, and nothing is being edited.
TEST_F(BuildingDisplays, AFreshStartEndsTheBuildModeAndADisplayThatOutlivesItFollowsTheNextLogin) {
  const Ref<Entity> sloop = Ship("Sloop", {0, 0, 0});
  const Ref<Entity> hut = Building(sloop, 1, {});
  const auto display = Display();
  Settle();
  const auto solid = [&] {
    const Ptr<SceneObject> object = Shown(display, hut->Uid());
    return object && object->FindComponent<Collider>()->Enabled();
  };
  ASSERT_TRUE(solid());
  const Ref<Boolean> edit = As<Boolean>(GlobalVariable::GetVariable(kEditVariable));
  SetEditing(true);
  ASSERT_TRUE(BuildDisplayForIsometric::Editing());

  base::FreshStart::Raise();
  GlobalVariable::Declare(kEditVariable, edit);  // as the variables' component does with its own
  SetEditing(false);
  EXPECT_FALSE(BuildDisplayForIsometric::Editing());
  SetEditing(true);
  EXPECT_TRUE(BuildDisplayForIsometric::Editing()) << "the next login's build mode";
  SetEditing(false);
  OnWorker([&] { BuildDisplayForIsometric::EntityStateMap()->SetItem(hut->Uid(), false); });
  Settle();
  EXPECT_FALSE(solid()) << "the next login's hide";

  SetEditing(true);
  DestroyNow(display->Owner());
  base::FreshStart::Raise();
  EXPECT_FALSE(BuildDisplayForIsometric::Editing());
  EXPECT_FALSE(BuildDisplayForIsometric::EntityStateMap()->GetItem(hut->Uid())) << "no display keeps the entries";
}

TEST_F(BuildingDisplays, BuildingsOffTheMainShipWaitForTheViewAndDoNotHoldTheLoading) {
  const Ref<Entity> raft = Ship("Raft", {500, 500, 0});
  const Ref<Entity> hut = Building(raft, 1, {});
  const auto display = Display();
  Settle();
  EXPECT_FALSE(display->IsLoading());
  EXPECT_FALSE(Shown(display, hut->Uid()));
  EXPECT_TRUE(display->InviewCheckSet().Contains(hut->Uid())) << "out of view";

  const std::vector<Uid> only{hut->Uid()};
  display->AddOnlyShowEntities(only);
  Settle();
  EXPECT_TRUE(Shown(display, hut->Uid())) << "named by the only-show filter: loaded regardless of view";
  display->ClearOnlyShowEntities();

  OnWorker([&] { hut->GetDynamicProperty<Boolean>(DynamicPropertyCode::SHOW_IN_SCENE)->SetValue(false); });
  Settle();
  const Ref<Entity> other = Building(raft, 1, {});
  Settle();
  OnWorker([&] { other->GetDynamicProperty<Boolean>(DynamicPropertyCode::SHOW_IN_SCENE)->SetValue(false); });
  Settle();
  EXPECT_TRUE(display->InviewCheckSet().Contains(other->Uid())) << "put away, it still waits for the view";
  OnWorker([&] { Manager().RemoveEntity(other->Uid()); });
  Settle();
  EXPECT_FALSE(display->InviewCheckSet().Contains(other->Uid())) << "a deleted entity leaves the deferred set";
}

TEST_F(BuildingDisplays, AShipShownAgainShowsWhatItStillHolds) {
  const Ref<Entity> sloop = Ship("Sloop", {0, 0, 0});
  const Ref<Entity> first = Building(sloop, 1, {});
  const Ref<Entity> second = Building(sloop, 1, {1, 0, 0});
  const auto display = Display();
  Settle();
  const auto solid = [&](Ptr<Entity> building) {
    const Ptr<SceneObject> object = Shown(display, building->Uid());
    return object && object->FindComponent<Collider>()->Enabled();
  };
  ASSERT_TRUE(solid(first) && solid(second));
  const auto showShip = [&](bool on) {
    OnWorker([&] { BuildDisplayForIsometric::EntityStateMap()->GetItem(sloop->Uid())->SetValue(on); });
    Settle();
  };
  showShip(false);
  EXPECT_FALSE(solid(second));

  // The first held building is put away while the ship is hidden: it goes, and the second still comes back.
  OnWorker([&] { first->GetDynamicProperty<Boolean>(DynamicPropertyCode::SHOW_IN_SCENE)->SetValue(false); });
  Settle();
  showShip(true);
  EXPECT_FALSE(Shown(display, first->Uid()));
  EXPECT_TRUE(solid(second));
}

// Build mode's end shows every building that is to be shown, whatever its state entry; what such a building holds
// then comes by its own entries.
TEST_F(BuildingDisplays, ABuildingShownWhenBuildModeEndsBringsWhatItHoldsByTheirOwnState) {
  const Ref<Entity> sloop = Ship("Sloop", {0, 0, 0});
  const Ref<Entity> hall = Building(sloop, 1, {});
  ships->Show(hall->Uid(), SceneObject::Create("Hall"));
  const Ref<Entity> shed = Building(hall, 2, {});
  OnWorker([&] { BuildDisplayForIsometric::EntityStateMap()->SetItem(hall->Uid(), Boolean::New(false)); });
  const auto display = Display();
  Settle();
  ASSERT_FALSE(Shown(display, hall->Uid()));
  const Ptr<SceneObject> standing = Shown(display, shed->Uid());
  ASSERT_TRUE(standing);

  SetEditing(true);
  SetEditing(false);
  EXPECT_TRUE(Shown(display, hall->Uid()));
  EXPECT_TRUE(Same(Shown(display, shed->Uid()), standing)) << "its own entry is true: it stays as it stood";
  EXPECT_EQ(Made("tower"), 1);
}

TEST_F(BuildingDisplays, AHutBesideABuffBuildingIsCountedOnceAndNotOverAHigherCount) {
  const Ref<Entity> sloop = Ship("Sloop", {0, 0, 0});
  const Ref<Entity> buff = AddEntity("BuffHut");
  OnWorker([&] { buff->Owner()->SetValue(sloop->Uid()); });
  const auto near = [&](std::optional<int64_t> set = {}) {
    return OnWorker([&] {
      const Ref<Int64> counter = TaskCounterManager::Instance()->GetCounter(Id("HutNearBuff"));
      if (set) {
        TransactionScope transaction;
        counter->SetValue(*set);
        transaction.Commit(/*requireSync=*/false);
      }
      return counter->Value();
    });
  };
  near(3);
  Building(sloop, 1, {});
  Display();
  Settle();
  EXPECT_EQ(near(), 3);
  near(0);
  Building(sloop, 1, {1, 0, 0});
  Settle();
  EXPECT_EQ(near(), 1) << "a count above 0 was passed over, not noted";
  near(0);
  Building(sloop, 1, {2, 0, 0});
  Settle();
  EXPECT_EQ(near(), 0) << "once a display life";
}

TEST_F(BuildingDisplays, EachSideShowsOnlyItsOwnBuildings) {
  const Ref<Entity> sloop = Ship("Sloop", {0, 0, 0});
  const Ref<Entity> own = Building(sloop, 1, {});
  const Ref<Entity> theirs = Building(sloop, 2, {});
  OtherPlayerDisplayManager::EntityUidSet.Add(theirs->Uid());
  const auto ordinary = Display();
  const auto other = Display(true);
  Settle();
  EXPECT_TRUE(Shown(ordinary, own->Uid()));
  EXPECT_FALSE(Shown(ordinary, theirs->Uid()));
  EXPECT_TRUE(Shown(other, theirs->Uid()));
  EXPECT_FALSE(Shown(other, own->Uid()));
  EXPECT_EQ(BuildDisplayForIsometric::Instances().size(), 1u);

  other->SetState(false);
  EXPECT_FALSE(other->IsLoading());
  EXPECT_TRUE(other->EntityMap().Empty());
  Settle();
  EXPECT_EQ(Made("tower"), 0) << "another player's objects go with the tear-down";
  other->SetState(true);
  Settle();
  EXPECT_TRUE(Shown(other, theirs->Uid())) << "switched on again";
}

// Off the main ship, our buildings wait for the view in the current scene only; another player's are made at once
// wherever the scene is, and their display is loaded only once they are.
TEST_F(BuildingDisplays, OutsideTheCurrentSceneOnlyAnotherPlayersBuildingsOffTheMainShipAreMade) {
  SceneManager::SetCurrentScene(0);
  const Ref<Entity> raft = Ship("Raft", {0, 0, 0});
  const Ref<Entity> own = Building(raft, 1, {});
  const Ref<Entity> theirs = Building(raft, 2, {});
  OtherPlayerDisplayManager::EntityUidSet.Add(theirs->Uid());
  const auto ordinary = Display();
  const auto other = Display(true);
  ASSERT_TRUE(StepUntil([&] { return !other->IsLoading(); }));
  EXPECT_TRUE(Shown(other, theirs->Uid()));
  Settle();
  EXPECT_FALSE(Shown(ordinary, own->Uid()));
  EXPECT_TRUE(ordinary->InviewCheckSet().Contains(own->Uid()));
}

TEST_F(BuildingDisplays, ABuffBuildingCountsOnlyTheBuildingsOfItsOwnShip) {
  const Ref<Entity> sloop = Ship("Sloop", {0, 0, 0});
  const Ref<Entity> raft = Ship("Raft", {0, 0, 0});
  const Ref<Entity> hut = Building(raft, 1, {});
  const auto display = Display();
  Settle();
  ASSERT_TRUE(Shown(display, hut->Uid()));
  Building(sloop, 2, {}, {}, "BuffHut");
  Settle();
  EXPECT_EQ(OnWorker([&] { return TaskCounterManager::Instance()->GetCounter(Id("HutNearBuff"))->Value(); }), 0)
      << "the hut stands on another ship";
}

TEST_F(BuildingDisplays, ABuildingWaitingForTheViewShowsOnceItsShipComesIntoView) {
  const Ref<Entity> raft = Ship("Raft", {500, 500, 0});
  const Ref<Entity> hut = Building(raft, 1, {});
  const auto display = Display();
  Settle();
  ASSERT_TRUE(display->InviewCheckSet().Contains(hut->Uid()));
  ships->EntityMap().Find(raft->Uid())->Get()->GetTransform()->SetPosition({});
  Settle();
  EXPECT_TRUE(Shown(display, hut->Uid())) << "in view";
  EXPECT_FALSE(display->InviewCheckSet().Contains(hut->Uid()));
}

// A building whose ship has no object yet is tried again each frame, on the main ship or off it, and stands on the
// ship once it is placed.
TEST_F(BuildingDisplays, ABuildingWhoseShipIsNotYetPlacedShowsOnceItIs) {
  struct Case {
    const char* model;
    Vec3 ship, stored, placed;
  };
  // Off the main ship it is made only in view, which is near the origin here.
  for (const Case& each : {Case{"Sloop", {1, 1, 0}, {2, 1, 0}, {3, 2, -100}}, Case{"Raft", {}, {}, {0, 0, -100}}}) {
    const Ref<Entity> ship = AddEntity("Subject", {{DynamicPropertyCode::F_SHIP_TID, Id(each.model)}});
    const Ref<Entity> hut = Building(ship, 1, each.stored);
    const auto display = Display();
    Step(5);  // it tries again each frame: nothing settles
    EXPECT_FALSE(Shown(display, hut->Uid())) << each.model;
    const Ptr<SceneObject> object = SceneObject::Create("Ship");
    object->GetTransform()->SetPosition(each.ship);
    ships->Show(ship->Uid(), object);
    Settle();
    const Ptr<SceneObject> shown = Shown(display, hut->Uid());
    ASSERT_TRUE(shown) << each.model;
    EXPECT_EQ(shown->GetTransform()->Position(), each.placed) << each.model;
    DestroyNow(display);
  }
}

// A ship that goes while its building's template loads takes the half-made building with it.
TEST_F(BuildingDisplays, ABuildingWhoseShipGoesWhileItLoadsIsNotLeftBehind) {
  const Ref<Entity> sloop = Ship("Sloop", {0, 0, 0});
  const auto display = Display();
  Settle();
  const Ref<Entity> hut = Building(sloop, 1, {});
  Step();
  ASSERT_TRUE(display->IsLoading());
  DestroyNow(ships->EntityMap().Find(sloop->Uid())->Get());
  Settle();
  EXPECT_FALSE(Shown(display, hut->Uid()));
  EXPECT_EQ(Made("hut"), 0);
  EXPECT_FALSE(display->IsLoading());
}

}  // namespace
}  // namespace project
