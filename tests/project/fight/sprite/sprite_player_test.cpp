/*
 * Checks players on a small fight stage: what they restore and store about a death, which lists
 * and scenes they belong to, how controls move them, and how their layers and the following view
 * behave. AddPlayer makes the player and runs three frames before a test acts on it. A death shows
 * in the active state, in a counter and in a preference that outlives the object, which is how one
 * visit affects the next. A restore needs an awake player whose terrain layer counts as found, so
 * tests without terrain set that flag by hand before RevertLastPosition.
 */
#include "project/fight/sprite/sprite_player.h"
#include "project/common.h"

#include "display/camera/camera_brain.h"
#include "display/camera/virtual_camera.h"
#include "display/physics/colliders.h"
#include "display/render/components/camera.h"
#include "engine/device/device.h"
#include "engine/device/preferences.h"
#include "engine/frame/waiting.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_position_save_to_local.h"
#include "project/player_control/player_control_manager.h"
#include "project/player_control/player_transport_data.h"
#include "project/scene/scene_manager.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "rules/table/fight.schema.h"
#include "support/fight_scene/probe_nodes.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/fight_stage.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using Code = FightAttributeTypeCode;
using engine::Preferences;

// Turns a list into addresses that can be compared. The cast to void gives the address of the
// whole object whatever base the pointer is typed as, so lists of different pointer types match
// when they hold the same objects in the same order. T must be polymorphic for this.
template <class T>
std::vector<const void*> Raw(const std::vector<Ptr<T>>& list) {
  std::vector<const void*> raw;
  for (const Ptr<T>& each : list) raw.push_back(dynamic_cast<const void*>(each.Get()));
  return raw;
}

class PlayerSprites : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start<TransactionManager, PlayerControlManager, orvanta::AssetManager>();
    InstallFightRows();
    InstallTable<FightSpriteTable>(R"({"7": {"tid": 7, "attribute": 40, "level": 1}})");
    AddFightStage();
  }

  // The id and the wait flag are set inside AddComponent, not after it returns. The hook runs once
  // the component exists but before any frame, for whatever must be in place at the player's first
  // frame, such as a view that follows it.
  Ptr<SpritePlayer> AddPlayer(bool waitRevert, Vec3 at = {},
                              const std::function<void(Ptr<SceneObject>)>& beforeFirstFrame = {}) {
    const Ptr<SceneObject> object = SceneObject::Create("Hero");
    object->GetTransform()->SetPosition(at);
    object->AddComponent<BoxCollider>();
    const Ptr<SpritePlayer> player = object->AddComponent<SpritePlayer>([&](SpritePlayer& made) {
      made.spriteId = 7;
      made.waitRevertPosition = waitRevert;
    });
    if (beforeFirstFrame) beforeFirstFrame(object);
    Step(3);
    return player;
  }

  // Takes the hit points to 0 and leaves the player active; the tests let a frame pass before they
  // look for the death.
  static void Kill(const Ptr<SpritePlayer>& player) {
    player->Fight()->Attr().AttributeMap->GetItem(Code::HP)->SetValue(0);
  }
};

TEST_F(PlayerSprites, ADeathIsStoredOnlyAfterTheRestoreAndSendsTheNextVisitToTheBirthPosition) {
  Ptr<SpritePlayer> player = AddPlayer(true, {3, 4, 0});
  const std::string key = player->DeathPrefsKey();
  EXPECT_TRUE(key.starts_with("SpritePlayer.") && key.ends_with(".death")) << key;
  Preferences::Delete(key);
  EXPECT_LT(player->uidInScene, 0) << "the player always takes a run-time uid";
  EXPECT_FALSE(player->RevertPosition());

  Kill(player);
  Step();
  EXPECT_FALSE(player->Active());
  EXPECT_EQ(player->DeathTime(), 1u);
  EXPECT_FALSE(Preferences::Has(key)) << "a stored death must not be overwritten before it is applied";

  // Before the terrain layer is known, the restore waits for the end of a frame in which it is.
  player->RevertLastPosition();
  EXPECT_FALSE(player->RevertPosition());
  player->SetCombine2DInitialized(true);
  Step(2);
  EXPECT_TRUE(player->RevertPosition());
  // The player is already off from its death, so it is switched on first. Now that the restore is
  // done, switching it off counts as a second death and is stored.
  player->SetActive(true);
  player->SetActive(false);
  EXPECT_EQ(Preferences::GetInt(key), 1);
  EXPECT_EQ(player->DeathTime(), 2u);

  // The next visit: it was left dead, so it comes back at its birth position, and the death is cleared.
  DestroyNow(player->Owner());
  player = AddPlayer(true, {3, 4, 0});
  const Vec3 birth = player->BirthPosition();
  // Moved away first, or a restore that did nothing would pass as well. The layer is already
  // marked as found, so the restore happens within the call and no frame is needed. The preference
  // is read under the first player's key, which the new player must share.
  player->SetPosition({20, 30, 0});
  player->SetCombine2DInitialized(true);
  player->RevertLastPosition();
  EXPECT_TRUE(player->RevertPosition());
  EXPECT_EQ(player->Position(), birth);
  EXPECT_EQ(Preferences::GetInt(key), 0);
}

// Where it was left is stored in a file and applied first; a death there wins over it.
TEST_F(PlayerSprites, APlayerLeftDeadComesBackAtItsBirthPositionNotWhereItFell) {
  for (const bool died : {true, false}) {
    const Ptr<SpritePlayer> player = AddPlayer(true, {3, 4, 0});
    // With autoLoad off, the position has to come through RevertLastPosition and not from a load
    // that the component starts itself.
    player->Owner()->AddComponent<SpritePositionSaveToLocal>(
        [](SpritePositionSaveToLocal& made) { made.autoLoad = false; });
    const Path folder = Device::DataFolder() / "SpritePositionSaveToLocal";
    std::filesystem::create_directories(folder);
    // The file holds x and y as two raw floats of four bytes, eight in all, in the machine's own
    // byte order. No z is stored, and it comes back as 0.
    const float fell[2] = {20, 30};
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), fell, 8);
    WriteFile(SpritePositionSaveToLocal::FileName(folder, player->GetScene()->Path(), player->uidInScene), bytes);
    Preferences::SetInt(player->DeathPrefsKey(), died ? 1 : 0);
    player->SetCombine2DInitialized(true);
    player->RevertLastPosition();
    EXPECT_EQ(player->Position(), (died ? player->BirthPosition() : Vec3{20, 30, 0})) << died;
    EXPECT_EQ(Preferences::GetInt(player->DeathPrefsKey()), 0) << died;
    DestroyNow(player->Owner());
  }
}

TEST_F(PlayerSprites, APlayerNotYetAwakeRestoresNothing) {
  // A dormant object's components have not woken. The layer is marked as found below, so being
  // asleep is the one condition that stops the restore.
  const Ref<SceneObject> object = SceneObject::CreateDormant("Sleeper");
  const Ptr<SpritePlayer> player = object->AddComponent<SpritePlayer>([](SpritePlayer& made) {
    made.spriteId = 7;
    made.waitRevertPosition = true;
  });
  ASSERT_FALSE(player->IsAwake());
  player->SetCombine2DInitialized(true);
  player->RevertLastPosition();
  EXPECT_FALSE(player->RevertPosition());
}

// With nothing to wait for, the player counts as restored from the start, and each switch writes
// the preference within the call: 1 when it goes off, 0 when it comes on.
TEST_F(PlayerSprites, WithoutWaitingForTheRestoreDeathsAreStoredAtOnce) {
  const Ptr<SpritePlayer> player = AddPlayer(false);
  Preferences::Delete(player->DeathPrefsKey());
  EXPECT_TRUE(player->RevertPosition());
  player->SetActive(false);
  EXPECT_EQ(Preferences::GetInt(player->DeathPrefsKey()), 1);
  player->SetActive(true);
  EXPECT_EQ(Preferences::GetInt(player->DeathPrefsKey()), 0);
}

TEST_F(PlayerSprites, IsAlwaysInViewAndListedWhileItLives) {
  const Ptr<SpritePlayer> first = AddPlayer(false);
  const Ptr<SpritePlayer> second = AddPlayer(false);
  const std::vector<const void*> both = {dynamic_cast<const void*>(first.Get()),
                                         dynamic_cast<const void*>(second.Get())};
  // The comparison is exact and in order of creation, so a player left in either static list by an
  // earlier test would fail it too.
  EXPECT_EQ(Raw(SpritePlayer::PlayerList()), both);
  EXPECT_EQ(Raw(ScenePlayers::List()), both);
  first->SetInView(false);
  EXPECT_TRUE(first->InView());
  first->OnExitView();
  EXPECT_TRUE(first->Visible());
  DestroyNow(first->Owner());
  const std::vector<const void*> last = {both.back()};
  EXPECT_EQ(Raw(SpritePlayer::PlayerList()), last);
  EXPECT_EQ(Raw(ScenePlayers::List()), last);
}

TEST_F(PlayerSprites, ThePlayerOfTheCurrentSceneIsTheOneInThatScene) {
  const Ptr<Scene> current = Scene::Active();
  const Ptr<SpritePlayer> away = AddPlayer(false);
  away->Owner()->MoveToScene(Scene::Create("elsewhere"));
  // Makes sure that the second player is created in the first scene and not in the new one.
  Scene::SetActive(current);
  const Ptr<SpritePlayer> here = AddPlayer(false);
  SceneManager::SetCurrentScene(here->GetScene()->Handle());
  EXPECT_TRUE(Same(SpritePlayer::InCurrentScene(), here));
  SceneManager::SetCurrentScene(away->GetScene()->Handle());
  EXPECT_TRUE(Same(SpritePlayer::InCurrentScene(), away));
  SceneManager::SetCurrentScene(0);
}

/// A transport's destination waits for its scene to be the current one: a player enabled in another leaves it there.
TEST_F(PlayerSprites, APlayerTakesItsTransportDestinationOnlyInTheCurrentScene) {
  const Ptr<PlayerTransportData> transport = SceneObject::Create("Transport")->AddComponent<PlayerTransportData>();
  const Ptr<SpritePlayer> player = AddPlayer(false);
  const std::string path = player->GetScene()->Path();
  const int32_t scene = player->GetScene()->Handle();
  // Enabling is the moment at which a destination is taken, so the player is off while the
  // destination and the current scene are set. A handle one higher is simply not its own scene's.
  player->Owner()->SetActive(false);
  transport->TransportDestinations().Set(path, {5, 6, 0});
  SceneManager::SetCurrentScene(scene + 1);
  player->Owner()->SetActive(true);
  EXPECT_TRUE(transport->TransportDestinations().Find(path)) << "not its scene's turn";
  player->Owner()->SetActive(false);
  SceneManager::SetCurrentScene(scene);
  player->Owner()->SetActive(true);
  EXPECT_FALSE(transport->TransportDestinations().Find(path)) << "taken";
  SceneManager::SetCurrentScene(0);
}

// An arrival before the player stands on a layer is tried again each frame, as work of the player's creation.
TEST_F(PlayerSprites, ATransportArrivalWaitsForTheLayerAsWorkOfThePlayersCreation) {
  const Ptr<SpritePlayer> player = AddPlayer(false, {1, 1, 0});
  orvanta::AssetManager::Instance()->SetCurrentScene(player->GetScene()->Path());
  ASSERT_FALSE(player->Combine2D());
  player->SetToTransportPosition({5, 6, 0});
  Step(2);
  EXPECT_THAT(engine::Waiting::List(), testing::Contains("deferred call SpritePlayer.OnCreated"));
  EXPECT_EQ(player->Position(), (Vec3{1, 1, 0})) << "not before it has a layer";
  // The player goes away with its arrival still pending, and the frame after that has to run
  // without it.
  Destroy(player->Owner());
  Step();
}

// The bits that a firing ability held back are taken when it fires, though the player was switched off meanwhile.
TEST_F(PlayerSprites, ControlBitsHeldBackForAnAbilityApplyWhenItFires) {
  const Ptr<PlayerControlManager> control = PlayerControlManager::Instance();
  const Ptr<SpritePlayer> player = AddPlayer(false);
  const Ref<fight_scene::WaitingEffect> wait = fight_scene::NodeOf<fight_scene::WaitingEffect>(2);
  // The node keeps the ability in its Waiting state until Finish is called on it, which gives the
  // test a span in which control bits must be held back.
  const Ref<fight_scene::Ability> ability = fight_scene::Attach(*player->Fight(), 1, {wait});
  ASSERT_EQ(ability->Fire(orvanta::Time::NowMillisecond()), fight_scene::Ability::Status::Waiting);

  const Vec3 before = player->Fight()->MoveDirection();
  control->PlayerControl(static_cast<uint32_t>(PlayerControlType::Left), 1);
  EXPECT_EQ(player->Fight()->MoveDirection(), before) << "held back while the ability waits";
  player->Owner()->SetActive(false);
  // Finishing the node lets the ability fire, and the held Left bit becomes a direction of x -1
  // within this call, with no frame between.
  wait->Finish();
  EXPECT_EQ(player->Fight()->MoveDirection(), (Vec3{-1, 0, 0}));
}

// A passive ability runs beside the controls: its waiting holds back no bits.
TEST_F(PlayerSprites, APassiveAbilityThatWaitsHoldsNoControlBitsBack) {
  const Ptr<SpritePlayer> player = AddPlayer(false);
  const Ref<fight_scene::Ability> ability =
      fight_scene::Attach(*player->Fight(), 1, {fight_scene::NodeOf<fight_scene::WaitingEffect>(2)});
  // Set before Fire, so that the ability is already passive when it starts to wait. The same wait
  // that holds Left back for an ordinary ability then lets it through at once.
  ability->isPassivity = true;
  ASSERT_EQ(ability->Fire(orvanta::Time::NowMillisecond()), fight_scene::Ability::Status::Waiting);
  PlayerControlManager::Instance()->PlayerControl(static_cast<uint32_t>(PlayerControlType::Left), 1);
  EXPECT_EQ(player->Fight()->MoveDirection(), (Vec3{-1, 0, 0}));
}

TEST(PlayerSprite, TheControlBitsGiveTheMoveDirection) {
  constexpr auto up = static_cast<uint32_t>(PlayerControlType::Up);
  constexpr auto down = static_cast<uint32_t>(PlayerControlType::Down);
  constexpr auto left = static_cast<uint32_t>(PlayerControlType::Left);
  constexpr auto right = static_cast<uint32_t>(PlayerControlType::Right);
  struct Case {
    uint32_t bits;
    Vec2 analog;
    Vec3 expected;
  };
  // The keys decide whether there is a movement, and the analog direction then replaces theirs if
  // it is not zero. Up and right alone give {1, 1, 0}, which is not scaled to length 1; with an
  // analog {0.3, 0.8} they give {0.3, 0.8, 0}; the analog direction without keys gives no
  // movement.
  const std::vector<Case> cases = {
      {up | right, {}, {1, 1, 0}},
      {up | right, {0.3f, 0.8f}, {0.3f, 0.8f, 0}},
      {0, {0.3f, 0.8f}, {0, 0, 0}},
      {left | right, {0.3f, 0.8f}, {0, 0, 0}},  // opposite keys cancel, and the analog direction does not apply
      {down | left, {}, {-1, -1, 0}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.bits);
    EXPECT_EQ(SpritePlayer::MoveDirectionOf(each.bits, each.analog), each.expected);
  }
}

TEST_F(PlayerSprites, ALayerMappingNeverMovesObjectsOnLayerZero) {
  const Ptr<SceneObject> root = SceneObject::Create("Root");
  root->SetLayer(5);
  const Ptr<SceneObject> zero = SceneObject::Create("Zero");
  zero->SetParent(root);
  const Ptr<SceneObject> deep = SceneObject::Create("Deep");
  deep->SetLayer(6);
  deep->SetParent(zero);
  // The entry for layer 0 is there to be ignored. The object on layer 0 must not end the walk
  // either: its child on layer 6 still goes to 8.
  OrderedMap<int32_t, int32_t> mapping;
  mapping.Set(0, 9);
  mapping.Set(5, 7);
  mapping.Set(6, 8);
  SpritePlayer::LayerReplace(root, mapping);
  EXPECT_EQ(root->Layer(), 7);
  EXPECT_EQ(zero->Layer(), 0);
  EXPECT_EQ(deep->Layer(), 8);
}

// With the mapping switched off the player's objects keep their layers; switching it on applies the layer's mapping,
// and switching on what is already on does nothing.
TEST_F(PlayerSprites, TheLayerMappingAppliesWhenSwitchedOnAndNotAgain) {
  const Ptr<SpritePlayer> player = AddPlayer(false);
  player->SetAutoLayerReplaceState(false);
  player->Owner()->SetLayer(5);
  const Ptr<TilemapColliderCombine2D> ground = SceneObject::Create("Ground")->AddComponent<TilemapColliderCombine2D>(
      [](TilemapColliderCombine2D& made) { made.layerMappings = {{.originLayer = 5, .layer = 7}}; });
  player->SetCombine2D(ground);
  EXPECT_EQ(player->Owner()->Layer(), 5) << "switched off";
  player->SetAutoLayerReplaceState(true);
  EXPECT_EQ(player->Owner()->Layer(), 7);
  // Put back to 5 by hand, so that a mapping applied a second time would show as 7.
  player->Owner()->SetLayer(5);
  player->SetAutoLayerReplaceState(true);
  EXPECT_EQ(player->Owner()->Layer(), 5) << "already on";
}

// On its first frame the player brings the view that follows it straight onto itself, and leaves a view that follows
// something else where it is.
TEST_F(PlayerSprites, TheViewThatFollowsThePlayerSnapsOntoItAtItsFirstFrame) {
  const Ptr<SceneObject> eye = Camera::Main()->Owner();
  eye->AddComponent<display::CameraBrain>();
  for (const bool followsPlayer : {true, false}) {
    SCOPED_TRACE(followsPlayer);
    const Ptr<display::VirtualCamera> view = SceneObject::Create("View", eye)->AddComponent<display::VirtualCamera>();
    view->GetTransform()->SetPosition({0, 0, -10});
    const Ptr<SceneObject> buoy = SceneObject::Create("Buoy");
    // The view follows the buoy for a frame before the player exists. In the first pass the hook
    // then turns it to the player before the player's first frame; in the second it stays with the
    // buoy.
    view->SetFollow(buoy->GetTransform());
    Step();
    const Ptr<SpritePlayer> player = AddPlayer(false, {4, 2, 0}, [&](Ptr<SceneObject> hero) {
      if (followsPlayer) view->SetFollow(hero->GetTransform());
    });
    // The view takes the player's x and y but keeps its own z of -10, so a player at {4, 2, 0}
    // brings it to {4, 2, -10}.
    EXPECT_EQ(view->GetTransform()->Position(), followsPlayer ? (Vec3{4, 2, -10}) : (Vec3{0, 0, -10}));
    DestroyNow(view->Owner());
    DestroyNow(buoy);
    DestroyNow(player->Owner());
  }
}

}  // namespace
}  // namespace project
