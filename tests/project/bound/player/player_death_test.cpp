/*
 * Checks what DRPlayerDeathHandle does when a player's sprite goes inactive, which is how a death
 * reaches it here, and when the soda runs out. On board, the player is revived at once and a
 * worker adds the soda afterwards; off board, the revival may wait for a talk to end; in a
 * dungeon, nothing is done. Tests that settle after a death see both halves, while those that must
 * look between them deactivate the player directly.
 */
#include <latch>

#include "display/behaviour/tree_asset.h"
#include "engine/assets/assets.h"
#include "engine/scene/scene.h"
#include "fight_scene/fight.h"
#include "orvanta/asset/asset_manager.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/scene/scene_manager.h"
#include "project/talk_window/talk_controller.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/project/fight_stage.h"
#include "support/project/scene_world.h"
#include "support/rules/feature_test.h"
#include "support/rules/fight_attribute_types.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

class PlayerDeath : public logic::FeatureTest {
 protected:
  static constexpr int64_t kDead = 77;

  void SetUp() override {
    StartFeature("G_DUNGEON",
                 std::string(R"(
table DungeonTable
  Cave = 5
table SceneTable
  11  engine="island"
)")
                     .append(kFightRowsContent),
                 {&TypeOf<AssetManager>()});
    CompleteFightAttributeTypes();
    player = SceneObject::Create("Player")->AddComponent<SpritePlayer>();
    // The fight part is initialized over several steps, and the tests let the player die only
    // after that.
    StepUntil([&] { return player->Fight()->IsInitialized(); });
    player->SetCombine2DInitialized(true);
  }
  // Binds whichever player the fixture holds at the call, so a test that wants another one has to
  // replace it first. The revive wait is 0, which leaves no delay but the renderer's own retries.
  Ptr<DataRenderer> Handle(bool onBoard) {
    const auto renderer = AddListening("DRPlayerDeathHandle", {{"spritePlayer", Ptr<Component>(player)},
                                                               {"dataProvider", Given(soda)},
                                                               {"inBordDataProvider", Given(Boolean::New(onBoard))},
                                                               {"variableName", kDead},
                                                               {"reviveWait", uint32_t{0}}});
    Settle();
    return renderer;
  }
  void Die() {
    player->SetActive(false);
    Settle();
  }

  Ptr<SpritePlayer> player;
  const Ref<Int64> soda = Int64::New(0);
};

TEST_F(PlayerDeath, OnBoardThePlayerIsRevivedAtOnceWithSomeSoda) {
  Handle(true);
  Die();
  EXPECT_TRUE(player->Active());
  EXPECT_EQ(soda->Value(), 1);
  // The variable may be missing or hold false; either way the player does not count as dead.
  const Ptr<Boolean> dead = As<Boolean>(player->GetVariable(kDead));
  EXPECT_FALSE(dead && dead->Value());
}

TEST_F(PlayerDeath, TheDeathIsReportedInTheSceneThatTheGameStillPlays) {
  const Ptr<Scene> island = Scene::Create("island");
  SceneObject::Create("Scenes")->AddComponent<SceneManager>([](SceneManager& scenes) { scenes.SetEnabled(false); });
  // The two managers now disagree: the scene still played is the island, row 11 of SceneTable,
  // while the asset manager already names another. The report has to follow the first.
  SceneManager::SetCurrentScene(island->Handle());
  AssetManager::Instance()->SetCurrentScene("cove");  // as once the load of the next scene has begun
  binding::AddBound<DataRenderer>("DRPlayerDeathHandle", {{"spritePlayer", Ptr<Component>(player)},
                                                          {"dataProvider", Given(soda)},
                                                          {"inBordDataProvider", Given(Boolean::New(true))}});
  Settle();
  // Takes out what was reported during the setup, so that the next call returns the reports of the
  // death.
  Reports();
  Die();
  const Texts reports = Reports();
  // Needed because the check on each report would also pass with no reports at all.
  ASSERT_FALSE(reports.empty());
  EXPECT_THAT(reports, testing::Each(R"(death {"scene":11})"));
}

TEST_F(PlayerDeath, ARevivalStillQueuedWhenTheRendererLetsGoOfTheSodaDoesNothing) {
  const Ptr<DataRenderer> renderer = Handle(true);
  std::latch release(1);
  // Keeps the worker busy, so that the soda queued by the revival stays behind it until the latch
  // opens.
  ThreadManager::Instance()->Do(nullptr, [&] { release.wait(); }, "PlayerDeath.HoldWorker");
  // Not Die, which would settle while the worker is still held.
  player->SetActive(false);
  EXPECT_TRUE(player->Active()) << "revived on board at once";
  renderer->SetEnabled(false);
  // Only after the renderer is disabled, so the queued work finds it already gone; and before
  // Settle, which has to see the worker finish while the latch still exists.
  release.count_down();
  Settle();
  EXPECT_EQ(soda->Value(), 0);
}

TEST_F(PlayerDeath, ADeathInADungeonIsLeftToTheDungeon) {
  // Set before the renderer is bound, so the player is in the dungeon from the renderer's start.
  Set(Prop::G_DUNGEON, Id("Cave"));
  Handle(true);
  Die();
  EXPECT_FALSE(player->Active());
  EXPECT_EQ(soda->Value(), 0);
}

TEST_F(PlayerDeath, OffBoardAPlayerWithoutABehaviourTreeStaysDead) {
  Handle(false);
  Die();
  // Longer than the sixty frames of retries, so a revival that was merely late would show.
  StepFrames(70);
  EXPECT_FALSE(player->Active());
  EXPECT_EQ(soda->Value(), 0);
}

TEST_F(PlayerDeath, OffBoardTheRevivalWaitsWhileATalkIsOn) {
  engine::TempContent content;
  content.Write("idle.tree", R"({"root": {"$type": "Wait", "waitTime": 100000}})");
  SceneObject::Create("Trees")->AddComponent(*TypeRegistry::Find("Project.Behaviour.ProjectBehaviorManager"));
  // Replaces the fixture's player, which has no tree. The tree is given in the initializer, and
  // its long wait keeps it running through the test.
  player = SceneObject::Create("Walker")->AddComponent<SpritePlayer>(
      [](SpritePlayer& each) { each.behaviorTree = engine::Assets::Require<display::TreeAsset>("idle"); });
  ASSERT_TRUE(StepUntil([&] { return player->Fight()->IsInitialized() && player->BehaviorTree(); }));
  player->SetCombine2DInitialized(true);
  const Ptr<TalkController> window = SceneObject::Create("Talk")->AddComponent<TalkController>();
  Handle(false);
  player->SetActive(false);
  EXPECT_TRUE(player->Active()) << "a window without a line holds nothing back";
  window->EnterNPCActivatedTalk(9);
  player->SetActive(false);  // the retries go on while the window shows a line, so nothing settles
  // Outlasts the sixty retries too, which shows that they do not run out while the window holds a
  // line.
  StepFrames(90);
  EXPECT_FALSE(player->Active()) << "held while the window shows";
  window->Owner()->SetActive(false);
  int frames = 0;
  // The limit ends the loop if the revival never comes, and the count below then fails.
  while (!player->Active() && frames < 90) {
    StepFrames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 61) << "the revival retries sixty frames once the window is gone, and then revives";
}

/// The ship's own player, a real sprite, with the manager's offset.
class SodaRunsOut : public SceneWorldTest {
 protected:
  void SetUp() override {
    SceneWorldTest::SetUp();
    WritePlayerScene("ship", SceneCode::SHIP, "", {2, 3});
  }
};

TEST_F(SodaRunsOut, TheScenesLivingPlayerIsGivenSodaAgainAndAnotherIsNot) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<SpritePlayer> aboard = As<SpritePlayer>(PlayerOf("ship.scene"));
  ASSERT_TRUE(aboard);
  const Ptr<SpritePlayer> stranger = SceneObject::Create("Stranger")->AddComponent<SpritePlayer>();
  // Both start above 0, so that setting them to 0 is a change the renderers can notice. Neither
  // player dies here; the empty soda alone brings the refill.
  const Ref<Int64> mine = Int64::New(3), theirs = Int64::New(3);
  for (const auto& [player, soda] : {std::pair{aboard, mine}, {stranger, theirs}}) {
    AddListening("DRPlayerDeathHandle", {{"spritePlayer", Ptr<Component>(player)}, {"dataProvider", Given(soda)}});
  }
  Step(2);
  OnWorker([&] {
    mine->SetValue(0);
    theirs->SetValue(0);
  });
  Step(3);
  EXPECT_EQ(mine->Value(), 1);
  EXPECT_EQ(theirs->Value(), 0) << "not the scene's player";
}

}  // namespace
}  // namespace project
