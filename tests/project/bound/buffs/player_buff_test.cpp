/*
 * Checks how a DRPlayerBuffHandle turns the current scene and the last food eaten into buffs on
 * the player's fight. The fixture loads small rule tables, waits for the player's fight to be
 * initialized, and only then attaches the buff asset and a scene marker. Each test binds a handle
 * with a food and a time of eating, settles, and reads the fight's buff list. Buffs are told apart
 * by the food in their tag effect, where 0 marks the scene's.
 */
#include "engine/assets/asset_kinds.h"
#include "fight_scene/ability/buff.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "project/fight/limit/game_limits.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_effects/player_buff_tid.h"
#include "project/scene/scene_tid.h"
#include "support/binding/binding_test.h"
#include "support/rules/feature_test.h"
#include "support/rules/fight_attribute_types.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

class PlayerBuffs : public logic::FeatureTest {
 protected:
  void SetUp() override {
    // The rows chain by id: scene 90 gives buff 70, which has no life; food 80 gives buff 71,
    // which lasts 60 seconds, allows 2 uses and adds attribute row 60 with its three attributes.
    // Scene 91 gives buff 72, which lasts one second.
    StartFeature("", R"(
table FightAttributeTypeTable
  AttrHp = 1001001  base_value=1  calc=2
  AttrOffset = 3001009  base_value=1  calc=1
  AttrGuard = 1004001  base_value=1  calc=1
table FightConstantTable
  ConstOne = 1  value=1
  ConstTwo = 2  value=1
table FightAttributeTable
  Strong = 60  attributes=[1001001, 1003001, 1004001]  values=[5, 6, 7]
table PlayerFightBuffTable
  Breeze = 70  buff=1  life=0  times=0  attribute=0
  Snack = 71  buff=1  life=60  times=2  attribute=60
  Gust = 72  buff=1  life=1  times=0  attribute=0
table FoodInfoTable
  Cake = 80  buff=71
  Tea = 81  buff=70
table SceneTable
  Meadow = 90  buff=70
  Moor = 91  buff=72
)");
    CompleteFightAttributeTypes();
    player = SceneObject::Create("Player")->AddComponent<SpritePlayer>();
    StepUntil([&] { return player->Fight()->IsInitialized(); });
    player->SetCombine2DInitialized(true);
    // Container id 1 is what the buff=1 column of every buff row points to, so all rows share this
    // one template with its single forever effect.
    player->buff =
        Cast<fight_scene::asset::BuffAsset>(fight_scene::asset::BuffAsset::Read(engine::AssetFile{"player.buffs", R"({
      "buffIds": [1], "nodes": [{"$type": "Fight.Container.Buff", "id": 1, "children": [10]},
                                {"$type": "Fight.Effect.FightEffectForever", "id": 10}]})"}));
    SceneObject::Create("Marker")->AddComponent<SceneTid>([](SceneTid& made) { made.sceneTid = 90; });
  }
  // Times are in milliseconds, so 30 seconds ago becomes now minus 30,000. The scene's buff comes
  // along with whatever the food gives.
  Ptr<DataRenderer> Handle(int64_t food, int64_t eatenSecondsAgo) {
    const auto handle = AddListening(
        "DRPlayerBuffHandle",
        {{"spritePlayer", Ptr<Component>(player)},
         {"foodTidDataProvider", Given(Int64::New(food))},
         {"foodEatTimeDataProvider", Given(Int64::New(orvanta::Time::NowMillisecond() - eatenSecondsAgo * 1000))}});
    Settle();
    return handle;
  }
  /// The food of each buff, in order.
  std::vector<int64_t> Foods() const {
    std::vector<int64_t> foods;
    for (const auto& buff : player->Fight()->BuffList()) {
      // Only tag effects add to the result, so a buff without a tag would not show up here at all.
      for (const auto& effect : buff->Effects())
        if (const auto tag = As<FightBuffEffectPlayerBuffTid>(effect)) foods.push_back(tag->Food());
    }
    return foods;
  }

  Ptr<SpritePlayer> player;
};

TEST_F(PlayerBuffs, TheSceneAndAFreshFoodEachGiveABuffAndDisposingTakesThemAll) {
  const auto handle = Handle(80, 30);
  EXPECT_EQ(Foods(), (std::vector<int64_t>{0, 80}));
  const auto& food = player->Fight()->BuffList().back();
  // A life of 60 seconds less the 30 already gone leaves 30,000 ms; the tolerance covers the time
  // that passes while the test runs.
  EXPECT_NEAR(static_cast<double>(food->Duration()), 30'000, 100) << "it ends a minute after eating";
  int additions = 0, limited = 0;
  for (const auto& effect : food->Effects()) {
    additions += effect->GetTypeInfo().Name() == "FightEffectAttributeAdditionForSelf";
    // The 2 is the times column of row 71; the limit has to sit on each effect, not once on the
    // buff.
    for (const auto& limit : effect->Limits())
      limited += As<FightLimitBuffLifeForTimes>(limit) && As<FightLimitBuffLifeForTimes>(limit)->times == 2;
  }
  EXPECT_EQ(additions, 3);
  EXPECT_EQ(limited, 4) << "the forever effect and the three additions";
  handle->SetEnabled(false);
  Settle();
  EXPECT_TRUE(player->Fight()->BuffList().empty());
}

TEST_F(PlayerBuffs, EatingAgainReplacesTheFoodsBuffAndKeepsTheScenes) {
  // The value is kept in a local so that the test can write a new time into the provider the
  // handle already listens to.
  const Ref<Int64> eaten = Int64::New(orvanta::Time::NowMillisecond() - 30'000);
  AddListening("DRPlayerBuffHandle", {{"spritePlayer", Ptr<Component>(player)},
                                      {"foodTidDataProvider", Given(Int64::New(80))},
                                      {"foodEatTimeDataProvider", Given(eaten)}});
  Settle();
  ASSERT_EQ(Foods(), (std::vector<int64_t>{0, 80}));
  // Eaten 10 seconds ago leaves 50,000 ms where the first meal left 30,000, so the duration below
  // tells which meal's buff is in the list.
  eaten->SetValue(orvanta::Time::NowMillisecond() - 10'000);
  Settle();
  EXPECT_EQ(Foods(), (std::vector<int64_t>{0, 80}));
  EXPECT_NEAR(static_cast<double>(player->Fight()->BuffList().back()->Duration()), 50'000, 100) << "the new meal's";
}

TEST_F(PlayerBuffs, AFoodWhoseBuffHasNoLifeGivesItHoweverLongAgoItWasEaten) {
  // Food 81 gives buff 70, the same row as the scene's, so here only the tag separates the two.
  Handle(81, 100'000);
  EXPECT_EQ(Foods(), (std::vector<int64_t>{0, 81}));
}

TEST_F(PlayerBuffs, AFoodEatenItsLifeAgoOrLongerGivesNothing) {
  // At its life exactly, a buff would have no time left: a duration of 0 would never end.
  const auto handle = Handle(80, 60);
  EXPECT_EQ(Foods(), (std::vector<int64_t>{0}));
  // Takes the first handle's scene buff away, so that the list read below holds only what the
  // second handle gives.
  handle->SetEnabled(false);
  Settle();
  Handle(80, 61);
  EXPECT_EQ(Foods(), (std::vector<int64_t>{0}));
}

// A scene's buff lasts its life from when it is given, here a second; one of no life lasts for ever.
TEST_F(PlayerBuffs, ASceneBuffLastsItsLife) {
  Handle(0, 0);
  ASSERT_EQ(Foods(), (std::vector<int64_t>{0}));
  EXPECT_EQ(player->Fight()->BuffList().back()->Duration(), 0) << "the meadow's, of no life";
  // The first handle stays enabled, so the test looks at the last buff in the list, the one given
  // by the new handle.
  SceneTid::Instances().front()->sceneTid = 91;
  Handle(0, 0);
  EXPECT_EQ(player->Fight()->BuffList().back()->Duration(), 1000) << "the moor's";
}

// A scene that gives no buff is done with at once: the handle does not wait for a player to strip its buffs.
TEST_F(PlayerBuffs, ASceneWithoutABuffDoesNotWaitForThePlayer) {
  Handle(0, 0);
  ASSERT_EQ(Foods(), (std::vector<int64_t>{0}));
  // No row of SceneTable has the id 92, so this scene has no buff to give.
  SceneTid::Instances().front()->sceneTid = 92;
  // The player is left out here and written straight into the field after the handle has settled,
  // which would set off any work still waiting for it.
  const auto late = AddListening("DRPlayerBuffHandle", {{"foodTidDataProvider", Given(Int64::New(0))},
                                                        {"foodEatTimeDataProvider", Given(Int64::New(0))}});
  Settle();
  *static_cast<Weak<SpritePlayer>*>(late->GetTypeInfo().FindField("spritePlayer")->In(*late)) = player;
  Settle();
  EXPECT_EQ(Foods(), (std::vector<int64_t>{0})) << "the earlier scene's buff stays";
}

}  // namespace
}  // namespace project
