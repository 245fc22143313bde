/*
 * These tests place a player sprite in two scenes, then check when RTDungeonController runs the
 * renderer bound to it as drExecuteOnPlayerDie. A knock-out is staged by switching the player's
 * sprite off, and DeathNote keeps the count that the assertions read. The path is the same in each
 * test: boot, bind the controller to dungeon 7, write the player's dungeon properties, settle in
 * scene 57, and switch the sprite there off.
 */
#include "binding/base/data_consumer.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_player.h"
#include "support/binding/binding_test.h"
#include "support/project/scene_world.h"

namespace project {
namespace {

/// Real player sprites aboard and in the dungeon's cave.
class DungeonController : public SceneWorldTest {
 protected:
  void SetUp() override {
    SceneWorldTest::SetUp();
    for (const auto& [name, tid] :
         std::initializer_list<std::pair<const char*, int64_t>>{{"ship", SceneCode::SHIP}, {"cave", 57}}) {
      WritePlayerScene(name, tid, "", {2, 3});
    }
  }
};

/// Counts how often it is told to run.
class DeathNote : public binding::ValueRenderer {
  REFLECTED(DeathNote);

 public:
  // Nothing resets this count, so an expected 1 is the total since the note was created, not the
  // runs of the latest step.
  int runs = 0;

 private:
  void Execute() override { ++runs; }
};
DESCRIBE(DeathNote, "Tests");

TEST_F(DungeonController, ADungeonsControllerRunsItsRendererWhenThePlayerIsKnockedOutInTheDungeon) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<DeathNote> note = SceneObject::Create("Note")->AddComponent<DeathNote>();
  binding::AddBound<Component>("RTDungeonController", {{"dataProvider", binding::Given(Int64::New(7))},
                                                       {"drExecuteOnPlayerDie", Ptr<Component>(note)}});
  Step(3);
  const Ptr<SpritePlayer> aboard = As<SpritePlayer>(PlayerOf("ship.scene"));
  aboard->SetActive(false);
  // Switching off and on again stages the knock-out aboard without leaving the sprite off.
  aboard->SetActive(true);
  EXPECT_EQ(note->runs, 0) << "aboard, a knock-out is none of the dungeon's business";

  // The properties are written before Settle, so the player already counts as being in dungeon 7
  // when the cave is entered.
  SetProperty<Boolean>(DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD, false);
  SetProperty<Int64>(DynamicPropertyCode::G_DUNGEON, int64_t{7});
  Settle(57);
  const Ptr<SpritePlayer> inside = As<SpritePlayer>(PlayerOf("cave.scene"));
  ASSERT_TRUE(inside);
  Step(2);
  inside->SetActive(false);
  EXPECT_EQ(note->runs, 1);
}

TEST_F(DungeonController, AControllerStartedBeforeTheScenesWaitsForThePlayerInTheDungeon) {
  BootWithoutManager();
  const Ptr<DeathNote> note = SceneObject::Create("Note")->AddComponent<DeathNote>();
  binding::AddBound<Component>("RTDungeonController", {{"dataProvider", binding::Given(Int64::New(7))},
                                                       {"drExecuteOnPlayerDie", Ptr<Component>(note)}});
  Step(3);  // no scene manager yet
  const Ptr<SceneObject> root = SceneObject::Create("SceneManager");
  // The object stays inactive while the manager is added and configured, and is switched on only
  // afterwards, so the manager starts with its configuration in place.
  root->SetActive(false);
  root->AddComponent<SceneManager>([](SceneManager& manager) { Configure(manager); });
  root->SetActive(true);
  Settle(SceneCode::SHIP);
  SetProperty<Boolean>(DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD, false);
  SetProperty<Int64>(DynamicPropertyCode::G_DUNGEON, int64_t{7});
  Settle(57);
  const Ptr<SpritePlayer> inside = As<SpritePlayer>(PlayerOf("cave.scene"));
  ASSERT_TRUE(inside);
  Step(2);
  inside->SetActive(false);
  EXPECT_EQ(note->runs, 1);
}

// The dungeon that ends lets its player go: a knock-out after it runs nothing, until the next dungeon has its player.
TEST_F(DungeonController, AnEndedDungeonLetsItsPlayerGo) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<DeathNote> note = SceneObject::Create("Note")->AddComponent<DeathNote>();
  // The test keeps this handle because the bound provider reads the same object: setting it to 0
  // ends the dungeon for the controller, while the sprite and the scene stay as they are.
  const Ref<Int64> dungeon = Int64::New(7);
  binding::AddBound<Component>("RTDungeonController", {{"dataProvider", binding::Given(dungeon)},
                                                       {"drExecuteOnPlayerDie", Ptr<Component>(note)}});
  SetProperty<Boolean>(DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD, false);
  SetProperty<Int64>(DynamicPropertyCode::G_DUNGEON, int64_t{7});
  Settle(57);
  const Ptr<SpritePlayer> inside = As<SpritePlayer>(PlayerOf("cave.scene"));
  ASSERT_TRUE(inside);
  Step(2);
  dungeon->SetValue(0);
  Step(2);
  inside->SetActive(false);
  // The sprite goes back on so that the later SetActive(false) is a real change again; without
  // this the last knock-out would not happen.
  inside->SetActive(true);
  EXPECT_EQ(note->runs, 0);
  // The same sprite is taken up again without a change of scene, so the final count of 1 comes
  // from the second knock-out alone.
  dungeon->SetValue(7);
  Step(2);
  inside->SetActive(false);
  EXPECT_EQ(note->runs, 1);
}

}  // namespace
}  // namespace project
