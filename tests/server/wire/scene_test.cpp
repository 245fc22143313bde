// The state of the scenes that the server keeps for each role, and a visit to another role's ship.
#include "base/system/clock.h"
#include "rules/logic/properties.schema.h"
#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/net_resource.pb.h"
#include "rules/protobuf/net_scene.pb.h"
#include "rules/protobuf/net_social.pb.h"
#include "rules/table/resource.schema.h"
#include "rules/table/structure.schema.h"
#include "server/role/visit.h"
#include "support/server/cutting_proxy.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"
#include "tarnwick/table/logic_code.schema.h"

namespace server {
namespace {

using namespace small_game;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::ThrowsMessage;

// The row of SceneTable whose objects kIslandScene describes. Pickup() is bound to it, while
// Scene() takes the scene as an argument.
constexpr Tid kIsland = 7;
/// A rock that may be hit again a minute later, and a bush that gives a sapling and grows back in half a minute.
constexpr int64_t kRock = 11, kBush = 12;

// The small game with two scenes, two sprites of the island and three farm flows. The rock's row
// has an interval and no resource, so it can be hit but yields nothing; the bush's row has both.
// Intervals are in milliseconds: 60000 is the rock's minute. Flow 112 stages wood, drops it, and
// then fails on container 0, which shows whether a drop made earlier in the same flow is taken
// back.
std::string SceneGame() {
  return SmallGame().append(R"(
table SceneTable
  7  engine="island.scene"
  9  engine="bay.scene"
# The sea map sails to the island whose scene this is: a player can come there.
table IslandTable
  1  scene=7 sea_area=1
table SeaAreaTable
  1  islands=[1]
table SceneSpriteTable
  1  scene=7 uid=11 interval=60000
  2  scene=7 uid=12 resource=2003 interval=30000
extend Farm
  flow Scatter = 110
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=TwoWood
    RESOURCE_HANDLE_DROP
  flow ScatterAside = 111
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=OneSapling
    RESOURCE_HANDLE_DROP_IGNORE_PICKUP
  flow ScatterThenFail = 112
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=TwoWood
    RESOURCE_HANDLE_DROP
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=TwoWood
    RESOURCE_HANDLE_INPUT_WITHOUT_TIME  CONTAINER=0
)");
}

/// The island's scene, which shows the rock and the bush at the uids of their rows.
const std::map<std::string, std::string> kIslandScene{{"island.scene", R"({"objects": {
  "Rock": {"components": {"SpriteResourcePoint": {"uidInScene": 11}}},
  "Bush": {"components": {"SpriteResource": {"uidInScene": 12, "resourceTid": 2003}}}}})"}};

/// Flows of the farm, each run alone.
pb::net_tarnwick Flow(Tid flowTid, bool partial = false) {
  pb::net_tarnwick request;
  // Set for one case: flow 112 must lay nothing whether or not the batch allows a part of it to
  // fail.
  request.set_allow_partial_failure(partial);
  pb::net_tarnwick_single& flow = *request.add_requests();
  flow.set_entity_uid(kFarm);
  flow.set_flow_id(flowTid);
  return request;
}

// A stack for a test to write straight into the role's store, with no flow run. The caller chooses
// the uid, so that a later pick-up can name it. The x of 1.5 is exact in binary, so it can be
// compared with EXPECT_EQ after its way through the file and the wire.
pb::scene_resource Lying(Uid uid, Tid tid, int64_t count) {
  pb::scene_resource lying;
  lying.mutable_resource()->set_uid(uid);
  lying.mutable_resource()->set_tid(tid);
  lying.mutable_resource()->set_count(count);
  lying.mutable_position()->set_x(1.5);
  lying.set_drop(true);
  return lying;
}

pb::net_scene_get_info Scene(Tid sceneTid) {
  pb::net_scene_get_info request;
  request.set_scene_id(sceneTid);
  return request;
}

// Asks for one of two things. A stack that lies in the scene is named by its resource uid with
// sprite 0: Pickup(0, 500). An authored point is named by its sprite with uid 0: Pickup(kBush, 0).
// Container 0 names no container and is accepted, unlike a container that the role does not have.
pb::net_scene_pickup Pickup(int64_t spriteId, Uid uid, Tid containerTid = 0) {
  pb::net_scene_pickup request;
  request.set_scene_id(kIsland);
  request.set_sprite_id(spriteId);
  request.set_resource_uid(uid);
  request.set_container(containerTid);
  return request;
}

// A server and a connection for each test, so nothing that one test keeps reaches the next. LogIn
// comes first in a test: Store() finds the file by client.roleId, which the login sets.
class Scenes : public testing::Test {
 protected:
  /// The role's own file, which the server opens again for each request.
  RoleStore Store() { return RoleStore(server.Data() / "server", client.roleId); }
  // More than a look: the fetch also makes the island the scene where the farm's flows lay their
  // drops. Some tests call it for that alone.
  pb::net_scene_get_info_back Island() { return client.Ask(Cmd::SceneGetInfo, Scene(kIsland)); }

  // Declared before the client, whose initializer needs the port, and so destroyed after it.
  LocalServer server{SceneGame(), {}, kIslandScene};
  WireClient client{server.Port()};
};

// Each kind of state goes in by its own request or through the store, and one fetch then has to
// show all of it.
TEST_F(Scenes, InteractionsPositionsAndRevivalsAreKeptPerScene) {
  client.LogIn("ann");
  // A reply of zero bytes has no field set, so this checks at once that a new role has no stacks,
  // positions or times here.
  EXPECT_EQ(Island().ByteSizeLong(), 0u);

  pb::net_scene_interact hit;
  hit.set_scene_id(kIsland);
  hit.set_sprite_id(kRock);
  // The server reads the clock somewhere between this reading and the one after the reply, and the
  // bounds allow for that. If this gives 1,000,000 and the later one 1,000,040, the answer must
  // lie from 1,060,000 to 1,060,040.
  const int64_t before = Clock::WallMilliseconds();
  const int64_t again = client.Ask(Cmd::SceneInteract, hit).time();
  EXPECT_GE(again, before + 60'000);
  EXPECT_LE(again, Clock::WallMilliseconds() + 60'000);
  hit.set_sprite_id(99);  // no row: at once
  EXPECT_LE(client.Ask(Cmd::SceneInteract, hit).time(), Clock::WallMilliseconds());

  pb::net_scene_sprite_set_position placed;
  placed.set_scene_id(kIsland);
  placed.set_sprite_id(5);
  placed.mutable_position()->set_x(-3.25);
  placed.mutable_position()->set_y(8);
  // Sent without waiting, as no reply comes to a position. The fetch further down goes over the
  // same connection, so its reply shows whether this was carried out.
  client.Send(Cmd::SceneSetPosition.id, placed, 2);
  // Both births lie 1,000 seconds ahead, far enough to be still to come when the scene is fetched.
  // They have to be written before the revival is sent: a birth written after it would stand, and
  // the bush would be listed below.
  Store().SetBirth(kIsland, kRock, before + 1'000'000);
  Store().SetBirth(kIsland, kBush, before + 1'000'000);
  pb::net_scene_revert_hp revived;
  revived.set_scene_id(kIsland);
  revived.add_sprites(kBush);
  client.Send(Cmd::SceneRevertHp.id, revived, 3);

  const pb::net_scene_get_info_back island = Island();
  EXPECT_EQ(island.sprite_interact().at(kRock), again);
  EXPECT_EQ(island.positions().at(5).x(), -3.25);
  EXPECT_EQ(island.positions().at(5).y(), 8);
  // Two births were written and the bush's was reverted, so the rock's is left.
  EXPECT_EQ(island.sprite_active().size(), 1u);
  EXPECT_EQ(island.sprite_active().at(kRock), before + 1'000'000);
  // Scene 9 has a row in the tables, so the answer is an empty state and not the refusal that an
  // unknown scene gets.
  EXPECT_EQ(client.Ask(Cmd::SceneGetInfo, Scene(9)).ByteSizeLong(), 0u) << "never visited";
  EXPECT_THAT(client.TakePushIds(), IsEmpty());

  // Kept across logins, and only the role's.
  WireClient later(server.Port());
  // The same account on a second connection, so what it reads has come from the role's file. The
  // connection then changes to bob, whose island has to be empty.
  later.LogIn("ann");
  EXPECT_EQ(later.Ask(Cmd::SceneGetInfo, Scene(kIsland)).sprite_interact().at(kRock), again);
  later.LogIn("bob");
  EXPECT_EQ(later.Ask(Cmd::SceneGetInfo, Scene(kIsland)).ByteSizeLong(), 0u);
}

// The stack is asked for three times: into a container that does not exist, properly, and once
// more when it is gone. Only the second may change anything or push.
TEST_F(Scenes, APickedUpStackLeavesTheSceneWithItsPushesAndOnlyOnce) {
  client.LogIn("ann");
  Store().PutSceneResource(kIsland, Lying(500, kWood, 3));
  const pb::net_scene_get_info_back island = Island();
  ASSERT_EQ(island.resources_size(), 1);
  EXPECT_TRUE(island.resources(0).drop());
  EXPECT_EQ(island.resources(0).position().x(), 1.5);

  // No such container: nothing changes.
  EXPECT_FALSE(client.Ask(Cmd::ScenePickup, Pickup(0, 500, 12345)).state());
  EXPECT_THAT(client.TakePushIds(), IsEmpty());
  EXPECT_EQ(Island().resources_size(), 1);

  EXPECT_TRUE(client.Ask(Cmd::ScenePickup, Pickup(0, 500)).state());
  // ElementsAre checks the order too: the bag's changes reach the client before the stack is taken
  // off the ground. Taking the ids empties their list, but LastPush still gives the message
  // afterwards.
  EXPECT_THAT(client.TakePushIds(),
              ElementsAre(Port::ResChange.id, Port::UnlockResChange.id, Port::SceneResourceRemove.id));
  const pb::net_scene_resource_remove gone = client.LastPush(Port::SceneResourceRemove);
  EXPECT_EQ(gone.scene_id(), kIsland);
  EXPECT_THAT(gone.resources(), ElementsAre(500));
  EXPECT_EQ(Island().resources_size(), 0);

  EXPECT_FALSE(client.Ask(Cmd::ScenePickup, Pickup(0, 500)).state());
  EXPECT_THAT(client.TakePushIds(), IsEmpty());
  // Three and not six: the repeated request gave nothing more. The count comes from a new login,
  // so it is the saved one.
  EXPECT_EQ(Held(client.LogIn("ann"), kWood), 3);
}

// Where a drop lands depends on the fetches before it, so the order of the requests is part of the
// test: a flow before any fetch, a fetch, a refused fetch, and then flows that do lay something.
TEST_F(Scenes, AFlowsDropsLieInTheSceneFetchedLastUntilTheyArePickedUp) {
  client.LogIn("ann");
  // Nowhere to lay them yet: the flow holds, and nothing lies anywhere.
  EXPECT_TRUE(client.Ask(Cmd::TarnwickDo, Flow(110)).status());
  EXPECT_THAT(client.TakePushIds(), IsEmpty());
  // This checks that the first flow left nothing, and it also gives the flows below a scene to
  // drop in.
  EXPECT_EQ(Island().resources_size(), 0);
  // A scene that the tables do not have is refused, and so is not where they are laid.
  EXPECT_THAT([&] { client.Ask(Cmd::SceneGetInfo, Scene(404)); }, ThrowsMessage<Error>(HasSubstr("1001001")));

  ASSERT_TRUE(client.Ask(Cmd::TarnwickDo, Flow(110)).status());
  // The id is that of the island's drop, although a fetch of scene 404 came in between: the
  // refused fetch did not become the last one.
  EXPECT_THAT(client.TakePushIds(), ElementsAre(Port::SceneResourceDrop.id));
  const pb::net_scene_resource_change drop = client.LastPush(Port::SceneResourceDrop);
  EXPECT_EQ(drop.scene_id(), kIsland);
  EXPECT_EQ(drop.entity_uid(), kFarm);
  EXPECT_EQ(drop.flow_tid(), 110);
  EXPECT_FALSE(drop.ignore_pickup());
  ASSERT_EQ(drop.resources_size(), 1);
  const pb::scene_resource& lying = drop.resources(0);
  EXPECT_EQ(lying.resource().tid(), kWood);
  EXPECT_EQ(lying.resource().count(), 2);
  EXPECT_TRUE(lying.drop());
  EXPECT_EQ(lying.position().x(), -16777216);  // where the player stands
  // Given by the server, and kept to find the same stack after the next login and to pick it up.
  const Uid uid = lying.resource().uid();
  EXPECT_NE(uid, 0);

  ASSERT_TRUE(client.Ask(Cmd::TarnwickDo, Flow(111)).status());
  EXPECT_TRUE(client.LastPush(Port::SceneResourceDrop).ignore_pickup());
  // Clears the push of flow 111, so that the check for no pushes below sees just the failing
  // flows.
  client.TakePushIds();
  // A flow that fails after its drop lays nothing, also in a batch that allows failures.
  EXPECT_FALSE(client.Ask(Cmd::TarnwickDo, Flow(112)).status());
  EXPECT_FALSE(client.Ask(Cmd::TarnwickDo, Flow(112, /*partial=*/true)).status());
  EXPECT_THAT(client.TakePushIds(), IsEmpty());

  // Kept: a new login finds both on the ground, and the bag without them.
  const RoleState again = client.LogIn("ann");
  // A drop goes to the ground and not to the bag: the wood is held once it has been picked up, as
  // the last login shows.
  EXPECT_EQ(Held(again, kWood), 0);
  const pb::net_scene_get_info_back island = Island();
  // One stack from flow 110 and one from flow 111. The run of 110 before the first fetch and both
  // runs of 112 added none.
  ASSERT_EQ(island.resources_size(), 2);
  EXPECT_EQ(island.resources(0).resource().uid(), uid);
  EXPECT_TRUE(client.Ask(Cmd::ScenePickup, Pickup(0, uid)).state());
  EXPECT_FALSE(client.Ask(Cmd::ScenePickup, Pickup(0, uid)).state());
  EXPECT_EQ(Held(client.LogIn("ann"), kWood), 2);
  EXPECT_EQ(Island().resources_size(), 1);
}

/// A cellar placed in a scene of its own (8), which is also a dungeon's.
constexpr Tid kCellar = 8;
// The resource that RESOURCE_HANDLE_DROP_SHIP_MAIN_EXP is expected to lay, COUNT of it, beside the
// staged stacks.
constexpr Tid kShipExperience = rules::table::ResourceCode::SHIP_MAIN_EXP;

// Adds an entity with a place of its own to the scene game. Cellar.Create, which StartupTable
// names, sets the entity's SCENE_TID to 8, so flows 132 to 135 drop there whatever was fetched
// last. The farm has no such property in these tables, and its flows 120 to 122 reach the same
// scene by the dungeon: their INT64=1 is the row of DungeonTable, and that row says scene=8.
std::string CellarGame() {
  return SceneGame().append(R"(
table SceneTable
  8  engine="cellar.scene"
table DungeonTable
  1  scene=8 cd=0
table ResourceTable  type=[ResourceTypeCode.MATERIAL]
  110050001  db_type=1 icon="item"
table StartupTable
  2  flowTid=Cellar.Create
properties Placed = 6
  SCENE_TID
properties OfTheVisit = 803  target=Group
  DUNGEON_PLAYER_IN_BOARD
entity Cellar = 130
  flow Create = 131  allowClientExecute=false
    UPGRADE
    HANDLE_VALUE_INT64_SETTING  VALUE=8 on=SCENE_TID
  flow Scatter = 132
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=TwoWood
    RESOURCE_HANDLE_DROP
  flow Experience = 133
    five = STATIC_PROPERTY_FOR_INT64  INT64=5
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=OneWood
    RESOURCE_HANDLE_DROP_SHIP_MAIN_EXP  COUNT=five
  flow NoExperience = 134
    none = STATIC_PROPERTY_FOR_INT64  INT64=0
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=OneWood
    RESOURCE_HANDLE_DROP_SHIP_MAIN_EXP  COUNT=none
  flow Debt = 135
    debt = STATIC_PROPERTY_FOR_INT64  INT64=-1
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=OneWood
    RESOURCE_HANDLE_DROP_SHIP_MAIN_EXP  COUNT=debt
extend Farm
  flow Enter = 120
    cellar = STATIC_PROPERTY_FOR_INT64  INT64=1
    F_DUNGEON_SCENE_RESET  DUNGEON_TID=cellar
  flow EnterThenFail = 121
    cellar = STATIC_PROPERTY_FOR_INT64  INT64=1
    F_DUNGEON_SCENE_RESET  DUNGEON_TID=cellar
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=TwoWood
    RESOURCE_HANDLE_INPUT_WITHOUT_TIME  CONTAINER=0
  flow DropThenEnter = 122
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=TwoWood
    RESOURCE_HANDLE_DROP
    cellar = STATIC_PROPERTY_FOR_INT64  INT64=1
    F_DUNGEON_SCENE_RESET  DUNGEON_TID=cellar
)");
}

// The same arrangement as Scenes, on a server that starts with the cellar's tables. Here too, a
// login has to come before Store().
class Cellars : public testing::Test {
 protected:
  // Takes a request for the farm and puts the cellar's uid in its place. That uid is the server's
  // choice, so it is looked up by the entity's tid, 130, in the state that a login returned. A
  // state without a cellar would leave the farm's uid in the request.
  pb::net_tarnwick FlowOnCellar(Tid flowTid, const RoleState& state) {
    pb::net_tarnwick request = Flow(flowTid);
    for (const auto& [uid, entity] : state.logic.entity_map()) {
      if (entity.tid() == 130) request.mutable_requests(0)->set_entity_uid(uid);
    }
    return request;
  }
  // Like Island(), this also moves the place where the farm's flows drop.
  pb::net_scene_get_info_back Cellar() { return client.Ask(Cmd::SceneGetInfo, Scene(kCellar)); }

  LocalServer server{CellarGame(), {}, kIslandScene};
  WireClient client{server.Port()};
  RoleStore Store() { return RoleStore(server.Data() / "server", client.roleId); }
};

// A client fetches each scene once, and not again after a cut.
TEST_F(Scenes, AReconnectStillLaysDropsInTheSceneFetchedBeforeIt) {
  client.LogIn("ann");
  // The reply is of no interest: the fetch is what the reconnected client must not have to repeat.
  Island();
  WireClient again(server.Port());
  again.LogIn("ann", /*reconnect=*/true);
  ASSERT_TRUE(again.Ask(Cmd::TarnwickDo, Flow(110)).status());
  EXPECT_EQ(again.LastPush(Port::SceneResourceDrop).scene_id(), kIsland);

  WireClient anew(server.Port());
  // Without the reconnect flag the fetched scene is forgotten. The flow still succeeds, but it has
  // nowhere to lay its drop, so no push comes.
  anew.LogIn("ann");
  EXPECT_TRUE(anew.Ask(Cmd::TarnwickDo, Flow(110)).status());
  EXPECT_THAT(anew.TakePushIds(), IsEmpty());
}

TEST_F(Cellars, AFlowOfAPlacedEntityDropsInItsSceneThoughAnotherWasFetchedLast) {
  const RoleState state = client.LogIn("ann");
  // Makes the island the last scene fetched, so that a drop in the cellar can come only from the
  // entity's own place.
  client.Ask(Cmd::SceneGetInfo, Scene(kIsland));
  ASSERT_TRUE(client.Ask(Cmd::TarnwickDo, FlowOnCellar(132, state)).status());
  EXPECT_THAT(client.TakePushIds(), ElementsAre(Port::SceneResourceDrop.id));
  EXPECT_EQ(client.LastPush(Port::SceneResourceDrop).scene_id(), kCellar);
  EXPECT_EQ(client.Ask(Cmd::SceneGetInfo, Scene(kIsland)).resources_size(), 0);
  ASSERT_EQ(Cellar().resources_size(), 1);

  // Ship experience, as many points as asked for, lies beside what the flow staged.
  ASSERT_TRUE(client.Ask(Cmd::TarnwickDo, FlowOnCellar(133, state)).status());
  const pb::net_scene_resource_change drop = client.LastPush(Port::SceneResourceDrop);
  EXPECT_EQ(drop.scene_id(), kCellar);
  // Summed by tid, so the order of the stacks in the push does not matter. The map sorts by tid,
  // which is why the wood is expected first.
  std::map<Tid, int64_t> lying;
  for (const pb::scene_resource& stack : drop.resources()) {
    lying[stack.resource().tid()] += stack.resource().count();
    EXPECT_EQ(stack.position().x(), -16777216);  // where the player stands
  }
  EXPECT_THAT(lying, ElementsAre(std::pair(kWood, 1), std::pair(kShipExperience, 5)));
  // One stack from flow 132 and two from flow 133, the wood and the experience: the five points
  // lie in a single stack.
  EXPECT_EQ(Cellar().resources_size(), 3);

  // No experience: the staged wood alone, and no empty stack of experience beside it.
  ASSERT_TRUE(client.Ask(Cmd::TarnwickDo, FlowOnCellar(134, state)).status());
  const pb::net_scene_resource_change plain = client.LastPush(Port::SceneResourceDrop);
  ASSERT_EQ(plain.resources_size(), 1);
  EXPECT_EQ(plain.resources(0).resource().tid(), kWood);
  EXPECT_EQ(Cellar().resources_size(), 4);

  // A negative count is refused, and nothing falls.
  client.TakePushIds();
  EXPECT_FALSE(client.Ask(Cmd::TarnwickDo, FlowOnCellar(135, state)).status());
  EXPECT_THAT(client.TakePushIds(), IsEmpty());
  EXPECT_EQ(Cellar().resources_size(), 4);
}

// Fills the cellar with each kind of state that the store keeps for a scene, and the island with
// some of it, to show how far the reset reaches. Three flows follow: one that resets and then
// fails, one that just resets, and one that drops before it resets.
TEST_F(Cellars, EnteringTheDungeonStartsItsSceneAnewAndTakesWhatLayThere) {
  client.LogIn("ann");
  const int64_t later = Clock::WallMilliseconds() + 1'000'000;
  // The sprite numbers are the island's, used here as plain keys: the tables have no sprite rows
  // for scene 8.
  Store().PutSceneResource(kCellar, Lying(500, kWood, 3));
  Store().SetBirth(kCellar, kRock, later);
  Store().SetHp(kCellar, kBush, 1);
  Store().SetInteractTime(kCellar, kBush, later);
  Store().PutSceneResource(kIsland, Lying(501, kWood, 1));
  Store().SetBirth(kIsland, kRock, later);

  // A flow that fails after the reset changes nothing.
  EXPECT_FALSE(client.Ask(Cmd::TarnwickDo, Flow(121)).status());
  EXPECT_THAT(client.TakePushIds(), IsEmpty());
  // The failed flow had already reset the scene when its last step failed, so the stack and the hp
  // are still here only if the reset is undone with the rest.
  EXPECT_EQ(Cellar().resources_size(), 1);
  EXPECT_EQ(Store().Hp(kCellar, kBush), 1);

  ASSERT_TRUE(client.Ask(Cmd::TarnwickDo, Flow(120)).status());
  EXPECT_THAT(client.TakePushIds(), ElementsAre(Port::SceneResourceRemove.id));
  const pb::net_scene_resource_remove gone = client.LastPush(Port::SceneResourceRemove);
  EXPECT_EQ(gone.scene_id(), kCellar);
  EXPECT_THAT(gone.resources(), ElementsAre(500));
  // Zero bytes cover the stack, the birth and the interaction time together. The hp is read from
  // the store on its own, where nullopt means that no value is kept, which is not the same as an
  // hp of zero.
  EXPECT_EQ(Cellar().ByteSizeLong(), 0u);
  EXPECT_EQ(Store().Hp(kCellar, kBush), std::nullopt);
  // Another scene keeps its state.
  const pb::net_scene_get_info_back island = client.Ask(Cmd::SceneGetInfo, Scene(kIsland));
  EXPECT_EQ(island.resources_size(), 1);
  EXPECT_EQ(island.sprite_active().at(kRock), later);
  // Nothing lies there: nothing to push.
  ASSERT_TRUE(client.Ask(Cmd::TarnwickDo, Flow(120)).status());
  EXPECT_THAT(client.TakePushIds(), IsEmpty());

  // What a request laid in the scene before entering it is gone with the rest, and was never shown.
  Cellar();
  ASSERT_TRUE(client.Ask(Cmd::TarnwickDo, Flow(122)).status());
  // Neither a drop nor a removal is pushed, since the client never learned of a stack that came
  // and went within one request.
  EXPECT_THAT(client.TakePushIds(), IsEmpty());
  EXPECT_EQ(Cellar().resources_size(), 0);
}

// A point of the scene's own has no stack uid. The pick-up names its sprite, and the reply says
// when it can be picked again.
TEST_F(Scenes, AnAuthoredPointYieldsItsResourceAndGrowsBack) {
  client.LogIn("ann");
  const int64_t before = Clock::WallMilliseconds();
  const pb::net_scene_pickup_back picked = client.Ask(Cmd::ScenePickup, Pickup(kBush, 0));
  EXPECT_TRUE(picked.state());
  EXPECT_GE(picked.time(), before + 30'000);
  EXPECT_THAT(client.TakePushIds(), ElementsAre(Port::ResChange.id));
  // The fetch must give the same time as the pick-up's reply, so that a client learns it equally
  // from either.
  EXPECT_EQ(Island().sprite_active().at(kBush), picked.time());

  // Not grown back yet; the rock yields nothing; nor does a sprite of no row.
  for (const int64_t sprite : {kBush, kRock, int64_t{99}}) {
    EXPECT_FALSE(client.Ask(Cmd::ScenePickup, Pickup(sprite, 0)).state()) << sprite;
  }
  EXPECT_THAT(client.TakePushIds(), IsEmpty());
  // The two saplings that a role begins with and one from the bush: the refused attempts added
  // nothing.
  EXPECT_EQ(Held(client.LogIn("ann"), kSapling), 3);
}

TEST_F(Scenes, TheLoginCarriesTheDurabilityOfEveryStack) {
  // Logged in first to create the role and learn its id; the login after the change is the one
  // under test.
  client.LogIn("ann");
  {
    pb::data_sync tools;
    pb::resource& axe = *(*tools.mutable_update_resources())[kBag].add_resources();
    axe.set_uid(70);
    axe.set_tid(kWood);
    axe.set_count(1);
    pb::any_value& durability = (*axe.mutable_extra())[tarnwick::table::ResourcePropertyCode::DURABILITY];
    durability.set_id(DataStructureCode::INT64);
    durability.set_int64_value(30);
    (*tools.mutable_update_resources())[kBag].set_capacity(6);
    // Lives to the end of this block, so the change is written and the store closed before the
    // next login reads the file.
    RoleStore store = Store();
    SaveChanges(store, tools);
  }
  client.LogIn("ann");
  // One entry, under the stack's uid of 70: a stack without the property does not appear with a
  // durability of zero.
  EXPECT_EQ(client.scene.resource_durability().size(), 1u);
  EXPECT_EQ(client.scene.resource_durability().at(70), 30);
}

// Ann stays logged in throughout, so the ship is read while its own player holds the role.
TEST_F(Scenes, AVisitorSeesAnotherRolesShipWithUidsOfItsOwn) {
  const RoleState ann = client.LogIn("ann");
  const Uid annId = client.roleId;
  ASSERT_TRUE(client
                  .Ask(Cmd::NickNameChange,
                       [] {
                         pb::nick_name_change rename;
                         rename.set_name("Ann");
                         return rename;
                       }())
                  .state());
  WireClient bob(server.Port());
  const RoleState bobs = bob.LogIn("bob");

  pb::net_lookup_role_info ask;
  ask.set_role_id(annId);
  // Read while Ann plays on.
  const pb::net_ship_base_info ship = bob.Ask(Cmd::LookupShipBaseInfo, ask);
  EXPECT_EQ(ship.name(), "Ann");
  ASSERT_EQ(ship.entity_map_size(), ann.logic.entity_map_size());
  // Map keys are unique and each must equal the farm's translated uid, so this also says that
  // Ann's ship has the farm and nothing else. The uid inside the entity has to agree with its key.
  for (const auto& [uid, entity] : ship.entity_map()) {
    EXPECT_EQ(uid, VisitedUid(annId, kFarm));
    EXPECT_EQ(entity.uid(), uid);
    EXPECT_FALSE(bobs.logic.entity_map().contains(uid));
  }
  const auto& stacks = ship.container_map().at(kBag).resources();
  ASSERT_EQ(stacks.size(), 1);
  EXPECT_EQ(stacks[0].tid(), kSapling);
  // Stacks are translated by the same rule as entities, from the uid that Ann's own login showed.
  EXPECT_EQ(stacks[0].uid(), VisitedUid(annId, ann.resources.resource_container_map().at(kBag).resources(0).uid()));
  EXPECT_NE(stacks[0].uid(), bobs.resources.resource_container_map().at(kBag).resources(0).uid());
  // The same each time.
  EXPECT_TRUE(MessagesEqual(bob.Ask(Cmd::LookupShipBaseInfo, ask), ship));

  // Bob's own role is refused like one that does not exist: this request is for another's ship.
  // The lookups by id further down answer an unknown role with a false status instead of an error.
  for (const Uid refused : {bob.roleId, Uid{999}, Uid{0}}) {
    ask.set_role_id(refused);
    EXPECT_THAT([&] { bob.Ask(Cmd::LookupShipBaseInfo, ask); }, ThrowsMessage<Error>(HasSubstr("1001001"))) << refused;
  }
}

// Calls VisitorsView directly, without a server, on a ship made by hand. Uids stand in four places
// here: as a map's key, in an entity or stack, in a single number, and in a serialized list.
TEST(Visit, TheUidsThatPropertiesAndExtrasHoldMoveWithTheirEntities) {
  constexpr Uid kRole = 3;
  pb::net_ship_base_info ship;
  pb::entity& module = (*ship.mutable_entity_map())[4];
  module.set_uid(4);
  auto& properties = *module.mutable_dynamic_property();
  properties[logic::DynamicPropertyCode::F_SHIP_RELATE_ENTITY_UID].set_id(DataStructureCode::INT64);
  // No entity 2 is on this ship. The reference is translated all the same, by the role and the uid
  // alone.
  properties[logic::DynamicPropertyCode::F_SHIP_RELATE_ENTITY_UID].set_int64_value(2);
  pb::data_sync::int64_array plots;
  plots.add_value(5);
  plots.add_value(0);
  auto& bound = properties[logic::DynamicPropertyCode::WIND_POWER_STATION_BINDING_PLANTING_LIST];
  bound.set_id(DataStructureCode::INT_ARRAY);
  // The list travels as bytes inside the value, so the view has to parse it, translate its members
  // and serialize it again.
  bound.set_value(SerializeMessage(plots));
  // The same 2 as in the reference above, so the two can be told apart by the property's code and
  // not by the number.
  properties[logic::DynamicPropertyCode::SLOT_COUNT].set_int64_value(2);  // a number, not a uid
  // A decoration stands on a ship part by its uid.
  pb::resource& pennant = *(*ship.mutable_container_map())[1].add_resources();
  pennant.set_uid(6);
  (*pennant.mutable_extra())[logic::ResourcePropertyCode::DECORATION_ENTITY_UID].set_id(DataStructureCode::INT64);
  (*pennant.mutable_extra())[logic::ResourcePropertyCode::DECORATION_ENTITY_UID].set_int64_value(4);

  const pb::net_ship_base_info view = VisitorsView(ship, kRole);
  const auto& moved = view.entity_map().at(VisitedUid(kRole, 4)).dynamic_property();
  EXPECT_EQ(moved.at(logic::DynamicPropertyCode::F_SHIP_RELATE_ENTITY_UID).int64_value(), VisitedUid(kRole, 2));
  const auto list = ParseMessage<pb::data_sync::int64_array>(
      moved.at(logic::DynamicPropertyCode::WIND_POWER_STATION_BINDING_PLANTING_LIST).value());
  // 5 is translated, while 0 stays 0: translated, it would look like the uid of some entity.
  EXPECT_THAT(list.value(), ElementsAre(VisitedUid(kRole, 5), 0));
  EXPECT_EQ(moved.at(logic::DynamicPropertyCode::SLOT_COUNT).int64_value(), 2);
  // Found under key 1 as before: the keys of containers are not translated, unlike those of
  // entities.
  const pb::resource& hoisted = view.container_map().at(1).resources(0);
  EXPECT_EQ(hoisted.uid(), VisitedUid(kRole, 6));
  EXPECT_EQ(hoisted.extra().at(logic::ResourcePropertyCode::DECORATION_ENTITY_UID).int64_value(), VisitedUid(kRole, 4));
}

TEST_F(Scenes, ARoleIsLookedUpByIdAndAnUnknownOneIsAnsweredFalse) {
  client.LogIn("ann");
  const Uid annId = client.roleId;
  pb::nick_name_change rename;
  rename.set_name("Ann");
  ASSERT_TRUE(client.Ask(Cmd::NickNameChange, rename).state());
  WireClient bob(server.Port());
  bob.LogIn("bob");

  pb::net_lookup_role_info ask;
  ask.set_role_id(annId);
  const pb::net_lookup_role_info_back ann = bob.Ask(Cmd::LookupRoleInfo, ask);
  EXPECT_TRUE(ann.status());
  EXPECT_EQ(ann.role_id(), annId);
  EXPECT_EQ(ann.nick_name(), "Ann");
  EXPECT_GT(ann.active_time(), 0);
  const pb::net_lookup_role_info_extension_back card = bob.Ask(Cmd::LookupRoleInfoExtension, ask);
  EXPECT_TRUE(card.status());
  EXPECT_EQ(card.nick_name(), "Ann");

  // An unknown id is an ordinary answer with a false status, and the id comes back in it. No error
  // is thrown, so one connection can ask for all three in turn.
  for (const Uid unknown : {Uid{999}, Uid{0}, Uid{-4}}) {
    ask.set_role_id(unknown);
    const pb::net_lookup_role_info_back none = bob.Ask(Cmd::LookupRoleInfo, ask);
    EXPECT_FALSE(none.status()) << unknown;
    EXPECT_EQ(none.role_id(), unknown);
    EXPECT_FALSE(bob.Ask(Cmd::LookupRoleInfoExtension, ask).status()) << unknown;
  }
}

// A cut may come before the pick-up is saved or after it, when just the reply is lost. Asking
// again has to end in the same state either way: the stack gone from the scene and its wood in the
// bag once.
TEST_F(Scenes, ASceneFetchCutAtRandomIsAskedAgainUntilTheChangeIsWhole) {
  client.LogIn("ann");
  Store().PutSceneResource(kIsland, Lying(500, kWood, 3));
  CuttingProxy proxy(server.Port(), 18);
  std::optional<pb::net_scene_get_info_back> island;
  bool picked = false;
  for (int attempt = 0; attempt < 100 && !island; ++attempt) {
    // The limit grows with each attempt, 300 at first, 1300 at the eleventh and 10200 at the
    // hundredth, so that the login and both requests fit in the end.
    proxy.CutWithin(300 + 100 * attempt);  // till one gets through
    try {
      WireClient cut(proxy.Port());
      cut.LogIn("ann");
      picked = cut.Ask(Cmd::ScenePickup, Pickup(0, 500)).state() || picked;
      // Assigned only when the whole reply has arrived: a cut makes Ask throw first, island stays
      // empty, and the loop goes round again.
      island = cut.Ask(Cmd::SceneGetInfo, Scene(kIsland), 2);
    } catch (const Error&) {
      // Asked again on a new connection, as the client does.
    }
  }
  ASSERT_TRUE(island);
  // Without a cut the loop would have passed at its first attempt and shown nothing about asking
  // again.
  EXPECT_GT(proxy.Cuts(), 0);
  EXPECT_EQ(island->resources_size(), 0);  // picked up, on this connection or before a cut
  // Read past the proxy, straight from the server. Three is the whole stack, given once however
  // many times it was asked for.
  EXPECT_EQ(Held(WireClient(server.Port()).LogIn("ann"), kWood), 3);
}

}  // namespace
}  // namespace server
