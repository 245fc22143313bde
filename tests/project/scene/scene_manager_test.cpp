#include <future>

#include "base/object/scope_exit.h"
#include "base/system/clock.h"
#include "base/system/fresh_start.h"
#include "binding/renderer/scene_load.h"
#include "display/camera/camera_brain.h"
#include "display/camera/virtual_camera.h"
#include "display/navigation/navigation_modifier.h"
#include "display/render/components/camera.h"
#include "orvanta/thread/thread_manager.h"
#include "project/common.h"
#include "project/scene/other_player_display_manager.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "project/ui/main_form_visible_manager.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/structure/task_utility.h"
#include "support/orvanta/memory_tasks.h"
#include "support/project/scene_world.h"

namespace project {
namespace {

using testing::ElementsAre;
using SceneChoice = SceneWorldTest;

TEST_F(SceneChoice, ANewRoleArrivesAboardAndGoesAshoreAndBack) {
  Boot();
  Settle(SceneCode::SHIP);
  EXPECT_EQ(Manager()->OtherSceneId(), kShore);
  EXPECT_TRUE(Shown("ship.scene"));
  EXPECT_EQ(SceneManager::CurrentScene(), Scene::FindByPath("ship.scene")->Handle());
  EXPECT_EQ(SceneManager::GetSceneTid("shore.scene"), kShore);
  EXPECT_EQ(SceneManager::GetSceneTid("nowhere.scene"), 0);
  EXPECT_TRUE(SceneManager::ReportGameLoaded());

  // The counterpart is preloaded aside, with its player switched off.
  StepUntil([] { return Scene::FindByPath("shore.scene") && !Manager()->IsLoading(); });
  Step(5);
  EXPECT_FALSE(Shown("shore.scene"));
  EXPECT_TRUE(Counts("ship.scene"));
  EXPECT_FALSE(Counts("shore.scene")) << "only the current scene shapes a build";
  EXPECT_EQ(Manager()->GetOffset(Scene::FindByPath("shore.scene")->Handle()), (Vec3{-100, 0, 0}));
  EXPECT_EQ(Manager()->GetOffset(Scene::FindByPath("ship.scene")->Handle()), Vec3{});
  // The tilemap layers see the same scenes through the manager.
  ASSERT_NE(TilemapColliderCombine2D::CurrentSceneOf, nullptr);
  ASSERT_NE(TilemapColliderCombine2D::SceneOffsetOf, nullptr);
  EXPECT_EQ(TilemapColliderCombine2D::SceneChangeEvent, &SceneManager::SceneChange);
  EXPECT_EQ(TilemapColliderCombine2D::CurrentSceneOf(), SceneManager::CurrentScene());
  EXPECT_EQ(TilemapColliderCombine2D::SceneOffsetOf(Scene::FindByPath("shore.scene")->Handle()), (Vec3{-100, 0, 0}));
  EXPECT_TRUE(SceneManager::IsShipSceneHandle(Scene::FindByPath("ship.scene")->Handle()));
  EXPECT_FALSE(SceneManager::IsShipSceneHandle(Scene::FindByPath("shore.scene")->Handle()));

  std::vector<std::string> ran;
  SceneManager::Exit([&] { ran.push_back("ashore"); });
  Settle(kShore);
  EXPECT_THAT(ran, ElementsAre("ashore"));
  EXPECT_TRUE(Shown("shore.scene"));
  EXPECT_FALSE(Shown("ship.scene"));
  EXPECT_TRUE(Counts("shore.scene") && !Counts("ship.scene"));
  EXPECT_EQ(Manager()->GetOffset(Scene::FindByPath("shore.scene")->Handle()), Vec3{}) << "restored on arrival";
  EXPECT_TRUE(SceneManager::IsShipSceneHandle(Scene::FindByPath("ship.scene")->Handle())) << "also when not current";

  SceneManager::Enter([&] { ran.push_back("aboard"); });
  Settle(SceneCode::SHIP);
  EXPECT_THAT(ran, ElementsAre("ashore", "aboard"));
  EXPECT_TRUE(Shown("ship.scene"));
  EXPECT_THAT(events, testing::Contains(Format("change {0}", kShore)));
}

// Work for the manager's own scene comes first, then the current scene's, and that of the scenes aside last.
TEST_F(SceneChoice, TheWorkerTakesTheOwnSceneFirstThenTheCurrentOneThenTheOthers) {
  Boot();
  Settle(SceneCode::SHIP);
  StepUntil([] { return Scene::FindByPath("shore.scene") && !Manager()->IsLoading(); });
  const int32_t own = SceneManager::OwnScene(), ship = SceneManager::CurrentScene();
  const int32_t shore = Scene::FindByPath("shore.scene")->Handle();
  ASSERT_TRUE(own != ship && own != shore);
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  std::promise<void> held, released;
  threads->Do(nullptr, [&held, wait = released.get_future().share()] { held.set_value(), wait.wait(); }, "hold");
  held.get_future().wait();
  std::vector<std::string> ran;  // by the worker alone, one item after another
  for (const auto& [scene, name] : {std::pair{shore, "shore"}, std::pair{ship, "ship"}, std::pair{own, "own"}}) {
    threads->Do(nullptr, [&ran, name] { ran.push_back(name); }, scene, "");
  }
  released.set_value();
  ASSERT_TRUE(threads->WaitForWorker(std::chrono::seconds(60)));
  EXPECT_THAT(ran, ElementsAre("own", "ship", "shore"));
}

// The scene table names each scene by its asset id, while a loaded scene goes by its path: both find its tid.
TEST_F(SceneChoice, ASceneIsKnownByItsAssetIdAndByItsPath) {
  content.Write("asset_ids.json", R"({"stone.scene": "rock.scene"})");
  content.Write("stone.scene", R"({"objects": {}})");
  Boot();
  Settle(SceneCode::SHIP);
  EXPECT_EQ(SceneManager::GetSceneTid("rock.scene"), 56);
  EXPECT_EQ(SceneManager::GetSceneTid("stone.scene"), 56);
}

TEST_F(SceneChoice, ALargeBackgroundSceneHandsAllItsWakeUpsOverAtOnce) {
  // 2,000 props behind the ship, each woken by a call of its own. The worker manager's budget is what spreads the calls
  // over frames, and the test's clock stands still, so it sets them no limit: all of them wake in one frame.
  std::string objects = R"("Marker": {"components": {"SceneTid": {"sceneTid": 51}}},
      "Hero": {"components": {"ScenePlayerStub": {}}})";
  for (int block = 0; block < 20; ++block) {
    std::string children;
    for (int leaf = 0; leaf < 99; ++leaf) children += Format(R"({0}"Prop{1}": {{}})", leaf == 0 ? "" : ",", leaf);
    objects += Format(R"(, "Block{0}": {{"children": {{{1}}}}})", block, children);
  }
  content.Write("shore.scene", "{\"objects\": {" + objects + "}}");
  Boot();
  // The calls are the main thread's alone: none of them waits for the worker.
  const auto onWorker = std::make_shared<std::atomic<int>>(0);
  const Subscription counted = ThreadManager::Instance()->WorkDoOverEvent.Subscribe([onWorker](std::string_view tag) {
    if (tag == "SceneManager.DoLoadCompleted") ++*onWorker;
  });
  const auto awake = [] {
    const Ptr<Scene> shore = Scene::FindByPath("shore.scene");
    size_t count = 0;
    for (const Ptr<SceneObject>& root : shore ? shore->Roots() : std::vector<Ptr<SceneObject>>()) {
      if (!root->Name().starts_with("Block")) continue;
      count += root->IsActive();
      for (const Ref<SceneObject>& prop : root->ChildrenView()) count += prop->IsActive();
    }
    return count;
  };
  std::vector<size_t> woken;
  StepUntil([&] {
    if (const size_t now = awake(); now > 0 && (woken.empty() || now != woken.back())) woken.push_back(now);
    return awake() == 2'000 && !Manager()->IsLoading() && !Transition::IsLoading;
  });
  EXPECT_THAT(woken, ElementsAre(2'000));
  EXPECT_EQ(onWorker->load(), 0);
  EXPECT_FALSE(Shown("shore.scene"));
}

/// A prop that takes a millisecond of game time to switch off. It carries its scene's marker, so that it wakes with the
/// scene and is switched off by the staged activation rather than before it wakes.
class HeavyToSwitchOff : public Component {
  REFLECTED(HeavyToSwitchOff);

 public:
  static inline int switchedOff = 0;

 private:
  void OnDisabled() override {
    ++switchedOff;
    Clock::AdvanceMilliseconds(1);
  }
};
DESCRIBE(HeavyToSwitchOff, "Tests");

TEST_F(SceneChoice, SwitchingOffYieldsAFrameOnceFiveMillisecondsHavePassedAndStartsASliceAtEachRoot) {
  // Switching a root off switches off its props with it, a millisecond each: the yard's 6 end its slice, and each shed
  // of 3 starts a slice of its own.
  const auto root = [](const char* name, int props) {
    std::string children;
    for (int i = 0; i < props; ++i) {
      children +=
          Format(R"({0}"{1}{2}": {{"components": {{"SceneTid": {{"sceneTid": 51}}, "HeavyToSwitchOff": {{}}}}}})",
                 i == 0 ? "" : ",", name, i);
    }
    return Format(R"(, "{0}": {{"children": {{{1}}}}})", name, children);
  };
  content.Write("shore.scene", R"({"objects": {"Marker": {"components": {"SceneTid": {"sceneTid": 51}}},
      "Hero": {"components": {"ScenePlayerStub": {}}})" +
                                   root("Yard", 6) + root("ShedA", 3) + root("ShedB", 3) + root("ShedC", 3) + "}}");
  HeavyToSwitchOff::switchedOff = 0;
  Boot();
  std::vector<int> byFrame;
  StepUntil([&] {
    if (const int now = HeavyToSwitchOff::switchedOff; now > 0 && (byFrame.empty() || now != byFrame.back())) {
      byFrame.push_back(now);
    }
    return Scene::FindByPath("shore.scene") && !Manager()->IsLoading() && !Transition::IsLoading;
  });
  EXPECT_THAT(byFrame, ElementsAre(6, 15));
}

TEST_F(SceneChoice, CallbacksAddedWhileCallbacksOrHandlersRunWaitForTheNextChange) {
  Boot();
  Settle(SceneCode::SHIP);
  std::vector<std::string> ran;
  const Subscription late = SceneManager::SceneChange.Subscribe([&] {
    if (ran.size() == 3) SceneManager::Enter([&] { ran.push_back("from a handler"); });
  });
  SceneManager::Exit([&] {
    ran.push_back("ashore");
    SceneManager::Exit([&] { ran.push_back("from a callback"); });
  });
  Settle(kShore);
  EXPECT_THAT(ran, ElementsAre("ashore"));
  SceneManager::Enter([&] { ran.push_back("aboard"); });
  Settle(SceneCode::SHIP);
  EXPECT_THAT(ran, ElementsAre("ashore", "from a callback", "aboard"));
  SceneManager::Exit({});
  Settle(kShore);
  EXPECT_THAT(ran, ElementsAre("ashore", "from a callback", "aboard", "from a handler"));
}

TEST_F(SceneChoice, FollowsTheGameStateAndHoldsStillWhileDelayed) {
  Boot();
  Settle(SceneCode::SHIP);
  SetProperty<Boolean>(DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD, false);
  Cast<Boolean>(GlobalVariable::GetVariable(kDelay))->SetValue(true);
  SetProperty<Int64>(DynamicPropertyCode::G_ISLAND, int64_t{2});
  Step(5);
  EXPECT_EQ(Manager()->TargetSceneId(), SceneCode::SHIP) << "delayed";
  Cast<Boolean>(GlobalVariable::GetVariable(kDelay))->SetValue(false);
  Settle(kCove);
  EXPECT_TRUE(Shown("cove.scene"));
  EXPECT_FALSE(Manager()->IsGuide()) << "an island is no guide";
  EXPECT_EQ(Manager()->OtherSceneId(), kCove);

  SetProperty<Int64>(DynamicPropertyCode::G_INDOOR_SCENE_TID, int64_t{kShore});
  Step(5);
  EXPECT_EQ(Manager()->TargetSceneId(), kCove) << "an indoor value that disagrees with the target moves nobody";
}

TEST_F(SceneChoice, ASwitchedOffManagerDoesNotFollowTheGameState) {
  Boot();
  Settle(SceneCode::SHIP);
  SetProperty<Boolean>(DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD, false);
  Manager()->SetEnabled(false);
  SetProperty<Int64>(DynamicPropertyCode::G_ISLAND, int64_t{2});
  Step(5);
  EXPECT_EQ(Manager()->TargetSceneId(), SceneCode::SHIP);
  Manager()->SetEnabled(true);
}

// The worker writes the indoor scene twice before the main thread hears of the first write: the first one agrees with
// the target, and it is what the change carries that counts.
TEST_F(SceneChoice, AnIndoorChangeIsJudgedByTheValueItCarries) {
  Boot();
  Settle(SceneCode::SHIP);
  SetProperty<Boolean>(DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD, false);
  SceneManager::Exit({});
  Settle(kShore);
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  threads->Do(
      nullptr,
      [] {
        SetProperty<Boolean>(DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD, true);
        SetProperty<Int64>(DynamicPropertyCode::G_INDOOR_SCENE_TID, int64_t{kShore});
        SetProperty<Int64>(DynamicPropertyCode::G_INDOOR_SCENE_TID, int64_t{0});
      },
      "indoor");
  ASSERT_TRUE(threads->WaitForWorker(std::chrono::seconds(60)));
  Settle(SceneCode::SHIP);
  EXPECT_EQ(Manager()->TargetSceneId(), SceneCode::SHIP);
}

TEST_F(SceneChoice, ADungeonSendsThePlayerBackWhereItWentIn) {
  Boot();
  Settle(SceneCode::SHIP);
  SetProperty<Boolean>(DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD, false);
  SceneManager::Exit({});
  Settle(kShore);
  PlayerOf("shore.scene")->GetTransform()->SetPosition({3, 2, 0});

  SetProperty<Int64>(DynamicPropertyCode::G_DUNGEON, int64_t{7});
  Settle(57);
  SetProperty<Int64>(DynamicPropertyCode::G_ISLAND, int64_t{2});
  Step(3);
  EXPECT_EQ(Manager()->TargetSceneId(), 57) << "inside a dungeon only the dungeon moves the player";
  SetProperty<Int64>(DynamicPropertyCode::G_ISLAND, int64_t{1});

  SetProperty<Int64>(DynamicPropertyCode::G_DUNGEON, int64_t{0});
  Settle(kShore);
  EXPECT_EQ(PlayerOf("shore.scene")->GetTransform()->Position(), (Vec3{3, 2, 0})) << "the island came back fresh";
}

TEST_F(SceneChoice, AnIslandsPlayerTakenOutAgainIsNotPutAwayOnTheWay) {
  Boot();
  Settle(SceneCode::SHIP);
  SceneManager::Exit({});
  Settle(kShore);
  const Ptr<ScenePlayerStub> shore = Cast<ScenePlayerStub>(PlayerOf("shore.scene"));
  ASSERT_TRUE(shore);
  SceneManager::Enter({});
  Settle(SceneCode::SHIP);
  const int saves = shore->saves;
  EXPECT_GT(saves, 0) << "put away aboard";
  // Back ashore the island's player is the one kept: putting it away again would save its last position over.
  SceneManager::Exit({});
  Settle(kShore);
  EXPECT_EQ(shore->saves, saves);
  EXPECT_TRUE(Shown("shore.scene"));
}

TEST_F(SceneChoice, APlayerTakenBackWhileItsTreeStillHoldsItIsNotPutAway) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<ScenePlayerStub> ship = Cast<ScenePlayerStub>(PlayerOf("ship.scene"));
  ASSERT_TRUE(ship);
  ship->treeHolds = true;
  SceneManager::Exit({});
  Settle(kShore);
  const int saves = ship->saves;
  SceneManager::Enter({});
  Settle(SceneCode::SHIP);
  ship->treeHolds = false;
  Step(3);
  EXPECT_EQ(ship->saves, saves) << "the put-away that waited for its tree is called off";
  EXPECT_TRUE(Shown("ship.scene"));
}

TEST_F(SceneChoice, ABackgroundPlayerIsPutAwayOnlyOnceItHasStarted) {
  // The shore's player sits, switched off, below its root: the root wakes before the player is listed.
  content.Write("shore.scene", Format(R"({{"objects": {{"Marker": {{"components": {{"SceneTid": {{"sceneTid": {0}}}}}}},
      "Ground": {{"components": {{"NavMeshModifier": {{}}}}}},
      "Hero": {{"children": {{"Body": {{"active": false,
        "components": {{"ScenePlayerStub": {{"shownByParent": true}}}}}}}}}}}}}})",
                                      kShore));
  Boot();
  // Not settled: the shore's staging holds the manager loading until its player starts.
  StepUntil([] { return Scene::FindByPath("shore.scene") && !Transition::IsLoading; });
  Step(30);
  const Ptr<SceneObject> hero = Scene::FindByPath("shore.scene")->Roots()[2];
  ASSERT_EQ(hero->Name(), "Hero");
  ASSERT_FALSE(PlayerOf("shore.scene"));
  EXPECT_TRUE(hero->IsActive()) << "a player not yet started is left alone";
  EXPECT_TRUE(Manager()->IsLoading());

  hero->Children()[0]->SetActive(true);
  StepUntil([] { return !Manager()->IsLoading(); });
  EXPECT_FALSE(hero->IsActive()) << "put away once listed";
  EXPECT_EQ(Cast<ScenePlayerStub>(PlayerOf("shore.scene"))->saves, 1);
}

TEST_F(SceneChoice, BadInputLogsOneLineNamingItAndChangesNothing) {
  Boot();
  Settle(SceneCode::SHIP);
  const std::string before = Format("{0} {1}", Manager()->TargetSceneId(), Manager()->OtherSceneId());
  const auto state = [] { return Format("{0} {1}", Manager()->TargetSceneId(), Manager()->OtherSceneId()); };

  TakeLog();
  Manager()->DoLoadScene(kGhost);
  Step(3);
  EXPECT_THAT(TakeLog(), ElementsAre(testing::HasSubstr("ghost.scene")));
  EXPECT_EQ(state(), before);

  Manager()->DoLoadScene(999);
  EXPECT_THAT(TakeLog(), ElementsAre(testing::HasSubstr("999")));
  EXPECT_EQ(state(), before);

  SetProperty<Boolean>(DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD, false);
  SetProperty<Int64>(DynamicPropertyCode::G_ISLAND, int64_t{9});
  Step(2);
  EXPECT_THAT(TakeLog(), ElementsAre(testing::HasSubstr("9")));
  EXPECT_EQ(Manager()->TargetSceneId(), SceneCode::SHIP);

  // A scene without a player keeps the screen covered, and says so once.
  Manager()->DoLoadScene(kEmpty);
  StepSeconds(2);
  EXPECT_THAT(TakeLog(), ElementsAre(testing::HasSubstr("empty.scene")));
  EXPECT_TRUE(Transition::IsLoading);
}

TEST_F(SceneChoice, ASceneWithoutAMarkerIsNamedInTheLog) {
  Boot();
  Settle(SceneCode::SHIP);
  TakeLog();
  Manager()->DoLoadScene(kUnmarked);
  Settle(kUnmarked);
  EXPECT_THAT(TakeLog(), testing::Contains(testing::HasSubstr("unmarked.scene")));
  EXPECT_TRUE(Shown("unmarked.scene"));
}

TEST_F(SceneChoice, APlayerOffSafeGroundIsLetGoAfterFiveSecondsWithAnException) {
  Boot();
  Settle(SceneCode::SHIP);
  TakeLog();
  Manager()->DoLoadScene(56);
  StepSeconds(4);
  EXPECT_TRUE(Transition::IsLoading);
  EXPECT_GE(Cast<ScenePlayerStub>(PlayerOf("rock.scene"))->resets, 1);
  EXPECT_THAT(TakeLog(), testing::IsEmpty());
  Settle(56);
  EXPECT_THAT(TakeLog(), ElementsAre(testing::HasSubstr("rock.scene")));

  // The next change times its own wait.
  Manager()->DoLoadScene(kShore);
  Settle(kShore);
  Manager()->DoLoadScene(56);
  StepSeconds(3);
  EXPECT_THAT(TakeLog(), testing::IsEmpty());
  EXPECT_TRUE(Transition::IsLoading);
}

TEST_F(SceneChoice, ALandingKeepsThePlayerHiddenAndOutOfControlUntilItIsShownAgain) {
  Boot();
  Settle(SceneCode::SHIP);
  const auto boat = LandingBoatManager::Instance();
  const auto control = PlayerControlManager::Instance();
  int changes = 0;
  const Subscription counted = boat->LandingSceneChanged.Subscribe([&] { ++changes; });
  const auto shipHero = Cast<ScenePlayerStub>(PlayerOf("ship.scene"));

  boat->Landing();
  boat->Landing();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(boat->LandingStartSceneId(), SceneCode::SHIP);
  EXPECT_EQ(boat->LandingSceneId(), kShore);
  EXPECT_FALSE(shipHero->rendered || control->IsAllowOperation());
  EXPECT_FALSE(boat->LandingArrive(kShore)) << "the boat has not left yet";
  control->AllowOperation();
  EXPECT_FALSE(control->IsAllowOperation()) << "nobody gives control back during a landing";

  std::vector<std::pair<std::string, Vec3>> placed;
  binding::DRSceneLoad::LoadSceneSuccess = [&](const std::string& path, Vec3 at) { placed.emplace_back(path, at); };
  const ScopeExit forget([] { binding::DRSceneLoad::LoadSceneSuccess = nullptr; });
  boat->LandingPrepareComplete(Vec3{3, 4, 0});
  EXPECT_TRUE(placed.empty()) << "not before the change";
  Settle(kShore);
  EXPECT_THAT(placed, ElementsAre(testing::Pair("shore.scene", Vec3{3, 4, 0}))) << "the new scene's player goes there";
  const auto shoreHero = Cast<ScenePlayerStub>(PlayerOf("shore.scene"));
  EXPECT_FALSE(shoreHero->rendered);
  EXPECT_TRUE(boat->LandingArrive(kShore));
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(control->IsAllowOperation());
  shoreHero->SetRenderState(true);
  EXPECT_TRUE(control->IsAllowOperation());

  // And back aboard, with no place to put the player.
  boat->Landing();
  EXPECT_EQ(boat->LandingSceneId(), SceneCode::SHIP);
  boat->LandingPrepareComplete(std::nullopt);
  Settle(SceneCode::SHIP);
  EXPECT_TRUE(Shown("ship.scene"));
  EXPECT_TRUE(boat->LandingArrive(SceneCode::SHIP));
  EXPECT_EQ(placed.size(), 1u);
}

// A lost login in the middle of a landing takes the boat with its scene: the next login must not find the landing
// still under way, holding the player out of control and refusing every landing after it.
TEST_F(SceneChoice, AFreshStartEndsALandingThatCouldNoLongerArrive) {
  Boot();
  Settle(SceneCode::SHIP);
  const auto boat = LandingBoatManager::Instance();
  const auto control = PlayerControlManager::Instance();
  int changes = 0;
  const Subscription counted = boat->LandingSceneChanged.Subscribe([&] { ++changes; });
  boat->Landing();
  ASSERT_EQ(boat->LandingSceneId(), kShore);

  base::FreshStart::Raise();
  EXPECT_EQ(boat->LandingSceneId(), 0);
  EXPECT_EQ(boat->LandingStartSceneId(), 0);
  EXPECT_EQ(changes, 2) << "the screens hear that it has ended";
  control->AllowOperation();
  EXPECT_TRUE(control->IsAllowOperation()) << "no landing holds control back";
  base::FreshStart::Raise();
  EXPECT_EQ(changes, 2) << "nothing to end";
  boat->Landing();
  EXPECT_EQ(boat->LandingSceneId(), kShore) << "the next landing starts";
}

// The scenes stay loaded through the login screen, so the next login may load none: what held the player still in
// the last one, a landing or a talk, goes with it, and must not keep the player from moving.
TEST_F(SceneChoice, AFreshStartGivesThePlayerControlBackForALoginThatLoadsNoScene) {
  Boot();
  Settle(SceneCode::SHIP);
  const auto control = PlayerControlManager::Instance();
  const std::pair<std::string_view, std::function<void()>> holds[] = {
      {"a landing", [] { LandingBoatManager::Instance()->Landing(); }},
      {"a talk", [&] { control->ForbidOperation(); }},
  };
  for (const auto& [hold, start] : holds) {
    start();
    ASSERT_FALSE(control->IsAllowOperation()) << hold;
    base::FreshStart::Raise();
    LogIn();
    Settle(SceneCode::SHIP);
    EXPECT_THAT(events, ElementsAre("change " + std::to_string(SceneCode::SHIP))) << "no scene loaded";
    EXPECT_TRUE(control->IsAllowOperation()) << hold;
  }
}

TEST_F(SceneChoice, ABindingThatSwitchesToTheLoadedCounterpartIsFollowed) {
  Boot();
  Settle(SceneCode::SHIP);
  StepUntil([] { return Scene::FindByPath("shore.scene") && !Manager()->IsLoading(); });
  Step(5);
  // What a scene-load renderer does with a scene that is loaded. Nobody is tagged to close the circle onto, so the
  // transition covers at once and hands over within the same raise: the manager must have heard of it already.
  AssetManager::Instance()->SetCurrentScene("shore.scene");
  Settle(kShore);
  EXPECT_TRUE(Shown("shore.scene"));
  EXPECT_FALSE(Shown("ship.scene"));
  EXPECT_EQ(SceneManager::CurrentScene(), Scene::FindByPath("shore.scene")->Handle());

  AssetManager::Instance()->SetCurrentScene("ship.scene");
  Settle(SceneCode::SHIP);
  EXPECT_TRUE(Shown("ship.scene"));
  EXPECT_FALSE(Shown("shore.scene"));
  for (const std::string& error : TakeLog()) ADD_FAILURE() << error;
}

TEST_F(SceneChoice, TheShipScenesRootsMoveByTheOffsetOnceAndSaySo) {
  std::vector<std::string> moved;
  const Subscription hearing = SceneManager::ShipRootMoved.Subscribe([&](Ptr<SceneObject> root, Vec3 shift, Vec3 at) {
    moved.push_back(
        Format("{0} by {1} to {2}, at {3}", root->Name(), shift.x, root->GetTransform()->Position().x, at.x));
  });
  Boot();
  Settle(SceneCode::SHIP);
  EXPECT_THAT(moved,
              ElementsAre("Marker by 100 to 100, at 0", "Ground by 100 to 100, at 0", "Hero by 100 to 100, at 0"));
  SceneManager::Exit(nullptr);
  Settle(kShore);
  SceneManager::Enter(nullptr);
  Settle(SceneCode::SHIP);
  EXPECT_EQ(moved.size(), 3u) << "the ship scene stays loaded, and moves only once";
}

/// The root of that name in the scene, or none.
Ptr<SceneObject> RootOf(const std::string& scenePath, std::string_view name) {
  const Ptr<Scene> scene = Scene::FindByPath(scenePath);
  for (const Ptr<SceneObject>& root : scene ? scene->Roots() : std::vector<Ptr<SceneObject>>()) {
    if (root->Name() == name) return root;
  }
  return nullptr;
}

TEST_F(SceneChoice, TheGuideSceneIsNotStagedAndWakesWhole) {
  content.Write("guide.scene", Format(R"({{"objects": {{"Marker": {{"components": {{"SceneTid": {{"sceneTid": {0}}}}}}},
      "Hero": {{"components": {{"ScenePlayerStub": {{}}}}}}, "Sign": {{"children": {{"Board": {{}}}}}}}}}})",
                                      SceneCode::GUID));
  (*saved.tasks.mutable_tasks_map())[8].mutable_value(0)->set_state(static_cast<int>(TaskState::Start));
  Boot();
  Settle(SceneCode::GUID);
  const Ptr<SceneObject> sign = RootOf("guide.scene", "Sign");
  ASSERT_TRUE(sign);
  EXPECT_TRUE(sign->IsActive() && sign->ChildrenView()[0]->IsActive());
}

// Each way out of the guide readies the ship behind it, as the first did, also after the ship was put away meanwhile,
// as a screen that unloads the other scenes does.
TEST_F(SceneChoice, EachWayOutOfTheGuideReadiesTheShip) {
  (*saved.tasks.mutable_tasks_map())[8].mutable_value(0)->set_state(static_cast<int>(TaskState::Start));
  Boot();
  Settle(SceneCode::GUID);
  const auto assets = AssetManager::Instance();
  const std::string ship = "ship.scene";
  SceneManager::Enter({});
  Settle(SceneCode::SHIP);
  SetProperty<Int64>(DynamicPropertyCode::G_ISLAND, int64_t{2});
  Settle(SceneCode::GUID);  // back, the guide not being over
  assets->UnloadScene(ship);
  StepUntil([&] { return !assets->SceneIsLoaded(ship) && !assets->SceneIsUnloading(ship); });

  pb::net_task_change over;
  *over.add_tasks() = TaskUtility::ToTask(orvanta::MakeTask(8, TaskState::Over));
  server.Push(Port::TaskChange.id, over);
  Digest();
  SetProperty<Boolean>(DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD, false);
  SetProperty<Int64>(DynamicPropertyCode::G_ISLAND, int64_t{1});
  Settle(kShore);
  orvanta::RuntimeTest::Settle();
  EXPECT_TRUE(assets->SceneIsLoaded(ship));
}

TEST_F(SceneChoice, AnObjectThatCarriesItsWakingStateKeepsIt) {
  content.Write("shore.scene", R"({"objects": {"Marker": {"components": {"SceneTid": {"sceneTid": 51}}},
      "Hero": {"components": {"ScenePlayerStub": {}}},
      "Lamp": {"active": false, "components": {"EngineLifeStateUtility": {"active": true}}},
      "Flag": {"components": {"EngineLifeStateUtility": {"active": true}}},
      "Shed": {"active": false}}})");
  Boot();
  Settle(SceneCode::SHIP);
  SceneManager::Exit(nullptr);
  Settle(kShore);
  EXPECT_TRUE(RootOf("shore.scene", "Lamp")->IsActive()) << "marked to wake";
  EXPECT_TRUE(RootOf("shore.scene", "Flag")->IsActive());
  EXPECT_FALSE(RootOf("shore.scene", "Shed")->IsActive());
}

/// Lights its scene's lamp for a moment when it wakes and puts it out again, as a component hiding what it owns does.
class LampSnuffer : public Component {
  REFLECTED(LampSnuffer);

 private:
  void OnCreated() override {
    for (const Ptr<SceneObject>& root : GetScene()->Roots()) {
      if (root->Name() != "Lamp") continue;
      root->SetActive(true);
      root->SetActive(false);
    }
  }
};
DESCRIBE(LampSnuffer, "Tests");

TEST_F(SceneChoice, AnObjectThatWokeWhileItWaitedIsLeftAsItWasPut) {
  content.Write("shore.scene", R"({"objects": {"Marker": {"components": {"SceneTid": {"sceneTid": 51}}},
      "Hero": {"components": {"ScenePlayerStub": {}}},
      "Snuffer": {"components": {"LampSnuffer": {}}},
      "Lamp": {}}})");
  Boot();
  Settle(SceneCode::SHIP);
  SceneManager::Exit(nullptr);
  Settle(kShore);
  EXPECT_TRUE(RootOf("shore.scene", "Snuffer")->IsActive());
  EXPECT_FALSE(RootOf("shore.scene", "Lamp")->IsActive()) << "it has woken once: its waking state is spent";
}

/// A prop that is slow to wake, as one with much to build is: the worker manager's budget takes one a frame.
class SlowProp : public Component {
  REFLECTED(SlowProp);

 public:
  static inline int started = 0;

 private:
  void OnEnabled() override { Clock::AdvanceMilliseconds(10); }
  void OnFirstFrame() override { ++started; }
};
DESCRIBE(SlowProp, "Tests");

TEST_F(SceneChoice, TheScreenOpensOnAShipWhoseObjectsHaveAllStarted) {
  // The story's scene-load pass runs as the screen opens, and reaches only the components that have started by then.
  std::string props;
  for (int i = 0; i < 8; ++i) props += Format(R"(, "Prop{0}": {{"components": {{"SlowProp": {{}}}}}})", i);
  content.Write("ship.scene", Format(R"({{"objects": {{"Marker": {{"components": {{"SceneTid": {{"sceneTid": {0}}}}}}},
      "Hero": {{"components": {{"ScenePlayerStub": {{}}}}}}{1}}}}})",
                                     SceneCode::SHIP, props));
  SlowProp::started = 0;
  std::vector<int> startedAtOpening;
  const Subscription opening =
      Transition::LoadSceneAssetLoadCompleted.Subscribe([&] { startedAtOpening.push_back(SlowProp::started); });
  Boot();
  Settle(SceneCode::SHIP);
  EXPECT_THAT(startedAtOpening, ElementsAre(8));
  // Ashore and back, to a ship that is awake already.
  SceneManager::Exit(nullptr);
  Settle(kShore);
  SceneManager::Enter(nullptr);
  Settle(SceneCode::SHIP);
  EXPECT_THAT(startedAtOpening, ElementsAre(8, 8, 8));
}

TEST_F(SceneChoice, AVisitThatEndsAshoreTakesTheShipScenesSpritesOutOfViewAndLooksAroundThePlayer) {
  static std::vector<int32_t> left;
  static std::vector<Vec3> looked;
  left.clear();
  looked.clear();
  const ScopeExit restore([exits = SceneManager::SpritesExitView, refresh = OtherPlayerDisplayManager::RefreshSprites] {
    SceneManager::SpritesExitView = exits;
    OtherPlayerDisplayManager::RefreshSprites = refresh;
  });
  Boot();
  SceneObject::Create("Visits")->AddComponent<OtherPlayerDisplayManager>();
  Settle(SceneCode::SHIP);
  SceneManager::Exit(nullptr);
  Settle(kShore);
  SceneManager::SpritesExitView = [](int32_t scene) { left.push_back(scene); };
  OtherPlayerDisplayManager::RefreshSprites = [](Vec3 around) { looked.push_back(around); };

  OtherPlayerDisplayManager::Hide();
  EXPECT_THAT(looked, ElementsAre(PlayerOf("shore.scene")->GetTransform()->Position()));
  RuntimeTest::Settle();
  EXPECT_THAT(left, ElementsAre(Scene::FindByPath("ship.scene")->Handle()));

  SceneManager::Enter(nullptr);
  Settle(SceneCode::SHIP);
  left.clear();
  OtherPlayerDisplayManager::Hide();
  RuntimeTest::Settle();
  EXPECT_THAT(left, ElementsAre()) << "aboard, the ship's sprites are the ones in play";
}

// Aboard, the player stands aside with the own ship while another is shown, and comes back under the camera after.
TEST_F(SceneChoice, AVisitAboardTakesThePlayerAsideWithTheShipAndGivesTheCameraItBack) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<Component> player = PlayerOf("ship.scene");
  ASSERT_TRUE(player);
  player->GetTransform()->SetPosition({2, 3, 0});
  const Ptr<SceneObject> eye = Camera::Main()->Owner();
  eye->GetTransform()->SetPosition({0, 0, -10});
  eye->AddComponent<CameraBrain>();
  const Ptr<VirtualCamera> camera = SceneObject::Create("Follow", eye)->AddComponent<VirtualCamera>();
  StepFrames(1);
  const Ptr<SceneObject> own = SceneObject::Create("Own ship");
  SceneObject::Create("Visits")->AddComponent<OtherPlayerDisplayManager>([&](OtherPlayerDisplayManager& made) {
    made.root = own;
    made.offset = {30, 0};
  });

  OtherPlayerDisplayManager::Show(9, true);
  Expect(Cmd::LookupShipBaseInfo);
  server.Reply(request, pb::net_ship_base_info());
  Await([] { return !OtherPlayerDisplayManager::IsLoading(); });
  EXPECT_EQ(own->GetTransform()->Position(), (Vec3{30, 0, 0}));
  EXPECT_EQ(player->GetTransform()->Position(), (Vec3{32, 3, 0}));

  OtherPlayerDisplayManager::Hide();
  RuntimeTest::Settle();
  EXPECT_EQ(own->GetTransform()->Position(), Vec3{});
  EXPECT_EQ(player->GetTransform()->Position(), (Vec3{2, 3, 0}));
  EXPECT_TRUE(Same(camera->Follow(), player->GetTransform()));
  EXPECT_TRUE(Same(camera->LookAt(), player->GetTransform()));
  StepFrames(1);
  EXPECT_EQ(eye->GetTransform()->Position(), (Vec3{2, 3, -10})) << "over the player at once";
}

TEST_F(SceneChoice, EachChangeTakesTheSpritesOfTheSceneLeftOutOfViewOnce) {
  static std::vector<int32_t> left;
  left.clear();
  const ScopeExit restore([exits = SceneManager::SpritesExitView] { SceneManager::SpritesExitView = exits; });
  SceneManager::SpritesExitView = [](int32_t scene) { left.push_back(scene); };
  Boot();
  Settle(SceneCode::SHIP);
  StepUntil([] { return Scene::FindByPath("shore.scene") && !Manager()->IsLoading(); });
  left.clear();
  const int32_t ship = Scene::FindByPath("ship.scene")->Handle();
  SceneManager::Exit(nullptr);
  Settle(kShore);
  EXPECT_THAT(left, ElementsAre(ship));
  const int32_t shore = Scene::FindByPath("shore.scene")->Handle();
  SceneManager::Enter(nullptr);
  Settle(SceneCode::SHIP);
  EXPECT_THAT(left, ElementsAre(ship, shore));
}

/// A modifier of the display layer, which does not follow the scene change itself, shapes a build only in the current
/// scene.
TEST_F(SceneChoice, OnlyTheCurrentScenesNavigationModifiersCount) {
  Boot();
  Settle(SceneCode::SHIP);
  StepUntil([] { return Scene::FindByPath("shore.scene") && !Manager()->IsLoading(); });
  const auto modifierIn = [](const char* path) {
    const Ptr<SceneObject> object = SceneObject::Create("Rock");
    object->MoveToScene(Scene::FindByPath(path));
    return object->AddComponent<NavigationModifier>();
  };
  const Ptr<NavigationModifier> aboard = modifierIn("ship.scene"), ashore = modifierIn("shore.scene");
  EXPECT_TRUE(aboard->Counts());
  EXPECT_FALSE(ashore->Counts()) << "aside";
  SceneManager::Exit(nullptr);
  Settle(kShore);
  EXPECT_TRUE(ashore->Counts() && !aboard->Counts());
}

/// A screen hides the main form from the current scene or the manager's own, never from a scene preloaded aside.
TEST_F(SceneChoice, OnlyScreensOfTheCurrentOrTheOwnSceneHideTheMainForm) {
  Boot();
  Settle(SceneCode::SHIP);
  StepUntil([] { return Scene::FindByPath("shore.scene") && !Manager()->IsLoading(); });
  ASSERT_FALSE(Manager()->IsGuide());
  const Ref<Boolean> hide = Boolean::New(false);
  GlobalVariable::Declare(9001, hide);
  SceneObject::Create("Form")->AddComponent<MainFormVisibleManager>(
      [](MainFormVisibleManager& made) { made.variableIdForHideMainForm = 9001; });
  Step();
  const auto screenIn = [](const std::string& path) {
    const Ref<SceneObject> object = SceneObject::CreateDormant("Screen");
    object->MoveToScene(path.empty() ? Manager()->GetScene() : Scene::FindByPath(path));
    object->AddComponent(*TypeRegistry::Find("Project.Runtime.Form.MainFormVisibleMonitor"));
    object->SetActive(true);
    return Ptr<SceneObject>(object);
  };
  ASSERT_EQ(Manager()->GetScene()->Handle(), SceneManager::OwnScene());
  screenIn("shore.scene");
  Step();
  EXPECT_FALSE(hide->Value()) << "aside";
  for (const std::string path : {"ship.scene", ""}) {
    SCOPED_TRACE(path);
    const Ptr<SceneObject> screen = screenIn(path);
    Step();
    EXPECT_TRUE(hide->Value());
    DestroyNow(screen);
    Step();
    EXPECT_FALSE(hide->Value());
  }
}

}  // namespace
}  // namespace project
