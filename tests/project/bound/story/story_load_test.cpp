/*
 * Writes small task, island and story tables as JSON text, has the static story manager build its
 * points from them, and checks the points that come out. The first tests look at the load itself:
 * scenes, parameters, skipped kinds, bad nodes and neighbours. The later ones run single points,
 * or a scene pass, against scene objects made for the purpose. Points, their load flag and the
 * placements of characters are reached through static calls, so they outlive a test and are reset
 * for each one. A test loads its rows first, since every lookup goes to the points of the latest
 * load.
 */
#include "display/timeline/timeline.h"
#include "engine/assets/assets.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/story/story_npc.h"
#include "project/bound/story/story_points.h"
#include "project/bound/story/story_scene_state.h"
#include "project/bound/story/story_timeline.h"
#include "project/common.h"
#include "rules/table/islands.schema.h"
#include "rules/table/story.schema.h"
#include "rules/table/tasks.schema.h"
#include "support/base/clean_slate.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using Sequences = StoryManager::Sequences;

// Neither the points nor the character placements belong to the fixture. Without both resets a
// test could find rows or placements that an earlier one left behind.
ON_EACH_TEST(StoryLoad) {
  StoryManager::ResetStory();
  StoryPointNpcTransform::ResetNpcTransforms();
}

// The parameters are pasted in as they are, so they must be the inside of a JSON object, quotes
// included. Node("StoryPointWait", R"("time": "5")") gives {"customType":
// "Project.Story.Point.StoryPointWait", "parameters": {"time": "5"}}, and leaving them out gives
// an empty object.
std::string Node(std::string_view kind, std::string_view parameters = "") {
  return R"({"customType": "Project.Story.Point.)" + std::string(kind) + R"(", "parameters": {)" +
         std::string(parameters) + "}}";
}

class StoryLoad : public EngineTest {
 protected:
  void SetUp() override {
    // A row's scene is found through its task and that task's island. Story row 1 goes by task 1
    // to island 30 and so to scene 3. Task 2 names island 99, which has no row, and its points get
    // scene 0.
    InstallTable<TaskInfoTable>(R"({"1": {"tid": 1, "island": 30}, "2": {"tid": 2, "island": 99}})");
    InstallTable<IslandTable>(R"({"30": {"tid": 30, "scene": 3}})");
  }
  /// Rows of (tid, sequences written as JSON arrays of nodes).
  static void Load(const std::vector<std::pair<Tid, std::string>>& rows) {
    std::string text = "{";
    for (const auto& [tid, nodes] : rows) {
      // A comma goes before each row but the first: the text is longer than its opening brace only
      // once a row is in it. The tid is written twice, as the key and as a field, so row 6 with
      // "null" becomes "6": {"tid": 6, "nodes": null}. The row's own braces stay outside Format,
      // which reads braces as placeholders.
      text += (text.size() > 1 ? "," : "") + Format(R"("{0}": )", tid) + "{" + Format(R"("tid": {0}, "nodes": )", tid) +
              nodes + "}";
    }
    InstallTable<StoryTable>(text + "}");
    // The load reads the installed table, so the rows must be in place before it.
    StoryManager::LoadStory();
  }
  // The result of Find is dereferenced unchecked, so this is for rows that are known to be loaded.
  // Tests that expect a row to be missing ask Contains instead.
  static const Sequences& Row(Tid tid) { return *StoryManager::GetStoryPoints().Find(tid); }
};

TEST_F(StoryLoad, PointsTakeTheirRowsSceneUntilATaskStatePointNamesAnother) {
  // The start point comes before the task-state point and keeps scene 3. The task-state point
  // takes its own scene, 7, and hands it on to the talk and the wait after it.
  Load({{1, "[[" + Node("StoryPointTaskStart") + "," + Node("StoryPointTaskState", R"("scene": "7")") + "," +
                Node("StoryPointTalk") + "," + Node("StoryPointWait") + "],[" + Node("StoryPointWait") + "]]"},
        {2, "[[" + Node("StoryPointWait") + "]]"}});
  const Sequences& row = Row(1);
  ASSERT_EQ(row.size(), 2u);
  std::vector<Tid> scenes;
  for (const auto& point : row[0]) scenes.push_back(point->SceneId());
  EXPECT_EQ(scenes, (std::vector<Tid>{3, 7, 7, 7}));
  EXPECT_EQ(row[1][0]->SceneId(), 3) << "each sequence starts again from the row's scene";
  EXPECT_EQ(Row(2)[0][0]->SceneId(), 0) << "an island without a row has no scene";
  for (const auto& point : row[0]) EXPECT_EQ(point->TaskId(), 1);
}

TEST_F(StoryLoad, AResetForgetsTheLoadUntilTheStoryLoadsAgain) {
  Load({{1, "[[" + Node("StoryPointWait") + "]]"}});
  ASSERT_TRUE(StoryManager::LoadOver());
  StoryManager::ResetStory();
  EXPECT_FALSE(StoryManager::LoadOver()) << "readers of the map wait again";
  EXPECT_FALSE(StoryManager::GetStoryPoints().Contains(1));
  // No table is installed again: the reset drops the points built from the rows, not the rows, so
  // a second load brings row 1 back.
  StoryManager::LoadStory();
  EXPECT_TRUE(StoryManager::LoadOver());
  EXPECT_TRUE(StoryManager::GetStoryPoints().Contains(1));
}

TEST_F(StoryLoad, ParametersSetTheFieldsOfTheirNames) {
  // Each value is a JSON string whose content is read again by the type of the field. A text
  // therefore needs quotes of its own: "\"Shop\"" is first read as "Shop" with its quotes, then as
  // the bare word. A parameter that matches no field, such as "nothing", is passed over and its
  // point is still made.
  Load({{1, "[[" + Node("StoryPointTaskState", R"("scene": "7", "taskState": "2", "doInOver": "FALSE")") + "," +
                Node("StoryPointFormOpen", R"("formTemplate": "\"Shop\"", "nothing": "1")") + "," +
                Node("StoryPointWait", R"("time": "4000000000")") + "," +
                Node("StoryPointTaskState", R"("scene": "8")") + "," +
                Node("StoryPointFormWaitOpen", R"("formTemplate": "\"Bag\"")") + "]]"}});
  const auto& sequence = Row(1)[0];
  ASSERT_EQ(sequence.size(), 5u);
  const auto state = Cast<StoryPointTaskState>(sequence[0]);
  // The enum is given by its number, here 2.
  EXPECT_EQ(state->taskState, StoryPointTaskState::TaskState::Over);
  EXPECT_EQ(state->scene, 7);
  EXPECT_FALSE(state->doInOver);
  EXPECT_EQ(Cast<StoryPointFormOpen>(sequence[1])->formTemplate, "Shop");
  // 4000000000 is above 2147483647, the largest signed 32-bit value, so the time must not pass
  // through a signed int on its way.
  EXPECT_EQ(Cast<StoryPointWait>(sequence[2])->time, 4000000000u);
  EXPECT_TRUE(Cast<StoryPointTaskState>(sequence[3])->doInOver) << "a parameter left out keeps the default";
  EXPECT_EQ(Cast<StoryPointFormWaitOpen>(sequence[4])->formTemplate, "Bag");
}

TEST_F(StoryLoad, AnUnknownKindIsSkippedAndEmptySequencesKeepTheirPlaces) {
  // The first kind is misspelt on purpose. Its node leaves no gap, so the first sequence holds one
  // point, whereas an empty or null sequence still takes its position in the row. Row 6, whose
  // nodes are null, is present with no sequences.
  Load({{1, "[[" + Node("StoryPointWiat") + "," + Node("StoryPointWait") + "],[],null]"}, {6, "null"}});
  ASSERT_EQ(Row(1).size(), 3u) << "positions follow the nodes, empty ones included";
  EXPECT_EQ(Row(1)[0].size(), 1u);
  EXPECT_TRUE(Row(1)[1].empty() && Row(1)[2].empty());
  EXPECT_TRUE(Row(6).empty());
}

// A node that cannot be read ends the load there: the rows before it keep their points, it and all after it get none.
TEST_F(StoryLoad, ABadNodeEndsTheLoadAtItsRow) {
  // Each case breaks a different reading of a value. The text with \x is valid in the outer JSON
  // and fails only when its content is read as a string in turn. The scene of a task-state point
  // has to be given, unlike doInOver, which falls back to its default.
  const std::pair<const char*, std::string> kCases[] = {
      {"a string without its quotes", Node("StoryPointFormOpen", R"("formTemplate": "Shop")")},
      {"a number out of range", Node("StoryPointWait", R"("time": "-1")")},
      {"a task-state point without its scene", Node("StoryPointTaskState")},
      {"a string that is no string", Node("StoryPointFormOpen", R"("formTemplate": "\"Sh\\xop\"")")},
      {"a state that is no number", Node("StoryPointTaskState", R"("scene": "7", "taskState": "over")")},
      {"a flag that is neither true nor false", Node("StoryPointTaskState", R"("scene": "7", "doInOver": "yes")")},
  };
  for (const auto& [what, bad] : kCases) {
    // All cases share one test, so the points and the log of the case before must go first;
    // otherwise its errors would count towards the single one expected below.
    StoryManager::ResetStory();
    log.Clear();
    Load({{1, "[[" + Node("StoryPointWait") + "]]"},
          {2, "[[" + Node("StoryPointWait") + "],[" + bad + "]]"},
          {5, "[[" + Node("StoryPointTalk", R"("talkId": "9")") + "]]"}});
    // The load counts as over even when it ended early, so whoever waits for it is not held up for
    // good.
    EXPECT_TRUE(StoryManager::LoadOver()) << what;
    EXPECT_EQ(Row(1)[0].size(), 1u) << what;
    EXPECT_FALSE(StoryManager::GetStoryPoints().Contains(2)) << what;
    EXPECT_FALSE(StoryManager::GetStoryPoints().Contains(5)) << what << ": the rows after it are not loaded";
    EXPECT_EQ(log.Errors().size(), 1u) << what;
  }
}

TEST_F(StoryLoad, APointFindsItsNeighboursInItsOwnSequence) {
  Load({{1, "[[" + Node("StoryPointWait") + "," + Node("StoryPointWait") + "],[" + Node("StoryPointWait") + "]]"}});
  const auto& first = Row(1)[0];
  EXPECT_EQ(StoryManager::GetIndex(first[1]), 1);
  EXPECT_TRUE(Same(StoryManager::GetFront(first[1]), first[0]));
  EXPECT_TRUE(Same(StoryManager::GetNext(first[0]), first[1]));
  // The ends of a sequence give null: the search does not run on into the next sequence of the
  // row.
  EXPECT_FALSE(StoryManager::GetFront(first[0]));
  EXPECT_FALSE(StoryManager::GetNext(first[1]));
  EXPECT_FALSE(StoryManager::GetNext(Row(1)[1][0]));
  // Points are told apart by identity. This one has the kind and task of loaded points but is in
  // no sequence, so its index is -1, as it is for null.
  EXPECT_EQ(StoryManager::GetIndex(Make<StoryPointWait>(1, 0)), -1);
  EXPECT_EQ(StoryManager::GetIndex(nullptr), -1);
}

TEST_F(StoryLoad, EveryKindIsListedUnderItsDottedName) {
  for (const StoryManager::Kind& kind : StoryManager::Kinds()) {
    const Ref<StoryPoint> point = kind.make(5, 6);
    // The name must agree between the listed type and the point that its maker returns, since a
    // node's customType picks a kind by that dotted name.
    EXPECT_EQ(point->GetTypeInfo().FullName(), kind.type().FullName());
    EXPECT_TRUE(kind.type().FullName().starts_with("Project.Story.Point.StoryPoint"));
    EXPECT_EQ(point->TaskId(), 5);
  }
}

}  // namespace
}  // namespace project

namespace project {
namespace {}  // namespace
}  // namespace project

namespace project {
namespace {

// A default holds at the start only: the story's own state wins afterwards.
TEST_F(StoryLoad, ASceneStatesDefaultHoldsOnlyAtTheStart) {
  Load({{1, "[[" + Node("StoryPointSceneState", R"("name": "\"gate\"", "state": "true")") + "]]"}});
  const Ptr<SceneObject> gate = SceneObject::Create("Gate");
  SceneObject::Create("State")->AddComponent<StorySceneStateForObjectActive>(
      [&](StorySceneStateForObjectActive& state) {
        // The key is the row's tid, a dot and the point's name, so "1.gate" follows the point
        // named gate in row 1.
        state.sceneState = "1.gate", state.targetObject = gate, state.status = true;
        state.defaultState = StorySceneState::DefaultState::False;
      });
  // The component needs a frame to start, and it is then that its default shuts the gate.
  StepFrames(1);
  EXPECT_FALSE(gate->ActiveSelf()) << "shut by default";
  Row(1)[0][0]->Do();
  EXPECT_TRUE(gate->ActiveSelf()) << "opened by the story";
}

TEST_F(StoryLoad, SceneStateComponentsFollowThePointsOfTheirKey) {
  Load({{1, "[[" + Node("StoryPointSceneState", R"("name": "\"bridge\"", "state": "true")") + "]]"}});
  const Ptr<SceneObject> bridge = SceneObject::Create("Bridge"), gate = SceneObject::Create("Gate");
  const auto add = [](std::string key, Ptr<SceneObject> target, bool status, StorySceneState::DefaultState start) {
    // The target is active when the point's state equals the component's status. With status false
    // the bridge shows while the state is false and hides once it is true; with status true the
    // gate does the opposite.
    return SceneObject::Create("State")->AddComponent<StorySceneStateForObjectActive>(
        [&](StorySceneStateForObjectActive& state) {
          state.sceneState = key, state.targetObject = target, state.status = status, state.defaultState = start;
        });
  };
  // With no default the component starts from the point's own state, false until the point runs.
  // Against a status of false that leaves the bridge active.
  const auto inverted = add("1.bridge", bridge, false, StorySceneState::DefaultState::None);
  add("1.bridge", gate, true, StorySceneState::DefaultState::True);
  add("2.bridge", SceneObject::Create("Elsewhere"), true, StorySceneState::DefaultState::None);
  StepFrames(1);
  EXPECT_TRUE(bridge->ActiveSelf()) << "the start state, inverted";
  EXPECT_TRUE(gate->ActiveSelf()) << "the default wins at start";
  const auto point = Cast<StoryPointSceneState>(Row(1)[0][0]);
  EXPECT_EQ(point->PriorityMap().Size(), 2u) << "the key of another story registers with nothing";
  // This component has registered already. Setting it again must not add a second entry, so the
  // size stays at 2.
  point->SetComponent(inverted);
  EXPECT_EQ(point->PriorityMap().Size(), 2u);
  point->Do();
  EXPECT_FALSE(bridge->ActiveSelf()) << "a state of true, inverted";
  EXPECT_TRUE(gate->ActiveSelf());
  EXPECT_TRUE(point->IsOver());
}

}  // namespace
}  // namespace project

namespace project {
namespace {

TEST_F(StoryLoad, TheTaskThatGovernsACharacterIsTheNearestTaskStepBeforeIt) {
  const std::string npc = Node("StoryPointNpcTransform", R"("npc": "9", "scene": "4")");
  const std::string child3 = Node("StoryPointTaskChild", R"("taskId": "3")");
  // Six sequences, in the order of the cases below. In the second, the mask that names task 7
  // stands after the character, and the open begin before the character makes it count. In the
  // fifth and sixth the mask has ended before the character, so its task 8 is ignored and the
  // search goes back to the child step of task 3. The fourth has nothing but the character and
  // falls back to the row's task, 1.
  Load({{1, "[[" + child3 + "," + npc + "],[" + Node("StoryPointBlackMaskBegin") + "," + npc + "," +
                Node("StoryPointBlackMask", R"("taskId": "7")") + "],[" + child3 + "," +
                Node("StoryPointTaskState", R"("scene": "4")") + "," + npc + "],[" + npc + "],[" + child3 + "," +
                Node("StoryPointBlackMask", R"("taskId": "8")") + "," + Node("StoryPointBlackMaskEnd") + "," + npc +
                "],[" + child3 + "," + Node("StoryPointBlackMaskBegin") + "," +
                Node("StoryPointBlackMask", R"("taskId": "8")") + "," + Node("StoryPointBlackMaskEnd") + "," + npc +
                "]]"}});
  // The flags tell whether the lookup also hands back the mask's begin or the task-state point
  // that it met on the way.
  struct Case {
    Tid task;
    bool begin, state;
  };
  // The last two pass over a mask closed before the character, the last with its begin too.
  const Case cases[] = {{3, false, false}, {7, true, false},  {3, false, true},
                        {1, false, false}, {3, false, false}, {3, false, false}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& sequence = Row(1)[i];
    // The lookup is filled in by the call, so each sequence gets a fresh one; a point found for
    // the sequence before would otherwise still show.
    StoryManager::NpcTaskLookup found;
    const auto character =
        std::ranges::find_if(sequence, [](const auto& point) { return Is<StoryPointNpcTransform>(point); });
    // Every sequence above holds exactly one character point, so the search result can be
    // dereferenced without a check.
    EXPECT_EQ(StoryManager::GetNpcTransformTaskId(1, sequence, *character, found), cases[i].task) << "sequence " << i;
    EXPECT_EQ(static_cast<bool>(found.blackMaskBegin), cases[i].begin) << "sequence " << i;
    EXPECT_EQ(static_cast<bool>(found.taskState), cases[i].state) << "sequence " << i;
  }
  // A character of another sequence is not searched for past the end: the row's task, and nothing found.
  StoryManager::NpcTaskLookup found;
  const Ptr<StoryPoint> stranger = Row(1)[0][1];
  EXPECT_EQ(StoryManager::GetNpcTransformTaskId(1, Row(1)[3], stranger, found), 1);
  EXPECT_FALSE(static_cast<bool>(found.blackMaskBegin));
  EXPECT_FALSE(static_cast<bool>(found.taskState));
  EXPECT_FALSE(static_cast<bool>(found.talkTask));
}

}  // namespace
}  // namespace project

namespace project {
namespace {

TEST_F(StoryLoad, ATimelineEndWithoutABoundTimelineFinishesAsSoonAsItRuns) {
  Load({{1, "[[" + Node("StoryPointTimeline", R"("playableDirector": "\"cut\"")") + "," +
                Node("StoryPointTimelineEnd") + "],[" + Node("StoryPointTimelineEnd") + "]]"}});
  const auto& sequence = Row(1)[0];
  // No director in the scene goes by the name "cut", so the point has nothing to start. It must
  // finish at once, or the sequence would stop here.
  sequence[0]->Do();
  EXPECT_TRUE(sequence[0]->IsOver()) << "nothing to play";
  sequence[1]->Do();
  EXPECT_TRUE(sequence[1]->IsOver());
  // This end point opens its own sequence, and the timeline of the first sequence is not taken for
  // its partner.
  Row(1)[1][0]->Do();
  EXPECT_TRUE(Row(1)[1][0]->IsOver()) << "no timeline before it at all";
  EXPECT_FALSE(StoryPlayableDirectorPlay::HasPlayingPlayableDirector());
}

TEST_F(StoryLoad, ADirectorThatStoppedOnItsOwnOrWentAwayNoLongerCountsAsPlaying) {
  // The record of playing directors is static, so entries from elsewhere are cleared before the
  // answers below are relied on.
  StoryPlayableDirectorPlay::ResetPlaying();
  TempContent content;
  // A timeline without tracks is enough: no frame is stepped in this test, so only the stop and
  // the destruction can change the answer.
  content.Write("cut.timeline", R"({"tracks": []})");
  // Makes a director with a story component on the same object and starts it through that
  // component, which is what enters it in the record. The director is returned so that the test
  // can end it behind the component's back.
  const auto play = [] {
    const Ptr<TimelineDirector> director =
        SceneObject::Create("Director")->AddComponent<TimelineDirector>([](TimelineDirector& each) {
          each.timeline = Assets::Require<Timeline>("cut");
        });
    const Ptr<StoryPlayableDirectorPlay> story = director->Owner()->AddComponent<StoryPlayableDirectorPlay>();
    story->playableDirector = director;
    story->Play(nullptr);
    return director;
  };
  const Ptr<TimelineDirector> stopped = play();
  EXPECT_TRUE(StoryPlayableDirectorPlay::HasPlayingPlayableDirector());
  stopped->Stop();  // not through the story's component
  EXPECT_FALSE(StoryPlayableDirectorPlay::HasPlayingPlayableDirector());

  // The first director still exists but is stopped, so only this second one could count as
  // playing. Its whole object goes, the story component included, and the record must cope with an
  // entry whose director has gone.
  DestroyNow(play()->Owner());
  EXPECT_FALSE(StoryPlayableDirectorPlay::HasPlayingPlayableDirector()) << "its director is gone";
}

}  // namespace
}  // namespace project

namespace project {
namespace {

TEST_F(StoryLoad, TheMostAdvancedStepOfACharacterChoosesItsPlacement) {
  const auto sequence = [](Tid npc) {
    return "[" + Node("StoryPointTaskState", R"("scene": "0")") + "," +
           Node("StoryPointNpcTransform", Format(R"("npc": "{0}", "scene": "0")", npc)) + "]";
  };
  // Character 9 has a step in rows 1 and 7, character 8 only in row 1. Task 5 has a placement
  // below but no story row, so no step leads to it.
  Load({{1, "[" + sequence(9) + "," + sequence(8) + "]"}, {7, "[" + sequence(9) + "]"}});
  const Ptr<SceneObject> characters = SceneObject::Create("Characters");
  const Ptr<SceneObject> npc = SceneObject::Create("Npc", characters);
  npc->AddComponent<StoryNpcTransform>()->npc = 9;
  // The order is mixed and task 1 comes twice, so that the place in the list cannot decide: taking
  // the first child would give x 5 and the last would give x 1, while the right answer, 7, is the
  // third.
  for (const Tid task : {5, 1, 7, 1}) {
    const Ptr<SceneObject> at = SceneObject::Create("At", npc);
    at->GetTransform()->SetPosition({static_cast<float>(task), 0, 0});
    at->AddComponent<StoryNpcTransformChild>([&](StoryNpcTransformChild& child) {
      child.task = task;
      child.modify = true;
    });
  }
  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  // The pass is called directly, without waiting for the manager to resume the story by itself.
  manager->ScenePass(SceneObject::Create("Player")->GetTransform());
  const StoryPointNpcTransform::NpcState* placed = StoryPointNpcTransform::GetNpcState(9);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->position.x, 7) << "task 7 comes last among the placements that the story has reached";
  EXPECT_TRUE(placed->modify && placed->show);
  EXPECT_EQ(placed->npcTransform->TaskId(), 7);
  // Row 1 has a step for character 8, but no object in the scene carries its placements, so no
  // state is recorded for it.
  EXPECT_FALSE(StoryPointNpcTransform::GetNpcState(8)) << "a character without placements stays where it is";
}

TEST_F(StoryLoad, ACharacterTakesThePlacementsOfItsFirstObjectOnly) {
  const auto sequence = "[[" + Node("StoryPointTaskState", R"("scene": "0")") + "," +
                        Node("StoryPointNpcTransform", R"("npc": "9", "scene": "0")") + "]]";
  // Both rows hold a step for character 9, so a placement for task 7 would win if the pass took it
  // up.
  Load({{1, sequence}, {7, sequence}});
  const Ptr<SceneObject> characters = SceneObject::Create("Characters");
  // Two objects stand for the same character 9, each with a placement for task 1, at x 1 and x 2.
  // They differ in x so that a result shows which object it came from.
  for (const float x : {1.0f, 2.0f}) {
    const Ptr<SceneObject> npc = SceneObject::Create("Npc", characters);
    npc->AddComponent<StoryNpcTransform>()->npc = 9;
    const Ptr<SceneObject> at = SceneObject::Create("At", npc);
    at->GetTransform()->SetPosition({x, 0, 0});
    at->AddComponent<StoryNpcTransformChild>([](StoryNpcTransformChild& child) {
      child.task = 1;
      child.modify = true;
    });
  }
  // The second is a copy left over in the scene: the same character, here with a placement of its own.
  const Ptr<SceneObject> later = SceneObject::Create("At", characters->Child(1));
  later->GetTransform()->SetPosition({3, 0, 0});
  later->AddComponent<StoryNpcTransformChild>([](StoryNpcTransformChild& child) {
    child.task = 7;
    child.modify = true;
  });
  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  manager->ScenePass(SceneObject::Create("Player")->GetTransform());
  const StoryPointNpcTransform::NpcState* placed = StoryPointNpcTransform::GetNpcState(9);
  EXPECT_FALSE(placed && placed->position.x == 3) << "the copy's placement for task 7 is passed over";
}

}  // namespace
}  // namespace project
