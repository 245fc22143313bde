#include "project/fight/sprite_effects/harm_effects.h"
#include "display/physics/colliders.h"
#include "display/render/components/camera.h"
#include "engine/assets/asset_kinds.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/buff.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/fight/fight_fly_text_show.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_components/sprite_markers.h"
#include "project/scene/scene_tid.h"
#include "project/ui/object_fly_effect.h"
#include "rules/fight/fight_calculate.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/protobuf/net_scene.pb.h"
#include "rules/table/dungeons.schema.h"
#include "rules/table/fight.schema.h"
#include "support/engine/temp_content.h"
#include "support/project/fight_stage.h"
#include "support/rules/fight_attribute_types.h"
#include "support/rules/scripted_server.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using Code = FightAttributeTypeCode;
using fight_scene::container::Ability;
using fight_scene::effect::FightEffect;

/// Sprites of 5 HP (500 in units of 100) whose attack is 2 a hit; sprite 8 is a mineral point that yields a package.
class HarmEffectsTest : public GameClientTest {
 protected:
  void SetUp() override { Begin({}); }
  void Begin(std::vector<const TypeInfo*> singletons) {
    singletons.push_back(&TypeOf<TransactionManager>());
    StartClient(singletons);
    InstallTable<FightAttributeTypeTable>(R"({
      "1001001": {"tid": 1001001, "base_value": 100, "calc": 2},
      "1003001": {"tid": 1003001, "base_value": 100, "calc": 1},
      "1003002": {"tid": 1003002, "base_value": 10000, "calc": 1},
      "3001009": {"tid": 3001009, "base_value": 1, "calc": 1}
    })");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}, "2": {"tid": 2, "value": 1}})");
    InstallTable<FightAttributeTable>(R"({"40": {"tid": 40, "attributes": [1001001, 1003001], "values": [500, 200]}})");
    InstallTable<FightSpriteTable>(
        R"({"7": {"tid": 7, "attribute": 40}, "8": {"tid": 8, "attribute": 40, "package": [3]},
            "9": {"tid": 9, "attribute": 40, "package": []}})");
    AddFightStage();
    attacker = AddSprite(-1, 7);
    target = AddSprite(-2, 7);
    StepSeconds(0.1);
    // No roll meets a chance below 0, so every hit takes exactly 2.
    attacker->Fight()->Attr().MaxAttributeMap->SetItem(Code::CRITICAL, int64_t{-1});
  }
  Ptr<SpriteFight> AddSprite(int32_t uid, int64_t spriteId) {
    const Ptr<SceneObject> object = SceneObject::Create("Sprite");
    object->AddComponent<BoxCollider>();
    return object->AddComponent<SpriteFight>([&](SpriteFight& sprite) {
      sprite.uidInScene = uid;
      sprite.spriteId = spriteId;
    });
  }
  /// An ability of the attacker's fight: the harm effect 10 and a forever effect.
  Ref<Ability> AbilityWith(std::string_view effect) {
    auto asset = fight_scene::asset::AbilitiesAsset::Read(
        engine::AssetFile{"harm.abilities", Format(R"({{"abilityIds": [1], "nodes": [
          {{"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]}},
          {{"id": 10, {0}}},
          {{"$type": "Fight.Effect.FightEffectForever", "id": 11}}]}})",
                                                   effect)});
    auto ability = Cast<Ability>(Cast<fight_scene::asset::AbilitiesAsset>(asset)->Abilities().front()->Clone());
    ability->AddToTarget(attacker->Fight());
    ability->DoInitialize();
    return ability;
  }
  void Hit(Ptr<SpriteFight> victim = nullptr) {
    const Ref<fight_scene::Fight> on = (victim ? victim : target)->Fight();
    attacker->Fight()->AttackBegin(on);
    attacker->Fight()->AttackEnd(on);
  }
  static int64_t Value(const Ptr<SpriteFight>& sprite, int64_t id) {
    const Ref<Int64> value = sprite->Fight()->Attr().AttributeMap->GetItem(id);
    return value ? value->Value() : -1;
  }
  static int64_t Now() { return orvanta::Time::NowMillisecond(); }

  Ptr<SpriteFight> attacker, target;
};

TEST_F(HarmEffectsTest, AFiringHarmHitsOnceAPairingAndANonFiringOneNever) {
  auto ability = AbilityWith(R"("$type": "Project.Fight.Effect.FightEffectHarmNormal")");
  std::vector<std::pair<Ptr<fight_scene::Fight>, Ptr<fight_scene::Fight>>> heard;
  const Subscription watch = FightEffectHarmNormal::OnMosAttack.Subscribe(
      [&](Ptr<fight_scene::Fight> from, Ptr<fight_scene::Fight> to) { heard.emplace_back(from, to); });
  Hit();
  EXPECT_EQ(Value(target, Code::HP), 500) << "the ability does not fire";
  EXPECT_TRUE(heard.empty());
  ASSERT_EQ(ability->Fire(Now()), Ability::Status::Success);
  Hit();
  EXPECT_EQ(Value(target, Code::HP), 300);
  EXPECT_EQ(Value(target, Code::HARM), 2);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(Same(heard[0].first, attacker->Fight()) && Same(heard[0].second, target->Fight()));

  // A harmless attacker still lands its pairing.
  attacker->Fight()->Attr().BaseAttributeMap->SetItem(Code::NO_HARM_ATTACK, int64_t{1});
  Hit();
  EXPECT_EQ(Value(target, Code::HP), 300);
  EXPECT_EQ(heard.size(), 2u);
}

// The number of a hit on the player that was not critical rises from the normal pool; a hit without harm shows none.
TEST_F(HarmEffectsTest, AHitOnThePlayerThatWasNotCriticalShowsANormalNumber) {
  engine::TempContent content;
  content.Write("rise.controller", R"({"layers": {"Base": {"states": {"Rise": {"clip": {"length": 0.5}}}}}})");
  for (const char* name : {"normal", "critical"})
    content.Write(Format("{0}.template", name), R"({"components": {"DPStorageForString": {}},
      "children": {"Text": {"components": {"Animator": {"controller": "rise"}}}}})");
  SceneObject::Create("FlyText")->AddComponent<FightFlyTextShow>([](FightFlyTextShow& made) {
    made.normalHarmTemplate = "normal";
    made.criticalHarmTemplate = "critical";
  });
  const Ptr<SceneObject> object = SceneObject::Create("Player");
  object->AddComponent<BoxCollider>();
  const Ptr<SpritePlayer> player = object->AddComponent<SpritePlayer>();
  StepSeconds(0.1);
  auto ability = AbilityWith(R"("$type": "Project.Fight.Effect.FightEffectHarmNormal")");
  ASSERT_EQ(ability->Fire(Now()), Ability::Status::Success);
  // A hit that takes nothing shows no number.
  attacker->Fight()->Attr().BaseAttributeMap->SetItem(Code::NO_HARM_ATTACK, int64_t{1});
  Hit(player);
  Settle();
  ASSERT_EQ(Value(player, Code::HARM), 0);
  EXPECT_TRUE(object->Children().empty());
  attacker->Fight()->Attr().BaseAttributeMap->SetItem(Code::NO_HARM_ATTACK, int64_t{0});
  Hit(player);
  Settle();
  ASSERT_EQ(Value(player, Code::CRITICAL_STATE), 0);
  std::vector<std::string> shown;
  for (const Ptr<SceneObject>& child : object->Children()) shown.push_back(child->Name());
  EXPECT_EQ(shown, std::vector<std::string>{"normal"});
}

/// A kill cancels the ability once the attack-end walk is over; a mineral point only when it yields packages.
TEST_F(HarmEffectsTest, AKillEndsTheAbilityAfterTheWalk) {
  struct Case {
    const char* type;
    int64_t spriteId;
    bool ends;
    bool asked = true;  // told to end at a death; left unsaid, none does
  };
  const Case cases[] = {
      {"FightEffectHarmNormal", 7, true},         {"FightEffectHarmTree", 7, true},
      {"FightEffectHarmSprite", 7, true},         {"FightEffectHarmMineral", 8, true},
      {"FightEffectHarmMineral", 9, false},       {"FightEffectHarmMineral", 8, false, false},
      {"FightEffectHarmNormal", 7, false, false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.type);
    const Ptr<SpriteFight> victim = AddSprite(-10, each.spriteId);
    StepSeconds(0.1);
    victim->Fight()->Attr().AttributeMap->SetItem(Code::HP, int64_t{150});
    auto ability = AbilityWith(Format(R"("$type": "Project.Fight.Effect.{0}"{1})", each.type,
                                      each.asked ? R"(, "overAfterTargetDeath": true)" : ""));
    ASSERT_EQ(ability->Fire(Now()), Ability::Status::Success);
    bool firingInTheWalk = false;
    attacker->Fight()->AttackBegin(victim->Fight());
    attacker->Fight()->DoInAttackEndOver([&] { firingInTheWalk = ability->FireState(); });
    attacker->Fight()->AttackEnd(victim->Fight());
    EXPECT_EQ(Value(victim, Code::HP), 0);
    EXPECT_TRUE(firingInTheWalk) << "not cancelled during the walk";
    EXPECT_EQ(ability->FireState(), !each.ends);
    ability->DoDispose();
    ability->RemoveFromTarget();
    DestroyNow(victim->Owner());
  }
}

TEST_F(HarmEffectsTest, AStaggeringHitSetsTheStiffnessForItsTime) {
  // The roll is drawn as the fight's other draws are: this tick's draw staggers a chance above it only.
  const int32_t roll = FightCalculate::Draw(0, 10000);
  const std::pair<int32_t, bool> cases[] = {{10000, true}, {0, false}, {roll + 1, true}, {roll, false}};
  for (const auto& [probability, staggers] : cases) {
    SCOPED_TRACE(probability);
    target->Fight()->Attr().AttributeMap->SetItem(Code::HP, int64_t{500});
    auto ability = AbilityWith(Format(
        R"("$type": "Project.Fight.Effect.FightEffectHarmNormalForStiffnessTime", "stiffnessTime": 300, "probability": {0})",
        probability));
    ability->Fire(Now());
    attacker->Fight()->AttackBegin(target->Fight());
    EXPECT_EQ(Value(target, Code::STIFFNESS) == 1, staggers);
    if (staggers) EXPECT_EQ(Value(target, Code::STIFFNESS_TIME), 300);
    attacker->Fight()->AttackEnd(target->Fight());
    EXPECT_EQ(Value(target, Code::STIFFNESS), 0) << "the end of the pairing clears it";
    ability->DoDispose();
    ability->RemoveFromTarget();
  }
  // The end clears it also when the hit did not land.
  target->Fight()->Attr().AttributeMap->SetItem(Code::STIFFNESS, int64_t{1});
  auto idle = AbilityWith(R"("$type": "Project.Fight.Effect.FightEffectHarmNormalForStiffnessTime")");
  Hit();
  EXPECT_EQ(Value(target, Code::STIFFNESS), 1) << "an ability that does not fire sits the pairing out";
  idle->Fire(Now());
  target->Fight()->Attr().AttributeMap->SetItem(Code::HP, int64_t{0});
  target->Fight()->Attr().AttributeMap->SetItem(Code::STIFFNESS, int64_t{1});
  Hit();
  EXPECT_EQ(Value(target, Code::STIFFNESS), 0);
  idle->DoDispose();
  idle->RemoveFromTarget();

  // A monster's hit staggers a target whose stagger probability is at least 1.
  const Ptr<SpriteFight> monster = AddSprite(-11, 7);
  StepSeconds(0.1);
  auto ability = AbilityWith(R"("$type": "Project.Fight.Effect.FightEffectHarmSprite")");
  ability->Fire(Now());
  attacker->Fight()->AttackBegin(monster->Fight());
  EXPECT_EQ(Value(monster, Code::STIFFNESS), -1) << "no stagger probability";
  attacker->Fight()->AttackEnd(monster->Fight());
  monster->Fight()->Attr().AttributeMap->SetItem(Code::STIFFNESS_PROBABILITY, int64_t{1});
  attacker->Fight()->AttackBegin(monster->Fight());
  EXPECT_EQ(Value(monster, Code::STIFFNESS), 1);
  attacker->Fight()->AttackEnd(monster->Fight());
  EXPECT_EQ(Value(monster, Code::STIFFNESS), 0);
}

/// A hit on a collectable point is sent with the point's uid, position and harm; the reply sets its presence.
TEST_F(HarmEffectsTest, ACollectionHitIsReportedAndItsReplyApplied) {
  constexpr int64_t kScene = 1001110101;
  const Ptr<SpriteFight> early = AddSprite(-3, 7);  // hit before the scene has its marker
  StepSeconds(0.1);
  engine::TempContent content;
  content.Write("fly.template", R"({"components": {"Project.Effect.ObjectFlyEffect": {"m_Template": "bag"}}})");
  auto ability =
      AbilityWith(R"("$type": "Project.Fight.Effect.FightEffectHarmCollection", "resourceFlyTemplate": "fly")");
  ASSERT_EQ(ability->Fire(Now()), Ability::Status::Success);
  Hit(early);
  EXPECT_TRUE(log.Contains("找不到场景对应的SceneTid: ["));
  log.Clear();

  SceneObject::Create("Marker")->AddComponent<SceneTid>([&](SceneTid& marker) { marker.sceneTid = kScene; });
  const Ptr<SpriteFight> point = AddSprite(3, 7), other = AddSprite(4, 7);
  StepSeconds(0.1);
  point->SetPosition({2, 3, 0});
  std::vector<std::pair<Ptr<SpriteAlive>, size_t>> collected;
  const Subscription watch = FightEffectHarmCollection::OnCollectEnd.Subscribe(
      [&](Ptr<SpriteAlive> sprite, const std::vector<pb::resource>& gains) {
        collected.emplace_back(sprite, gains.size());
      });

  Hit(early);  // made at run time: nothing is sent
  Hit(point);
  const pb::c2s sent = NextRequest();
  ASSERT_EQ(sent.cmd(), Cmd::SceneSubDurability.id);
  const auto request = ParseMessage<pb::net_scene_sub_durability>(sent.data());
  EXPECT_EQ(request.scene_id(), kScene);
  EXPECT_EQ(request.resource_uid(), 0);
  ASSERT_EQ(request.sprites_size(), 1);
  EXPECT_EQ(request.sprites(0).sprite_id(), 3);
  EXPECT_EQ(request.sprites(0).harm(), 2);
  EXPECT_DOUBLE_EQ(request.sprites(0).position().x(), 2);
  EXPECT_DOUBLE_EQ(request.sprites(0).position().y(), 3);

  pb::net_scene_sub_durability_back back;
  back.set_state(true);
  back.add_sprites()->set_birth_time(Now() + 60'000);
  back.add_temp_resources()->set_tid(5);
  back.add_resources(5);
  server.Reply(sent, back);
  Drain();
  EXPECT_FALSE(point->Active()) << "knocked out until its birth time";
  ASSERT_EQ(collected.size(), 1u);
  EXPECT_TRUE(Same(collected[0].first, point));
  EXPECT_EQ(collected[0].second, 1u);
  ASSERT_TRUE(StepUntil([] { return !Scene::FindAll<ObjectFlyEffect>(Inactive::Include).empty(); }));
  const std::vector<Ptr<ObjectFlyEffect>> flying = Scene::FindAll<ObjectFlyEffect>(Inactive::Include);
  ASSERT_EQ(flying.size(), 1u) << "each resource gained flies from where the point was hit";
  EXPECT_EQ(flying[0]->GetTransform()->Position(), (Vec3{2, 3, 0}));
  DestroyNow(flying[0]->Owner());

  // A reply without a sprite entry leaves the presence alone and still hands on the gains.
  Hit(other);
  const pb::c2s second = NextRequest();
  pb::net_scene_sub_durability_back bare;
  bare.set_state(true);
  server.Reply(second, bare);
  Drain();
  EXPECT_TRUE(other->Active());
  EXPECT_EQ(collected.size(), 2u);

  // A refused reply changes nothing.
  Hit(other);
  pb::net_scene_sub_durability_back refused;
  refused.add_sprites()->set_birth_time(Now() + 60'000);
  server.Reply(NextRequest(), refused);
  Drain();
  EXPECT_TRUE(other->Active());
  EXPECT_EQ(collected.size(), 2u);

  // A point gone before its reply leaves no sprite to name, and its gains are still heard.
  Hit(other);
  const pb::c2s late = NextRequest();
  DestroyNow(other->Owner());
  server.Reply(late, back);
  Drain();
  ASSERT_EQ(collected.size(), 3u);
  EXPECT_FALSE(collected[2].first);
  EXPECT_EQ(collected[2].second, 1u);
}

/// With the scene state of a dungeon, whose sprites may be interacted with without a cached state.
class HarmInteract : public HarmEffectsTest {
 protected:
  static constexpr int64_t kDungeon = 1001130101;
  void SetUp() override {
    Begin({&TypeOf<FightPersistenceDataManager>()});
    InstallTable<DungeonTable>(Format(R"({{"1": {{"tid": 1, "scene": {0}}}}})", kDungeon));
    Cmd::Login({}, [](const pb::net_login_back&) {});
    server.Reply(NextRequest(), pb::net_login_back());
    Drain();
    SceneObject::Create("Marker")->AddComponent<SceneTid>([](SceneTid& marker) { marker.sceneTid = kDungeon; });
    FightPersistenceDataManager::Instance()->FlushSceneInfo(kDungeon);
  }
};

// A landed hit on a sprite that yields by hand is reported as an interaction, where it was hit; one that yields
// nothing by hand, or a hit that does not land, on a withered one, is not.
TEST_F(HarmInteract, ALandedHitOnASpriteThatYieldsByHandIsReportedAsAnInteraction) {
  const Ptr<SpriteFight> withered = AddSprite(5, 7), stone = AddSprite(7, 7), bush = AddSprite(6, 7);
  for (const Ptr<SpriteFight>& each : {withered, bush}) each->Owner()->AddComponent<SpriteUnarmedOutput>();
  StepSeconds(0.1);
  withered->Fight()->Attr().AttributeMap->SetItem(Code::HP, int64_t{0});
  auto ability = AbilityWith(R"("$type": "Project.Fight.Effect.FightEffectHarmInteract")");
  ASSERT_EQ(ability->Fire(Now()), Ability::Status::Success);
  bush->SetPosition({2, 3, 0});
  Hit(withered);
  Hit(stone);
  Hit(bush);
  // The first request sent, and the only one: the bush's, where it was last hit.
  pb::c2s sent = NextRequest();
  while (sent.cmd() == Cmd::SceneGetInfo.id) sent = NextRequest();  // the scene's state, asked for on entering
  ASSERT_EQ(sent.cmd(), Cmd::SceneInteract.id);
  const auto request = ParseMessage<pb::net_scene_interact>(sent.data());
  EXPECT_EQ(request.scene_id(), kDungeon);
  EXPECT_EQ(request.sprite_id(), 6);
  EXPECT_DOUBLE_EQ(request.position().x(), 2);
  EXPECT_DOUBLE_EQ(request.position().y(), 3);
}

/// Taking a scene down can destroy its marker before a hit in it has ended: that hit is not reported and nothing is
/// logged, while a live scene without a marker still is.
TEST_F(HarmEffectsTest, AHitThatEndsAsItsSceneIsTakenDownIsDroppedWithoutAWord) {
  auto ability = AbilityWith(R"("$type": "Project.Fight.Effect.FightEffectHarmCollection")");
  ASSERT_EQ(ability->Fire(Now()), Ability::Status::Success);
  const Ptr<Scene> scene = target->GetScene();
  ASSERT_TRUE(scene);
  scene->SetUnloading(true);
  Hit();
  scene->SetUnloading(false);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
  Hit();
  EXPECT_TRUE(log.Contains("找不到场景对应的SceneTid: ["));
  log.Clear();
}

}  // namespace
}  // namespace project
