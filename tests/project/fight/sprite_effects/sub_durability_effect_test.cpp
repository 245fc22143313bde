#include "base/system/clock.h"
#include "base/system/random.h"
#include "display/physics/colliders.h"
#include "display/render/components/camera.h"
#include "engine/assets/asset_kinds.h"
#include "engine/scene/scene.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/fight.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/resource/resource.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "rules/protobuf/net_scene.pb.h"
#include "rules/table/fight.schema.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/sprites.schema.h"
#include "support/project/fight_stage.h"
#include "support/rules/scripted_server.h"
#include "support/tarnwick/tables.h"

namespace project {

/// A blow struck as it fires, at the sprite numbered `target`.
class StrikeOnFire : public fight_scene::effect::FightEffect {
  REFLECTED(StrikeOnFire);

 public:
  bool Fire(int64_t nowTime) override {
    if (!FightEffect::Fire(nowTime)) return false;
    for (const Ptr<SpriteBase>& sprite : SpriteBase::SpriteList()) {
      const Ptr<SpriteFight> struck = As<SpriteFight>(sprite);
      if (!struck || struck->uidInScene != target) continue;
      Fight()->AttackBegin(struck->Fight());
      Fight()->AttackEnd(struck->Fight());
    }
    return true;
  }

  int32_t target = 0;
};

DESCRIBE(StrikeOnFire, "Test").Field(FIELD(target));

namespace {

using Code = FightAttributeTypeCode;
using fight_scene::container::Ability;

constexpr int64_t kIsland = 1001110101;

/// The player with an axe (uid 50) and trees placed in the island scene.
class SubDurabilityTest : public GameClientTest {
 protected:
  void SetUp() override {
    std::vector<const TypeInfo*> services{&TypeOf<TransactionManager>(), &TypeOf<AssetManager>()};
    if (keepsScenes) services.push_back(&TypeOf<FightPersistenceDataManager>());
    StartClient(services);
    InstallFightRows();
    InstallTable<FightSpriteTable>(R"({"7": {"tid": 7, "attribute": 40}})");
    InstallTable<SpriteTable>(R"({"7": {"tid": 7, "type": 3}})");
    InstallTable<SceneTable>(Format(R"({{"{0}": {{"tid": {0}, "engine": "island"}}}})", kIsland));
    const Ptr<Scene> island = Scene::Create("island");
    Scene::SetActive(island);
    AssetManager::Instance()->SetCurrentScene("island");
    SceneObject::Create("Scenes")->AddComponent<SceneManager>();
    SceneManager::SetCurrentScene(island->Handle());
    SceneObject::Create("Marker")->AddComponent<SceneTid>([](SceneTid& marker) { marker.sceneTid = kIsland; });
    AddFightStage();
    player = Add<SpritePlayer>(-1);
    for (int32_t uid = 1; uid <= 3; ++uid) trees.push_back(Add<SpriteFight>(uid));
    StepSeconds(0.1);
    player->Resource = Resource::New(50, 9, 1);
    auto asset =
        fight_scene::asset::AbilitiesAsset::Read(engine::AssetFile{"axe.abilities", R"({"abilityIds": [1], "nodes": [
      {"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]},
      {"$type": "Project.Fight.Effect.FightEffectSubDurability", "id": 10},
      {"$type": "Fight.Effect.FightEffectForever", "id": 11}]})"});
    madeTicks = Clock::LocalTicks();
    ability = Cast<Ability>(Cast<fight_scene::asset::AbilitiesAsset>(asset)->Abilities().front()->Clone());
    ability->AddToTarget(player->Fight());
    ability->DoInitialize();
  }
  void TearDown() override {
    if (ability) {
      ability->DoDispose();
      ability->RemoveFromTarget();
    }
    GameClientTest::TearDown();
  }
  template <class T>
  static Ptr<T> Add(int32_t uid) {
    const Ptr<SceneObject> object = SceneObject::Create("Sprite");
    object->AddComponent<BoxCollider>();
    return object->AddComponent<T>([&](T& sprite) {
      sprite.uidInScene = uid;
      sprite.spriteId = 7;
    });
  }
  void Hit(int tree) {
    player->Fight()->AttackBegin(trees[tree]->Fight());
    player->Fight()->AttackEnd(trees[tree]->Fight());
  }
  /// The server's answer to the last report: the tool is left with 7, and the sprite numbered `sprite` is knocked out
  /// until `birthTime`.
  void AnswerKnockedOut(int64_t sprite, int64_t birthTime) {
    pb::net_scene_sub_durability_back back;
    back.set_state(true);
    back.set_value(7);
    auto* entry = back.add_sprites();
    entry->set_sprite_id(sprite);
    entry->set_hp(0);
    entry->set_birth_time(birthTime);
    server.Reply(last, back);
    Drain();
  }
  /// The uids of the next report.
  std::vector<int64_t> Reported() {
    last = NextRequest();
    EXPECT_EQ(last.cmd(), Cmd::SceneSubDurability.id);
    report = ParseMessage<pb::net_scene_sub_durability>(last.data());
    std::vector<int64_t> uids;
    for (const auto& entry : report.sprites()) uids.push_back(entry.sprite_id());
    return uids;
  }

  /// With the scenes' states kept. Nobody logs in, so none is asked for: a test caches the states that it needs.
  bool keepsScenes = false;
  Ptr<SpritePlayer> player;
  std::vector<Ptr<SpriteFight>> trees;
  Ref<Ability> ability;
  /// The local time's ticks when the ability and its effects were made.
  int64_t madeTicks = 0;
  pb::c2s last;
  pb::net_scene_sub_durability report;
};

TEST_F(SubDurabilityTest, OneRunsHitsGoInOneReportAndASecondHitOnATreeStartsAnother) {
  ability->Fire(orvanta::Time::NowMillisecond());
  Hit(0);
  Hit(1);
  Hit(2);
  ability->Over();
  EXPECT_EQ(Reported(), (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(report.scene_id(), kIsland);
  EXPECT_EQ(report.resource_uid(), 50);
  EXPECT_EQ(report.value(), 1);

  ability->Fire(orvanta::Time::NowMillisecond());
  Hit(0);
  Hit(0);
  EXPECT_EQ(Reported(), (std::vector<int64_t>{1})) << "sent when the second hit began";
  ability->Over();
  EXPECT_EQ(Reported(), (std::vector<int64_t>{1}));
}

// A blow struck as the run fires is sent as the run fires, though the run goes on.
TEST_F(SubDurabilityTest, HitsStruckAsTheRunFiresAreSentAtOnceAndACancelSendsTheRest) {
  auto asset =
      fight_scene::asset::AbilitiesAsset::Read(engine::AssetFile{"blow.abilities", R"({"abilityIds": [2], "nodes": [
    {"$type": "Fight.Container.Ability", "id": 2, "children": [20, 21, 22]},
    {"$type": "Project.Fight.Effect.FightEffectSubDurability", "id": 20},
    {"$type": "Test.StrikeOnFire", "id": 21, "target": 2},
    {"$type": "Fight.Effect.FightEffectForever", "id": 22}]})"});
  const Ref<Ability> blow =
      Cast<Ability>(Cast<fight_scene::asset::AbilitiesAsset>(asset)->Abilities().front()->Clone());
  blow->AddToTarget(player->Fight());
  blow->DoInitialize();
  blow->Fire(orvanta::Time::NowMillisecond());
  EXPECT_TRUE(blow->FireState());
  EXPECT_EQ(Reported(), (std::vector<int64_t>{2}));
  Hit(0);
  blow->Cancel();
  EXPECT_EQ(Reported(), (std::vector<int64_t>{1})) << "what the run struck after its start, sent as it is cut";
  blow->DoDispose();
  blow->RemoveFromTarget();
}

TEST_F(SubDurabilityTest, TheAnswerKnocksOutAPlacedTree) {
  ability->Fire(orvanta::Time::NowMillisecond());
  Hit(1);
  ability->Over();
  Reported();
  AnswerKnockedOut(2, orvanta::Time::NowMillisecond() + 60'000);
  ASSERT_EQ(SceneManager::GetSceneTid(AssetManager::CurrentScene()), kIsland);
  ASSERT_TRUE(Same(SpriteAlive::GetSpriteByUid(2), trees[1]));
  EXPECT_FALSE(trees[1]->Active());
  EXPECT_FALSE(trees[1]->InteractionState());
  EXPECT_TRUE(trees[0]->Active());
}

// While the next scene loads, the answer still reaches the sprites of the scene that the game plays.
TEST_F(SubDurabilityTest, TheAnswerReachesThePlayedSceneWhileTheNextLoads) {
  ability->Fire(orvanta::Time::NowMillisecond());
  Hit(1);
  ability->Over();
  Reported();
  AssetManager::Instance()->SetCurrentScene("ship");
  AnswerKnockedOut(2, orvanta::Time::NowMillisecond() + 60'000);
  EXPECT_FALSE(trees[1]->Active());
}

// The scene's state keeps a knocked-out tree down until its birth time, so that the tree stays down when the scene is
// entered again before then.
class SubDurabilityKeptTest : public SubDurabilityTest {
 protected:
  void SetUp() override {
    keepsScenes = true;
    SubDurabilityTest::SetUp();
  }
};

TEST_F(SubDurabilityKeptTest, AKnockedOutTreeIsKeptDownInItsScenesStateUntilItsBirthTime) {
  const Ptr<FightPersistenceDataManager> scenes = FightPersistenceDataManager::Instance();
  scenes->CacheSceneInfo(kIsland, {});
  ability->Fire(orvanta::Time::NowMillisecond());
  Hit(1);
  ability->Over();
  Reported();
  const int64_t birth = orvanta::Time::NowMillisecond() + 60'000;
  AnswerKnockedOut(2, birth);
  EXPECT_FALSE(trees[1]->Active());
  EXPECT_EQ(scenes->GetSceneInfo(kIsland)->SpriteActiveTimeMap.Keys(), std::vector<int64_t>{2});
  EXPECT_EQ(scenes->GetSceneInfo(kIsland)->SpriteActiveTimeMap.At(2), birth);
  EXPECT_FALSE(scenes->GetSpriteActive(kIsland, 2));
  EXPECT_TRUE(scenes->GetSpriteActive(kIsland, 1));
}

TEST_F(SubDurabilityTest, NothingIsReportedWithoutATool) {
  player->Resource = nullptr;
  ability->Fire(orvanta::Time::NowMillisecond());
  Hit(0);
  ability->Over();
  player->Resource = Resource::New(50, 9, 1);
  ability->Fire(orvanta::Time::NowMillisecond());
  Hit(2);
  ability->Over();
  EXPECT_EQ(Reported(), (std::vector<int64_t>{3})) << "the first run sent nothing";
}

TEST_F(SubDurabilityTest, ASwingAtATreeKnockedOutBeforeItsAnswerIsReportedLikeAnyOther) {
  // The tree stands, down to no hit points, until the server's answer to the swing that felled it takes it away. A
  // swing that meets it meanwhile is a use of the tool all the same: the server settles what it costs.
  trees[0]->Fight()->Attr().AttributeMap->SetItem(Code::HP, int64_t{0});
  ASSERT_GE(trees[0]->Fight()->MaxHp(), 1);
  ability->Fire(orvanta::Time::NowMillisecond());
  Hit(0);
  ability->Over();
  EXPECT_EQ(Reported(), (std::vector<int64_t>{1}));
  EXPECT_EQ(report.value(), 1);
  ability->Fire(orvanta::Time::NowMillisecond());
  Hit(0);
  Hit(1);
  ability->Over();
  EXPECT_EQ(Reported(), (std::vector<int64_t>{1, 2}));
}

/// Out of 10000, the chance that a use costs the tool nothing, drawn from a generator that the effect seeds with the
/// local time's ticks modulo 2147483647 when it is made.
TEST_F(SubDurabilityTest, AUseCostsNothingWhenTheEffectsGeneratorRollsBelowTheChance) {
  const auto costs = [&](int64_t chance, int runs) {
    std::vector<int64_t> values;
    for (int run = 0; run < runs; ++run) {
      player->Fight()->Attr().AttributeMap->SetItem(Code::DURABILITY_PROBABILITY_REDUCE, chance);
      ability->Fire(orvanta::Time::NowMillisecond());
      Hit(run % 3);
      ability->Over();
      Reported();
      values.push_back(report.value());
    }
    return values;
  };
  Random::Shared().Seed(7);  // plays no part
  Random mirror(static_cast<uint64_t>(madeTicks % 2147483647));
  std::vector<int64_t> expected;
  for (int run = 0; run < 24; ++run) expected.push_back(mirror.Int32(0, 10000) < 5000 ? 0 : 1);
  ASSERT_NE(std::ranges::count(expected, 0), 0);
  ASSERT_NE(std::ranges::count(expected, 1), 0);
  EXPECT_EQ(costs(5000, 24), expected);
  EXPECT_EQ(costs(10000, 3), (std::vector<int64_t>{0, 0, 0})) << "every roll is below";
  EXPECT_EQ(costs(0, 3), (std::vector<int64_t>{1, 1, 1})) << "no roll";
}

}  // namespace
}  // namespace project
