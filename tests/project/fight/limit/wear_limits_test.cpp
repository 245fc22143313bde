/*
 * Tests what happens to a player's attributes and worn item when a fight limit looks at the item
 * recorded in a property. The fixture sets up a small inventory, attribute tables and one player
 * whose base attack is 200. Some tests call FightLimitWear::ResetFightAttr directly. The others
 * store an item's uid with Wear, build an ability around a limit with FightWith and run that limit
 * with Check. Check does more than answer yes or no: it can put the item on the player or take it
 * off, so the order of checks within a test matters.
 */
#include "project/fight/limit/wear_limits.h"
#include "project/common.h"

#include "display/physics/colliders.h"
#include "display/render/components/camera.h"
#include "engine/assets/asset_kinds.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/asset/nodes_asset.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_player.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/fight.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/workshop.schema.h"
#include "support/project/fight_stage.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/inventory_test.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using Code = FightAttributeTypeCode;
using Items = orvanta::MemoryResources;

// These tids are repeated as plain digits in the JSON tables of SetUp, so a changed value has to
// be changed there too.
constexpr Tid kSword = 501, kBlade = 502, kBall = 503, kKit = 504, kSeed = 505;
constexpr Tid kEquipment = 4, kBallSpace = 2011;
constexpr int64_t kWorn = 66496;  // the property that records the worn item's uid

// Sword, blade and ball belong in the equipment container, kit and seed in the ball's space. A
// lookup by tid has to name the matching container.
class WearLimitsTest : public tarnwick::InventoryTest {
 protected:
  // Containers and item rules are filled in before the base SetUp runs, the fight tables after it,
  // and the player is created last, once its rows exist.
  void SetUp() override {
    inventory->containers[kEquipment] = {.capacity = 10};
    inventory->containers[kBallSpace] = {.capacity = 10};
    for (const Tid tid : {kSword, kBlade, kBall})
      inventory->items[tid] = {.container = kEquipment, .stackLimit = 1, .types = {}};
    // The ball alone starts with a durability, 3. A later test sets it to 0 for a spent ball, and
    // gives the sword 3 as well to rule durability out as the deciding difference.
    inventory->items[kBall].extras = {{tarnwick::table::ResourcePropertyCode::DURABILITY, 3}};
    for (const Tid tid : {kKit, kSeed}) inventory->items[tid] = {.container = kBallSpace, .stackLimit = 1};
    InventoryTest::SetUp();
    InstallTable<FightAttributeTypeTable>(R"({
      "1001001": {"tid": 1001001, "base_value": 100, "calc": 2},
      "1003001": {"tid": 1003001, "base_value": 100, "calc": 1},
      "3001009": {"tid": 3001009, "base_value": 1, "calc": 1}
    })");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}, "2": {"tid": 2, "value": 1}})");
    // Row 40 is the player's own set and gives the attack of 200. Rows 41, 42 and 43 add 30, 500
    // and 7, so each sum tells what is worn: 230 for the sword, 700 for the blade, 207 for the
    // kit.
    InstallTable<FightAttributeTable>(R"({
      "40": {"tid": 40, "attributes": [1001001, 1003001], "values": [500, 200]},
      "41": {"tid": 41, "attributes": [1003001], "values": [30]},
      "42": {"tid": 42, "attributes": [1003001], "values": [500]},
      "43": {"tid": 43, "attributes": [1003001], "values": [7]}
    })");
    InstallTable<FightSpriteTable>(R"({"7": {"tid": 7, "attribute": 40, "level": 1}})");
    // Ball 503 and seed 505 have no row here, so neither brings attributes of its own.
    InstallTable<UtensilTable>(R"({"501": {"tid": 501, "attribute": 41}, "502": {"tid": 502, "attribute": 42},
                                   "504": {"tid": 504, "attribute": 43}})");
    // Braces are doubled because Format fills in {0} and {1}. The levels 2 and 5 are what the
    // player's attack level is expected to become.
    InstallTable<ResourceTable>(Format(R"({{
      "501": {{"tid": 501, "type": [60], "level": 2}}, "502": {{"tid": 502, "type": [60], "level": 5}},
      "503": {{"tid": 503, "type": [{0}]}}, "504": {{"tid": 504, "type": [{1}]}}, "505": {{"tid": 505, "type": []}}}})",
                                       ResourceTypeCode::TOOL_BALL, ResourceTypeCode::TOOLKIT));
    AddFightStage();
    const Ptr<SceneObject> object = SceneObject::Create("Player");
    object->AddComponent<BoxCollider>();
    player = object->AddComponent<SpritePlayer>([](SpritePlayer& made) {
      made.spriteId = 7;
      made.waitRevertPosition = false;
    });
    StepSeconds(0.1);
  }

  /// An ability of the player's fight whose effect holds the limit.
  Ref<fight_scene::container::Ability> FightWith(std::string_view limit) {
    // The limit text is spliced into node 11 after other keys, so it must be bare key and value
    // pairs, including "$type", without braces around them. Ids 1, 10 and 11 form the chain
    // ability, effect, limit.
    auto asset = fight_scene::asset::AbilitiesAsset::Read(
        engine::AssetFile{"wear.abilities", Format(R"({{"abilityIds": [1], "nodes": [
          {{"$type": "Fight.Container.Ability", "id": 1, "children": [10]}},
          {{"$type": "Fight.Effect.FightEffectForever", "id": 10, "children": [11]}},
          {{"id": 11, "entityTid": {0}, "propertyTid": {1}, {2}}}]}})",
                                                   Subject()->Tid(), kWorn, limit)});
    // A clone is attached, not the asset's own ability. The caller ends its use with DoDispose and
    // then RemoveFromTarget.
    auto ability = Cast<fight_scene::container::Ability>(
        Cast<fight_scene::asset::AbilitiesAsset>(asset)->Abilities().front()->Clone());
    ability->AddToTarget(player->Fight());
    ability->DoInitialize();
    return ability;
  }
  // Runs the first limit of effect 10 directly, so the id must match the one written in FightWith.
  static bool Check(const Ref<fight_scene::container::Ability>& ability) {
    return Cast<fight_scene::effect::FightEffect>(ability->GetChild(10))->Limits()[0]->Check();
  }
  // Records the uid, not the tid. The item must already be owned in its container, since UidOf
  // dereferences the lookup's result.
  void Wear(Tid tid) { Set(kWorn, Int64::New(StackOf(tid, tid == kKit || tid == kSeed ? kBallSpace : kEquipment))); }
  static int64_t UidOf(Tid tid, Tid container) {
    return ResourceManager::Instance()->GetResourceByTid(tid, container)->Uid();
  }
  int64_t StackOf(Tid tid, Tid container) const { return UidOf(tid, container); }
  // Reads the base map, whereas Level reads the map of resulting attributes.
  int64_t Base(int64_t id) const { return player->Fight()->Attr().BaseAttributeMap->GetItem(id)->Value(); }
  int64_t Level() const { return player->Fight()->Attr().AttributeMap->GetItem(Code::ATTACK_LEVEL)->Value(); }

  Ptr<SpritePlayer> player;
};

/// A worn tool changes the player's attributes once; another of its tid changes nothing, one of another tid swaps.
TEST_F(WearLimitsTest, WearingAToolPutsItsAttributesOnAndSwapsThemByTid) {
  Own({{kSword, 1}, {kBlade, 1}});
  const Ref<fight_scene::Fight> own = player->Fight();
  const Ptr<orvanta::Resource> sword = ResourceManager::Instance()->GetResourceByTid(kSword, kEquipment);
  const Ptr<orvanta::Resource> blade = ResourceManager::Instance()->GetResourceByTid(kBlade, kEquipment);
  ASSERT_EQ(Base(Code::ATTACK), 200);
  FightLimitWear::ResetFightAttr(own, sword);
  EXPECT_EQ(Base(Code::ATTACK), 230);
  EXPECT_EQ(Level(), 2);
  // A different stack, uid -5, with the sword's tid: the comparison is by tid, so attack stays 230
  // rather than 260 and the player keeps the first sword.
  FightLimitWear::ResetFightAttr(own, Resource::New(-5, kSword, 1));
  EXPECT_EQ(Base(Code::ATTACK), 230) << "the same tid is not worn again";
  EXPECT_TRUE(Same(player->Resource, sword));
  // The swap takes the sword's 30 off before adding the blade's 500: 230 - 30 + 500 = 700. The
  // level is replaced, 2 by 5, not summed.
  FightLimitWear::ResetFightAttr(own, blade);
  EXPECT_EQ(Base(Code::ATTACK), 700);
  EXPECT_EQ(Level(), 5);
  // Lowers the base below what the blade gave, so that taking off 500 from 100 would reach -400
  // without the floor at 0.
  player->Fight()->Attr().BaseAttributeMap->SetItem(Code::ATTACK, int64_t{100});
  FightLimitWear::ResetFightAttr(own, nullptr);
  EXPECT_EQ(Base(Code::ATTACK), 0) << "taking off never goes below 0";
  EXPECT_FALSE(player->Resource);
}

TEST_F(WearLimitsTest, TheLimitsFindTheWornItemAndTestIt) {
  Own({{kSword, 1}, {kBall, 1}, {kKit, 1}, {kSeed, 1}});
  struct Case {
    const char* limit;
    Tid worn;  // 0: no property
    bool passes;
  };
  const Case cases[] = {
      {R"("$type": "Project.Fight.Limit.FightLimitWearUtensil", "utensilType": 60)", kSword, true},
      {R"("$type": "Project.Fight.Limit.FightLimitWearUtensil", "utensilType": 61)", kSword, false},
      {R"("$type": "Project.Fight.Limit.FightLimitWearUtensil", "utensilType": 60)", 0, false},
      {R"("$type": "Project.Fight.Limit.FightLimitWearWeapon")", kSword, true},
      {R"("$type": "Project.Fight.Limit.FightLimitWearWeapon")", kKit, false},
      {R"("$type": "Project.Fight.Limit.FightLimitWearUtensilForToolBall")", kSword, false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(Format("{0} {1}", each.limit, each.worn));
    // The property outlives each round of the loop, so a case without a worn item has to delete
    // what the case before it stored.
    if (each.worn) {
      Wear(each.worn);
    } else {
      OnWorker([&] { Subject()->DynamicPropertyMap()->DelItem(kWorn); });
    }
    auto ability = FightWith(each.limit);
    EXPECT_EQ(Check(ability), each.passes);
    ability->DoDispose();
    ability->RemoveFromTarget();
  }
}

/// The tool that the limit finds worn carries its attributes; once the property names none, they come off again.
TEST_F(WearLimitsTest, AUtensilLimitPutsTheWornToolOnAndTakesItOffWithTheProperty) {
  Own({{kSword, 1}});
  Wear(kSword);
  auto ability = FightWith(R"("$type": "Project.Fight.Limit.FightLimitWearUtensil", "utensilType": 60)");
  EXPECT_TRUE(Check(ability));
  EXPECT_EQ(Base(Code::ATTACK), 230);
  EXPECT_TRUE(Same(player->Resource, ResourceManager::Instance()->GetResourceByTid(kSword, kEquipment)));
  OnWorker([&] { Subject()->DynamicPropertyMap()->DelItem(kWorn); });
  // The property is already gone, but the attributes are read after this second Check, which is
  // the call that looks at the property again.
  EXPECT_FALSE(Check(ability));
  EXPECT_EQ(Base(Code::ATTACK), 200);
  EXPECT_FALSE(player->Resource);
  ability->DoDispose();
  ability->RemoveFromTarget();
}

/// While a ball is worn, the player wears the ball and carries the attributes of the toolkit loaded into it.
TEST_F(WearLimitsTest, AToolBallCarriesTheToolkitInside) {
  Own({{kBall, 1}, {kKit, 1}, {kSeed, 1}, {kSword, 1}});
  const Ptr<orvanta::Resource> ball = ResourceManager::Instance()->GetResourceByTid(kBall, kEquipment);
  Wear(kBall);
  // Builds a fresh limit for each call and removes it afterwards. What the limit put on the player
  // stays on, which is why the worn item and attack can still be read after it returns.
  const auto checked = [&] {
    auto made = FightWith(R"("$type": "Project.Fight.Limit.FightLimitWearUtensilForToolBall")");
    const bool passes = Check(made);
    made->DoDispose();
    made->RemoveFromTarget();
    return passes;
  };
  EXPECT_FALSE(checked()) << "nothing loaded";
  // Loading means storing the inner item's uid in an extra of the ball; the inner item itself
  // stays in the ball's space.
  const auto load = [&](Tid inner) {
    OnWorker([&] { ball->SetExtra(logic::ResourcePropertyCode::INCLUDED_RES_UID, UidOf(inner, kBallSpace)); });
  };
  OnWorker([&] { ball->SetExtra(logic::ResourcePropertyCode::INCLUDED_RES_UID, int64_t{999}); });
  EXPECT_FALSE(checked()) << "loaded with an item that is not in the ball's space";
  load(kSeed);
  EXPECT_TRUE(checked()) << "a ball loaded with another item passes too";
  EXPECT_TRUE(Same(player->Resource, ball));
  EXPECT_EQ(Base(Code::ATTACK), 200) << "and carries no attributes";

  // The seed check left the ball worn, and a ball already worn is not put on again, so the kit's
  // attributes would not be added. Clearing the field directly leaves the attack as it is, which
  // fits here because the seed added nothing to the 200.
  player->Resource = nullptr;  // taken off
  load(kKit);
  EXPECT_TRUE(checked());
  EXPECT_TRUE(Same(player->Resource, ball));
  EXPECT_EQ(Base(Code::ATTACK), 207);
  // A repeated check must not add the kit's 7 again, which would give 214.
  EXPECT_TRUE(checked());
  EXPECT_EQ(Base(Code::ATTACK), 207) << "the ball is worn already";

  // The kit is still loaded, so durability 0 is the one thing changed since the check that passed.
  OnWorker([&] { ball->SetExtra(tarnwick::table::ResourcePropertyCode::DURABILITY, int64_t{0}); });
  EXPECT_FALSE(checked()) << "a spent ball";

  // A sword with durability and an item loaded the same way is still no ball.
  const Ptr<orvanta::Resource> sword = ResourceManager::Instance()->GetResourceByTid(kSword, kEquipment);
  // With both extras set as on a usable ball, what still sets the sword apart is its tid and its
  // type, 60 instead of TOOL_BALL.
  OnWorker([&] {
    sword->SetExtra(tarnwick::table::ResourcePropertyCode::DURABILITY, int64_t{3});
    sword->SetExtra(logic::ResourcePropertyCode::INCLUDED_RES_UID, UidOf(kKit, kBallSpace));
  });
  Wear(kSword);
  EXPECT_FALSE(checked()) << "a loaded sword";
}

}  // namespace
}  // namespace project
