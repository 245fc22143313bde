#include "project/bound/sprites/dp_sprite_interaction_instance_id.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_living_kinds.h"
#include "rules/table/dungeons.schema.h"
#include "rules/table/fight.schema.h"
#include "rules/table/tasks.schema.h"
#include "support/binding/screen_test.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

/// A renderer that initialises by itself, as a form opener does, and notes each run.
class RunNote : public DataRenderer {
  REFLECTED(RunNote);

 public:
  static std::string Taken() { return std::exchange(s_Noted, ""); }

 private:
  void Execute() override { s_Noted += Owner()->Name(); }

  static inline std::string s_Noted;
};

DESCRIBE(RunNote, "Test");

/// Dungeon 1 is open; dungeon 2 is behind task 70, which asks for resources; dungeon 3 is behind task 71, which asks
/// for none.
class DungeonInteract : public ScreenTest {
 protected:
  DungeonInteract() { loadedScene = "island"; }  // where the entrance is looked up by its uid
  void SetUp() override {
    ScreenTest::SetUp();
    RunNote::Taken();
    binding::NameNote::Taken();
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
    InstallTable<DungeonTable>(R"({"1": {"tid": 1, "condition": 0}, "2": {"tid": 2, "condition": 70},
                                      "3": {"tid": 3, "condition": 71}})");
    InstallTable<TaskTable>(R"({"70": {"tid": 70, "input": 5}, "71": {"tid": 71, "input": 0}})");
  }
  void TearDown() override {
    SpriteInInteraction::Set(0);
    ScreenTest::TearDown();
  }
  /// The player stands at the entrance of that dungeon, and the trigger with these renderers is shown.
  std::string RanAt(int64_t dungeon, std::string_view renderers) {
    const Ref<SceneObject> door = SceneObject::CreateDormant("Door");
    door->AddComponent<SpriteDungeonEntrance>([&](SpriteDungeonEntrance& made) {
      made.uidInScene = 5;
      made.dungeonTid = dungeon;
    });
    door->MoveToScene(Scene::Active());
    SpriteInInteraction::Set(5);
    Show(R"("a": {"components": {"RunNote": {}}}, "b": {"components": {"RunNote": {}}},
            "c": {"components": {"RunNote": {}}}, "idle": {"components": {"NameNote": {}}},
            "Interact": {"components": {"RTDungeonInteract": {)" +
         std::string(renderers) + "}}}");
    Step(3);
    DestroyNow(door);
    return RunNote::Taken() + binding::NameNote::Taken();
  }
};

TEST_F(DungeonInteract, AnEntranceOpensItsFormWhenAvailableAndElseTheUnlockThatItsTaskAsks) {
  constexpr std::string_view kAll =
      R"("drOpenForm": "/a", "drUnlock": "/b", "drUnlockInput": "/c", "drQuitDungeon": "/b")";
  EXPECT_EQ(RanAt(1, kAll), "a");
  EXPECT_EQ(RanAt(2, kAll), "c");
  EXPECT_EQ(RanAt(3, kAll), "b");
}

TEST_F(DungeonInteract, WithoutAFormToOpenTheTriggerDoesNothing) {
  EXPECT_EQ(RanAt(2, R"("drUnlock": "/b", "drUnlockInput": "/c")"), "");
}

// The renderers are not ready when the trigger is enabled, so it asks once more as it initialises; one that waits for
// a listener to initialise it is never run.
TEST_F(DungeonInteract, OnlyARendererThatHasInitialisedRuns) {
  EXPECT_EQ(RanAt(1, R"("drOpenForm": "/idle")"), "");
  EXPECT_EQ(RanAt(2, R"("drOpenForm": "/a", "drUnlockInput": "/idle")"), "");
}

}  // namespace
}  // namespace project
