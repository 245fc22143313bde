/*
 * Runs the story system against tasks and tables held in memory. Story rows are written as JSON,
 * StoryManager turns them into sequences of points, and a test starts a point through Do or
 * DoStoryPoint, or lets ScenePass replay a row as a scene is entered. Progress is then read from
 * IsRunning, IsOver and the ids of what a point waits for, while frames go by in Step, StepUntil
 * and WaitUntil. Most tests use StoryRun, which logs in with four held tasks; StoryAlone has the
 * frame loop alone and StoryUnconnected has tasks without a connection. Story rows, placements and
 * playing directors are static state, so they are reset around the tests.
 */
#include "binding/base/data_provider.h"
#include "display/animation/animator_controller.h"
#include "display/timeline/timeline.h"
#include "display/ui/graphics/image.h"
#include "engine/assets/assets.h"
#include "engine/frame/waiting.h"
#include "orvanta/task/task_manager.h"
#include "project/base/holds.h"
#include "project/bound/story/story_animator.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/story/story_npc.h"
#include "project/bound/story/story_points.h"
#include "project/bound/story/story_scene_state.h"
#include "project/bound/story/story_timeline.h"
#include "project/common.h"
#include "project/effect/black_mask.h"
#include "project/fight/sprite_kinds/sprite_npc.h"
#include "project/scene/scene_manager.h"
#include "project/talk_window/talk_controller.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/structure/task_utility.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/story.schema.h"
#include "rules/table/talks.schema.h"
#include "rules/table/tasks.schema.h"
#include "rules/talk/talk_manager.h"
#include "support/base/clean_slate.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/memory_tasks.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/singleton_fixture.h"
#include "support/tarnwick/tables.h"

namespace project {

/// The story's animation component, counting what it is told to set.
class CountedStoryAnimator : public StoryAnimatorParameter {
  REFLECTED(CountedStoryAnimator);

 public:
  // The names in the order of the calls. A repeated call adds a second entry, so comparing the
  // list also catches a parameter that is given twice.
  std::vector<std::string> set;
  /// The values set, in the same order.
  std::vector<bool> values;
  // Records the call and does not hand it on to the base, so the component needs no Animator. The
  // last argument is not recorded.
  void SetParameter(const std::string& name, bool value, bool) override {
    set.push_back(name);
    values.push_back(value);
  }
};
DESCRIBE(CountedStoryAnimator, "Tests.Story");

namespace {

// Both resets reach static state. Without them a row or a character's placement from one test
// could decide the outcome of the next.
ON_EACH_TEST(StoryRunStory) {
  StoryManager::ResetStory();
  StoryPointNpcTransform::ResetNpcTransforms();
}

// Builds the JSON of one point. `parameters` is the inside of an object, without its braces, and
// its values are strings that are parsed once more, which is why a text value carries escaped
// quotes of its own. Point("StoryPointTalk", R"("talkId": "9")") gives {"customType":
// "Project.Story.Point.StoryPointTalk", "parameters": {"talkId": "9"}}.
std::string Point(std::string_view kind, std::string_view parameters = "") {
  return R"({"customType": "Project.Story.Point.)" + std::string(kind) + R"(", "parameters": {)" +
         std::string(parameters) + "}}";
}

/// Tasks 2 and 3 run, 4 and 5 are over; the story's rows are given by each test.
class StoryRun : public SingletonTest {
 protected:
  void SetUp() override {
    StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
  2
  3
  4
  5
  6
)");
    // Tasks 1 and 6 have a table row but are not held. Tests use 1 as a row's own task and 6 as a
    // task that the player does not have.
    Held(2, kStart), Held(3, kStart), Held(4, kOver), Held(5, kOver);
    LogIn();
    Step(2);
    // LoadOver is static, so it can be awaited here, before the manager component exists.
    WaitUntil(&StoryManager::LoadOver);
    m_Manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  }
  /// One row of sequences written as JSON arrays of nodes; its first sequence.
  static const StoryManager::Sequence& Load(Tid tid, const std::string& nodes) {
    // Load(1, "[[...]]") installs a table of the one row {"1": {"tid": 1, "nodes": [[...]]}}. The
    // outer array of `nodes` holds the sequences, the inner ones their points.
    InstallTable<StoryTable>("{" + Format(R"("{0}": )", tid) + "{" + Format(R"("tid": {0}, "nodes": )", tid) + nodes +
                             "}}");
    // The points are rebuilt from the table just installed. The reference returned leads into the
    // manager's static storage, so take one from an earlier Load as stale; the tests here do not
    // read one after a later Load.
    StoryManager::CreateStoryPoints();
    // A test that needs the second sequence of a row has to go through GetStoryPoints itself.
    return StoryManager::GetStoryPoints().Find(tid)->at(0);
  }
  /// Row `tid` holds one sequence: the point `head` of `headTask`, then a wave of the crab (a point of kind `wave`). A
  /// crab animator of `crabTask` comes into the scene; what it was told once the wave has run.
  std::vector<std::string> CrabWaves(Tid tid, std::string_view head, Tid headTask, Tid crabTask,
                                     std::string_view wave = "StoryPointAnimatorParameter",
                                     std::vector<bool>* values = nullptr) {
    const auto& sequence = Load(
        tid, "[[" + Point(head, Format(R"("taskId": "{0}")", headTask)) + "," +
                 Point(wave, R"("animatorAsset": "\"crab\"", "parameterName": "\"wave\"", "parameterValue": "true")") +
                 "]]");
    // The two keys are set in the callback, so they are in place when the component starts during
    // the steps below and looks for the points it belongs to.
    const Ptr<CountedStoryAnimator> crab =
        SceneObject::Create("Crab")->AddComponent<CountedStoryAnimator>([&](CountedStoryAnimator& made) {
          made.taskId = crabTask;
          made.animatorAsset = "crab";
        });
    Step(2);
    // The wave point is run by hand and the head is not. The head is there to tell which task the
    // sequence stands under, and that decides whether the crab has joined the point.
    sequence[1]->Do();
    // Copied first, because the crab's vectors go with it when its owner is destroyed.
    std::vector<std::string> set = crab->set;
    if (values) *values = crab->values;
    // One test may call this several times; a crab left behind could join the points of the next
    // call.
    DestroyNow(crab->Owner());
    return set;
  }
  // One flag per point, in the order of the sequence, so that a single comparison shows how far
  // the whole run has come.
  static std::vector<bool> Overs(const StoryManager::Sequence& sequence) {
    std::vector<bool> overs;
    for (const auto& point : sequence) overs.push_back(point->IsOver());
    return overs;
  }

  Weak<StoryManager> m_Manager;
};

TEST_F(StoryRun, ASequenceRunsPointByPointAndWaitsForItsTask) {
  const auto& sequence = Load(1, "[[" + Point("StoryPointTaskChild", R"("taskId": "2")") + "," +
                                     Point("StoryPointTaskStart", R"("taskId": "3")") + "," +
                                     Point("StoryPointTaskComplete", R"("taskId": "4")") + "]]");
  // DoStoryPoint starts the first point and the sequence carries itself on from there. Task 2
  // still runs, so the chain halts at once, and WaitTaskId names what it halts on; 0 means that it
  // waits for no task.
  m_Manager->DoStoryPoint(sequence[0]);
  EXPECT_TRUE(sequence[0]->IsRunning());
  EXPECT_EQ(sequence[0]->WaitTaskId(), 2);
  EXPECT_EQ(Overs(sequence), (std::vector<bool>{false, false, false}));
  // One push has to carry the whole chain to its end: point 0 is released, and the two after it
  // find their tasks already where they want them.
  Push(2, kOver);
  EXPECT_EQ(sequence[0]->WaitTaskId(), 0);
  EXPECT_EQ(Overs(sequence), (std::vector<bool>{true, true, true})) << "3 runs and 4 is over: no request is needed";
}

TEST_F(StoryRun, AStorySceneStateFlagFollowsItsPoint) {
  // Objects know a state by the row and the name together: row 1 and the name "door" make the key
  // "1.door".
  const auto& sequence = Load(1, "[[" + Point("StoryPointSceneState", R"("name": "\"door\"", "state": "true")") + "]]");
  // The flag's class is found by its reflected name and its key is written through the field's
  // address. The casts below hold just as long as `sceneState` is a std::string.
  const TypeInfo* found = TypeRegistry::Find("Project.Tarnwick.DataProvider.DPStorySceneState");
  ASSERT_TRUE(found);
  const TypeInfo& type = *found;
  ASSERT_TRUE(type.FindField("sceneState"));
  const Ptr<DataProvider> flag = Cast<DataProvider>(SceneObject::Create("Door")->AddComponent(
      type, [&](Component& made) { *static_cast<std::string*>(type.FindField("sceneState")->In(made)) = "1.door"; }));
  const Ptr<DataProvider> other = Cast<DataProvider>(SceneObject::Create("Gate")->AddComponent(
      type, [&](Component& made) { *static_cast<std::string*>(type.FindField("sceneState")->In(made)) = "1.gate"; }));
  ASSERT_TRUE(flag && Cast<Boolean>(flag->Value()));
  // Both flags have to start out false, or the expectations after the point could not tell a
  // change from the starting value.
  ASSERT_FALSE(Cast<Boolean>(flag->Value())->Value());
  ASSERT_FALSE(Cast<Boolean>(other->Value())->Value());
  m_Manager->DoStoryPoint(sequence[0]);
  EXPECT_TRUE(Cast<Boolean>(flag->Value())->Value());
  EXPECT_FALSE(Cast<Boolean>(other->Value())->Value());
}

TEST_F(StoryRun, ASceneStateReachesOnlyTheObjectsThatHaveStartedWhenItIsGiven) {
  const auto& sequence = Load(1, "[[" + Point("StoryPointSceneState", R"("name": "\"lamp\"", "state": "true")") + "]]");
  // Gives back the lit child and not the lamp, since the child is what the component switches on
  // and off.
  const auto lamp = [](std::string_view name) {
    const Ptr<SceneObject> lamp = SceneObject::Create(std::string(name));
    const Ptr<SceneObject> lit = SceneObject::Create("Lit", lamp);
    // Setting the fields after AddComponent is early enough here: the component does not start
    // before the next step.
    const auto state = lamp->AddComponent<StorySceneStateForObjectActive>();
    state->sceneState = "1.lamp";
    state->targetObject = lit;
    return lit;
  };
  const Ptr<SceneObject> early = lamp("Early");
  Step(1);
  ASSERT_FALSE(early->ActiveSelf()) << "it starts out";
  m_Manager->DoStoryPoint(sequence[0]);
  EXPECT_TRUE(early->ActiveSelf());
  // One that starts later has its start-time state; the scene-load pass of its scene gives it the story's.
  const Ptr<SceneObject> late = lamp("Late");
  Step(2);
  EXPECT_FALSE(late->ActiveSelf());
  // The start of the second lamp must not take the state away from the first, though both carry
  // the same key.
  EXPECT_TRUE(early->ActiveSelf());
}

// A component's switch takes the story's state, turned over unless `status`; at the start a default state, when set,
// stands in for it.
TEST_F(StoryRun, ASceneStateSwitchesAComponentByItsStatusAndStartsAtItsDefault) {
  using Default = StorySceneState::DefaultState;
  const auto& sequence = Load(1, "[[" + Point("StoryPointSceneState", R"("name": "\"lamp\"", "state": "true")") + "]]");
  // `atStart` is expected before the point runs, `afterPoint` once it has given the state true.
  // Without a default the start goes by a state of false, so the second case, with `status` false,
  // begins enabled and ends disabled. A default is taken as it stands and not turned over: the
  // fourth case has `status` false and a default of False, and it starts disabled.
  const struct {
    bool status;
    Default start;
    bool atStart, afterPoint;
  } cases[] = {{true, Default::None, false, true},
               {false, Default::None, true, false},
               {true, Default::True, true, true},
               {false, Default::False, false, false}};
  std::vector<Ptr<display::Image>> glows;
  for (const auto& c : cases) {
    const Ptr<SceneObject> lamp = SceneObject::Create("Lamp");
    const Ptr<display::Image> glow = SceneObject::Create("Glow", lamp)->AddComponent<display::Image>();
    lamp->AddComponent<StorySceneStateForComponentEnable>([&](StorySceneStateForComponentEnable& state) {
      state.sceneState = "1.lamp";
      state.status = c.status;
      state.defaultState = c.start;
      state.targetComponent = glow;
    });
    glows.push_back(glow);
  }
  // One step starts the four components together, so the loop below sees their starting values
  // before any story state has been given.
  Step(1);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(glows[i]->Enabled(), cases[i].atStart) << i;
  // The lamps share the key "1.lamp", so this one point has to reach them all; the cases differ
  // just in how each takes the state.
  m_Manager->DoStoryPoint(sequence[0]);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(glows[i]->Enabled(), cases[i].afterPoint) << i;
}

TEST_F(StoryRun, ACharacterWhoseSpriteWakesAfterTheScenePassIsPlacedToo) {
  Load(1, "[[" + Point("StoryPointTaskState", R"("scene": "0")") + "," +
              Point("StoryPointNpcTransform", R"("npc": "9", "scene": "0")") + "]]");
  const Ptr<SceneObject> npc = SceneObject::Create("Npc", SceneObject::Create("Characters"));
  npc->AddComponent<StoryNpcTransform>()->npc = 9;
  const Ptr<SceneObject> at = SceneObject::Create("At", npc);
  at->GetTransform()->SetPosition({3, 2, 0});
  at->AddComponent<StoryNpcTransformChild>([](StoryNpcTransformChild& child) {
    // The placement is tied to the story by its task: 1 is the row loaded above.
    child.task = 1;
    child.modify = true;
    // The placement moves the character and hides it too, so both the position and the render
    // state can show whether it was applied.
    child.show = false;
  });
  const Ptr<SceneObject> sprite = SceneObject::Create("Nine");
  // Switched off before the component is added, so that the sprite cannot start ahead of the scene
  // pass.
  sprite->SetActive(false);
  const Ptr<SpriteNpc> nine = sprite->AddComponent<SpriteNpc>([](SpriteNpc& made) { made.spriteId = 9; });
  SceneManager::SetCurrentScene(Scene::Active()->Handle());
  // The current scene is static. The guard sets it back to 0 on any way out of the test, a failed
  // assertion included.
  const ScopeExit leave([] { SceneManager::SetCurrentScene(0); });
  m_Manager->ScenePass(SceneObject::Create("Player")->GetTransform());

  // A scene wakes over several frames, so a character's sprite may start once the pass has placed it.
  sprite->SetActive(true);
  Step(3);
  EXPECT_EQ(sprite->GetTransform()->Position(), (Vec3{3, 2, 0}));
  EXPECT_FALSE(nine->RenderState()) << "hidden where it stands";
  EXPECT_FALSE(nine->BehaviorTreeState()) << "its own start leaves the tree off";
  TakeErrors();  // of its fight, whose tables are not here
}

TEST_F(StoryRun, TheScenePassPlacesTheSpriteOfEachCharacterThatStandsInTheScene) {
  const auto& sequence = Load(1, "[[" + Point("StoryPointTaskState", R"("scene": "0")") + "," +
                                     Point("StoryPointNpcTransform", R"("npc": "9", "scene": "0")") + "," +
                                     Point("StoryPointNpcTransform", R"("npc": "8", "scene": "0")") + "]]");
  // A placement is laid out as a tree: "Characters" holds an object per character, which names its
  // npc, and below that stands a child whose transform is the place to go to.
  const Ptr<SceneObject> characters = SceneObject::Create("Characters");
  std::vector<Ptr<SceneObject>> sprites;
  for (const Tid npc : {9, 8}) {
    const Ptr<SceneObject> holder = SceneObject::Create("Npc", characters);
    holder->AddComponent<StoryNpcTransform>()->npc = npc;
    const Ptr<SceneObject> at = SceneObject::Create("At", holder);
    // The npc's id serves as x, so 9 belongs at (9, 2, 0) and 8 at (8, 2, 0). If the two were
    // mixed up, both expectations would fail.
    at->GetTransform()->SetPosition({static_cast<float>(npc), 2, 0});
    at->AddComponent<StoryNpcTransformChild>([](StoryNpcTransformChild& child) {
      child.task = 1;
      child.modify = true;
    });
    sprites.push_back(SceneObject::Create("Sprite"));
    sprites.back()->AddComponent<SpriteNpc>([&](SpriteNpc& made) { made.spriteId = static_cast<int32_t>(npc); });
  }
  InstallTable<SceneTable>(R"({"0": {"tid": 0}})");  // the scene that is loaded, with no file of its own
  // Here the sprites start before the pass, so the pass itself has to move them; the test above
  // covers a sprite that starts later.
  Step();
  SceneManager::SetCurrentScene(Scene::Active()->Handle());
  const ScopeExit leave([] { SceneManager::SetCurrentScene(0); });
  m_Manager->ScenePass(SceneObject::Create("Player")->GetTransform());
  EXPECT_EQ(sprites[0]->GetTransform()->Position(), (Vec3{9, 2, 0}));
  EXPECT_EQ(sprites[1]->GetTransform()->Position(), (Vec3{8, 2, 0})) << "each by its own character's placement";
  EXPECT_FALSE(sequence[0]->IsRunning() || sequence[0]->IsOver()) << "placements alone are placed, not run";
  TakeErrors();  // of their fights, whose tables are not here
}

// A sequence that places a character without a task state of its own places it once its task is over: the task of
// its first point, or, with none, any task of its row. One headed by a task and its state follows that task.
TEST_F(StoryRun, TheScenePassPlacesACharacterOnceTheTaskOfItsSequenceIsOver) {
  const std::string npc = Point("StoryPointNpcTransform", R"("npc": "9", "scene": "0")");
  const auto child = [](Tid task) { return Point("StoryPointTaskChild", Format(R"("taskId": "{0}")", task)); };
  struct Case {
    const char* what;
    Tid row;
    std::string head;
    Tid placement;
    bool placed;
  };
  // `row` is the story row, `head` the points before the placement, and `placement` the task that
  // the scene's child names. Of the tasks used, 4 is over and 2 runs. With a StoryPointWait at the
  // head there is no task to go by but the row's, so row 4 places the character and row 2 does
  // not. In the last case the task-state point tests the task of the child point before it, which
  // is 4.
  const Case kCases[] = {
      {"its first point's task is over", 1, child(4), 4, true},
      {"its first point's task runs", 1, child(2), 2, false},
      {"a task of its row is over", 4, Point("StoryPointWait"), 4, true},
      {"no task of its row is over", 2, Point("StoryPointWait"), 2, false},
      {"its task's state holds", 1, child(4) + "," + Point("StoryPointTaskState", R"("scene": "0", "taskState": "2")"),
       4, true},
  };
  InstallTable<SceneTable>(R"({"0": {"tid": 0}})");
  SceneManager::SetCurrentScene(Scene::Active()->Handle());
  const ScopeExit leave([] { SceneManager::SetCurrentScene(0); });
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Row 1 serves three of the cases, so what one of them left behind must be gone before the
    // next is loaded.
    StoryManager::ResetStory();
    Load(c.row, "[[" + c.head + "," + npc + "]]");
    const Ptr<SceneObject> characters = SceneObject::Create("Characters");
    const Ptr<SceneObject> holder = SceneObject::Create("Npc", characters);
    holder->AddComponent<StoryNpcTransform>()->npc = 9;
    const Ptr<SceneObject> at = SceneObject::Create("At", holder);
    at->GetTransform()->SetPosition({4, 2, 0});
    at->AddComponent<StoryNpcTransformChild>([&](StoryNpcTransformChild& made) {
      made.task = c.placement;
      made.modify = true;
    });
    const Ptr<SceneObject> sprite = SceneObject::Create("Sprite");
    sprite->AddComponent<SpriteNpc>([](SpriteNpc& made) { made.spriteId = 9; });
    Step();
    const Ptr<SceneObject> player = SceneObject::Create("Player");
    m_Manager->ScenePass(player->GetTransform());
    // One comparison covers both outcomes: a placed sprite stands at (4, 2, 0), and one that is
    // left alone must not.
    EXPECT_EQ(sprite->GetTransform()->Position() == (Vec3{4, 2, 0}), c.placed);
    // The next case builds a "Characters" tree and a sprite 9 of its own, and those of this case
    // would compete with them.
    for (const Ptr<SceneObject>& made : {characters, sprite, player}) DestroyNow(made);
    TakeErrors();  // of its fight, whose tables are not here
  }
}

// A scene entered after a sequence's task is over picks its black-mask run up again: from the run's begin, before the
// first black point whose task is not over; a sequence whose black points are all over runs nothing.
TEST_F(StoryRun, AScenePassResumesTheFirstBlackMaskRunThatHasNotEnded) {
  const std::string state = Point("StoryPointTaskState", R"("scene": "0", "doInOver": "false")");
  // In the first sequence point 1 asks for task 5, which is over, and point 3 for task 3, which
  // runs. Point 3 is thus the first black point that has not ended, and its run starts at the
  // begin before it, point 2. The second sequence asks for 4 and 5, both over, so nothing is left
  // to pick up.
  Load(4, "[[" + state + "," + Point("StoryPointBlackMask", R"("taskId": "5")") + "," +
              Point("StoryPointBlackMaskBegin") + "," + Point("StoryPointBlackMask", R"("taskId": "3")") + "],[" +
              state + "," + Point("StoryPointBlackMask", R"("taskId": "4")") + "," +
              Point("StoryPointBlackMask", R"("taskId": "5")") + "]]");
  // Load returns the first sequence alone, and this test needs both.
  const auto& sequences = *StoryManager::GetStoryPoints().Find(4);
  SceneManager::SetCurrentScene(Scene::Active()->Handle());
  const ScopeExit leave([] { SceneManager::SetCurrentScene(0); });
  m_Manager->ScenePass(SceneObject::Create("Player")->GetTransform());
  // A point that runs and one that is over both count as reached, so the result does not depend on
  // how far the resumed run has come.
  const auto running = [](const StoryManager::Sequence& sequence) {
    std::vector<bool> runs;
    for (const auto& point : sequence) runs.push_back(point->IsRunning() || point->IsOver());
    return runs;
  };
  EXPECT_EQ(running(sequences.at(0)), (std::vector<bool>{false, false, true, true})) << "from its begin on";
  EXPECT_EQ(running(sequences.at(1)), (std::vector<bool>{false, false, false}));
  TakeErrors();
}

// A scene entered after a sequence's task is over gives its objects the states that the sequence left them in.
TEST_F(StoryRun, AScenePassGivesTheObjectsTheStatesOfASequenceWhoseTaskIsOver) {
  Load(4, "[[" + Point("StoryPointTaskState", R"("scene": "0", "taskState": "2")") + "," +
              Point("StoryPointSceneState", R"("name": "\"lamp\"", "state": "true")") + "]]");
  const Ptr<SceneObject> lamp = SceneObject::Create("Lamp");
  const Ptr<SceneObject> lit = SceneObject::Create("Lit", lamp);
  lamp->AddComponent<StorySceneStateForObjectActive>([&](StorySceneStateForObjectActive& state) {
    state.sceneState = "4.lamp";
    state.targetObject = lit;
  });
  // The component starts here and switches the child off, which the assertion confirms. What
  // lights it later can then be put down to the pass.
  Step(1);
  ASSERT_FALSE(lit->ActiveSelf());
  SceneManager::SetCurrentScene(Scene::Active()->Handle());
  const ScopeExit leave([] { SceneManager::SetCurrentScene(0); });
  m_Manager->ScenePass(SceneObject::Create("Player")->GetTransform());
  EXPECT_TRUE(lit->ActiveSelf());
}

// Two states of one object meet in a replayed sequence: the pass applies them by the components' priority, and a point
// that the replay reaches only later leaves the pass's outcome alone.
TEST_F(StoryRun, AScenePassOrdersTheStatesOfAnObjectByPriorityAndTheReplayLeavesThemSo) {
  const auto& sequence = Load(4, "[[" + Point("StoryPointTaskState", R"("scene": "0", "taskState": "2")") + "," +
                                     Point("StoryPointSceneState", R"("name": "\"off\"", "state": "false")") + "," +
                                     Point("StoryPointWait", R"("time": "1")") + "," +
                                     Point("StoryPointSceneState", R"("name": "\"on\"", "state": "true")") + "]]");
  const Ptr<SceneObject> lamp = SceneObject::Create("Lamp");
  const Ptr<SceneObject> lit = SceneObject::Create("Lit", lamp);
  // "4.off" has priority 1 and "4.on" has 0. The pass applies the lower number first, so off has
  // the last word, although the sequence gives it before on.
  for (const auto& [key, priority] : {std::pair{"4.off", 1}, {"4.on", 0}}) {
    lamp->AddComponent<StorySceneStateForObjectActive>([&](StorySceneStateForObjectActive& state) {
      state.sceneState = key;
      state.priority = priority;
      state.targetObject = lit;
    });
  }
  Step(1);
  // Switched on by hand after the start, so that finding it off below proves that the pass did
  // something.
  lit->SetActive(true);
  SceneManager::SetCurrentScene(Scene::Active()->Handle());
  const ScopeExit leave([] { SceneManager::SetCurrentScene(0); });
  m_Manager->ScenePass(SceneObject::Create("Player")->GetTransform());
  EXPECT_FALSE(lit->ActiveSelf()) << "on, then off, which comes later by priority";
  // The wait before point 3 lets the replay reach it some frames after the pass. That it is over
  // and the child still dark shows that a replayed state is not applied a second time.
  ASSERT_TRUE(StepUntil([&] { return sequence[3]->IsOver(); }));
  EXPECT_FALSE(lit->ActiveSelf());
}

// A character's placement is done at once, whether or not its scene is the one on show.
TEST_F(StoryRun, ACharacterPlacementFinishesAsSoonAsItRuns) {
  const auto& sequence = Load(1, "[[" + Point("StoryPointNpcTransform", R"("npc": "9", "scene": "4")") + "]]");
  // No character, sprite or player has been made, and the point has to finish all the same: it
  // does not wait for somebody to place.
  sequence[0]->Do();
  EXPECT_TRUE(sequence[0]->IsOver());
}

// A character's placement reaches no sprite while the scene that it names is not the one loaded.
TEST_F(StoryRun, ACharacterPlacementForAnotherSceneLeavesTheSpriteAlone) {
  InstallTable<SceneTable>(R"({"5": {"tid": 5, "engine": "there.scene"}})");
  const auto& sequence = Load(1, "[[" + Point("StoryPointNpcTransform", R"("npc": "9", "scene": "5")") + "]]");
  const Ptr<SceneObject> sprite = SceneObject::Create("Nine");
  const Ptr<SpriteNpc> nine = sprite->AddComponent<SpriteNpc>([](SpriteNpc& made) { made.spriteId = 9; });
  const bool shown = nine->RenderState();
  // The placement asks for the opposite of the present render state and for a position away from
  // the origin, so if it got through, either expectation would show it.
  Cast<StoryPointNpcTransform>(sequence[0])->Execute(nullptr, !shown, true, {5, 5, 0}, {2, 2, 2});
  EXPECT_EQ(sprite->GetTransform()->Position(), Vec3{});
  EXPECT_EQ(nine->RenderState(), shown);
  TakeErrors();  // of its fight, whose tables are not here
}

// With a bound timeline the end point finishes once the timeline has, even one that ended before the end point ran.
TEST_F(StoryRun, ATimelineEndFinishesOnceItsTimelineHasPlayed) {
  // Which directors play is static state. It is cleared at the end and here as well, since a
  // failed assertion leaves the test before its last line.
  StoryPlayableDirectorPlay::ResetPlaying();
  TempContent content;
  content.Write("cut.timeline", R"({"tracks": []})");
  const auto& sequence = Load(1, "[[" + Point("StoryPointTimeline", R"("playableDirector": "\"cut\"")") + "," +
                                     Point("StoryPointTimelineEnd") + "]]");
  const Ptr<TimelineDirector> director =
      SceneObject::Create("Director")->AddComponent<TimelineDirector>([](TimelineDirector& each) {
        each.timeline = Assets::Require<Timeline>("cut");
      });
  const Ptr<StoryPlayableDirectorPlay> story = director->Owner()->AddComponent<StoryPlayableDirectorPlay>();
  story->playableDirector = director;
  // The component is handed to the point by hand. It has been given no key by which it could find
  // the point itself.
  Cast<StoryPointTimeline>(sequence[0])->SetComponent(story);
  sequence[0]->Do();
  EXPECT_TRUE(sequence[0]->IsOver()) << "an end point follows";
  EXPECT_TRUE(director->IsPlaying());
  // The empty timeline runs out in these frames, while the end point has not been run yet. The end
  // point therefore cannot count on seeing it stop; it has to find it already ended.
  Step(3);
  ASSERT_FALSE(director->IsPlaying()) << "an empty timeline ends at once";
  sequence[1]->Do();
  Step(2);
  EXPECT_TRUE(sequence[1]->IsOver()) << "its timeline ended before it ran";
  StoryPlayableDirectorPlay::ResetPlaying();
}

// A component without a director has nothing to play: the point does not wait on it.
TEST_F(StoryRun, ATimelinePointWhoseComponentHasNoDirectorFinishesAtOnce) {
  StoryPlayableDirectorPlay::ResetPlaying();
  const auto& sequence = Load(1, "[[" + Point("StoryPointTimeline", R"("playableDirector": "\"cut\"")") + "]]");
  const Ptr<StoryPlayableDirectorPlay> story = SceneObject::Create("Story")->AddComponent<StoryPlayableDirectorPlay>();
  Cast<StoryPointTimeline>(sequence[0])->SetComponent(story);
  sequence[0]->Do();
  EXPECT_TRUE(sequence[0]->IsOver());
  // The point must not leave the component counted as playing either, or whatever waits for the
  // timelines to end would wait for nothing.
  EXPECT_FALSE(StoryPlayableDirectorPlay::HasPlayingPlayableDirector());
}

// A timeline point with no end point after it waits for its own timeline, through a routine of the component that
// plays it: once that component is gone, nothing finishes the point.
TEST_F(StoryRun, ATimelinePointWaitsForItsTimelineWhileItsComponentLives) {
  TempContent content;
  // A duration of 5 keeps the timeline playing through the two steps below, so that it is the test
  // that ends it, through Stop.
  content.Write("long.timeline", R"({"duration": 5, "tracks": []})");
  for (const bool gone : {false, true}) {
    StoryPlayableDirectorPlay::ResetPlaying();
    const auto& sequence = Load(1, "[[" + Point("StoryPointTimeline", R"("playableDirector": "\"long\"")") + "]]");
    const Ptr<TimelineDirector> director =
        SceneObject::Create("Director")->AddComponent<TimelineDirector>([](TimelineDirector& each) {
          each.timeline = Assets::Require<Timeline>("long");
        });
    // Unlike in the end-point test above, the component stands on an object of its own. It can
    // then be destroyed while the director plays on.
    const Ptr<StoryPlayableDirectorPlay> story =
        SceneObject::Create("Story")->AddComponent<StoryPlayableDirectorPlay>();
    story->playableDirector = director;
    Cast<StoryPointTimeline>(sequence[0])->SetComponent(story);
    sequence[0]->Do();
    Step(2);
    ASSERT_FALSE(sequence[0]->IsOver()) << "its timeline plays";
    if (gone) DestroyNow(story->Owner());
    // The timeline ends the same way in both rounds. What differs is whether the component that
    // carries the waiting is still there to notice.
    director->Stop();
    Step(3);
    EXPECT_EQ(sequence[0]->IsOver(), !gone) << gone;
    DestroyNow(director->Owner());
  }
  StoryPlayableDirectorPlay::ResetPlaying();
}

// A director's story component joins the timeline point of its key as it starts; a stop point after that point stops
// what it plays, and the story no longer counts it as playing.
TEST_F(StoryRun, ATimelineComponentJoinsThePointOfItsKeyAndAStopPointStopsIt) {
  StoryPlayableDirectorPlay::ResetPlaying();
  TempContent content;
  content.Write("long.timeline", R"({"duration": 5, "tracks": []})");
  const auto& sequence = Load(1, "[[" + Point("StoryPointTimeline", R"("playableDirector": "\"long\"")") + "," +
                                     Point("StoryPointTimelineStop") + "]]");
  const Ptr<TimelineDirector> director =
      SceneObject::Create("Director")->AddComponent<TimelineDirector>([](TimelineDirector& each) {
        each.timeline = Assets::Require<Timeline>("long");
      });
  // The component's `animatorAsset` equals the point's `playableDirector`, and that joins the two.
  // Nobody calls SetComponent here: the component looks for its point as it starts, so the key has
  // to be set in the callback, before that.
  director->Owner()->AddComponent<StoryPlayableDirectorPlay>([&](StoryPlayableDirectorPlay& made) {
    made.playableDirector = director;
    made.animatorAsset = "long";
  });
  Step(2);
  sequence[0]->Do();
  Step(2);
  EXPECT_TRUE(director->IsPlaying());
  EXPECT_TRUE(StoryPlayableDirectorPlay::HasPlayingPlayableDirector());
  EXPECT_FALSE(sequence[0]->IsOver()) << "its timeline plays";
  // The stop takes effect within this call, as the lines below check before another frame. The
  // timeline point may notice only some frames later, hence the StepUntil at the end.
  sequence[1]->Do();
  EXPECT_TRUE(sequence[1]->IsOver());
  EXPECT_FALSE(director->IsPlaying());
  EXPECT_FALSE(StoryPlayableDirectorPlay::HasPlayingPlayableDirector());
  EXPECT_TRUE(StepUntil([&] { return sequence[0]->IsOver(); })) << "its timeline has ended";
  StoryPlayableDirectorPlay::ResetPlaying();
}

TEST_F(StoryRun, TaskWaitsAreKeptOncePerPointAndStates) {
  const auto& sequence = Load(1, "[[" + Point("StoryPointTalkChildBegin") + "]]");
  const Ptr<StoryPoint> point = sequence[0];
  // An empty list of states asks that the task be absent. Task 6 is not held, so the point is
  // finished on the spot.
  m_Manager->WaitTask(6, {}, point);
  EXPECT_TRUE(point->IsOver()) << "no states: the task must not exist, and it does not";

  const auto& other = Load(7, "[[" + Point("StoryPointTaskChild", R"("taskId": "3")") + "]]");
  // Task 2 is held, so this wait cannot be met. It is not kept either: the point remains idle and
  // its wait id remains 0.
  m_Manager->WaitTask(2, {}, other[0]);
  EXPECT_FALSE(other[0]->IsRunning() || other[0]->IsOver()) << "no states and the task exists: it stays idle";
  EXPECT_EQ(other[0]->WaitTaskId(), 0);
  // CheckTask answers at once and registers no wait. A task that is not held is in none of the
  // listed states, so 6 is not over.
  EXPECT_TRUE(StoryManager::CheckTask(4, {TaskState::Over}));
  EXPECT_FALSE(StoryManager::CheckTask(6, {TaskState::Over}));
}

// A point that asks twice for the same task and states is released once: its sequence goes on once.
TEST_F(StoryRun, APointWaitingTwiceForTheSameStatesIsReleasedOnce) {
  const auto& sequence =
      Load(1, "[[" + Point("StoryPointTaskChild", R"("taskId": "3")") + "," +
                  Point("StoryPointAnimatorParameter",
                        R"("animatorAsset": "\"crab\"", "parameterName": "\"wave\"", "parameterValue": "true")") +
                  "]]");
  const Ptr<CountedStoryAnimator> crab =
      SceneObject::Create("Crab")->AddComponent<CountedStoryAnimator>([&](CountedStoryAnimator& made) {
        // The crab stands under the row's task, 1, and not under task 3 of the point that heads
        // the sequence.
        made.taskId = 1;
        made.animatorAsset = "crab";
      });
  Step(2);
  m_Manager->DoStoryPoint(sequence[0]);
  ASSERT_EQ(sequence[0]->WaitTaskId(), 3);
  // The point already waits for task 3 to be over, and this asks for the same again. Were both
  // waits kept, the one push below would release the point twice, and the crab would record "wave"
  // two times.
  m_Manager->WaitTask(3, {TaskState::Over}, sequence[0]);
  Push(3, kOver);
  EXPECT_TRUE(sequence[1]->IsOver());
  EXPECT_THAT(crab->set, testing::ElementsAre("wave")) << "the wave is given once";
}

TEST_F(StoryRun, ATaskStatePointWithoutASceneFinishesOnceItsTaskHolds) {
  const auto& sequence = Load(5, "[[" + Point("StoryPointTaskState", R"("taskState": "2", "scene": "0")") + "," +
                                     Point("StoryPointTalkChildBegin") + "]]");
  // The point tests the row's own task, 5, which is over. Scene 0 asks for no scene, so there is
  // no wait for the player, and the point after it follows in the same call.
  m_Manager->DoStoryPoint(sequence[0]);
  EXPECT_EQ(Overs(sequence), (std::vector<bool>{true, true}));
}

// Only a sequence's first point waits for the player to be in its scene; those after it follow at once.
TEST_F(StoryRun, APointAfterTheFirstRunsWithoutWaitingForItsScene) {
  const auto& sequence = Load(5, "[[" + Point("StoryPointTaskState", R"("taskState": "2", "scene": "7")") + "," +
                                     Point("StoryPointTalkChildBegin") + "]]");
  // The second point names no scene in its JSON; it takes scene 7 from the task-state point before
  // it. The assertion matters, as without a scene there would be nothing to skip waiting for
  // below.
  ASSERT_EQ(sequence[1]->SceneId(), 7);
  // Started straight at the second point, so that the wait of the first has no part in the result.
  m_Manager->DoStoryPoint(sequence[1]);
  EXPECT_TRUE(sequence[1]->IsOver());
  EXPECT_EQ(sequence[1]->WaitSceneId(), 0);
  m_Manager->DoStoryPoint(sequence[0]);
  EXPECT_EQ(sequence[0]->WaitSceneId(), 7) << "no player stands in scene 7";

  // A character's point looks for its scene itself: at the head of a sequence too, it runs at once.
  const auto& characters = Load(6, "[[" + Point("StoryPointNpcFollowState", R"("npc": "9", "scene": "7")") + "]]");
  m_Manager->DoStoryPoint(characters[0]);
  EXPECT_TRUE(characters[0]->IsOver());
  EXPECT_EQ(characters[0]->WaitSceneId(), 0);
}

TEST_F(StoryRun, ATaskStatePointWaitsForItsTaskToReachTheState) {
  const auto& sequence = Load(1, "[[" + Point("StoryPointTaskChild", R"("taskId": "3")") + "," +
                                     Point("StoryPointTaskState", R"("taskState": "2", "scene": "0")") + "]]");
  m_Manager->DoStoryPoint(sequence[0]);
  // Task 3 still runs, yet the child point is over: with a task-state point behind it, it just
  // passes its task on.
  EXPECT_TRUE(sequence[0]->IsOver()) << "the task-state point does the testing";
  EXPECT_EQ(sequence[1]->WaitTaskId(), 3) << "it tests the child's task";
  Push(3, kOver);
  EXPECT_TRUE(sequence[1]->IsOver());
  const Ref<StoryPointTaskState> unknown = Make<StoryPointTaskState>(1, 0);
  // 7 is no state that the point knows. Do throws std::out_of_range for it, so a bad value in a
  // table does not pass for some other state.
  unknown->taskState = StoryPointTaskState::TaskState{7};
  EXPECT_THROW(unknown->Do(), std::out_of_range);
}

TEST_F(StoryRun, ATalkTaskMarkerTellsTheResumeWhetherItsTaskHasReachedItsState) {
  using State = StoryPointTalkTask::TaskState;
  // Task 4 is over, 2 runs and 6 is not held. NotStart is met by 6 and by 2 and fails for 4 alone,
  // while Start is not met by 2 although that task runs.
  const struct {
    State state;
    Tid task;
    bool reached;
  } cases[] = {{State::Complete, 4, true}, {State::Complete, 2, false}, {State::Start, 2, false},
               {State::NotStart, 6, true}, {State::NotStart, 2, true},  {State::NotStart, 4, false}};
  for (const auto& c : cases) {
    const Ref<StoryPointTalkTask> marker = Make<StoryPointTalkTask>(1, 0);
    marker->taskState = c.state;
    EXPECT_EQ(marker->CheckTask(c.task), c.reached) << static_cast<int>(c.state) << " " << c.task;
  }
}

TEST_F(StoryRun, ABlackMaskEndWithoutABlackPointFinishesAtOnce) {
  // With no black point in the sequence the end has no mask to wait for. The point behind it shows
  // that the sequence goes on past it.
  const auto& sequence = Load(1, "[[" + Point("StoryPointTalkChildBegin") + "," + Point("StoryPointBlackMaskEnd") +
                                     "," + Point("StoryPointTalkChildBegin") + "]]");
  m_Manager->DoStoryPoint(sequence[0]);
  EXPECT_EQ(Overs(sequence), (std::vector<bool>{true, true, true}));
}

// The end of a run finishes once its black point is over and the mask has faded.
TEST_F(StoryRun, ABlackMaskEndFinishesOnceTheMaskHasFaded) {
  SceneObject::Create("Mask")->AddComponent<BlackMaskManager>([](auto& made) {
    // Fades of length 0 keep the test from waiting for real time to pass. The mask still works
    // across frames, so the result is awaited and not read at once.
    made.fadeInTime = 0;
    made.fadeOutTime = 0;
  });
  const auto& sequence =
      Load(1, "[[" + Point("StoryPointBlackMask", R"("taskId": "4")") + "," + Point("StoryPointBlackMaskEnd") + "]]");
  // The end point is run without the black point having been run. Its task, 4, is already over,
  // which leaves the mask's fading to wait for.
  sequence[1]->Do();
  EXPECT_TRUE(WaitUntil([&] { return sequence[1]->IsOver(); }));
}

TEST_F(StoryRun, ABlackPointsTaskThatCannotEndStillReleasesTheMaskAndSaysSo) {
  const auto& sequence = Load(1, "[[" + Point("StoryPointBlackMask", R"("taskId": "3")") + "]]");
  const Ptr<StoryPointBlackMask> black = Cast<StoryPointBlackMask>(sequence[0]);
  int released = 0;
  // The callback has to come even though the task cannot be ended, or the screen would stay dark
  // for good; the failure is told as an error.
  black->BlackOver([&] { ++released; });  // still running, so it cannot be over
  Await([&] { return released > 0; });
  // The message says that completing the task marked by the black mask has failed.
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr("完成黑幕标记任务失败")));

  // Task 2 is complete and can therefore be ended. This time a request goes out, and the callback
  // comes once the server has granted it.
  Push(2, kComplete);
  Cast<StoryPointBlackMask>(Load(2, "[[" + Point("StoryPointBlackMask", R"("taskId": "2")") + "]]")[0])->BlackOver([&] {
    ++released;
  });
  Expect(Cmd::TaskOver);
  pb::net_task_request_back granted;
  granted.set_state(true);
  server.Reply(request, granted);
  // `released` counts over both halves of the test: it stands at 1 after the failure, so the
  // second release takes it past 1.
  Await([&] { return released > 1; });
  EXPECT_THAT(TakeErrors(), testing::IsEmpty()) << "a task that ended is no failure";
}

// A refused request is said, with the story's task and the point's, and asked again from the next frame on; once the
// task has moved past what was asked for, a refusal finishes the point all the same.
TEST_F(StoryRun, ARefusedTaskRequestIsSaidAndAskedAgainUnlessTheTaskMovedOn) {
  // A reply whose `state` has not been set reads as false, which makes `refused` a refusal just as
  // it is.
  pb::net_task_request_back refused, granted;
  granted.set_state(true);
  const auto& start = Load(1, "[[" + Point("StoryPointTaskStart", R"("taskId": "6")") + "]]");
  start[0]->Do();
  Expect(Cmd::TaskStart);
  server.Reply(request, refused);
  std::vector<std::string> errors;
  Await([&] {
    // The errors are gathered in a list because TakeErrors hands them over; the message that ends
    // the wait has to be there still for the comparison below.
    std::ranges::copy(TakeErrors(), std::back_inserter(errors));
    return !errors.empty();
  });
  // The message says that starting the task has failed, and gives the story's own task first, then
  // the point's, 6.
  EXPECT_THAT(errors, testing::ElementsAre(Format("开始任务失败: {0}, 6!", start[0]->TaskId())));
  EXPECT_FALSE(start[0]->IsOver());
  // The test does not run the point again: this second request has to come from the point itself.
  Expect(Cmd::TaskStart);
  server.Reply(request, granted);
  Await([&] { return start[0]->IsOver(); });

  Push(2, kComplete);
  const auto& input = Load(2, "[[" + Point("StoryPointTaskCompleteInput", R"("taskId": "2")") + "]]");
  input[0]->Do();
  Expect(Cmd::TaskCompleteInput);
  pb::net_task_change over;
  *over.add_tasks() = rules::TaskUtility::ToTask(orvanta::MakeTask(2, kOver));
  // The change goes out ahead of the refusal, because a refusal finishes the point only when its
  // task has already moved past what was asked for.
  server.Push(Port::TaskChange.id, over);
  server.Reply(request, refused);
  Await([&] { return input[0]->IsOver(); });
  TakeErrors();  // the refusal may be handled before the task's move, and be said
}

TEST_F(StoryRun, ATimelinesStopOrEndWithoutATimelineBeforeItAndATalksTaskMarkFinishAtOnce) {
  for (const std::string kind : {"StoryPointTimelineStop", "StoryPointTimelineEnd", "StoryPointTalkTask"}) {
    // The kind under test stands between two points that finish by themselves. The one before
    // shows that there is no timeline to look back to, and the one after shows that the sequence
    // is carried on.
    const auto& sequence = Load(1, "[[" + Point("StoryPointTalkChildBegin") + "," + Point(kind) + "," +
                                       Point("StoryPointTalkChildBegin") + "]]");
    m_Manager->DoStoryPoint(sequence[0]);
    EXPECT_EQ(Overs(sequence), (std::vector<bool>{true, true, true})) << kind;
  }
}

TEST_F(StoryRun, TheDisplayWaitsForAHolderWhileItLivesOnly) {
  int shown = 0;
  // This is the one reference that the test keeps. Setting it to null destroys the holder as long
  // as Holds keeps no counted reference of its own, and the end of the wait below shows that it
  // does not.
  Ref<RefCounted> holder = Make<RefCounted>();
  Holds::Add(Holds::Waiting::Story, holder);
  m_Manager->CheckPrevent([&] { ++shown; }, true);
  // The hold has to last through several frames and not just through the first look at it.
  Step(3);
  EXPECT_EQ(shown, 0);
  holder = nullptr;  // gone without taking its hold back
  EXPECT_TRUE(WaitUntil([&] { return shown == 1; }));
}

TEST_F(StoryRun, APointFinishesOnceAndThenTellsWhatWaitedForIt) {
  const auto& sequence = Load(1, "[[" + Point("StoryPointTaskChild", R"("taskId": "2")") + "," +
                                     Point("StoryPointTaskChild", R"("taskId": "3")") + "]]");
  std::vector<std::string> heard;
  // Over on a point that has not been started does nothing, so a stray call cannot finish a point
  // ahead of its turn.
  sequence[0]->Over();
  EXPECT_FALSE(sequence[0]->IsOver()) << "an idle point does not finish";
  m_Manager->DoStoryPoint(sequence[0]);
  // What is to be done at the end is kept under the point that waits, here the next one. The entry
  // tells whether that point was already running when the call came: the next point is started
  // first, and the callbacks follow.
  sequence[0]->DoInOver(sequence[1], [&] { heard.push_back(sequence[1]->IsRunning() ? "after next" : "before"); });
  // The same point registers a second time. The first callback stays and this one is dropped, so
  // "twice" is never heard.
  sequence[0]->DoInOver(sequence[1], [&] { heard.push_back("twice"); });
  Push(2, kOver);
  EXPECT_EQ(heard, (std::vector<std::string>{"after next"}));
  EXPECT_EQ(sequence[1]->WaitTaskId(), 3);
}

TEST_F(StoryRun, ABlackMaskBeforeATalkDarkensTheScreenAndThenHandsTheTalkOn) {
  const Ptr<BlackMaskManager> mask = SceneObject::Create("Mask")->AddComponent<BlackMaskManager>([](auto& made) {
    made.fadeInTime = 0;
    made.fadeOutTime = 0;
  });
  const auto& sequence =
      Load(1, "[[" + Point("StoryPointBlackMaskBegin") + "," + Point("StoryPointBlackMask", R"("taskId": "4")") + "," +
                  Point("StoryPointTalk", R"("talkId": "9")") + "]]");
  const Ptr<binding::DPStorageForInt64> talkId =
      SceneObject::Create("TalkId")->AddComponent<binding::DPStorageForInt64>();
  // The manager hands a talk on by writing its id into this storage. It starts at 0, so a 9 in it
  // means that the talk has been asked for.
  m_Manager->talkIdProvider = talkId;
  m_Manager->DoStoryPoint(sequence[0]);
  // The mask starts within the call above. The points finish later, once the screen is black,
  // which is why the next check waits.
  EXPECT_TRUE(mask->Running());
  EXPECT_TRUE(WaitUntil([&] { return sequence[1]->IsOver(); }));
  EXPECT_TRUE(sequence[0]->IsOver());
  EXPECT_EQ(Cast<Int64>(talkId->Value())->Value(), 9) << "the talk, once it is black";
}

// A run begun before a talk keeps the screen dark until a last talk of the talk's chain is recorded: 9 goes on to 10 or
// to 11.
TEST_F(StoryRun, ABlackMaskRunWaitsForTheEndOfItsTalksChain) {
  SceneObject::Create("Mask")->AddComponent<BlackMaskManager>([](auto& made) {
    made.fadeInTime = 0;
    made.fadeOutTime = 0;
  });
  // Talks 10 and 11 have no `next`, so the chain of talk 9 may end with either; one of them is
  // enough.
  InstallTable<NpcTalkTable>(R"({"9": {"tid": 9, "next": [10, 11]}, "10": {"tid": 10}, "11": {"tid": 11}})");
  const auto& sequence =
      Load(1, "[[" + Point("StoryPointBlackMaskBegin") + "," + Point("StoryPointTalk", R"("talkId": "9")") + "," +
                  Point("StoryPointBlackMask", R"("taskId": "3")") + "]]");
  m_Manager->talkIdProvider = SceneObject::Create("TalkId")->AddComponent<binding::DPStorageForInt64>();
  m_Manager->DoStoryPoint(sequence[0]);
  // The run has to be under way before any talk is recorded, or the first record would not test a
  // waiting mask.
  ASSERT_TRUE(WaitUntil([&] { return sequence[0]->IsOver(); }));
  // Writes the talks recorded under 9 into the player's data, on a worker and inside a
  // transaction, and then steps so that the waiting story can notice. The list given is the whole
  // new entry, which is why the second call names 9 again.
  const auto record = [&](std::vector<int64_t> talks) {
    OnWorker([&] {
      TransactionScope transaction;
      TalkManager::Instance()->GetTalkMap()->SetItem(9, List<Int64>::New(talks));
      transaction.Commit(false);
    });
    Step(3);
  };
  record({9});
  EXPECT_FALSE(sequence[2]->IsOver()) << "the chain goes on";
  // 11 is a last talk, so the chain 9, 11 is at its end and the black point may finish, although
  // 10 was never seen.
  record({9, 11});
  EXPECT_TRUE(WaitUntil([&] { return sequence[2]->IsOver(); }));
}

// Another run of the task holds a black-mask run back only while it is under way: one not yet begun does not.
TEST_F(StoryRun, ABlackMaskRunGoesAheadBesideARunOfItsTaskThatHasNotBegun) {
  SceneObject::Create("Mask")->AddComponent<BlackMaskManager>([](auto& made) {
    made.fadeInTime = 0;
    made.fadeOutTime = 0;
  });
  Load(1, "[[" + Point("StoryPointBlackMaskBegin") + "," + Point("StoryPointBlackMask", R"("taskId": "4")") + "," +
              Point("StoryPointBlackMaskEnd") + "],[" + Point("StoryPointBlackMaskBegin") + "," +
              Point("StoryPointBlackMask", R"("taskId": "4")") + "," + Point("StoryPointTalk", R"("talkId": "9")") +
              "]]");
  const auto& sequences = *StoryManager::GetStoryPoints().Find(1);
  const Ptr<binding::DPStorageForInt64> talkId =
      SceneObject::Create("TalkId")->AddComponent<binding::DPStorageForInt64>();
  m_Manager->talkIdProvider = talkId;
  // The second sequence is started and the first is left idle. Both belong to row 1, so the first
  // is the other run that could hold this one back.
  m_Manager->DoStoryPoint(sequences.at(1)[0]);
  EXPECT_TRUE(WaitUntil([&] { return sequences.at(1)[1]->IsOver(); }));
  EXPECT_EQ(Cast<Int64>(talkId->Value())->Value(), 9);
  // The other run must not have been started along the way, or the test would prove nothing about
  // a run that has not begun.
  EXPECT_FALSE(sequences.at(0)[0]->IsRunning() || sequences.at(0)[0]->IsOver());
}

TEST_F(StoryRun, ABlackPointWithoutABeginDarkensTheScreenForItsTalkAndEnds) {
  const Ptr<BlackMaskManager> mask = SceneObject::Create("Mask")->AddComponent<BlackMaskManager>([](auto& made) {
    made.fadeInTime = 0;
    made.fadeOutTime = 0;
  });
  const auto& sequence = Load(1, "[[" + Point("StoryPointBlackMask", R"("taskId": "4")") + "," +
                                     Point("StoryPointTalk", R"("talkId": "9")") + "]]");
  const Ptr<binding::DPStorageForInt64> talkId =
      SceneObject::Create("TalkId")->AddComponent<binding::DPStorageForInt64>();
  m_Manager->talkIdProvider = talkId;
  // Nothing ahead of the black point starts a mask, so it has to do that itself. Its task 4 is
  // already over, which leaves only the darkening before the talk is handed on.
  m_Manager->DoStoryPoint(sequence[0]);
  EXPECT_TRUE(mask->Running());
  EXPECT_TRUE(WaitUntil([&] { return sequence[0]->IsOver(); }));
  EXPECT_EQ(Cast<Int64>(talkId->Value())->Value(), 9);
}

// A black point whose begun run ended before it was reached ends at once, and has its run spent: run again, it darkens
// the screen for its talk as a point without a begin does.
TEST_F(StoryRun, ABlackPointEndedWithItsRunStartsAfreshWhenRunAgain) {
  const Ptr<BlackMaskManager> mask = SceneObject::Create("Mask")->AddComponent<BlackMaskManager>([](auto& made) {
    made.fadeInTime = 0;
    made.fadeOutTime = 0;
  });
  const auto& sequence = Load(1, "[[" + Point("StoryPointBlackMask", R"("taskId": "4")") + "," +
                                     Point("StoryPointTalk", R"("talkId": "9")") + "]]");
  m_Manager->talkIdProvider = SceneObject::Create("TalkId")->AddComponent<binding::DPStorageForInt64>();
  const Ptr<StoryPointBlackMask> black = Cast<StoryPointBlackMask>(sequence[0]);
  // These two calls put the point where a finished run leaves it: it counts as having a begin, and
  // it has been told that its run is over before it was run itself.
  black->SetHasBegin(true);
  black->DoOver();
  black->Do();
  EXPECT_TRUE(black->IsOver());
  EXPECT_FALSE(mask->Running()) << "its run's mask was the begin's";
  // The first Do used up the ended run, so this one finds no begin to rely on and starts the mask
  // itself.
  black->Do();
  EXPECT_TRUE(mask->Running());
}

// A run's begin, or a black point without one, that finds no mask tries again each frame until one darkens.
TEST_F(StoryRun, ABlackMaskBeginThatFindsNoMaskTriesAgainUntilItDarkens) {
  for (const bool begun : {true, false}) {
    SCOPED_TRACE(begun ? "a begin" : "a black point alone");
    const auto& sequence = Load(1, "[[" + std::string(begun ? Point("StoryPointBlackMaskBegin") + "," : "") +
                                       Point("StoryPointBlackMask", R"("taskId": "4")") + "," +
                                       Point("StoryPointTalk", R"("talkId": "9")") + "]]");
    // With a begin the black point is the second of the sequence; without one it is the first.
    const Ptr<StoryPoint> black = sequence[begun ? 1 : 0];
    const Ptr<binding::DPStorageForInt64> talkId =
        SceneObject::Create("TalkId")->AddComponent<binding::DPStorageForInt64>();
    m_Manager->talkIdProvider = talkId;
    m_Manager->DoStoryPoint(sequence[0]);
    Step(3);
    EXPECT_FALSE(sequence[0]->IsOver()) << "no mask yet";
    // The mask comes into the scene after the failed tries, and the test does not start the
    // sequence again. Only a retry by the point can find it.
    const Ptr<BlackMaskManager> mask = SceneObject::Create("Mask")->AddComponent<BlackMaskManager>([](auto& made) {
      made.fadeInTime = 0;
      made.fadeOutTime = 0;
    });
    EXPECT_TRUE(WaitUntil([&] { return black->IsOver(); }));
    EXPECT_TRUE(sequence[0]->IsOver());
    EXPECT_EQ(Cast<Int64>(talkId->Value())->Value(), 9);
    // The second round expects to find no mask at first, so this one may not outlive its round.
    DestroyNow(mask->Owner());
    DestroyNow(talkId->Owner());
  }
}

TEST_F(StoryRun, ATalkAfterAWaitingPointIsHandedOnlyToAnIdleWindow) {
  const auto& sequence =
      Load(1, "[[" + Point("StoryPointWait") + "," + Point("StoryPointTalk", R"("talkId": "9")") + "]]");
  const Ptr<binding::DPStorageForInt64> talkId =
      SceneObject::Create("TalkId")->AddComponent<binding::DPStorageForInt64>();
  m_Manager->talkIdProvider = talkId;
  const auto handed = [&] { return Cast<Int64>(talkId->Value())->Value(); };
  // The talk point is run three times with the scene changed in between: no window at all, then a
  // window that is open, then one that is switched off. The talk is handed on in the last case
  // alone, and the storage stays at 0 until then.
  sequence[1]->Do();
  EXPECT_EQ(handed(), 0) << "no window: the point only waits";
  const Ptr<TalkController> window = SceneObject::Create("Talk")->AddComponent<TalkController>();
  sequence[1]->Do();
  EXPECT_EQ(handed(), 0) << "a window that shows a talk is left to it";
  window->Owner()->SetActive(false);
  sequence[1]->Do();
  EXPECT_EQ(handed(), 9);
}

// A window that wakes sets its line a little later, and on a busy machine that may be after the end of the frame in
// which the story looks. The story then follows the window; it does not ask again, which would open the talk once
// more after the player has closed it.
TEST_F(StoryRun, AStoryTalkThatTheWindowShowsIsNotAskedForAgainOnceTheWindowIsClosed) {
  const Ptr<binding::DPStorageForInt64> talkId =
      SceneObject::Create("TalkId")->AddComponent<binding::DPStorageForInt64>();
  m_Manager->talkIdProvider = talkId;
  // Two storages play a part: `talkId` is what the story asks for, `line` is what the window says
  // it is showing. The story compares the window's with its own to see whether its talk has
  // arrived.
  const Ptr<binding::DPStorageForInt64> line = SceneObject::Create("Line")->AddComponent<binding::DPStorageForInt64>();
  const Ptr<TalkController> window = SceneObject::Create("Talk")->AddComponent<TalkController>(
      [&](TalkController& made) { made.currentTalkIdStorage = line; });
  window->Owner()->SetActive(false);  // closed after an earlier talk, and kept

  m_Manager->DoTalk(9);
  ASSERT_EQ(Cast<Int64>(talkId->Value())->Value(), 9);
  // The test plays the part of whatever opens the window. It is open now but its line is still 0,
  // the state in which the story might wrongly ask again.
  window->Owner()->SetActive(true);
  Step(2);
  ASSERT_EQ(Cast<Int64>(line->Value())->Value(), 0) << "the window has not set its line yet";
  // The window now sets its line to 9, and the steps let the story see that its talk is on show.
  window->EnterNPCActivatedTalk(9);
  Step(2);

  talkId->SetValue(0);  // so that a request for it again shows
  window->Owner()->SetActive(false);
  // If the story still wanted its talk shown, it would write 9 over the 0 within these frames, as
  // the window is idle again.
  Step(5);
  EXPECT_EQ(Cast<Int64>(talkId->Value())->Value(), 0);
}

TEST_F(StoryRun, AStoryTalkHandedToAWindowWithoutALineStorageIsNotFollowed) {
  const Ptr<binding::DPStorageForInt64> talkId =
      SceneObject::Create("TalkId")->AddComponent<binding::DPStorageForInt64>();
  m_Manager->talkIdProvider = talkId;
  // Made without a `currentTalkIdStorage`, so nothing tells the story what the window shows.
  const Ptr<TalkController> window = SceneObject::Create("Talk")->AddComponent<TalkController>();
  window->Owner()->SetActive(false);

  m_Manager->DoTalk(9);
  window->Owner()->SetActive(true);
  Step(2);
  // Set back to 0 by hand, so that a repeated request would show as a 9 at the end.
  talkId->SetValue(0);
  Step(3);
  EXPECT_EQ(Cast<Int64>(talkId->Value())->Value(), 0)
      << "the window cannot say which talk it shows: none is asked again";
}

TEST_F(StoryRun, AnAnimationComponentOfTheEntryTaskJoinsItsSequencesPoints) {
  std::vector<bool> values;
  // The crab stands under the row's task 1, while the head point's task is 2: belonging to the row
  // is enough to join. The point's JSON gives the value true, yet the plain parameter point passes
  // false.
  EXPECT_THAT(CrabWaves(1, "StoryPointTaskStart", 2, 1, "StoryPointAnimatorParameter", &values),
              testing::ElementsAre("wave"));
  EXPECT_THAT(values, testing::ElementsAre(false)) << "a trigger";
  // The same JSON with the other kind of point passes its value on. `values` is overwritten by the
  // call, so nothing of the first wave is left in it.
  EXPECT_THAT(CrabWaves(1, "StoryPointTaskStart", 2, 1, "StoryPointAnimatorParameterForBool", &values),
              testing::ElementsAre("wave"));
  EXPECT_THAT(values, testing::ElementsAre(true)) << "a flag, at its value";
}

TEST_F(StoryRun, AnAnimationComponentOfATaskUnderTheEntryTaskJoinsTheSequenceThatItsPointHeads) {
  // Task 2's master is 1; task 3 is a storage point that 1 owns.
  InstallTable<TaskInfoTable>(R"({"2": {"tid": 2, "master_task": [1]}})");
  InstallTable<TaskMainStoragePointTable>(R"({"3": {"tid": 3, "storage_point_owner": [1]}})");
  for (const auto& [head, task] : {std::pair{"StoryPointTaskChild", 2}, std::pair{"StoryPointTaskStoragePoint", 3}}) {
    SCOPED_TRACE(head);
    // The crab carries the task of the head point, not that of row 1. It reaches the row through
    // the master or the owner given in the tables above.
    EXPECT_THAT(CrabWaves(1, head, task, task), testing::ElementsAre("wave"));
  }
}

// A task with no master and no storage-point owner counts them as task 0, so the story's row 0 serves it too.
TEST_F(StoryRun, AnAnimationComponentOfATaskWithoutAMasterJoinsTheSequencesOfRowZero) {
  // This test installs neither of the two tables, so nothing gives task 6 a master or an owner.
  EXPECT_THAT(CrabWaves(0, "StoryPointTaskChild", 6, 6), testing::ElementsAre("wave"));
}

// The component sets a state machine of its own: a flag once the machine is awake, a trigger as it stands. A state
// check that finds the machine elsewhere gives the earlier points of its sequence again until the machine is there.
TEST_F(StoryRun, TheAnimationComponentSetsItsMachineAndAStateCheckGivesTheEarlierPointsAgain) {
  TempContent content;
  // The machine starts in A, goes to B while "on" is set and back to A once it is not. No
  // transition uses the trigger "go", so once set it stays set and can be read at the end.
  content.Write("crab.controller", R"({"parameters": {"on": "Bool", "go": "Trigger"}, "layers": {"Base": {"states": {
      "A": {"clip": {"length": 1, "loop": true}, "transitions": [{"to": "B", "when": "on"}]},
      "B": {"clip": {"length": 1, "loop": true}, "transitions": [{"to": "A", "when": "!on"}]}}}}})");
  // Ends with a comma, since each point below puts its own parameters behind it.
  const std::string crab = R"("animatorAsset": "\"crab\"", )";
  const auto& sequence = Load(
      1,
      "[[" + Point("StoryPointTaskStart", R"("taskId": "2")") + "," +
          Point("StoryPointAnimatorParameterForBool", crab + R"("parameterName": "\"on\"", "parameterValue": "true")") +
          "," + Point("StoryPointAnimatorParameter", crab + R"("parameterName": "\"go\"")") + "," +
          Point("StoryPointAnimatorStateAssert", crab + R"("stateName": "\"B\"")") + "]]");
  const Ptr<SceneObject> object = SceneObject::Create("Crab");
  const Ptr<Animator> machine = object->AddComponent<Animator>();
  machine->SetController(Assets::Require<AnimatorController>("crab"));
  object->AddComponent<StoryAnimatorParameter>([&](StoryAnimatorParameter& made) {
    made.taskId = 1;
    made.animatorAsset = "crab";
    made.animator = machine;
  });
  Step(2);
  // Put to sleep before the flag is given, so that the flag cannot reach the machine at first and
  // the state check has something to wait for.
  machine->SetEnabled(false);
  // Started at the flag's point; the trigger and the state check follow by themselves. The check
  // is later expected to be over without the test ever having run it.
  sequence[1]->Do();
  Step(2);
  EXPECT_FALSE(machine->GetBool("on")) << "a machine that sleeps is not set";
  EXPECT_FALSE(sequence[3]->IsOver());
  machine->SetEnabled(true);
  ASSERT_TRUE(StepUntil([&] { return sequence[3]->IsOver(); })) << "it is set once it wakes, and so gets there";
  EXPECT_TRUE(machine->GetBool("on"));
  EXPECT_TRUE(machine->GetBool("go")) << "the trigger waits for a transition that uses it";
  EXPECT_TRUE(machine->CurrentState(0).Is("B"));

  // Takes the machine back to A: clearing the flag opens the transition out of B, and Update(0)
  // lets it be taken without any time passing.
  machine->SetBool("on", false);
  machine->Update(0);
  ASSERT_TRUE(machine->CurrentState(0).Is("A"));
  // Just the check is run now. "on" is false, and the flag's point is what sets it, so the machine
  // can come back to B only if the check has run that point again.
  sequence[3]->Do();
  EXPECT_TRUE(StepUntil([&] { return machine->CurrentState(0).Is("B"); })) << "the flag's point ran again";
}

// Another run of the task that is under way holds a black-mask run back until that run's mask has ended.
TEST_F(StoryRun, ABlackMaskRunWaitsForAnotherRunOfItsTaskToEndItsMask) {
  SceneObject::Create("Mask")->AddComponent<BlackMaskManager>([](auto& made) {
    made.fadeInTime = 0;
    made.fadeOutTime = 0;
  });
  InstallTable<NpcTalkTable>(R"({"9": {"tid": 9, "next": [10]}, "10": {"tid": 10}})");
  // Both runs belong to row 1. The first has a talk in it, whose chain of 9 and then 10 the test
  // can hold open; the second could run straight through if nothing held it back.
  Load(1, "[[" + Point("StoryPointBlackMaskBegin") + "," + Point("StoryPointTalk", R"("talkId": "9")") + "," +
              Point("StoryPointBlackMask", R"("taskId": "4")") + "," + Point("StoryPointBlackMaskEnd") + "],[" +
              Point("StoryPointBlackMaskBegin") + "," + Point("StoryPointBlackMask", R"("taskId": "4")") + "," +
              Point("StoryPointBlackMaskEnd") + "]]");
  const auto& sequences = *StoryManager::GetStoryPoints().Find(1);
  const auto& first = sequences.at(0);
  const auto& second = sequences.at(1);
  m_Manager->talkIdProvider = SceneObject::Create("TalkId")->AddComponent<binding::DPStorageForInt64>();
  m_Manager->DoStoryPoint(first[0]);
  ASSERT_TRUE(WaitUntil([&] { return first[0]->IsOver(); }));
  const auto record = [&](std::vector<int64_t> talks) {
    OnWorker([&] {
      TransactionScope transaction;
      TalkManager::Instance()->GetTalkMap()->SetItem(9, List<Int64>::New(talks));
      transaction.Commit(false);
    });
    Step(3);
  };
  // The chain goes on from 9 to 10, so the first run's black point keeps waiting and its mask
  // stays up.
  record({9});
  ASSERT_TRUE(first[2]->IsRunning()) << "the first run's mask waits for the chain";
  m_Manager->DoStoryPoint(second[0]);
  // These frames give the second run time to begin if it were wrongly let through.
  Step(3);
  EXPECT_FALSE(second[0]->IsRunning() || second[0]->IsOver()) << "so the second run waits";
  // 10 ends the chain. The first run can now finish its mask, and that in turn releases the
  // second, which nobody starts again.
  record({9, 10});
  ASSERT_TRUE(WaitUntil([&] { return first[3]->IsOver(); }));
  EXPECT_TRUE(WaitUntil([&] { return second[2]->IsOver(); })) << "then the second runs through";
}

/// The frame loop and nothing else: no manager, no scene, no talk window.
class StoryAlone : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Start();
  }
};

/// An animation component that is always in the state asked for.
class InEveryState : public Component, public IStoryAnimatorParameter {
  REFLECTED(InEveryState);

 public:
  // A plain count of the calls, so that a parameter given twice shows although its value is the
  // same.
  int sets = 0;
  void SetParameter(const std::string&, bool, bool) override { ++sets; }
  // A state check finishes as soon as such a component has joined it, without an Animator having
  // to get anywhere.
  bool IsState(int32_t, const std::string&) override { return true; }
};
DESCRIBE(InEveryState, "Tests.Story");

TEST_F(StoryAlone, AParameterReachesEachComponentOnceFromItsDoOn) {
  Ref<StoryPointAnimatorParameter> point;
  for (const StoryManager::Kind& kind : StoryManager::Kinds()) {
    // Looks for exactly this kind by comparing the addresses of the type objects; a cast alone
    // would also accept a kind derived from it.
    if (&kind.type() == &TypeOf<StoryPointAnimatorParameter>())
      point = As<StoryPointAnimatorParameter>(kind.make(1, 0));
  }
  ASSERT_TRUE(point);
  const Ptr<InEveryState> first = SceneObject::Create("First")->AddComponent<InEveryState>();
  const Ptr<InEveryState> second = SceneObject::Create("Second")->AddComponent<InEveryState>();
  // Registering before the run just makes the component known; the parameter is given when Do
  // comes.
  point->SetComponent(first);
  Step(2);
  EXPECT_EQ(first->sets, 0) << "not before the point runs";
  point->Do();
  EXPECT_EQ(first->sets, 1);
  // A component that joins after the run has begun still gets the parameter, but through a later
  // pass and not within this call.
  point->SetComponent(second);
  Step(2);
  EXPECT_EQ(second->sets, 1) << "one that comes later gets it a frame later";
  // Both have had the parameter in this run, so registering them once more must not give it to
  // them again.
  point->SetComponent(first);
  point->SetComponent(second);
  Step(2);
  EXPECT_EQ(first->sets, 1);
  EXPECT_EQ(second->sets, 1);
  point->Do();
  EXPECT_EQ(first->sets, 2) << "each run sets it anew";
  EXPECT_EQ(second->sets, 2);
}

/// A parameter point that counts its passes.
class CountedPasses : public StoryPointAnimatorParameter {
 public:
  using StoryPointAnimatorParameter::StoryPointAnimatorParameter;
  int passes = 0;
  // The count is taken first and the work is left to the base, so the point behaves as usual. As
  // Execute is virtual, the passes that the point schedules for itself are counted too.
  void Execute(bool force) override {
    ++passes;
    StoryPointAnimatorParameter::Execute(force);
  }
};

TEST_F(StoryAlone, APassThatReachesNoComponentIsRepeatedEachFrame) {
  const Ref<CountedPasses> point = Make<CountedPasses>(1, 0);
  const Ptr<InEveryState> animation = SceneObject::Create("Animation")->AddComponent<InEveryState>();
  point->SetComponent(animation);
  point->Do();
  EXPECT_EQ(animation->sets, 1);
  // The component got its parameter from Do, so this pass finds nobody left to give it to. That is
  // the case in which the point keeps trying.
  point->Execute(false);
  // Taken after the direct call, so that just the repeated passes count: three frames have to add
  // exactly 3.
  const int before = point->passes;
  Step(3);
  EXPECT_EQ(point->passes, before + 3) << "everything registered has it, and the passes go on";
  EXPECT_EQ(animation->sets, 1) << "none of them sets it again";
}

TEST_F(StoryAlone, AWaitForATalkWithNoTalkManagerKeepsWaiting) {
  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  int called = 0;
  // A missing talk manager is taken as "not known to be over": there is no exception, and the
  // callback is not run either.
  EXPECT_NO_THROW(manager->WaitTalk(9, [&](Tid) { ++called; }));
  Step(2);
  EXPECT_EQ(called, 0) << "no talk is known to be over";
}

/// Tasks in memory, and no connection to ask for them.
class StoryUnconnected : public orvanta::TaskTest {};

TEST_F(StoryUnconnected, ATaskPointAsksAgainNextFrameUnderItsOwnKind) {
  LogIn();
  for (const Ref<StoryPoint>& point : std::initializer_list<Ref<StoryPoint>>{
           Make<StoryPointTaskStart>(1, 0), Make<StoryPointTaskComplete>(1, 0),
           Make<StoryPointTaskCompleteForExcel>(1, 0), Make<StoryPointTaskCompleteInput>(1, 0)}) {
    // The id lives in the base that these four kinds share, so one cast serves for the whole list.
    Cast<StoryPointTaskChange>(point)->taskId = 7;
    point->Do();
    // Without a connection Do cannot send its request and puts itself off to a later frame. The
    // tag is built from the point's own kind, and Contains is used because the calls of the
    // earlier kinds are still in the list: no frame is stepped in this loop.
    const std::string tag = "deferred call " + point->Tag("Do");
    EXPECT_THAT(Waiting::List(), testing::Contains(tag)) << tag;
    EXPECT_FALSE(point->IsOver());
  }
}

TEST_F(StoryAlone, EveryKindRunsWithNoManagerSceneOrController) {
  // The vector keeps the points alive through the steps below, as some of them go on waiting after
  // Do has returned.
  std::vector<Ref<StoryPoint>> points;
  for (const StoryManager::Kind& kind : StoryManager::Kinds()) points.push_back(kind.make(1, 0));
  for (const Ref<StoryPoint>& point : points) {
    // The kinds are made with no parameters at all, so ids and names are at their defaults. The
    // type's name is printed because a failure in a loop over all kinds would not say which one
    // threw.
    EXPECT_NO_THROW(point->Do()) << point->GetTypeInfo().FullName();
  }
  Step(3);
  // Of all the kinds just one complains, about a variable whose id was left at 0; the others have
  // to put up with missing surroundings in silence.
  EXPECT_THAT(TakeErrors(), testing::ElementsAre("There is no variable 0, or it is no Boolean"));
  // The animator points wait for a component to come; one that does ends their waiting.
  const Ptr<InEveryState> animation = SceneObject::Create("Animation")->AddComponent<InEveryState>();
  for (const Ref<StoryPoint>& point : points) {
    // As gives null for a point of another kind, so it serves as the filter here.
    if (const auto parameter = As<StoryPointAnimatorParameter>(point)) parameter->SetComponent(animation);
    if (const auto assert = As<StoryPointAnimatorStateAssert>(point)) assert->SetComponent(animation);
  }
  Step(3);
  // The component had not been there when the points ran, and each of the two parameter points
  // must still give it its parameter, and not again in the frames that follow.
  EXPECT_EQ(animation->sets, 2) << "each parameter point, once";
  for (const Ref<StoryPoint>& point : points) {
    if (Is<StoryPointAnimatorStateAssert>(point)) EXPECT_TRUE(point->IsOver());
  }
}

}  // namespace
}  // namespace project
