#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/common.h"

#include "base/system/clock.h"
#include "base/system/random.h"
#include "orvanta/base/singleton_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/fight/sprite_kinds/sprite_resource.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "rules/base/data_sync_manager.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/resource/dropped_resources.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/structure.schema.h"
#include "support/rules/fight_attribute_types.h"
#include "support/rules/game_resources.h"
#include "support/rules/scripted_server.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

using testing::ElementsAre;
using Manager = FightPersistenceDataManager;

constexpr Tid kBackpack = 1, kWood = 5, kAxe = 6;
constexpr int64_t kShip = table::SceneCode::SHIP, kIsland = 1001110101, kOtherIsland = 1001110102,
                  kDungeon = 1001130101;
constexpr Uid kAxeUid = 5;

void MoveClock(int64_t milliseconds) { Time::SetServerTime(Time::NowMillisecond() + milliseconds, 0); }

/// Logged in with an axe (uid 5) of durability 30 in the backpack.
class SceneState : public GameClientTest {
 protected:
  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2 type=[]
  5  type=[ResourceTypeCode.MATERIAL]
  6
table FightAttributeTypeTable  base_value=1 calc=1
  3001009
table FightConstantTable  value=1
  2
table DungeonTable
  1  scene=1001130101
)");
    CompleteFightAttributeTypes();
    StartClient({&TypeOf<TransactionManager>(), &TypeOf<ResourceManager>(), &TypeOf<DataSyncManager>(),
                 &TypeOf<FightPersistenceDataManager>()});
    scenes = Manager::Instance();
    Cmd::Login(
        {}, [this](const pb::net_login_back& reply) { OnWorker([&] { DataSyncManager::Instance()->Login(reply); }); });
    server.Reply(NextRequest(), Login());
    Await([] { return DataSyncManager::Instance()->LoginSuccess(); });
    Settle();
  }

  static pb::net_login_back Login() {
    pb::resource_login resources;
    auto& backpack = (*resources.mutable_resource_container_map())[kBackpack];
    backpack.set_capacity(6);
    pb::resource& axe = *backpack.add_resources();
    axe.set_uid(kAxeUid);
    axe.set_tid(kAxe);
    axe.set_count(1);
    pb::scene_login scene;
    (*scene.mutable_resource_durability())[kAxeUid] = 30;
    pb::net_login_back reply;
    for (int64_t id = 100401; id <= 100406; ++id) {
      pb::net_login_back_single& section = *reply.add_data();
      section.set_id(id);
      if (id == DataStructureCode::RESOURCE_LOGIN) section.set_data(SerializeMessage(resources));
      if (id == DataStructureCode::SCENE_LOGIN) section.set_data(SerializeMessage(scene));
    }
    return reply;
  }

  /// The scene whose state the client asks for next.
  int64_t AskedScene() {
    const pb::c2s request = NextRequest();
    EXPECT_EQ(request.cmd(), Cmd::SceneGetInfo.id);
    last = request;
    return ParseMessage<pb::net_scene_get_info>(request.data()).scene_id();
  }
  void Answer(const pb::net_scene_get_info_back& back) {
    server.Reply(last, back);
    Drain();
    Settle();
  }
  /// Polls as a marker does, until it says yes.
  void Enter(int64_t sceneTid) {
    Await([&] {
      Settle();
      return scenes->FlushSceneInfo(sceneTid);
    });
  }

  int64_t Durability(Uid uid = kAxeUid) {
    return OnWorker([uid] {
      const Ref<Int64> shown = Cast<Int64>(
          ResourceManager::Instance()->GetResource(uid)->GetExtra(tarnwick::table::ResourcePropertyCode::DURABILITY));
      return shown ? shown->Value() : -1;
    });
  }

  const std::shared_ptr<ResourceImplement> rules = InstallGameResources();
  Ptr<Manager> scenes;
  pb::c2s last;
};

/// A loaded scene with its marker; the marker does not poll, the test does.
Ptr<Scene> LoadScene(int64_t sceneTid) {
  const Ptr<Scene> scene = Scene::Create(Format("{0}.scene", sceneTid));
  const Ref<SceneObject> object = SceneObject::CreateDormant("Marker");
  object->AddComponent<SceneTid>([sceneTid](SceneTid& marker) {
    marker.sceneTid = sceneTid;
    marker.SetEnabled(false);
  });
  object->MoveToScene(scene);
  return scene;
}

TEST_F(SceneState, TheShipIsAskedForAgainWhenItsReplyIsLost) {
  EXPECT_FALSE(scenes->PreLoadShipSceneInfo());
  EXPECT_EQ(AskedScene(), kShip);
  // The reply never reaches its handler.
  server.Refuse(last, R"({"type": 1001001, "var": []})");
  Drain();
  TakeShownError();
  EXPECT_EQ(TakeErrors().size(), 1u);
  MoveClock(4900);
  EXPECT_FALSE(scenes->PreLoadShipSceneInfo());
  Drain();
  EXPECT_TRUE(server.received.empty());

  MoveClock(100);
  EXPECT_FALSE(scenes->PreLoadShipSceneInfo());
  EXPECT_EQ(AskedScene(), kShip);
  pb::net_scene_get_info_back ship;
  (*ship.mutable_sprite_interact())[4] = Time::NowMillisecond() + 60'000;
  server.Reply(last, ship);
  Await([&] { return scenes->PreLoadShipSceneInfo(); });
  EXPECT_FALSE(scenes->IsSpriteInteractable(kShip, 4));
  EXPECT_TRUE(scenes->IsSpriteInteractable(kShip, 5));
}

TEST_F(SceneState, TheShipsStateIsTakenAsItsReplyComesInWhateverTheWorkerIsDoing) {
  EXPECT_FALSE(scenes->PreLoadShipSceneInfo());
  EXPECT_EQ(AskedScene(), kShip);
  std::atomic<bool> held = false, release = false;
  ThreadManager::Instance()->Do(
      nullptr,
      [&] {
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      },
      "Test.HoldTheWorker");
  Await([&] { return held.load(); });
  pb::net_scene_get_info_back ship;
  (*ship.mutable_sprite_interact())[4] = Time::NowMillisecond() + 60'000;
  server.Reply(last, ship);
  Drain();
  EXPECT_TRUE(scenes->PreLoadShipSceneInfo())
      << "every marker waits for the ship: its state takes no turn on the worker";
  EXPECT_FALSE(scenes->IsSpriteInteractable(kShip, 4));
  release = true;
  Settle();
}

TEST_F(SceneState, ASpriteIsInteractedWithOnlyOnceItsWaitIsOverAndTheReplySetsTheNext) {
  EXPECT_FALSE(scenes->PreLoadShipSceneInfo());
  EXPECT_EQ(AskedScene(), kShip);
  pb::net_scene_get_info_back ship;
  (*ship.mutable_sprite_interact())[4] = Time::NowMillisecond() + 60'000;
  server.Reply(last, ship);
  Await([&] { return scenes->PreLoadShipSceneInfo(); });

  scenes->InteractSprite(kShip, 4, {1, 2, 3});  // still waiting: the server is not asked
  scenes->InteractSprite(kShip, 5, {1, 2, 3});
  const pb::c2s request = NextRequest();
  ASSERT_EQ(request.cmd(), Cmd::SceneInteract.id);
  const auto sent = ParseMessage<pb::net_scene_interact>(request.data());
  EXPECT_EQ(sent.scene_id(), kShip);
  EXPECT_EQ(sent.sprite_id(), 5);
  EXPECT_EQ(sent.position().y(), 2);
  pb::net_scene_interact_back back;
  back.set_time(Time::NowMillisecond() + 30'000);
  server.Reply(request, back);
  Drain();
  Settle();
  EXPECT_FALSE(scenes->IsSpriteInteractable(kShip, 5));
  MoveClock(30'000);
  EXPECT_TRUE(scenes->IsSpriteInteractable(kShip, 5));
  EXPECT_FALSE(scenes->IsSpriteInteractable(kShip, 4));
}

// A dungeon is fetched afresh at each visit, so its sprites answer from no cache, and keep no wait between visits.
TEST_F(SceneState, ADungeonsSpritesCanBeInteractedWithThoughItIsNotCached) {
  LoadScene(kDungeon);
  EXPECT_FALSE(scenes->FlushSceneInfo(kDungeon));
  EXPECT_EQ(AskedScene(), kDungeon);
  ASSERT_FALSE(scenes->IsCached(kDungeon));
  EXPECT_TRUE(scenes->IsSpriteInteractable(kDungeon, 4));
  EXPECT_FALSE(scenes->IsSpriteInteractable(kIsland, 4)) << "an island is not, until it is cached";
  scenes->InteractSprite(kDungeon, 4, {1, 2, 3});
  scenes->InteractSprite(kIsland, 4, {1, 2, 3});
  const pb::c2s request = NextRequest();
  ASSERT_EQ(request.cmd(), Cmd::SceneInteract.id);
  EXPECT_EQ(ParseMessage<pb::net_scene_interact>(request.data()).scene_id(), kDungeon);
  Drain();
  EXPECT_TRUE(server.received.empty()) << "nothing for the island";
}

TEST_F(SceneState, ARefusedStateIsNotCachedAndAnAnsweredOneIsNotAskedForAgain) {
  LoadScene(kIsland);
  EXPECT_FALSE(scenes->FlushSceneInfo(kIsland));
  EXPECT_EQ(AskedScene(), kIsland);
  server.Refuse(last, R"({"type": 1001001, "var": []})");
  Drain();
  Settle();
  TakeShownError();
  TakeErrors();
  EXPECT_FALSE(scenes->IsCached(kIsland));
  EXPECT_FALSE(scenes->SceneInfoAnswered(kIsland));
  MoveClock(Manager::kResendMilliseconds);
  EXPECT_FALSE(scenes->FlushSceneInfo(kIsland));
  EXPECT_EQ(AskedScene(), kIsland);
  Answer({});
  Enter(kIsland);
  EXPECT_TRUE(scenes->FlushSceneInfo(kIsland));

  EXPECT_FALSE(scenes->PreLoadShipSceneInfo());
  EXPECT_EQ(AskedScene(), kShip);
  Answer({});
  EXPECT_TRUE(scenes->PreLoadShipSceneInfo());
  MoveClock(Manager::kResendMilliseconds);
  EXPECT_TRUE(scenes->PreLoadShipSceneInfo());
  EXPECT_TRUE(scenes->FlushSceneInfo(kIsland));
  Drain();
  EXPECT_TRUE(server.received.empty()) << "both from the cache";
}

TEST_F(SceneState, WhileTheConnectionIsDownNoSceneCountsAsLoadedEvenFromTheCache) {
  LoadScene(kIsland);
  EXPECT_FALSE(scenes->FlushSceneInfo(kIsland));
  EXPECT_EQ(AskedScene(), kIsland);
  Answer({});
  Enter(kIsland);
  EXPECT_FALSE(scenes->PreLoadShipSceneInfo());
  EXPECT_EQ(AskedScene(), kShip);
  Answer({});
  ASSERT_TRUE(scenes->PreLoadShipSceneInfo());

  server.CloseClient();
  Await([&] { return !client->Connected(); });
  EXPECT_FALSE(scenes->FlushSceneInfo(kIsland));
  EXPECT_FALSE(scenes->PreLoadShipSceneInfo());
  TakeShownError();
  TakeErrors();
}

TEST_F(SceneState, AMarkerWaitsForTheShipsStateAndThenItsOwn) {
  const Ptr<SceneTid> marker = SceneObject::Create("Island")->AddComponent<SceneTid>();
  marker->sceneTid = kIsland;
  Step(2);
  EXPECT_EQ(AskedScene(), kShip);
  Step(2);
  EXPECT_TRUE(marker->IsLoading());
  Drain();
  EXPECT_TRUE(server.received.empty());  // the island waits for the ship
  Answer({});
  // The ship's state is merged on the worker: the island is asked for in a later frame.
  Await([&] { return !server.received.empty(); });
  EXPECT_EQ(AskedScene(), kIsland);
  EXPECT_TRUE(marker->IsLoading());
  Answer({});
  StepUntil([&] { return !marker->IsLoading(); });
  EXPECT_EQ(scenes->CurrentIslandSceneId(), kIsland);
}

// A dungeon is never served from the cache: the poll that takes note of its answer is the one that lets it in, and a
// later entry asks for it afresh.
TEST_F(SceneState, ADungeonIsLoadedAtThePollAfterItsAnswerAndAskedForAgainAtTheNextEntry) {
  LoadScene(kDungeon);
  EXPECT_FALSE(scenes->FlushSceneInfo(kDungeon));
  EXPECT_EQ(AskedScene(), kDungeon);
  Answer({});
  Await([&] {
    Settle();
    return scenes->SceneInfoAnswered(kDungeon);
  });
  EXPECT_TRUE(scenes->FlushSceneInfo(kDungeon));
  EXPECT_FALSE(scenes->SceneInfoAnswered(kDungeon));
  EXPECT_EQ(scenes->CurrentIslandSceneId(), kDungeon);
  Drain();
  EXPECT_TRUE(server.received.empty()) << "answered once, asked once";

  EXPECT_FALSE(scenes->FlushSceneInfo(kDungeon));
  EXPECT_EQ(AskedScene(), kDungeon);
}

// Only a loaded scene is asked for, or let in from its cache.
TEST_F(SceneState, ASceneWithNoLoadedMarkerIsNeitherAskedForNorTakenAsLoaded) {
  EXPECT_FALSE(scenes->FlushSceneInfo(kIsland));
  Drain();
  EXPECT_TRUE(server.received.empty());

  const Ptr<Scene> island = LoadScene(kIsland);
  EXPECT_FALSE(scenes->FlushSceneInfo(kIsland));
  EXPECT_EQ(AskedScene(), kIsland);
  Answer({});
  Enter(kIsland);
  island->Unload();
  Step();
  ASSERT_TRUE(scenes->IsCached(kIsland));
  EXPECT_FALSE(scenes->FlushSceneInfo(kIsland)) << "cached, but left";
  Drain();
  EXPECT_TRUE(server.received.empty());
}

TEST_F(SceneState, ASceneIsFetchedOnceAndItsStateKeptAndMerged) {
  // Markers that the test polls for: a scene is fetched only while one is loaded.
  for (const int64_t tid : {kIsland, kOtherIsland}) {
    const Ref<SceneObject> object = SceneObject::CreateDormant("Marker");
    object->AddComponent<SceneTid>([tid](SceneTid& marker) {
      marker.sceneTid = tid;
      marker.SetEnabled(false);
    });
    object->MoveToScene(Scene::Create(Format("{0}.scene", tid)));
  }
  EXPECT_FALSE(scenes->FlushSceneInfo(kIsland));
  EXPECT_EQ(AskedScene(), kIsland);
  EXPECT_FALSE(scenes->FlushSceneInfo(kIsland));  // in flight
  const int64_t now = Time::NowMillisecond();
  pb::net_scene_get_info_back island;
  (*island.mutable_sprite_active())[3] = now + 3000;
  (*island.mutable_sprite_active())[8] = now - 1;
  (*island.mutable_positions())[9].set_x(0.1);
  pb::scene_resource& lying = *island.add_resources();
  lying.mutable_resource()->set_uid(70);
  lying.mutable_resource()->set_tid(kWood);
  lying.set_drop(true);
  Answer(island);
  Enter(kIsland);
  EXPECT_EQ(scenes->CurrentIslandSceneId(), kIsland);
  EXPECT_FALSE(scenes->GetSpriteActive(kIsland, 3));
  EXPECT_TRUE(scenes->GetSpriteActive(kIsland, 8));
  EXPECT_TRUE(scenes->GetSpriteActive(kOtherIsland, 3));  // never fetched: there
  EXPECT_EQ(scenes->GetSpritePosition(kIsland, 9)->x, 0.1f);
  EXPECT_TRUE(scenes->IsResourceDroppedByPlayer(70));
  EXPECT_TRUE(rules::DroppedResources::ByPlayer(70)) << "what the rules ask";
  EXPECT_FALSE(rules::DroppedResources::ByPlayer(71));

  // Another island, then this one again: from the cache, and positions go to it.
  EXPECT_FALSE(scenes->FlushSceneInfo(kOtherIsland));
  EXPECT_EQ(AskedScene(), kOtherIsland);
  Answer({});
  Enter(kOtherIsland);
  EXPECT_EQ(scenes->CurrentIslandSceneId(), kOtherIsland);
  EXPECT_TRUE(scenes->FlushSceneInfo(kIsland));
  EXPECT_EQ(scenes->CurrentIslandSceneId(), kIsland);
  scenes->SetSpritePosition(12, {1, 2, 0});
  const pb::c2s placed = NextRequest();
  EXPECT_EQ(placed.cmd(), Cmd::SceneSetPosition.id);
  EXPECT_EQ(ParseMessage<pb::net_scene_sprite_set_position>(placed.data()).scene_id(), kIsland);
  EXPECT_EQ(scenes->GetSpritePosition(kIsland, 12)->y, 2.f);

  // A later state replaces what it lacks, and keeps the stacks' objects.
  pb::net_scene_get_info_back later;
  (*later.mutable_sprite_active())[8] = now + 10'000;
  scenes->CacheSceneInfo(kIsland, later);
  const auto cached = scenes->GetSceneInfo(kIsland).value();
  EXPECT_EQ(cached.SpriteActiveTimeMap.Keys(), std::vector<int64_t>{8});
  EXPECT_TRUE(cached.SceneResourceMap.Empty());
  EXPECT_TRUE(cached.SpritePositionMap.Empty());
}

TEST_F(SceneState, APushedDropSkipsAnUnfetchedSceneAndJoinsACachedOne) {
  std::vector<int64_t> raised;
  // Subscribed for this test only: the event outlives it.
  const Subscription heard = Manager::OnSceneResourceDrop.Subscribe(
      [&](int64_t sceneId, const std::vector<pb::scene_resource>& drops, Uid, Tid) { raised.push_back(sceneId); });
  pb::net_scene_resource_change drop;
  drop.set_scene_id(kIsland);
  for (const Uid uid : {Uid{40}, Uid{41}}) {
    pb::scene_resource& lying = *drop.add_resources();
    lying.mutable_resource()->set_uid(uid);
    lying.mutable_resource()->set_tid(kWood);
    lying.mutable_position()->set_y(-16777216);
  }

  // Never fetched and not loaded: an error, nothing is applied, nobody hears of it, and its first entry still asks
  // for its whole state.
  server.Push(Port::SceneResourceDrop.id, drop);
  Drain();
  EXPECT_THAT(TakeErrors(), ElementsAre(Format("未能创建SpriteResource：找不到tid为[{0}]的场景", kIsland)));
  EXPECT_THAT(raised, ElementsAre());
  EXPECT_FALSE(scenes->IsCached(kIsland));
  EXPECT_FALSE(scenes->IsResourceDroppedByPlayer(40));
  const Ptr<Scene> island = LoadScene(kIsland);
  EXPECT_FALSE(scenes->FlushSceneInfo(kIsland));
  EXPECT_EQ(AskedScene(), kIsland);
  Answer({});
  Enter(kIsland);
  island->Unload();
  Step();

  // Fetched and left: the same error, but its cache takes the drop, which a removal announced earlier keeps out.
  pb::net_scene_resource_remove early;
  early.set_scene_id(kIsland);
  early.add_resources(41);
  server.Push(Port::SceneResourceRemove.id, early);
  server.Push(Port::SceneResourceDrop.id, drop);
  Drain();
  EXPECT_EQ(TakeErrors().size(), 1u);
  EXPECT_THAT(raised, ElementsAre(kIsland));
  const auto cached = scenes->GetSceneInfo(kIsland).value();
  EXPECT_EQ(cached.SceneResourceMap.Keys(), std::vector<Uid>{40});
  EXPECT_EQ(cached.SceneResourceMap.At(40).Position.y, -16777216.f);
  EXPECT_TRUE(scenes->IsResourceDroppedByPlayer(40));
  EXPECT_FALSE(scenes->IsResourceDroppedByPlayer(41));
  scenes->SetResourcePickup(kIsland, 40);
  EXPECT_TRUE(scenes->GetSceneInfo(kIsland)->SceneResourceMap.Empty());

  // A ship drop while no scene shows the ship: the ship's cache keeps it once the ship has been fetched.
  drop.set_scene_id(kShip);
  drop.mutable_resources()->DeleteSubrange(1, 1);
  server.Push(Port::SceneResourceDrop.id, drop);
  Drain();
  EXPECT_FALSE(scenes->IsCached(kShip));
  EXPECT_FALSE(scenes->PreLoadShipSceneInfo());
  EXPECT_EQ(AskedScene(), kShip);
  Answer({});
  EXPECT_TRUE(scenes->PreLoadShipSceneInfo());
  server.Push(Port::SceneResourceDrop.id, drop);
  Drain();
  EXPECT_THAT(raised, ElementsAre(kIsland, kShip, kShip));
  EXPECT_EQ(scenes->GetSceneInfo(kShip)->SceneResourceMap.At(40).SvrSceneId, kShip);
}

pb::net_scene_resource_change DropOf(int64_t sceneTid, Uid uid, Vec3 position, int64_t count = 2) {
  pb::net_scene_resource_change drop;
  drop.set_scene_id(sceneTid);
  pb::scene_resource& lying = *drop.add_resources();
  lying.mutable_resource()->set_uid(uid);
  lying.mutable_resource()->set_tid(kWood);
  lying.mutable_resource()->set_count(count);
  lying.mutable_position()->set_x(position.x);
  lying.mutable_position()->set_y(position.y);
  return drop;
}

// A login after a cut asks for the loaded scene's state again. A drop pushed after that question, such as the loot of
// a sprite that the answer resent after the cut felled, is newer than the state: the state's answer, however late it
// is handled, leaves it lying, and still takes away what lay before the question and is gone since.
TEST_F(SceneState, AStateAskedForBeforeADropWasPushedLeavesTheDropLying) {
  const Ptr<Scene> island = LoadScene(kIsland);
  EXPECT_FALSE(scenes->FlushSceneInfo(kIsland));
  EXPECT_EQ(AskedScene(), kIsland);
  Answer({});
  Enter(kIsland);
  server.Push(Port::SceneResourceDrop.id, DropOf(kIsland, 40, {1, 2, 0}));
  Drain();

  scenes->Login({});
  Settle();
  EXPECT_EQ(AskedScene(), kIsland);
  server.Push(Port::SceneResourceDrop.id, DropOf(kIsland, 41, {3, 0, 0}));
  Drain();
  Answer({});
  const auto cached = scenes->GetSceneInfo(kIsland).value();
  EXPECT_EQ(cached.SceneResourceMap.Keys(), std::vector<Uid>{41});
  EXPECT_TRUE(cached.SceneResourceMap.At(41).SpriteResourceSceneObject) << "the later drop is still shown";
  island->Unload();
  Step();
}

TEST_F(SceneState, PushedDropsLieInTheirLoadedSceneUntilRemovedOrPickedUp) {
  const Ptr<Scene> island = LoadScene(kIsland);
  server.Push(Port::SceneResourceDrop.id, DropOf(kIsland, 40, {1, 2, 0}));
  server.Push(Port::SceneResourceDrop.id, DropOf(kIsland, 41, {3, 0, 0}));
  Drain();
  const auto shown = [&](Uid uid) -> Ptr<SceneObject> {
    const auto cached = scenes->GetSceneInfo(kIsland);
    const auto* info = cached ? cached->SceneResourceMap.Find(uid) : nullptr;
    return info ? Ptr<SceneObject>(info->SpriteResourceSceneObject) : nullptr;
  };
  const Weak<SceneObject> first = shown(40), second = shown(41);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Name(), "Resource");
  EXPECT_TRUE(Same(first->GetScene(), island));
  EXPECT_EQ(first->GetTransform()->LocalPosition(), (Vec3{1, 2, 0}));
  const Weak<SpriteResource> sprite = first->FindInChildren<SpriteResource>(Inactive::Include);
  ASSERT_TRUE(StepUntil([&] { return sprite->AsyncLoad() == 0; }));
  EXPECT_EQ(sprite->ResourceData()->Uid(), 40);
  Step(2);

  pb::net_scene_resource_remove gone;
  gone.set_scene_id(kIsland);
  gone.add_resources(41);
  server.Push(Port::SceneResourceRemove.id, gone);
  Drain();
  Step();
  EXPECT_FALSE(second) << "a removed drop is hidden";
  EXPECT_FALSE(scenes->GetSceneInfo(kIsland)->SceneResourceMap.Contains(41));

  std::vector<bool> checked;
  int picked = 0;
  scenes->PickupResource(sprite, [&](bool fits) { checked.push_back(fits); }, [&] { ++picked; });
  Settle();
  ASSERT_THAT(checked, ElementsAre(true));
  const pb::c2s request = NextRequest();
  ASSERT_EQ(request.cmd(), Cmd::ScenePickup.id);
  const auto pickup = ParseMessage<pb::net_scene_pickup>(request.data());
  EXPECT_EQ(pickup.scene_id(), kIsland);
  EXPECT_EQ(pickup.resource_uid(), 40);
  pb::net_scene_pickup_back taken;
  taken.set_state(true);
  server.Reply(request, taken);
  Drain();
  Settle();
  Step();
  EXPECT_EQ(picked, 1);
  EXPECT_FALSE(first);
  EXPECT_TRUE(scenes->GetSceneInfo(kIsland)->SceneResourceMap.Empty());
}

// Refused, a pickup found the stack gone already: it is hidden, and the pickup does not count as done.
TEST_F(SceneState, ARefusedPickupHidesTheDropAndTakesNothing) {
  LoadScene(kIsland);
  server.Push(Port::SceneResourceDrop.id, DropOf(kIsland, 40, {1, 2, 0}));
  Drain();
  const Ptr<SceneObject> shown = scenes->GetSceneInfo(kIsland)->SceneResourceMap.At(40).SpriteResourceSceneObject;
  ASSERT_TRUE(shown);
  const Ptr<SpriteResource> sprite = shown->FindInChildren<SpriteResource>(Inactive::Include);
  ASSERT_TRUE(StepUntil([&] { return sprite->AsyncLoad() == 0; }));
  ASSERT_TRUE(sprite->Active());

  int picked = 0;
  const Weak<SpriteResource> drop = sprite;
  scenes->PickupResource(sprite, {}, [&] { ++picked; });
  Settle();
  const pb::c2s request = NextRequest();
  ASSERT_EQ(request.cmd(), Cmd::ScenePickup.id);
  server.Reply(request, pb::net_scene_pickup_back());
  Drain();
  Settle();
  Step();
  EXPECT_TRUE(!drop || !drop->Active()) << "hidden, or gone with its object";
  EXPECT_EQ(picked, 0);
}

// A ship drop lies in every loaded scene that shows the ship, and a removal takes it from each. The stack may lie on
// the ship again later: when that removal outruns its drop, the drop stays out, as any other's does.
TEST_F(SceneState, AShipDropLiesInEachSceneThatShowsTheShipAndGoesFromEachAtItsRemoval) {
  for (const int64_t tid : {kIsland, kOtherIsland}) {
    const Ref<SceneObject> ship = SceneObject::CreateDormant("Ship display");
    ship->AddComponent<ShipDisplayForIsometric>();
    ship->MoveToScene(LoadScene(tid));
  }
  ASSERT_TRUE(SceneTid::Instances()[0]->ShipDisplay() && SceneTid::Instances()[1]->ShipDisplay());
  const auto lying = [&] {
    std::vector<int64_t> scenesLying;
    for (const int64_t tid : {kIsland, kOtherIsland}) {
      const auto cached = scenes->GetSceneInfo(tid);
      const auto* info = cached ? cached->SceneResourceMap.Find(40) : nullptr;
      const Ptr<SceneObject> shown = info ? Ptr<SceneObject>(info->SpriteResourceSceneObject) : nullptr;
      if (shown && shown->IsActive()) scenesLying.push_back(tid);
    }
    return scenesLying;
  };
  pb::net_scene_resource_remove gone;
  gone.set_scene_id(kShip);
  gone.add_resources(40);

  server.Push(Port::SceneResourceDrop.id, DropOf(kShip, 40, {1, 2, 0}));
  Drain();
  EXPECT_THAT(lying(), ElementsAre(kIsland, kOtherIsland));
  server.Push(Port::SceneResourceRemove.id, gone);
  Drain();
  Step();
  EXPECT_THAT(lying(), ElementsAre());

  server.Push(Port::SceneResourceRemove.id, gone);
  server.Push(Port::SceneResourceDrop.id, DropOf(kShip, 40, {3, 0, 0}));
  Drain();
  Step();
  EXPECT_THAT(lying(), ElementsAre()) << "removed before it arrived";
}

TEST_F(SceneState, ShowingTheCacheAgainPutsBackAMovedDropAndLeavesOneThatLayAtThePlayersFeet) {
  LoadScene(kIsland);
  pb::net_scene_resource_change atFeet = DropOf(kIsland, 40, {1, 2, 0});
  pb::vector3& nowhere = *atFeet.mutable_resources(0)->mutable_position();
  nowhere.set_x(Manager::kNoPosition), nowhere.set_y(Manager::kNoPosition), nowhere.set_z(Manager::kNoPosition);
  server.Push(Port::SceneResourceDrop.id, atFeet);
  server.Push(Port::SceneResourceDrop.id, DropOf(kIsland, 41, {3, 0, 0}));
  Drain();
  const auto shown = [&](Uid uid) -> Ptr<SceneObject> {
    return scenes->GetSceneInfo(kIsland)->SceneResourceMap.Find(uid)->SpriteResourceSceneObject;
  };
  ASSERT_TRUE(shown(40) && shown(41));
  const Vec3 feet = shown(40)->GetTransform()->LocalPosition();
  shown(41)->GetTransform()->SetLocalPosition({9, 9, 0});

  scenes->UpdateAllDropResourceFromCache(kIsland);
  Drain();
  Step();
  EXPECT_EQ(shown(41)->GetTransform()->LocalPosition(), (Vec3{3, 0, 0}));
  EXPECT_EQ(shown(40)->GetTransform()->LocalPosition(), feet) << "still within reach";
}

TEST_F(SceneState, OnlyADropPushedToBeIgnoredSkipsAnAutomaticPickup) {
  LoadScene(kIsland);
  pb::net_scene_resource_change ignored = DropOf(kIsland, 40, {1, 0, 0});
  ignored.set_ignore_pickup(true);
  server.Push(Port::SceneResourceDrop.id, ignored);
  server.Push(Port::SceneResourceDrop.id, DropOf(kIsland, 41, {3, 0, 0}));
  Drain();
  const auto sprite = [&](Uid uid) {
    const Ptr<SceneObject> shown = scenes->GetSceneInfo(kIsland)->SceneResourceMap.Find(uid)->SpriteResourceSceneObject;
    return shown->FindInChildren<SpriteResource>(Inactive::Include);
  };
  ASSERT_TRUE(StepUntil([&] { return sprite(40)->AsyncLoad() == 0 && sprite(41)->AsyncLoad() == 0; }));
  EXPECT_EQ(sprite(40)->IgnoreAutomaticPickTimes(), 1);
  EXPECT_EQ(sprite(41)->IgnoreAutomaticPickTimes(), 0);
}

// A cut can take the push of a drop that the server has laid. The login in place after it fetches the loaded scenes
// again, the island being played last, since the server lays a drop that names no scene in the one fetched last; the
// drop then lies there, as the push would have laid it.
TEST_F(SceneState, ALoginInPlaceFetchesTheLoadedScenesAgainAndShowsWhatTheyGainedMeanwhile) {
  const Ptr<Scene> island = LoadScene(kIsland);
  LoadScene(kOtherIsland);
  LoadScene(kShip);
  for (const int64_t tid : {kIsland, kOtherIsland, kShip}) {
    EXPECT_FALSE(scenes->FlushSceneInfo(tid));
    EXPECT_EQ(AskedScene(), tid);
    Answer({});
    Enter(tid);
  }
  EXPECT_TRUE(scenes->FlushSceneInfo(kIsland));

  Cmd::Login({},
             [this](const pb::net_login_back& reply) { OnWorker([&] { DataSyncManager::Instance()->Login(reply); }); });
  server.Reply(NextRequest(), Login());
  Drain();
  Settle();
  // The ship first, the island being played last: a drop that names no scene lies in the one fetched last.
  EXPECT_EQ(AskedScene(), kShip);
  Answer({});
  EXPECT_EQ(AskedScene(), kOtherIsland);
  Answer({});
  EXPECT_EQ(AskedScene(), kIsland);
  pb::net_scene_get_info_back gained;
  pb::scene_resource& lying = *gained.add_resources();
  lying.mutable_resource()->set_uid(70);
  lying.mutable_resource()->set_tid(kWood);
  lying.mutable_resource()->set_count(2);
  lying.mutable_position()->set_x(1);
  Answer(gained);
  Step();
  const auto cached = scenes->GetSceneInfo(kIsland);
  const auto* info = cached ? cached->SceneResourceMap.Find(70) : nullptr;
  ASSERT_TRUE(info);
  const Ptr<SceneObject> shown = info->SpriteResourceSceneObject;
  ASSERT_TRUE(shown);
  EXPECT_TRUE(Same(shown->GetScene(), island));
  EXPECT_EQ(shown->GetTransform()->LocalPosition(), (Vec3{1, 0, 0}));
}

// A scene left before its state came, as a player goes from the farm into a cave: showing the state finds no scene
// to show it in, the state is kept, and its drops lie there when the scene is entered again.
TEST_F(SceneState, AStateThatComesAfterItsSceneWasLeftIsShownWhenItIsEnteredAgain) {
  const Ptr<Scene> island = LoadScene(kIsland);
  EXPECT_FALSE(scenes->FlushSceneInfo(kIsland));
  EXPECT_EQ(AskedScene(), kIsland);
  island->Unload();
  Step();
  const Ptr<Scene> dungeon = LoadScene(1001130101);
  pb::net_scene_get_info_back state;
  pb::scene_resource& lying = *state.add_resources();
  lying.mutable_resource()->set_uid(70);
  lying.mutable_resource()->set_tid(kWood);
  lying.mutable_resource()->set_count(2);
  lying.mutable_position()->set_x(1);
  Answer(state);
  Step();
  EXPECT_THAT(TakeErrors(), ElementsAre(Format("未能创建SpriteResource：找不到tid为[{0}]的场景", kIsland)));
  ASSERT_TRUE(scenes->IsCached(kIsland));

  dungeon->Unload();
  const Ptr<Scene> again = LoadScene(kIsland);
  Enter(kIsland);
  Step();
  EXPECT_EQ(scenes->CurrentIslandSceneId(), kIsland);
  const auto cached = scenes->GetSceneInfo(kIsland);
  const auto* info = cached ? cached->SceneResourceMap.Find(70) : nullptr;
  ASSERT_TRUE(info);
  ASSERT_TRUE(info->SpriteResourceSceneObject);
  EXPECT_TRUE(Same(info->SpriteResourceSceneObject->GetScene(), again));
}

// Which scenes are loaded is the main thread's to know: a scene left after the worker merged its state, but before
// the main thread's next pass, counts as left; it is not taken for the island being played, and is asked for again.
TEST_F(SceneState, ASceneLeftAsItsStateIsMergedIsNotTakenForTheIslandPlayed) {
  const Ptr<Scene> island = LoadScene(kIsland);
  EXPECT_FALSE(scenes->FlushSceneInfo(kIsland));
  EXPECT_EQ(AskedScene(), kIsland);
  std::atomic<bool> held = false, release = false;
  ThreadManager::Instance()->Do(
      nullptr,
      [&] {
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      },
      "Test.HoldTheWorker");
  Await([&] { return held.load(); });
  server.Reply(last, pb::net_scene_get_info_back());
  Drain();
  release = true;
  OnWorker([] {});  // after the merge, which was posted first; the main thread has taken no turn since
  ASSERT_TRUE(scenes->IsCached(kIsland));
  island->Unload();
  Settle();
  EXPECT_EQ(scenes->CurrentIslandSceneId(), 0);
  EXPECT_THAT(TakeErrors(), ElementsAre(Format("未能创建SpriteResource：找不到tid为[{0}]的场景", kIsland)));

  LoadScene(kIsland);
  Enter(kIsland);
  EXPECT_EQ(scenes->CurrentIslandSceneId(), kIsland);
}

TEST_F(SceneState, ARangeCollectionTakesTheDropsWithinItsRadiusAndTellsItsTask) {
  // Drops at (0.9, 0) and (0, 0.6) of an island fetched before: y counts twice, so only the first is within 1 of the
  // origin. A single piece taken is a collection as any other.
  scenes->CacheSceneInfo(kIsland, {});
  server.Push(Port::SceneResourceDrop.id, DropOf(kIsland, 40, {0.9f, 0, 0}, 1));
  server.Push(Port::SceneResourceDrop.id, DropOf(kIsland, 41, {0, 0.6f, 0}));
  Drain();
  EXPECT_EQ(TakeErrors().size(), 2u) << "the island is not loaded";
  const int tasks[3] = {};
  const auto* task = reinterpret_cast<const AutomationTask*>(&tasks[0]);
  const auto* unmatched = reinterpret_cast<const AutomationTask*>(&tasks[1]);
  const auto* full = reinterpret_cast<const AutomationTask*>(&tasks[2]);

  scenes->CollectResourcesRange(kIsland, kBackpack, {}, 1, std::vector<Tid>{kAxe}, std::nullopt, unmatched, false);
  EXPECT_EQ(scenes->GetRangeCollectionResult(unmatched), Manager::RangeCollectResult::NoResource);
  scenes->CollectResourcesRange(kIsland, 99, {}, 1, std::nullopt, std::nullopt, full, false);
  Settle();
  EXPECT_EQ(scenes->GetRangeCollectionResult(full), Manager::RangeCollectResult::ContainerFulled)
      << "no such container: nothing fits";
  EXPECT_EQ(TakeErrors().size(), 1u);

  scenes->CollectResourcesRange(kIsland, kBackpack, {}, 1, std::vector<Tid>{kWood}, std::nullopt, task, false);
  Settle();
  const pb::c2s request = NextRequest();
  ASSERT_EQ(request.cmd(), Cmd::ScenePickup.id);
  const auto pickup = ParseMessage<pb::net_scene_pickup>(request.data());
  EXPECT_EQ(pickup.resource_uid(), 40);
  EXPECT_EQ(pickup.container(), kBackpack);
  pb::net_scene_pickup_back taken;
  taken.set_state(true);
  server.Reply(request, taken);
  Drain();
  Settle();
  EXPECT_EQ(scenes->GetRangeCollectionResult(task), Manager::RangeCollectResult::Normal);
  EXPECT_EQ(scenes->GetSceneInfo(kIsland)->SceneResourceMap.Keys(), std::vector<Uid>{41});

  scenes->AutomationTaskManagerOnOnInsectTaskStop(full);
  EXPECT_EQ(scenes->GetRangeCollectionResult(full), Manager::RangeCollectResult::Normal) << "forgotten";
}

TEST_F(SceneState, ARangeCollectionOfAnUnfetchedSceneAsksForItFirst) {
  const int tasks[1] = {};
  const auto* task = reinterpret_cast<const AutomationTask*>(&tasks[0]);
  scenes->CollectResourcesRange(kOtherIsland, kBackpack, {5, 5, 0}, 1, std::nullopt, std::vector<Tid>{7}, task, false);
  EXPECT_EQ(AskedScene(), kOtherIsland);
  pb::net_scene_get_info_back back;
  pb::scene_resource& lying = *back.add_resources();
  lying.mutable_resource()->set_uid(50);
  lying.mutable_resource()->set_tid(kWood);
  lying.mutable_position()->set_x(5);
  lying.mutable_position()->set_y(5);
  Answer(back);
  EXPECT_EQ(scenes->GetRangeCollectionResult(task), Manager::RangeCollectResult::NoResource)
      << "wood is a material, of no listed type";
}

TEST_F(SceneState, AKnockedOutSpriteComesBackAtItsBirthTime) {
  LoadScene(kIsland);
  const Ref<SceneObject> object = SceneObject::CreateDormant("Tree");
  const Ptr<SpriteAlive> tree =
      Cast<SpriteAlive>(object->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteAlive"),
                                             [](Component& made) { static_cast<SpriteAlive&>(made).uidInScene = 3; }));
  object->MoveToScene(Scene::FindByPath(Format("{0}.scene", kIsland)));
  SceneManager::SetCurrentScene(object->GetScene()->Handle());
  EXPECT_FALSE(scenes->FlushSceneInfo(kIsland));
  EXPECT_EQ(AskedScene(), kIsland);
  pb::net_scene_get_info_back state;
  (*state.mutable_sprite_active())[3] = Time::NowMillisecond() + 3000;
  Answer(state);
  Enter(kIsland);
  EXPECT_FALSE(tree->Active());
  MoveClock(3000);
  StepSeconds(3.2);
  EXPECT_TRUE(tree->Active());
}

TEST_F(SceneState, ASpriteKnockedOutInACachedSceneIsDownUntilItsBirthTime) {
  LoadScene(kIsland);
  EXPECT_FALSE(scenes->FlushSceneInfo(kIsland));
  EXPECT_EQ(AskedScene(), kIsland);
  Answer({});
  scenes->SetSpriteActive(kIsland, 4, Time::NowMillisecond() + 60'000);
  scenes->SetSpriteActive(kOtherIsland, 4, Time::NowMillisecond() + 60'000);
  EXPECT_FALSE(scenes->GetSpriteActive(kIsland, 4));
  EXPECT_TRUE(scenes->GetSpriteActive(kIsland, 3));
  EXPECT_TRUE(scenes->GetSpriteActive(kOtherIsland, 4)) << "a scene not cached keeps nothing";
  MoveClock(60'000);
  EXPECT_TRUE(scenes->GetSpriteActive(kIsland, 4));
}

// A scene wakes over several frames: a sprite that wakes after the state has come, but before its marker's next poll
// has taken note of it, finds it all the same.
TEST_F(SceneState, ASpriteThatWakesBetweenTheAnswerAndItsMarkersPollIsToldToo) {
  const Ptr<Scene> island = LoadScene(kIsland);
  SceneManager::SetCurrentScene(island->Handle());
  EXPECT_FALSE(scenes->FlushSceneInfo(kIsland));
  EXPECT_EQ(AskedScene(), kIsland);
  pb::net_scene_get_info_back state;
  (*state.mutable_sprite_active())[3] = Time::NowMillisecond() + 60'000;
  Answer(state);
  const Ptr<SceneTid> marker = SceneTid::Instances().back();
  ASSERT_TRUE(marker && marker->IsLoading());

  const auto wake = [&](int32_t uid) {
    const Ref<SceneObject> object = SceneObject::CreateDormant(Format("Sprite{0}", uid));
    const Ptr<SpriteAlive> sprite = Cast<SpriteAlive>(
        object->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteAlive"),
                             [uid](Component& made) { static_cast<SpriteAlive&>(made).uidInScene = uid; }));
    object->MoveToScene(island);
    return sprite;
  };
  EXPECT_FALSE(wake(3)->Active());
  EXPECT_TRUE(wake(4)->Active());
}

TEST_F(SceneState, WhatNoLongerFitsIsThrownAtThePlayersFeet) {
  const Ptr<Scene> island = LoadScene(kIsland);
  const Ref<SceneObject> player = SceneObject::CreateDormant("Player");
  player->SetTag("Player");
  player->GetTransform()->SetPosition({2, 3, 0});
  player->MoveToScene(island);
  const int64_t before = Clock::LocalTicks();
  OnWorker([] {
    TransactionScope transaction;
    ResourceManager::Instance()->GetResourceContainer(kBackpack)->SetCapacity(0);
    transaction.Commit(false);
  });
  Settle();
  const Ptr<SceneObject> container = SpriteResource::GetResourceContainer(island, false);
  ASSERT_EQ(container->ChildCount(), 1);
  const Ptr<SceneObject> thrown = container->Child(0);
  EXPECT_EQ(thrown->Name(), "Resource");
  EXPECT_EQ(thrown->FindInChildren<SpriteResource>(Inactive::Include)->ResourceData()->Uid(), kAxeUid);

  // A little off in x and y, each by a generator of the drop's own that the ticks of the throwing frame seed.
  const Vec3 offset = thrown->GetTransform()->LocalPosition() - Vec3{2, 3, 0};
  const auto drawnAt = [offset](int64_t ticks) {
    Random random(static_cast<uint64_t>(ticks % 2147483647));
    return std::ranges::all_of(std::array{offset.x, offset.y}, [&](float axis) {
      const float magnitude = static_cast<float>(random.Int32(1000000, 2000000)) / 100000000;
      return std::abs(axis - (random.Int32(0, 2) == 1 ? magnitude : -magnitude)) < 1e-6f;  // less what (2, 3) rounds
    });
  };
  const int64_t frameTicks = RoundToInt64(kFrameSeconds * 1e7);
  bool found = false;
  for (int64_t ticks = before; ticks <= Clock::LocalTicks() && !found; ticks += frameTicks) found = drawnAt(ticks);
  EXPECT_TRUE(found) << "offset " << offset.x << ", " << offset.y;
}

TEST_F(SceneState, DurabilityIsTakenOffOncePerUseUntilTheServerSettlesIt) {
  EXPECT_EQ(Durability(), 30);
  std::vector<Uid> worn;
  const Subscription heard = Manager::OnDurabilityZero.Subscribe([&](Uid uid) { worn.push_back(uid); });

  // Each use takes its own amount, however many are in flight.
  for (int use = 0; use < 3; ++use) scenes->PreSubDurability(kAxeUid, 1);
  Settle();
  EXPECT_EQ(Durability(), 27);
  EXPECT_EQ(scenes->GetPreDurability(kAxeUid), 3);
  scenes->CancelPreSubDurability(kAxeUid, 1);
  Settle();
  EXPECT_EQ(Durability(), 27);                 // the cancel gives nothing back
  scenes->SetResourceDurability(kAxeUid, 29);  // the first use's answer, two still pending
  Settle();
  EXPECT_EQ(Durability(), 27);
  scenes->CancelPreSubDurability(kAxeUid, 5);
  EXPECT_EQ(scenes->GetPreDurability(kAxeUid), 0);
  scenes->CancelPreSubDurability(kAxeUid, 1);  // none pending: nothing
  EXPECT_EQ(scenes->GetPreDurability(kAxeUid), 0);
  scenes->SetResourceDurability(kAxeUid, 0);
  EXPECT_THAT(worn, ElementsAre(kAxeUid));
  Settle();
  EXPECT_EQ(Durability(), 0);

  std::vector<int64_t> counts;
  scenes->OnPreSubChange.Add([&](Uid, int64_t count) { counts.push_back(count); });
  scenes->PreSub(7), scenes->PreSub(7), scenes->CancelPreSub(7), scenes->CancelPreSub(7), scenes->CancelPreSub(7);
  EXPECT_THAT(counts, ElementsAre(1, 2, 1, 0));
  EXPECT_EQ(scenes->GetPreSub(7), 0);
}

// A tool whose durability the server told before it reached the backpack shows it, less the uses still pending;
// one the server told nothing of shows none.
TEST_F(SceneState, AToolThatArrivesAfterItsDurabilityShowsItLessThePendingUses) {
  constexpr Uid kToldUid = 8, kUntoldUid = 9;
  scenes->SetResourceDurability(kToldUid, 20);
  scenes->PreSubDurability(kToldUid, 2);
  Settle();
  for (const Uid uid : {kToldUid, kUntoldUid}) {
    const Ref<Resource> tool = Resource::New(uid, kAxe, 1);
    OnWorker([&] { ResourceManager::Instance()->GetResourceContainer(kBackpack)->AddResource(kBackpack, tool); });
    TaskHandleAutoComplete::ResourceAddEvent.Raise(kBackpack, tool);  // as the task watcher tells of it
  }
  Settle();
  EXPECT_EQ(Durability(kToldUid), 18);
  EXPECT_EQ(Durability(kUntoldUid), -1);
}

TEST_F(SceneState, AManagerShutDownHearsNoMoreOfScenesOrResources) {
  ASSERT_FALSE(SceneTid::OnSceneTidDestroyed.Empty());
  ASSERT_FALSE(TaskHandleAutoComplete::ResourceAddEvent.Empty());
  SingletonManager::Shutdown({scenes});
  EXPECT_TRUE(SceneTid::OnSceneTidDestroyed.Empty());
  EXPECT_TRUE(TaskHandleAutoComplete::ResourceAddEvent.Empty());

  EXPECT_FALSE(rules::DroppedResources::ByPlayer(70));
  // Nor holds a scene back: its marker loads at once, and a sprite that wakes while it loads is there.
  const Ptr<Scene> island = LoadScene(kIsland);
  const Ref<SceneObject> object = SceneObject::CreateDormant("Tree");
  const Ptr<SpriteAlive> tree =
      Cast<SpriteAlive>(object->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteAlive"),
                                             [](Component& made) { static_cast<SpriteAlive&>(made).uidInScene = 3; }));
  object->MoveToScene(island);
  EXPECT_TRUE(tree->Active());
  const Ptr<SceneTid> marker = SceneObject::Create("Ship")->AddComponent<SceneTid>();
  marker->sceneTid = kShip;
  EXPECT_TRUE(StepUntil([&] { return !marker->IsLoading(); }));
}

}  // namespace
}  // namespace project
