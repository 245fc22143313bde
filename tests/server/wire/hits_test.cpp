// Hits on a scene's fighting sprites: tool wear, the sprites' HP, what a knocked-out one pays and when it comes back.
#include "base/system/clock.h"
#include "rules/protobuf/net_scene.pb.h"
#include "rules/table/structure.schema.h"
#include "support/rules/fight_attribute_types.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"
#include "tarnwick/table/logic_code.schema.h"

namespace server {
namespace {

using namespace small_game;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr Tid kForest = 7;
/// A tree of 30 HP (of 10 units each) that gives two wood and grows back in one to two minutes; a rock of the same HP
/// that pays a coin and never comes back; a placed sprite of no fight row; a character that has a fight row but is no
/// kind that a hit wears down; a seedling whose fight row names no attributes.
// The boulder has the least uid that a fighting sprite may have.
constexpr int64_t kOak = 21, kBoulder = 1, kStatue = 23, kMate = 24, kSeedling = 25;
constexpr Uid kAxe = 70;

std::string HitGame() {
  return SmallGame().append(R"(
table SceneTable
  7  engine="forest.scene"
# The sea map sails to the island whose scene this is: a player can come there.
table IslandTable
  1  scene=7 sea_area=1
table SeaAreaTable
  1  islands=[1]
table ResourcePropertyTable
  ResourcePropertyCode.DURABILITY  structure=DataStructureCode.INT64
table FightAttributeTypeTable
  1001001  base_value=10 calc=1
table FightAttributeTable
  501  attributes=[1001001] values=[300]
table FightSpriteTable
  601  attribute=501 package=[3003] min_flush_time=60000 max_flush_time=120000
  602  attribute=501 package=[3004] max_flush_time=0
  603  attribute=501
  604  package=[3003]
table SpriteTable
  601  type=SpriteTypeCode.TREE
  602  type=SpriteTypeCode.MINE
  603  type=SpriteTypeCode.NPC
  604  type=SpriteTypeCode.TREE
  999  type=SpriteTypeCode.TREE
table SceneSpriteTable
  1  scene=7 uid=21 sprite=601
  2  scene=7 uid=1 sprite=602
  3  scene=7 uid=23 sprite=999
  4  scene=7 uid=24 sprite=603
  5  scene=7 uid=25 sprite=604
)");
  CompleteFightAttributeTypes();
}

/// The forest's scene, which shows the sprite of each row at its uid.
const std::map<std::string, std::string> kForestScene{{"forest.scene", R"({"objects": {
  "Oak": {"components": {"SpriteResourcePoint": {"spriteId": 601, "uidInScene": 21}}},
  "Boulder": {"components": {"SpriteResourcePoint": {"spriteId": 602, "uidInScene": 1}}},
  "Statue": {"components": {"SpriteResourcePoint": {"spriteId": 999, "uidInScene": 23}}},
  "Mate": {"components": {"SpriteNpc": {"spriteId": 603, "uidInScene": 24}}},
  "Seedling": {"components": {"SpriteResourcePoint": {"spriteId": 604, "uidInScene": 25}}}}})"}};

pb::net_scene_sub_durability Hits(Uid tool, int64_t value, std::vector<std::pair<int64_t, int64_t>> harms) {
  pb::net_scene_sub_durability request;
  request.set_scene_id(kForest);
  request.set_resource_uid(tool);
  request.set_value(value);
  for (const auto& [sprite, harm] : harms) {
    pb::net_scene_sub_durability_sprite& entry = *request.add_sprites();
    entry.set_sprite_id(sprite);
    entry.set_harm(harm);
  }
  return request;
}

class SceneHits : public testing::Test {
 protected:
  RoleStore Store() { return RoleStore(server.Data() / "server", client.roleId); }

  /// Ann, with an axe of 30 durability in her bag.
  void LogInWithAxe() {
    client.LogIn("ann");
    pb::data_sync tools;
    pb::resource& axe = *(*tools.mutable_update_resources())[kBag].add_resources();
    axe.set_uid(kAxe);
    axe.set_tid(kWood);
    axe.set_count(1);
    pb::any_value& durability = (*axe.mutable_extra())[tarnwick::table::ResourcePropertyCode::DURABILITY];
    durability.set_id(DataStructureCode::INT64);
    durability.set_int64_value(30);
    (*tools.mutable_update_resources())[kBag].set_capacity(6);
    {
      RoleStore store = Store();
      SaveChanges(store, tools);
    }
    client.LogIn("ann");
  }

  LocalServer server{HitGame(), {}, kForestScene};
  WireClient client{server.Port()};
};

TEST_F(SceneHits, ATreeLosesItsHarmUntilItFallsPaysItsPackageOnceAndComesBackInItsTime) {
  LogInWithAxe();
  const pb::net_scene_sub_durability_back first =
      client.Ask(Cmd::SceneSubDurability, Hits(kAxe, 1, {{kOak, 12}, {kStatue, 50}, {99, 50}, {kMate, 1'000'000}}));
  ASSERT_TRUE(first.state());
  EXPECT_EQ(first.value(), 29);
  ASSERT_EQ(first.sprites_size(), 1) << "sprites that the scene does not know as fighting ones are skipped";
  EXPECT_EQ(first.sprites(0).sprite_id(), kOak);
  EXPECT_EQ(first.sprites(0).hp(), 180);
  EXPECT_EQ(first.sprites(0).birth_time(), 0);
  EXPECT_THAT(first.temp_resources(), IsEmpty());
  client.TakePushIds();

  const int64_t before = Clock::WallMilliseconds();
  const pb::net_scene_sub_durability_back felled = client.Ask(Cmd::SceneSubDurability, Hits(kAxe, 2, {{kOak, 20}}));
  ASSERT_TRUE(felled.state());
  EXPECT_EQ(felled.value(), 27);
  ASSERT_EQ(felled.sprites_size(), 1);
  EXPECT_EQ(felled.sprites(0).hp(), -20);
  EXPECT_GE(felled.sprites(0).birth_time(), before + 60'000);
  EXPECT_LE(felled.sprites(0).birth_time(), Clock::WallMilliseconds() + 120'000);
  ASSERT_EQ(felled.temp_resources_size(), 1);
  EXPECT_EQ(felled.temp_resources(0).tid(), kWood);
  EXPECT_EQ(felled.temp_resources(0).count(), 2);
  EXPECT_THAT(felled.resources(), IsEmpty()) << "only bare hands list tids";
  EXPECT_THAT(client.TakePushIds(), testing::Contains(Port::ResChange.id));
  EXPECT_EQ(client
                .Ask(Cmd::SceneGetInfo,
                     [] {
                       pb::net_scene_get_info ask;
                       ask.set_scene_id(kForest);
                       return ask;
                     }())
                .sprite_active()
                .at(kOak),
            felled.sprites(0).birth_time());

  // Felled: no more hits, no more wood, until it has grown back; then it is whole again.
  EXPECT_THAT(client.Ask(Cmd::SceneSubDurability, Hits(kAxe, 1, {{kOak, 40}})).sprites(), IsEmpty());
  const RoleState ann = client.LogIn("ann");
  EXPECT_EQ(Held(ann, kWood), 1 + 2) << "the axe and the one payment";
  EXPECT_EQ(client.scene.resource_durability().at(kAxe), 26);
  Store().SetBirth(kForest, kOak, before);
  const pb::net_scene_sub_durability_back regrown = client.Ask(Cmd::SceneSubDurability, Hits(kAxe, 1, {{kOak, 5}}));
  ASSERT_EQ(regrown.sprites_size(), 1);
  EXPECT_EQ(regrown.sprites(0).hp(), 250);
}

TEST_F(SceneHits, BareHandsListTheTidsAndASpriteOfNoRebirthTimeNeverComesBack) {
  client.LogIn("ann");
  const pb::net_scene_sub_durability_back back = client.Ask(Cmd::SceneSubDurability, Hits(0, 0, {{kBoulder, 30}}));
  ASSERT_TRUE(back.state());
  ASSERT_EQ(back.sprites_size(), 1);
  EXPECT_EQ(back.sprites(0).hp(), 0);
  EXPECT_EQ(back.sprites(0).birth_time(), INT64_MAX);
  EXPECT_THAT(back.resources(), ElementsAre(kCoin));
  EXPECT_THAT(back.temp_resources(), IsEmpty());
}

// The game starts a sprite whose attributes give no HP with 1, so a hit that does no harm leaves it standing.
TEST_F(SceneHits, ASpriteOfNoHpStartsWithOneAsInTheGameAndAHarmlessHitLeavesIt) {
  client.LogIn("ann");
  const pb::net_scene_sub_durability_back grazed = client.Ask(Cmd::SceneSubDurability, Hits(0, 0, {{kSeedling, 0}}));
  ASSERT_TRUE(grazed.state());
  ASSERT_EQ(grazed.sprites_size(), 1);
  EXPECT_EQ(grazed.sprites(0).hp(), 1);
  EXPECT_EQ(grazed.sprites(0).birth_time(), 0);
  EXPECT_THAT(grazed.resources(), IsEmpty());

  const pb::net_scene_sub_durability_back felled = client.Ask(Cmd::SceneSubDurability, Hits(0, 0, {{kSeedling, 1}}));
  ASSERT_EQ(felled.sprites_size(), 1);
  EXPECT_EQ(felled.sprites(0).hp(), 1 - 10);
  EXPECT_THAT(felled.resources(), ElementsAre(kWood));
}

TEST_F(SceneHits, AToolThatIsNotTheRolesOrAnUnwearingValueChangesNothing) {
  LogInWithAxe();
  struct Case {
    RequestCommand<pb::net_scene_sub_durability, pb::net_scene_sub_durability_back> command;
    Uid tool;
    int64_t value;
  };
  for (const Case& each : {Case{Cmd::SceneSubDurability, 12345, 1}, Case{Cmd::SceneSubDurabilityForToolBall, 12345, 1},
                           Case{Cmd::SceneSubDurability, kAxe, -5}}) {
    const pb::net_scene_sub_durability_back back = client.Ask(each.command, Hits(each.tool, each.value, {{kOak, 40}}));
    EXPECT_FALSE(back.state()) << each.tool << " " << each.value;
    EXPECT_THAT(back.sprites(), IsEmpty());
  }
  EXPECT_THAT(client.TakePushIds(), IsEmpty());
  const RoleState ann = client.LogIn("ann");
  EXPECT_EQ(Held(ann, kWood), 1);
  EXPECT_EQ(client.scene.resource_durability().at(kAxe), 30);
  EXPECT_FALSE(Store().Hp(kForest, kOak));
}

TEST_F(SceneHits, AToolWearsOutAtNothingLeftAndNeverBelow) {
  LogInWithAxe();
  const pb::net_scene_sub_durability_back back =
      client.Ask(Cmd::SceneSubDurabilityForToolBall, Hits(kAxe, 31, {{kOak, 10}}));
  ASSERT_TRUE(back.state());
  EXPECT_EQ(back.value(), 0);
  EXPECT_EQ(client.Ask(Cmd::SceneSubDurability, Hits(kAxe, 1, {{kOak, 10}})).value(), 0);
  client.LogIn("ann");
  EXPECT_EQ(client.scene.resource_durability().at(kAxe), 0);

  // Whatever a sync made of it, it does not wrap round to a new tool.
  pb::data_sync worn;
  pb::resource& axe = *(*worn.mutable_update_resources())[kBag].add_resources();
  const RoleState ann = client.LogIn("ann");
  for (const pb::resource& stack : ann.resources.resource_container_map().at(kBag).resources()) {
    if (stack.uid() == kAxe) axe = stack;
  }
  ASSERT_EQ(axe.uid(), kAxe);
  (*axe.mutable_extra())[tarnwick::table::ResourcePropertyCode::DURABILITY].set_int64_value(INT64_MIN);
  (*worn.mutable_update_resources())[kBag].set_capacity(6);
  ASSERT_TRUE(client.Ask(Cmd::DataSync, worn, 2).state());
  EXPECT_EQ(client.Ask(Cmd::SceneSubDurability, Hits(kAxe, 1, {{kOak, 10}}), 3).value(), 0);
  client.LogIn("ann");
  EXPECT_EQ(client.scene.resource_durability().at(kAxe), 0);
}

// A stack without a durability, such as the bombs that a throw uses up, is used up by its count: a hit gives it none,
// or from the next login on the game would take it for a worn-out tool.
TEST_F(SceneHits, AStackWithoutDurabilityIsGivenNoneByAHit) {
  const RoleState ann = client.LogIn("ann");
  Uid sapling = 0;
  for (const pb::resource& stack : ann.resources.resource_container_map().at(kBag).resources()) {
    if (stack.tid() == kSapling) sapling = stack.uid();
  }
  ASSERT_NE(sapling, 0);
  const pb::net_scene_sub_durability_back back = client.Ask(Cmd::SceneSubDurability, Hits(sapling, 1, {{kOak, 12}}));
  ASSERT_TRUE(back.state());
  EXPECT_EQ(back.value(), 0);
  client.LogIn("ann");
  EXPECT_FALSE(client.scene.resource_durability().contains(sapling));
}

TEST_F(SceneHits, AToolBallWearsByTheHitsItUsed) {
  LogInWithAxe();
  const pb::net_scene_sub_durability_back back =
      client.Ask(Cmd::SceneSubDurabilityForToolBall, Hits(kAxe, 3, {{kOak, 10}, {kBoulder, 10}}));
  ASSERT_TRUE(back.state());
  EXPECT_EQ(back.value(), 27);
  ASSERT_EQ(back.sprites_size(), 2);
  EXPECT_EQ(back.sprites(0).hp(), 200);
  EXPECT_EQ(back.sprites(1).hp(), 200);
}

// A cut may take a hit's answer after the server has taken the hit; the client then sends the same batch again, with
// the same number. It is answered as before and worn once, also when the server was restarted in between. A new
// number, or none, is a new hit.
TEST_F(SceneHits, ABatchSentAgainAfterACutIsAnsweredAsBeforeAndTakenOnce) {
  LogInWithAxe();
  pb::net_scene_sub_durability swing = Hits(kAxe, 1, {{kOak, 12}});
  swing.set_hit_id(41);
  client.Ask(Cmd::SceneSubDurability, swing, 3);  // the answer that the cut takes
  WireClient again(server.Port());
  again.LogIn("ann", /*reconnect=*/true);
  const pb::net_scene_sub_durability_back repeated = again.Ask(Cmd::SceneSubDurability, swing);
  ASSERT_TRUE(repeated.state());
  EXPECT_EQ(repeated.value(), 29);
  ASSERT_EQ(repeated.sprites_size(), 1);
  EXPECT_EQ(repeated.sprites(0).hp(), 180);

  server.Process().Kill();
  server.Start();
  WireClient later(server.Port());
  later.LogIn("ann", /*reconnect=*/true);
  EXPECT_EQ(later.Ask(Cmd::SceneSubDurability, swing).value(), 29) << "kept with the hit itself";

  struct Case {
    int64_t hitId;
    int64_t durability, hp;
  };
  for (const Case& each : {Case{42, 28, 60}, Case{0, 27, -60}}) {
    swing.set_hit_id(each.hitId);
    const pb::net_scene_sub_durability_back back = later.Ask(Cmd::SceneSubDurability, swing);
    EXPECT_EQ(back.value(), each.durability) << each.hitId;
    ASSERT_EQ(back.sprites_size(), 1) << each.hitId;
    EXPECT_EQ(back.sprites(0).hp(), each.hp) << each.hitId;
  }
  EXPECT_EQ(Held(later.LogIn("ann", /*reconnect=*/true), kWood), 1 + 2) << "one payment for the fall";
  EXPECT_EQ(later.scene.resource_durability().at(kAxe), 27);

  // A fresh login starts the client's numbers again.
  later.LogIn("ann");
  Store().ClearBirth(kForest, kOak);
  swing.set_hit_id(41);
  EXPECT_EQ(later.Ask(Cmd::SceneSubDurability, swing).value(), 26);
}

TEST_F(SceneHits, TheLatestHitsByArrivalAreAnsweredAgainAndAReplayOfAnOlderOneTakesNothing) {
  LogInWithAxe();
  const auto swing = [&](int64_t hitId, int64_t wear) {
    pb::net_scene_sub_durability hit = Hits(kAxe, wear, {});
    hit.set_hit_id(hitId);
    return client.Ask(Cmd::SceneSubDurability, hit);
  };
  ASSERT_EQ(swing(1300, 1).value(), 29);
  ASSERT_EQ(swing(INT64_MAX, 1).value(), 28);  // numbered far ahead, it pushes no earlier answer out
  EXPECT_EQ(swing(1300, 1).value(), 29) << "answered as before";

  for (int64_t hitId = 2001; hitId < 2001 + 255; ++hitId) ASSERT_TRUE(swing(hitId, 0).state());
  const pb::net_scene_sub_durability_back old = swing(1300, 1);
  EXPECT_FALSE(old.state()) << "the 257th to come lets the first go";
  EXPECT_EQ(swing(INT64_MAX, 1).value(), 28) << "still among the latest";
  EXPECT_EQ(swing(5000, 1).value(), 27) << "a new number is taken";
  client.LogIn("ann", /*reconnect=*/true);
  EXPECT_EQ(client.scene.resource_durability().at(kAxe), 27);
}

}  // namespace
}  // namespace server
