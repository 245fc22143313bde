/*
 * Tests effects that ask for a template, wait for it to load and then place its instance: bolts
 * and bombs charged to the player's tool in advance, and leaves dropped when the owner is hit.
 * `Holding` puts one effect in an ability on the player's fight, a test fires or hits it, and
 * `Settle` lets the load arrive. What a test does between the request and `Settle` matters: there
 * it reads the charge, moves the owner or disposes the ability while the load is still under way.
 */
#include "base/system/clock.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/fight.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/resource/resource.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/fight/sprite/sprite_player.h"
#include "rules/table/fight.schema.h"
#include "rules/table/workshop.schema.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
/// Where its object stood each time it was enabled.
class BombEnabledAt : public Component {
  REFLECTED(BombEnabledAt);

 public:
  // Static because the instances come out of a template and the tests hold no pointer to the
  // component. It outlives a test, so each test that reads it clears it first.
  static inline std::vector<Vec3> seen;

 protected:
  // Reads the position at the moment of enabling, so an object enabled first and moved afterwards
  // leaves its old position here.
  void OnEnabled() override { seen.push_back(Owner()->GetTransform()->Position()); }
};

// The prefix and the class name together form the key `Tests.Bomb.BombEnabledAt` used in the
// templates below; renaming either means changing those too.
DESCRIBE(BombEnabledAt, "Tests.Bomb");

namespace {

using fight_scene::effect::FightEffect;

class TemplateLoadTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start<orvanta::AssetManager, FightPersistenceDataManager>();
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 3, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 2}, "2": {"tid": 2, "value": 1.5}})");
    // Tool 500 leads to the `bolt` template written below, while no test writes a `lost` template,
    // so loading for tool 501 fails.
    InstallTable<UtensilTable>(R"({"500": {"tid": 500, "prefab": "bolt"}, "501": {"tid": 501, "prefab": "lost"}})");
    content.Write("bolt.template", R"({"components": {}})");
    player = SceneObject::Create("player")->AddComponent<SpritePlayer>();
    // `Holding` attaches abilities to this fight, so the setup waits until it is initialized.
    StepUntil([&] { return player->Fight()->IsInitialized(); });
    player->Resource = orvanta::Resource::New(9, 500, 1);
  }
  // Makes the effect from its registered type name and attaches the ability before initializing
  // it. Each call replaces the fixture's `ability`, so a test that calls it again disposes the
  // earlier one first. Tests set the effect's fields only after this returns, so they count on the
  // fields being read later than initialization.
  Ptr<FightEffect> Holding(std::string_view type) {
    ability = Make<fight_scene::container::Ability>();
    ability->id = 1;
    auto effect = Cast<FightEffect>(TypeRegistry::Create(type));
    effect->id = 2;
    ability->AddChild(effect);
    ability->AddToTarget(player->Fight());
    ability->DoInitialize();
    return effect;
  }
  // Every tool in these tests has uid 9, so the tally carries on when a test swaps tool 501 for
  // 500.
  static int64_t Charged() { return FightPersistenceDataManager::Instance()->GetPreDurability(9); }
  // Looks at scene roots only; a bolt parented to the player would not be counted.
  static size_t Bolts() {
    size_t count = 0;
    for (const Ptr<SceneObject>& root : Scene::AllRoots()) count += root->Name() == "bolt";
    return count;
  }

  engine::TempContent content;
  Ptr<SpritePlayer> player;
  Ref<fight_scene::container::Ability> ability;
};

TEST_F(TemplateLoadTest, ABoltIsChargedInAdvanceAndLimitedByItsInterval) {
  const Ptr<FightEffect> bolt = Holding("Fight.Effect.FightEffectArrowLoadTemplate");
  EXPECT_EQ(ability->Fire(orvanta::Time::NowMillisecond()), fight_scene::container::Ability::Status::Waiting);
  EXPECT_EQ(Charged(), 1) << "charged as the load is asked for";
  Settle();
  EXPECT_EQ(Bolts(), 1u);
  EXPECT_FALSE(ability->FireState()) << "the bolt is out and the ability is over";
  // The two advances make 200 ms in all. The second call comes only 50 ms after the refused one,
  // so it passes only if a refusal does not start the interval again.
  Clock::AdvanceMilliseconds(150);
  EXPECT_FALSE(bolt->Fire(orvanta::Time::NowMillisecond())) << "150 ms after the last bolt";
  Clock::AdvanceMilliseconds(50);
  EXPECT_TRUE(bolt->Fire(orvanta::Time::NowMillisecond()));
  Settle();
  EXPECT_EQ(Bolts(), 2u);
}

TEST_F(TemplateLoadTest, AChargeIsGivenBackWhenTheTemplateNeverComesOrTheFightWentAway) {
  player->Resource = orvanta::Resource::New(9, 501, 1);
  const Ptr<FightEffect> bolt = Holding("Fight.Effect.FightEffectArrowLoadTemplate");
  EXPECT_TRUE(bolt->Fire(orvanta::Time::NowMillisecond()));
  EXPECT_EQ(Charged(), 1);
  Settle();
  // The load is meant to fail here, so the errors it reported are taken without being examined.
  TakeErrors();
  EXPECT_EQ(Charged(), 0) << "a template that cannot be loaded takes nothing";

  player->Resource = orvanta::Resource::New(9, 500, 1);
  // Well past the interval seen in the test above, so the next fire is not refused for coming too
  // soon.
  Clock::AdvanceMilliseconds(1000);
  EXPECT_TRUE(bolt->Fire(orvanta::Time::NowMillisecond()));
  // Disposed after the fire and before `Settle`, so the template arrives for a fight that is gone.
  // After `Settle` the bolt would already be out.
  ability->DoDispose();
  Settle();
  EXPECT_EQ(Charged(), 0) << "nor a bolt whose fight went away";
  EXPECT_EQ(Bolts(), 0u);
}

TEST_F(TemplateLoadTest, ABombWithoutDurabilityChargesOneItemAndWithoutAToolNothing) {
  // The effect is known here only by its base class, so the field is found by name. The cast is
  // unchecked: the type written must be the field's own. The same holds wherever a field is set
  // this way below.
  const Ptr<FightEffect> bomb = Holding("Fight.Effect.FightEffectBombLoadTemplate");
  *static_cast<bool*>(bomb->GetTypeInfo().FindField("preSubDurability")->In(*bomb)) = true;
  EXPECT_TRUE(bomb->Fire(orvanta::Time::NowMillisecond()));
  // Two separate tallies: the bomb is charged as one whole item, and the durability tally for the
  // same uid stays at zero.
  EXPECT_EQ(FightPersistenceDataManager::Instance()->GetPreSub(9), 1);
  EXPECT_EQ(Charged(), 0);
  Settle();
  player->Resource = nullptr;
  // Time passes so that the missing tool, and not the interval, is what refuses the second bomb.
  Clock::AdvanceMilliseconds(1000);
  EXPECT_FALSE(bomb->Fire(orvanta::Time::NowMillisecond()));
}

TEST_F(TemplateLoadTest, ABoltWakesOnceItIsPlacedAndAimed) {
  // Replaces the fixture's plain template before anything has loaded it in this test.
  content.Write("bolt.template", R"({"components": {"Tests.Bomb.BombEnabledAt": {}}})");
  BombEnabledAt::seen.clear();
  player->Owner()->GetTransform()->SetPosition({4, 2, 0});
  const Ptr<FightEffect> bolt = Holding("Fight.Effect.FightEffectArrowLoadTemplate");
  *static_cast<Vec2*>(bolt->GetTypeInfo().FindField("offset")->In(*bolt)) = {1, 0};
  EXPECT_TRUE(bolt->Fire(orvanta::Time::NowMillisecond()));
  Settle();
  // The owner's (4, 2) plus the offset (1, 0) gives (5, 2). A single element also means that the
  // component was enabled once, with no earlier enabling at another place.
  EXPECT_THAT(BombEnabledAt::seen, testing::ElementsAre(Vec3{5, 2, 0}));
}

TEST_F(TemplateLoadTest, ABombIsEnabledOnceItIsPlacedBesideItsOwner) {
  // What its components do as they are enabled, they do where it lies, not where it was made.
  content.Write("bolt.template", R"({"components": {"Tests.Bomb.BombEnabledAt": {}}})");
  BombEnabledAt::seen.clear();
  player->Owner()->GetTransform()->SetPosition({4, 2, 0});
  const Ptr<FightEffect> bomb = Holding("Fight.Effect.FightEffectBombLoadTemplate");
  *static_cast<Vec2*>(bomb->GetTypeInfo().FindField("offset")->In(*bomb)) = {1, -1};
  EXPECT_TRUE(bomb->Fire(orvanta::Time::NowMillisecond()));
  Settle();
  // Here the offset also lowers it: (4 + 1, 2 - 1) is (5, 1).
  EXPECT_THAT(BombEnabledAt::seen, testing::ElementsAre(Vec3{5, 1, 0}));
}

TEST_F(TemplateLoadTest, AHitDropsItsCountOfInstancesOnTheOwnerOrWhereTheHitWas) {
  content.Write("leaf.template", R"({"components": {}})");
  // Sets up the effect and strikes it without settling, so the caller can still move the owner
  // before the loads arrive.
  const auto drops = [&](bool global, uint32_t count) {
    const Ptr<FightEffect> effect = Holding("Fight.Effect.FightEffectLoadTemplateAttackedForMultiple");
    *static_cast<std::string*>(effect->GetTypeInfo().FindField("asset")->In(*effect)) = "leaf";
    *static_cast<uint32_t*>(effect->GetTypeInfo().FindField("count")->In(*effect)) = count;
    *static_cast<bool*>(effect->GetTypeInfo().FindField("global")->In(*effect)) = global;
    EXPECT_FALSE(effect->Fire(orvanta::Time::NowMillisecond())) << "only a hit fires it";
    // A cast to a reference throws if the effect does not take hits, so a wrong type fails here at
    // once. The hit has no attacker.
    dynamic_cast<fight_scene::IAttacked&>(*effect).AttackedBegin(nullptr);
    return effect;
  };
  player->Owner()->GetTransform()->SetPosition({4, 2, 0});
  const Ptr<FightEffect> attached = drops(false, 3);
  Settle();
  std::vector<Ptr<SceneObject>> leaves;
  for (const Ptr<SceneObject>& child : player->Owner()->Children()) {
    if (child->Name() == "leaf") leaves.push_back(child);
  }
  ASSERT_EQ(leaves.size(), 3u) << "one load per instance";
  for (const Ptr<SceneObject>& leaf : leaves) EXPECT_TRUE(leaf->IsActive());
  player->Owner()->GetTransform()->SetPosition({10, 2, 0});
  EXPECT_EQ(leaves[0]->GetTransform()->Position(), (Vec3{10, 2, 0})) << "they move with the owner";
  EXPECT_FALSE(attached->FireState()) << "the first arrival ends the firing";
  ability->DoDispose();

  drops(true, 2);
  // Moved between the hit and the arrivals: the instances must lie at (10, 2, 0), taken at the
  // hit, and not at (-3, 0, 0).
  player->Owner()->GetTransform()->SetPosition({-3, 0, 0});
  Settle();
  size_t left = 0;
  // The three leaves of the first part were children of the owner, not roots, so only the two
  // global ones are expected here.
  for (const Ptr<SceneObject>& root : Scene::AllRoots()) {
    if (root->Name() != "leaf") continue;
    ++left;
    EXPECT_EQ(root->GetTransform()->Position(), (Vec3{10, 2, 0})) << "where the owner was when hit";
  }
  EXPECT_EQ(left, 2u);
  ability->DoDispose();

  // With a count of zero no instance ever arrives, and it is the first arrival that ends the
  // firing.
  const Ptr<FightEffect> none = drops(false, 0);
  Settle();
  EXPECT_TRUE(none->FireState()) << "nothing is loaded, and the effect stays firing";
}

// Falling leaves play on one instance on the owner, put away once they are over and played again at the next hit.
TEST_F(TemplateLoadTest, FallingLeavesPlayAgainOnTheInstanceTheyWerePutAwayIn) {
  // `Fallen` is the controller's only state and the one `overStateName` names below, so a single
  // `Settle` covers the load, the play and the putting away.
  content.Write("fall.controller", R"({"layers": {"Base": {"states": {"Fallen": {"clip": {"length": 0.1}}}}}})");
  content.Write("leaves.template", R"({"components": {"Animator": {"controller": "fall"}}})");
  const Ptr<FightEffect> effect = Holding("Fight.Effect.FightEffectLoadTemplateAttackedForLeaf");
  *static_cast<std::string*>(effect->GetTypeInfo().FindField("asset")->In(*effect)) = "leaves";
  *static_cast<std::string*>(effect->GetTypeInfo().FindField("overStateName")->In(*effect)) = "Fallen";
  const auto hit = [&] {
    dynamic_cast<fight_scene::IAttacked&>(*effect).AttackedBegin(nullptr);
    Settle();
    std::vector<Ptr<SceneObject>> leaves;
    // The children include inactive ones, which is how the instance that was put away is found
    // again. A second instance would make the count 2.
    for (const Ptr<SceneObject>& child : player->Owner()->Children()) {
      if (child->Name() == "leaves") leaves.push_back(child);
    }
    return leaves;
  };
  const std::vector<Ptr<SceneObject>> first = hit();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_FALSE(first[0]->ActiveSelf()) << "put away once its leaves are over";
  const std::vector<Ptr<SceneObject>> second = hit();
  ASSERT_EQ(second.size(), 1u) << "no second instance";
  EXPECT_TRUE(Same(second[0], first[0]));
}

TEST_F(TemplateLoadTest, LeavesWithoutAnAnimatorAreNeverPlaced) {
  content.Write("bare.template", R"({"components": {}})");
  const Ptr<FightEffect> effect = Holding("Fight.Effect.FightEffectLoadTemplateAttackedForLeaf");
  *static_cast<std::string*>(effect->GetTypeInfo().FindField("asset")->In(*effect)) = "bare";
  dynamic_cast<fight_scene::IAttacked&>(*effect).AttackedBegin(nullptr);
  Settle();
  // Unlike a missing template, this one loads; it is turned down for lacking an Animator before it
  // reaches the owner, with exactly one error.
  EXPECT_EQ(player->Owner()->ChildCount(), 0);
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr("has no Animator")));
}

TEST_F(TemplateLoadTest, AHitWhoseFightWentAwayBeforeItsTemplateCameDropsNothing) {
  content.Write("leaf.template", R"({"components": {}})");
  const Ptr<FightEffect> effect = Holding("Fight.Effect.FightEffectLoadTemplateAttackedForMultiple");
  *static_cast<std::string*>(effect->GetTypeInfo().FindField("asset")->In(*effect)) = "leaf";
  *static_cast<uint32_t*>(effect->GetTypeInfo().FindField("count")->In(*effect)) = 2;
  dynamic_cast<fight_scene::IAttacked&>(*effect).AttackedBegin(nullptr);
  ability->DoDispose();
  Settle();
  // Both places where an instance could end up are searched: the scene's roots and the owner's
  // children.
  for (const Ptr<SceneObject>& root : Scene::AllRoots()) EXPECT_NE(root->Name(), "leaf");
  for (const Ptr<SceneObject>& child : player->Owner()->Children()) EXPECT_NE(child->Name(), "leaf");
}

}  // namespace
}  // namespace project
