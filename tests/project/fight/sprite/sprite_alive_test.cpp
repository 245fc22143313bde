/*
 * Exercises living sprites from creation to disposal: a sprite reads its attributes from the rule
 * tables, registers under a uid in its scene, and owns a fight and perhaps a behaviour tree. The
 * fixture sets up the scene and tables first, because a sprite takes its values as it is created.
 * Effects of creation are checked at once, while fight start, tree loading and view checks need
 * frames, hence Step and StepUntil. Later tests cover characters that record where they were met,
 * dungeon entrances that follow a task's state, and variables made on demand.
 */
#include "project/fight/sprite/sprite_alive.h"
#include "project/common.h"

#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task.h"
#include "orvanta/utility/base_utility.h"
#include "project/base/global_variable.h"
#include "project/fight/sprite/global_variable_serialization.h"
#include "project/fight/sprite/sprite_living_kinds.h"
#include "project/fight/sprite_kinds/sprite_npc.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "rules/table/scenes.schema.h"

#include "display/behaviour/behaviour_tree.h"
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
#include "engine/assets/assets.h"
#include "orvanta/asset/asset_manager.h"
#include "project/fight/sprite/fight_updater.h"
#include "rules/table/dungeons.schema.h"
#include "rules/table/fight.schema.h"
#include "rules/table/sprites.schema.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/fight_stage.h"
#include "support/project/scene_manager_stand_in.h"
#include "support/project/sprite_variables.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {

/// A living sprite whose attributes come from row 40 of FightAttributeTable.
class AttributedSprite : public SpriteAlive {
  REFLECTED(AttributedSprite);

 public:
  int64_t FightAttributeTid() const override { return 40; }
};
DESCRIBE(AttributedSprite, "Tests.Sprite");

namespace {

using Code = FightAttributeTypeCode;

class LivingSprites : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start<AssetManager>();
    // As in the game, the scene that was loaded is the active one and the asset manager's current one.
    Scene::SetActive(Scene::Create("island"));
    AssetManager::Instance()->SetCurrentScene("island");
    InstallTable<FightAttributeTypeTable>(R"({
      "1001001": {"tid": 1001001, "base_value": 100, "calc": 2},
      "1002001": {"tid": 1002001, "base_value": 100, "calc": 1},
      "1003001": {"tid": 1003001, "base_value": 100, "calc": 1},
      "3001007": {"tid": 3001007, "base_value": 1, "calc": 1},
      "3001008": {"tid": 3001008, "base_value": 1, "calc": 1},
      "3001009": {"tid": 3001009, "base_value": 3, "calc": 1}
    })");
    // Runs after the type table is installed; a test that replaces that table has to call it again
    // before it adds a sprite.
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 2}, "2": {"tid": 2, "value": 1.5}})");
    InstallTable<FightAttributeTable>(
        R"({"40": {"tid": 40, "attributes": [1001001, 1003001, 1002001], "values": [500, 120, 250]}})");
    InstallTable<FightSpriteTable>(R"({"7": {"tid": 7, "attribute": 40, "level": 3}})");
    InstallTable<SpriteTable>(R"({"7": {"tid": 7, "ai_range": 2.5}})");
    AddFightStage();
  }

  template <class T = SpriteAlive>
  static Ptr<T> AddSprite(std::string name, int32_t uid = 0, int64_t spriteId = 0) {
    // The callback runs before the sprite starts, so the uid and row are already there when it
    // registers and reads the tables. A uid of 0 lets the sprite take the next free one.
    return SceneObject::Create(std::move(name))->AddComponent<T>([&](T& sprite) {
      sprite.uidInScene = uid;
      sprite.spriteId = spriteId;
    });
  }

  // Gives -1 for an id that the map lacks, which keeps a missing attribute apart from one that is
  // present with the value 0.
  static int64_t Value(const Ref<fight::AttributeMap>& map, int64_t id) {
    const Ref<Int64> value = map->GetItem(id);
    return value ? value->Value() : -1;
  }
};

TEST_F(LivingSprites, AttributesComeFromTheTablesAndStartFull) {
  const Ptr<AttributedSprite> sprite = AddSprite<AttributedSprite>("fighter", 0, 7);
  const fight_scene::Fight::Attribute& attr = sprite->Fight()->Attr();
  struct Case {
    int64_t id;
    int64_t base;
  };
  // The row's values, the sprite row's level in both levels, and the skew of the type row's scale times the constant.
  const std::vector<Case> cases = {
      {Code::HP, 500},         {Code::ATTACK, 120},      {Code::VELOCITY, 250},
      {Code::ATTACK_LEVEL, 3}, {Code::DEFENCE_LEVEL, 3}, {Code::HARM_SKEW_FACTOR, 4},
  };
  // The base check also proves that the entry exists, so the comparison of current with maximum
  // cannot pass on two missing values. The skew shows the rounding: 3 * 1.5 is 4.5, held as the
  // whole number 4.
  for (const Case& each : cases) {
    EXPECT_EQ(Value(attr.BaseAttributeMap, each.id), each.base) << each.id;
    EXPECT_EQ(Value(attr.AttributeMap, each.id), Value(attr.MaxAttributeMap, each.id)) << each.id << " starts full";
  }
  // The table holds velocity in hundredths: 250 becomes 2.5.
  EXPECT_EQ(sprite->Fight()->Velocity(), 2.5f);
  EXPECT_EQ(sprite->range, (Vec2{2.5f, 2.5f})) << "the sprite row's range";
  EXPECT_TRUE(sprite->BirthPositionInitialized());

  // This kind names no attribute row and its spriteId is 0, so nothing comes from the tables: hit
  // points fall back to 1 and the range to one unit each way.
  const Ptr<SpriteAlive> plain = AddSprite("plain");
  EXPECT_EQ(Value(plain->Fight()->Attr().BaseAttributeMap, Code::HP), 1) << "without hit points it gets one";
  EXPECT_EQ(plain->range, (Vec2{1, 1}));
  const Ptr<SpriteAlive> placed =
      SceneObject::Create("placed")->AddComponent<SpriteAlive>([](SpriteAlive& sprite) { sprite.range = {3, 0.5f}; });
  EXPECT_EQ(placed->range, (Vec2{3, 0.5f})) << "a kind without a row keeps the range it was placed with";
}

// What the fight's effects do to their sprite: move it, and make it invincible for a while.
TEST_F(LivingSprites, TheFightMovesItsSpriteAndSwitchesItsInvincibility) {
  const Ptr<SpriteAlive> sprite = AddSprite("fighter", 0, 7);
  // No frame is stepped before the check: the fight writes through to its sprite at once.
  sprite->Fight()->SetPosition({4, 5, 0});
  EXPECT_EQ(sprite->Position(), (Vec3{4, 5, 0}));
  const fight_scene::Fight::Attribute& attr = sprite->Fight()->Attr();
  sprite->Fight()->SetInvincible(true);
  EXPECT_EQ(Value(attr.BaseAttributeMap, Code::INVINCIBLE), 1);
  sprite->Fight()->SetInvincible(false);
  // Switching off leaves the entry in the map with the value 0; a removed entry would read as -1.
  EXPECT_EQ(Value(attr.BaseAttributeMap, Code::INVINCIBLE), 0);
}

// The reset after the tables rewrites only the kinds that it recalculates: a level of a kind that merely feeds others
// keeps the maximum that the sprite row gave it.
TEST_F(LivingSprites, ALevelOfAKindThatIsNotRecalculatedStillStartsFull) {
  // Replaces the fixture's type table with a single row whose calc is 3 where it was 1, so that
  // the reset no longer recalculates this level.
  InstallTable<FightAttributeTypeTable>(R"({"3001008": {"tid": 3001008, "base_value": 1, "calc": 3}})");
  CompleteFightAttributeTypes();
  const fight_scene::Fight::Attribute& attr = AddSprite<AttributedSprite>("fighter", 0, 7)->Fight()->Attr();
  // The 3 is the level in row 7 of the sprite table; the type row's own base_value of 1 must not
  // replace it.
  EXPECT_EQ(Value(attr.MaxAttributeMap, Code::ATTACK_LEVEL), 3);
  EXPECT_EQ(Value(attr.AttributeMap, Code::ATTACK_LEVEL), 3);
}

TEST_F(LivingSprites, WhereASpriteAboardWasBornMovesWithTheShipScene) {
  const Ptr<SceneObject> ship = SceneObject::Create("Ship");
  // Being a child of the ship from the start is what ties this sprite to the ship's moves; the one
  // ashore has no such parent.
  const Ptr<SpriteAlive> aboard = SceneObject::Create("aboard", ship)->AddComponent<SpriteAlive>();
  const Ptr<SpriteAlive> ashore = AddSprite("ashore");
  ASSERT_TRUE(aboard->BirthPositionInitialized() && ashore->BirthPositionInitialized());
  const Vec3 aboardBorn = aboard->BirthPosition(), ashoreBorn = ashore->BirthPosition();
  // Only the event is raised and the ship's transform stays put, so the shift of 100 in the birth
  // position comes from the event's offset alone.
  SceneManager::ShipRootMoved.Raise(ship, {100, 0, 0}, {});
  EXPECT_EQ(aboard->BirthPosition(), (aboardBorn + Vec3{100, 0, 0}));
  EXPECT_EQ(ashore->BirthPosition(), ashoreBorn);
}

TEST_F(LivingSprites, UidsAreGivenInOrderAndFoundInTheirScene) {
  // Reads the next uid without using it up: the first sprite added afterwards gets this very
  // number and the second gets the one after it.
  const int32_t first = SpriteAlive::UidForDynamic();
  const Ptr<SpriteAlive> a = AddSprite("a");
  const Ptr<SpriteAlive> b = AddSprite("b");
  const Ptr<SpriteAlive> authored = AddSprite("authored", 12);
  EXPECT_EQ(a->uidInScene, first);
  EXPECT_EQ(b->uidInScene, first + 1);
  // Going inactive takes the sprite out of the lookup but leaves its uid in place, so activating
  // it again registers the same number and does not draw a new one.
  a->Owner()->SetActive(false);
  EXPECT_FALSE(SpriteAlive::GetSpriteByUid(first));
  a->Owner()->SetActive(true);
  EXPECT_EQ(a->uidInScene, first) << "kept when enabled again";
  EXPECT_TRUE(Same(SpriteAlive::GetSpriteByUid(first), a));
  EXPECT_TRUE(Same(SpriteAlive::GetSpriteByUid(12), authored));

  // A duplicate uid is reported, not thrown. The message names the holder first and the newcomer
  // second, and the lookup still yields the holder.
  const Ptr<SpriteAlive> twin = AddSprite("twin", 12);
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr(Format("精灵[12][{0}]与精灵[12][{1}]的唯一编号重复",
                                                                           BaseUtility::GetPath(authored),
                                                                           BaseUtility::GetPath(twin)))));
  EXPECT_TRUE(Same(SpriteAlive::GetSpriteByUid(12), authored)) << "the first keeps the uid";
}

TEST_F(LivingSprites, TheFightIsInitialisedAndDisposedWithTheSprite) {
  const Ptr<SpriteAlive> sprite = AddSprite("fighter");
  // Held by its own reference, so that the fight can still be asked about its state after the
  // sprite's object is destroyed.
  const Ref<fight_scene::Fight> fight = sprite->Fight();
  // The fight is not ready on creation; it takes some frames to initialise.
  Step(3);
  EXPECT_TRUE(fight->IsInitialized());
  EXPECT_TRUE(sprite->BehaviorTreeState()) << "without a tree, it is on once the fight is ready";
  DestroyNow(sprite->Owner());
  EXPECT_FALSE(fight->IsInitialized());
}

TEST_F(LivingSprites, ATreeThatStartsAfterTheFightIsReadyRuns) {
  Start<orvanta::AssetManager>();
  engine::TempContent content;
  content.Write("idle.tree", R"({"root": {"$type": "Wait", "waitTime": 100}})");
  // The manager is found by its registered type name, and is in place before the sprite that
  // brings a tree.
  SceneObject::Create("Trees")->AddComponent(*TypeRegistry::Find("Project.Behaviour.ProjectBehaviorManager"));
  const Ptr<SpriteAlive> sprite = SceneObject::Create("Creature")->AddComponent<SpriteAlive>([](SpriteAlive& each) {
    each.behaviorTree = engine::Assets::Require<display::TreeAsset>("idle");
  });
  // The tree loads its tasks in a later frame: the fight is up first.
  ASSERT_TRUE(StepUntil([&] { return sprite->Fight()->IsInitialized(); }));
  EXPECT_FALSE(sprite->BehaviorTree());
  // The sprite has no tree to switch on at the moment its fight becomes ready, so the switch must
  // be applied when the tree arrives. Otherwise the tree would exist but never tick.
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(sprite->BehaviorTree()); }));
  Step(2);
  EXPECT_TRUE(sprite->BehaviorTreeState());
  EXPECT_TRUE(sprite->BehaviorTree()->Enabled());
  EXPECT_TRUE(sprite->BehaviorTree()->IsTicking());
}

/// A sprite whose tree, declaring "calm", runs.
class LivingSpritesWithTrees : public LivingSprites {
 protected:
  // Leaves the tree ticking, so each test starts from a running tree and need not wait for the
  // asset to load. The tree file is written before the sprite requires it.
  void SetUp() override {
    LivingSprites::SetUp();
    content.Write("idle.tree", R"({"variables": {"calm": {"$type": "TreeBool", "value": true}},
        "root": {"$type": "Wait", "waitTime": 100}})");
    SceneObject::Create("Trees")->AddComponent(*TypeRegistry::Find("Project.Behaviour.ProjectBehaviorManager"));
    sprite = SceneObject::Create("Creature")->AddComponent<SpriteAlive>([](SpriteAlive& each) {
      each.behaviorTree = engine::Assets::Require<display::TreeAsset>("idle");
    });
    ASSERT_TRUE(StepUntil([&] { return sprite->BehaviorTree() && sprite->BehaviorTree()->IsTicking(); }));
    tree = sprite->BehaviorTree();
  }

  // A member, not a local of SetUp, so that the content lasts as long as the test does.
  engine::TempContent content;
  Ptr<SpriteAlive> sprite;
  Ptr<display::BehaviourTree> tree;
};

TEST_F(LivingSpritesWithTrees, AHiddenSpritesTreeStopsAtTheFramesEndAndRunsAgainAtOnceWhenShown) {
  // Hiding and showing are not symmetric: a hidden sprite's tree is disabled only when the frame
  // ends, while showing enables it within the call. BehaviorTreeState keeps the wanted state apart
  // from this and stays true throughout.
  sprite->SetVisible(false);
  EXPECT_TRUE(tree->Enabled()) << "until the frame ends";
  Step();
  EXPECT_FALSE(tree->Enabled());
  EXPECT_TRUE(sprite->BehaviorTreeState()) << "hidden, not switched off";
  sprite->SetVisible(true);
  EXPECT_TRUE(tree->Enabled());
  // The tree's variable for its sprite must still point at this sprite after the stop and restart.
  EXPECT_TRUE(Same(tree->GetVariable(SpriteAlive::kTreeVariable)->Value().Get<Ptr<Reflected>>(), sprite));
}

TEST_F(LivingSpritesWithTrees, ARestartedTreeKeepsWhatItsVariablesHold) {
  // The asset declares calm as true, so false after the restart shows that the declared value was
  // not loaded over the current one.
  tree->SetVariableValue("calm", Any(false));
  tree->Restart();
  EXPECT_TRUE(tree->IsTicking());
  EXPECT_FALSE(tree->GetVariable("calm")->Value().Get<bool>());
}

TEST_F(LivingSprites, AUidIsLookedUpInTheSceneAskedForAndInTheCurrentOneForAnyOther) {
  const Ptr<Scene> current = Scene::Active();
  const Ptr<SpriteAlive> here = AddSprite("here", 12);
  // Made dormant so that it can change scene before its sprite registers; activating it then
  // registers the sprite in the other scene. Both sprites can hold uid 12 because a uid is unique
  // only within a scene.
  const Ref<SceneObject> away = SceneObject::CreateDormant("away");
  const Ptr<Scene> elsewhere = Scene::Create("elsewhere");
  away->MoveToScene(elsewhere);
  const Ptr<SpriteAlive> there = away->AddComponent<SpriteAlive>([](SpriteAlive& each) { each.uidInScene = 12; });
  away->SetActive(true);
  Scene::SetActive(current);
  EXPECT_TRUE(Same(SpriteAlive::GetSpriteByUid(elsewhere->Handle(), 12), there));
  EXPECT_TRUE(Same(SpriteAlive::GetSpriteByUid(12), here));
  // A handle with no sprites registered falls back to the current scene, so this finds the sprite
  // there and not null.
  EXPECT_TRUE(Same(SpriteAlive::GetSpriteByUid(elsewhere->Handle() + 100, 12), here)) << "a scene with no sprites";
  // A scene loaded on its own becomes the asset manager's current scene, though another stays the active one.
  AssetManager::Instance()->SetCurrentScene(elsewhere->Path());
  EXPECT_TRUE(Same(SpriteAlive::GetSpriteByUid(12), there));
  // Here there is no fallback to the active scene, even though a sprite with uid 12 is registered
  // in it.
  AssetManager::Instance()->SetCurrentScene("gone");
  EXPECT_FALSE(SpriteAlive::GetSpriteByUid(12)) << "a current scene that is not loaded";
}

TEST_F(LivingSprites, WithAManagerASpriteBesideItCountsAsOneOfTheCurrentSceneAndAnotherAsOneOfItsOwn) {
  const Ptr<SceneManager> manager = StandInSceneManager();
  // Same order as for any sprite meant for another scene: create dormant, move, add the sprite,
  // then activate, so that registration sees the final scene.
  const auto inScene = [](Ptr<Scene> scene, int32_t uid) {
    const Ref<SceneObject> object = SceneObject::CreateDormant(Format("Sprite{0}", uid));
    object->MoveToScene(scene);
    const Ptr<SpriteAlive> sprite =
        object->AddComponent<SpriteAlive>([&](SpriteAlive& each) { each.uidInScene = uid; });
    object->SetActive(true);
    return sprite;
  };
  const Ptr<SpriteAlive> beside = inScene(manager->GetScene(), 12);
  const Ptr<Scene> elsewhere = Scene::Create("elsewhere");
  const Ptr<SpriteAlive> away = inScene(elsewhere, 13);
  EXPECT_TRUE(Same(SpriteAlive::GetSpriteByUid(12), beside));
  // The lookup without a handle does not search the other scenes; uid 13 is found only when its
  // own scene is asked for.
  EXPECT_FALSE(SpriteAlive::GetSpriteByUid(13)) << "not one of the current scene";
  EXPECT_TRUE(Same(SpriteAlive::GetSpriteByUid(elsewhere->Handle(), 13), away));
}

TEST_F(LivingSprites, ABodyThatMovesMovesWhereTheSpriteIsRegistered) {
  StandInSceneManager();  // the frame's pass over the visible sprites is that of the current scene
  const Ptr<SceneObject> object = SceneObject::Create("Swimmer");
  object->AddComponent<CircleCollider>();
  object->AddComponent<PhysicsBody>();
  const Ptr<SpriteRenderer> renderer = object->AddComponent<SpriteRenderer>();
  const Ptr<SpriteAlive> sprite = object->AddComponent<SpriteAlive>();
  sprite->SetRenderers({renderer});  // only a sprite with renderers has a place
  // Lets the sprite take its first place before anyone listens, so the positions collected below
  // come from the body's move.
  Step(3);
  std::vector<Vec3> reported;
  const Subscription listening = SpriteBase::OnSpritePositionChange.Subscribe(
      [&](Ptr<SpriteBase>, Vec3 position) { reported.push_back(position); });
  object->FindComponent<PhysicsBody>()->SetVelocity({2, 0});
  // At 2 units a second for half a second the body moves about one unit along x. The physics step
  // moves it, and the frame after that reports the new position.
  Physics::Step(0.5f);
  Step();
  ASSERT_FALSE(reported.empty());
  EXPECT_GT(reported.back().x, 0);
  EXPECT_EQ(reported.back(), sprite->Position());
}

TEST_F(LivingSprites, ACharacterInViewIsListedOnceAndLeavesWhenDisabled) {
  const Ptr<SpriteNpc> npc = AddSprite<SpriteNpc>("npc");
  Step(3);
  ASSERT_TRUE(npc->InView());
  // Every further check that finds it in view enters the view again.
  SpriteBase::EnterView(npc);
  // Calls the handler directly, although the character is already listed, to show that entering
  // twice adds no second entry.
  npc->OnEnterView();
  EXPECT_EQ(SpriteNpc::InViewNpcSpriteList().size(), 1u);
  // Leaving the list happens within the call, whereas coming back needs frames for a new view
  // check.
  npc->Owner()->SetActive(false);
  EXPECT_TRUE(SpriteNpc::InViewNpcSpriteList().empty());
  npc->Owner()->SetActive(true);
  Step(3);
  EXPECT_EQ(SpriteNpc::InViewNpcSpriteList().size(), 1u);
}

TEST_F(LivingSprites, ACharacterRecordsTheIslandWhereItWasMetLast) {
  InstallTable<SceneTable>(
      R"({"40": {"tid": 40, "island": [3, 8]}, "41": {"tid": 41, "island": []}, "42": {"tid": 42, "island": [5]}})");
  const Ref<Dictionary<int64_t, List<Int64>>> met = Dictionary<int64_t, List<Int64>>::New();
  // Keyed by the character's spriteId, 6, with the islands in the order of meeting, the latest
  // last.
  met->SetItem(int64_t{6}, List<Int64>::New(std::vector<int64_t>{3, 5}));
  // The component declares what its assets name: this one comes after it.
  SceneObject::Create("Variables")->AddComponent<GlobalVariable>();
  // The dictionary is shared, not copied: what the sprites record under variable 901 is read back
  // through met.
  GlobalVariable::Declare(901, met);
  const Ptr<SceneObject> names = SceneObject::Create("Names");
  names->AddComponent<GlobalVariableSerialization>(
      [](GlobalVariableSerialization& each) { each.npcMeetIslandListMap = 901; });
  const Ptr<SceneTid> marker =
      SceneObject::Create("Marker")->AddComponent<SceneTid>([](SceneTid& made) { made.sceneTid = 40; });
  const Ptr<SpriteNpc> npc = AddSprite<SpriteNpc>("npc", 0, 6);
  npc->OnEnterView();
  const auto islands = [&] {
    std::vector<int64_t> tids;
    for (const Ref<Object>& each : *met->GetItem(int64_t{6})) tids.push_back(Cast<Int64>(each)->Value());
    return tids;
  };
  // Scene row 40 lists islands 3 and 8, and only the first is recorded. As 3 is already in {3, 5},
  // it moves to the end and gives {5, 3}, with no duplicate.
  EXPECT_EQ(islands(), (std::vector<int64_t>{5, 3}));
  const Ptr<SpriteNpc> stranger = AddSprite<SpriteNpc>("stranger", 0, 7);
  stranger->OnEnterView();
  const Ref<List<Int64>> first = met->GetItem(int64_t{7});
  ASSERT_TRUE(first) << "a character met for the first time has a list of its own";
  ASSERT_EQ(first->Count(), 1);
  EXPECT_EQ(Cast<Int64>(first->GetItem(0))->Value(), 3);
  marker->sceneTid = 41;  // a scene row without islands records nothing
  // Leaves the view first, so that the next entry counts as a new meeting.
  npc->OnExitView();
  npc->OnEnterView();
  EXPECT_EQ(islands(), (std::vector<int64_t>{5, 3}));
  marker->sceneTid = 42;
  // Row 42 would record island 5 and turn the list into {3, 5}. With the object that names
  // variable 901 gone there is nowhere to record, and the list stays as it was.
  DestroyNow(names);
  npc->OnExitView();
  npc->OnEnterView();
  EXPECT_EQ(islands(), (std::vector<int64_t>{5, 3})) << "nor does a game without the names of its variables";
}

TEST_F(LivingSprites, ADungeonEntranceIsAvailableByItsRow) {
  InstallTable<DungeonTable>(R"({"1": {"tid": 1, "condition": 0}, "3": {"tid": 3, "condition": 77}})");
  struct Case {
    int64_t dungeon;
    bool available;
  };
  // No condition; no row; a condition task that is not over (there are no tasks here).
  for (const Case& each : {Case{1, true}, Case{2, false}, Case{3, false}}) {
    const Ptr<SpriteDungeonEntrance> entrance =
        SceneObject::Create("entrance")->AddComponent<SpriteDungeonEntrance>([&](SpriteDungeonEntrance& made) {
          // Set before the entrance starts, since Available is read straight after creation with
          // no frame between.
          made.dungeonTid = each.dungeon;
        });
    EXPECT_EQ(entrance->Available(), each.available) << each.dungeon;
  }
}

// An entrance that waits for its condition task opens when that task is over, and says so once.
TEST_F(LivingSprites, ADungeonEntranceOpensWhenItsConditionTaskIsOver) {
  InstallTable<DungeonTable>(R"({"3": {"tid": 3, "condition": 77}})");
  const Ptr<SpriteDungeonEntrance> entrance =
      SceneObject::Create("entrance")->AddComponent<SpriteDungeonEntrance>([](SpriteDungeonEntrance& made) {
        made.dungeonTid = 3;
      });
  ASSERT_FALSE(entrance->Available());
  std::vector<bool> heard;
  const Subscription told =
      entrance->AvailableChangeEvent.Subscribe([&](bool available) { heard.push_back(available); });
  // Raises the event by hand with a task made for the purpose, so no task has to run. The task
  // carries the same state that is announced as the new one.
  const auto change = [](Tid task, TaskState state) {
    TaskHandleAutoComplete::TaskStateChangeEvent.Raise(Task::New(task, state), TaskState::Start, state);
  };
  // Neither of these may open the entrance: 78 is another task, and Complete is not yet Over.
  change(78, TaskState::Over);
  change(77, TaskState::Complete);
  EXPECT_FALSE(entrance->Available());
  EXPECT_TRUE(heard.empty());
  change(77, TaskState::Over);
  EXPECT_TRUE(entrance->Available());
  // The repeated Over finds the entrance already open, so the listener hears a single true.
  change(77, TaskState::Over);
  EXPECT_THAT(heard, testing::ElementsAre(true));
}

}  // namespace
}  // namespace project

namespace project {
namespace {

TEST_F(LivingSprites, AVariableIsMadeOfItsDeclaredClassOnItsFirstSetAndAnUndeclaredOneIsIgnored) {
  const engine::TempContent content;
  DeclareSpriteVariables(content, {4});
  // Waits until the declarations are loaded; a variable set before that would count as undeclared.
  Settle();
  const Ptr<SpriteAlive> sprite = AddSprite("plain");
  std::vector<int64_t> made;
  sprite->OnVariableInitialize.Add([&](int64_t id, Ptr<Object> variable) { made.push_back(id); });
  sprite->SetVariable(5, true);
  EXPECT_FALSE(sprite->GetVariable(5)) << "not declared";
  sprite->SetVariable(4, true);
  // The second set changes the value of the existing object, so the initialise callback has run
  // once, for id 4 only.
  sprite->SetVariable(4, false);
  ASSERT_TRUE(Is<Boolean>(sprite->GetVariable(4)));
  EXPECT_FALSE(Cast<Boolean>(sprite->GetVariable(4))->Value());
  EXPECT_EQ(made, std::vector<int64_t>{4}) << "made once";
}

}  // namespace
}  // namespace project
