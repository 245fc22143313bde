#include "base/object/scope_exit.h"
#include "base/system/fresh_start.h"
#include "display/physics/colliders.h"
#include "engine/frame/waiting.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/story/story_points.h"
#include "project/bound/tasks/task_notice.h"
#include "project/common.h"
#include "project/fight/sprite_interaction/automatic_talk_trigger.h"
#include "project/fight/sprite_kinds/sprite_npc.h"
#include "project/isometric/display/ship_display.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/table/islands.schema.h"
#include "rules/table/story.schema.h"
#include "rules/table/talks.schema.h"
#include "rules/table/tasks.schema.h"
#include "rules/talk/talk_manager.h"
#include "support/base/clean_slate.h"
#include "support/project/scene_world.h"
#include "support/tarnwick/tables.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {
namespace {

using Transition = toolkit::SceneLoadingForCircularForm;

ON_EACH_TEST(StoryResumeStory) { StoryManager::ResetStory(); }

/// Aboard after login, with a story of one sequence under the guide's task, which is over.
class StoryResume : public SceneWorldTest {
 protected:
  void SetUp() override {
    SceneWorldTest::SetUp();
    Boot();
    Settle(SceneCode::SHIP);
    ASSERT_TRUE(WaitUntil(&StoryManager::LoadOver));
    InstallTable<StoryTable>(
        R"({"8": {"tid": 8, "nodes": [[{"customType": "Project.Story.Point.StoryPointTalkChildBegin"}]]}})");
    StoryManager::CreateStoryPoints();
    first = StoryManager::GetStoryPoints().Find(8)->at(0).at(0);
  }

  Ptr<StoryPoint> first;
};

TEST_F(StoryResume, WaitsForTheTaskNotice) {
  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  Step(3);
  EXPECT_FALSE(manager->Initialized()) << "no task notice yet";
  EXPECT_FALSE(first->IsOver());

  // One that has gone counts as none.
  DestroyNow(SceneObject::Create("Notice")->AddComponent<DRTaskNotice>()->Owner());
  Step(3);
  EXPECT_FALSE(manager->Initialized());

  SceneObject::Create("Notice")->AddComponent<DRTaskNotice>();
  Step(2);
  EXPECT_TRUE(manager->Initialized());
  EXPECT_TRUE(first->IsOver()) << "its row's task is over: it starts, and has nothing to wait for";
}

// The wait for readiness is the game's, not the manager's object's: hidden meanwhile, as a scene change hides its form,
// it still resumes once the game is ready.
TEST_F(StoryResume, AHiddenManagerStillResumesOnceTheGameIsReady) {
  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  Step(2);
  ASSERT_FALSE(manager->Initialized());
  manager->Owner()->SetActive(false);
  SceneObject::Create("Notice")->AddComponent<DRTaskNotice>();
  Step(2);
  EXPECT_TRUE(manager->Initialized());
  EXPECT_TRUE(first->IsOver());
}

TEST_F(StoryResume, ASequenceUnderAnOverTaskRunsAgainOnlyWhileALaterPointHasWork) {
  InstallTable<StoryTable>(R"({"8": {"tid": 8, "nodes": [
      [{"customType": "Project.Story.Point.StoryPointTaskChild", "parameters": {"taskId": "8"}},
       {"customType": "Project.Story.Point.StoryPointTaskStart", "parameters": {"taskId": "77"}}],
      [{"customType": "Project.Story.Point.StoryPointTaskChild", "parameters": {"taskId": "8"}},
       {"customType": "Project.Story.Point.StoryPointWait"}]]}})");
  StoryManager::CreateStoryPoints();
  const auto& sequences = *StoryManager::GetStoryPoints().Find(8);
  SceneObject::Create("Notice")->AddComponent<DRTaskNotice>();
  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  Step(2);
  ASSERT_TRUE(manager->Initialized());
  const auto started = [](const Ptr<StoryPoint>& point) { return point->IsRunning() || point->IsOver(); };
  EXPECT_TRUE(started(sequences.at(0).at(0))) << "task 77 is still to start";
  EXPECT_FALSE(started(sequences.at(1).at(0))) << "nothing after it moves a task on";
}

TEST_F(StoryResume, ATaskStatePointOfASceneFinishesAtOnceOnlyWhereThePlayerIs) {
  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  for (const auto& [scene, over] : {std::pair{int64_t{SceneCode::SHIP}, true}, std::pair{kShore, false}}) {
    SCOPED_TRACE(scene);
    InstallTable<StoryTable>(Format(R"({{"8": {{"tid": 8, "nodes": [[{{
        "customType": "Project.Story.Point.StoryPointTaskState", "parameters": {{"taskState": "2", "scene": "{0}"}}}}]]}}}})",
                                    scene));
    StoryManager::CreateStoryPoints();
    const Ptr<StoryPoint> point = StoryManager::GetStoryPoints().Find(8)->at(0).at(0);
    manager->DoStoryPoint(point);
    EXPECT_EQ(point->IsOver(), over) << "the player is aboard, and the guide's task is over";
  }
}

// Run away from its scene, as when its task comes to the state it waits for, the point waits for that scene, and
// finishes once the wait for the scene is released with the player there.
TEST_F(StoryResume, ATaskStatePointRunAwayFromItsSceneFinishesWhenTheSceneIsReleased) {
  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  InstallTable<StoryTable>(Format(R"({{"8": {{"tid": 8, "nodes": [[{{
      "customType": "Project.Story.Point.StoryPointTaskState", "parameters": {{"taskState": "2", "scene": "{0}"}}}}]]}}}})",
                                  kShore));
  StoryManager::CreateStoryPoints();
  const Ptr<StoryPoint> point = StoryManager::GetStoryPoints().Find(8)->at(0).at(0);
  point->Do();
  ASSERT_FALSE(point->IsOver());
  EXPECT_EQ(point->WaitSceneId(), kShore);
  SceneManager::Exit(nullptr);
  Settle(kShore);
  ASSERT_FALSE(manager->Initialized()) << "so no scene pass has run";
  manager->ReleaseSceneWaits(AssetManager::CurrentScene());
  EXPECT_TRUE(point->IsOver());
  EXPECT_EQ(point->WaitSceneId(), 0);
}

// Only the point that opens a sequence waits for the sequence's scene: those after it run where the sequence runs.
TEST_F(StoryResume, TheFirstPointOfASequenceAwayFromThePlayerWaitsForItsScene) {
  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  InstallTable<TaskInfoTable>(R"({"8": {"tid": 8, "island": 30}})");
  InstallTable<IslandTable>(Format(R"({{"30": {{"tid": 30, "scene": {0}}}}})", kShore));
  InstallTable<StoryTable>(R"({"8": {"tid": 8, "nodes": [[{"customType": "Project.Story.Point.StoryPointWait"},
      {"customType": "Project.Story.Point.StoryPointWait"}]]}})");
  StoryManager::CreateStoryPoints();
  const auto& sequence = StoryManager::GetStoryPoints().Find(8)->at(0);
  ASSERT_EQ(sequence.at(0)->SceneId(), kShore);
  const auto started = [](const Ptr<StoryPoint>& point) { return point->IsRunning() || point->IsOver(); };
  manager->DoStoryPoint(sequence.at(0));
  EXPECT_FALSE(started(sequence.at(0))) << "the player is aboard";
  EXPECT_EQ(sequence.at(0)->WaitSceneId(), kShore);
  manager->DoStoryPoint(sequence.at(1));
  EXPECT_TRUE(started(sequence.at(1)));
}

// A wait that throws ends the release, as the scene pass that it belongs to; it and those after it are kept for the
// next load of the scene, those before it are not run again. One that a callback adds stays for the load after.
TEST_F(StoryResume, SceneWaitsAreForgottenEachOnceItHasRun) {
  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  std::vector<std::string> ran;
  bool fails = true;
  manager->WaitScene("shore", [&] { ran.push_back("first"); });
  manager->WaitScene("shore", [&] {
    ran.push_back("second");
    if (std::exchange(fails, false)) throw std::runtime_error("a point that cannot run");
  });
  manager->WaitScene("shore", [&] {
    ran.push_back("third");
    manager->WaitScene("shore", [&] { ran.push_back("added"); });
  });
  EXPECT_THROW(manager->ReleaseSceneWaits("shore"), std::runtime_error);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  manager->ReleaseSceneWaits("shore");
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "second", "third"}));
  manager->ReleaseSceneWaits("shore");
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "second", "third", "added"}));
  manager->ReleaseSceneWaits("shore");
  EXPECT_EQ(ran.size(), 5U);
}

// A lost login starts the game afresh: the runs of its story are dropped with their points, and the next login brings
// the resume pass back, as a start of the game does, not before; here in the scene that the player stayed in.
TEST_F(StoryResume, AFreshStartDropsThePointsAndTheNextLoginResumesAnew) {
  SceneObject::Create("Notice")->AddComponent<DRTaskNotice>();
  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  Step(2);
  ASSERT_TRUE(manager->Initialized());
  ASSERT_TRUE(first->IsOver());
  const Weak<StoryPoint> old = first;

  FreshStart::Raise();
  Step();
  EXPECT_FALSE(old) << "what the old points began ends with them";
  const Ptr<StoryPoint> fresh = StoryManager::GetStoryPoints().Find(8)->at(0).at(0);
  EXPECT_FALSE(fresh->IsOver() || fresh->IsRunning());
  EXPECT_FALSE(manager->Initialized());
  Step(3);
  EXPECT_FALSE(fresh->IsOver()) << "nothing runs before the next login";

  LogIn();
  Step(2);
  EXPECT_TRUE(manager->Initialized());
  EXPECT_TRUE(fresh->IsOver()) << "the row's task is over: it starts again";
}

// A scene woken in the background does not hold back the first login's pass: nothing is left yet. After a later
// login the game may be leaving the scene that the player stayed in, and the pass waits until the scene is awake.
TEST_F(StoryResume, OnlyALaterLoginWaitsForASceneBeingWoken) {
  SceneObject::Create("Notice")->AddComponent<DRTaskNotice>();
  // The scene is held before its objects are put away, for as long as the test needs it.
  std::optional<base::ScopedValue<bool>> held(std::in_place, Transition::IsEffectOuter, true);
  Transition::SetForbidLoadingScene("cove.scene");
  AssetManager::Instance()->SetCacheScene("cove.scene");
  AssetManager::Instance()->LoadScene("cove.scene");
  StepUntil([] { return static_cast<bool>(Scene::FindByPath("cove.scene")); });
  Step(2);
  ASSERT_TRUE(Manager()->IsLoading());
  ASSERT_FALSE(Transition::IsAssetLoading);

  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  Step(2);
  EXPECT_TRUE(manager->Initialized());

  FreshStart::Raise();
  Step();
  LogInUnsettled();
  Step(3);
  EXPECT_FALSE(manager->Initialized());
  const Ptr<StoryPoint> fresh = StoryManager::GetStoryPoints().Find(8)->at(0).at(0);
  EXPECT_FALSE(fresh->IsOver());

  held.reset();
  StepUntil([] { return !Manager()->IsLoading(); });
  Step(2);
  EXPECT_TRUE(manager->Initialized());
  EXPECT_TRUE(fresh->IsOver());
}

// The old points end with their runs: a parameter pass that reached no component, which comes again each frame, stops
// with its point, and no longer keeps it in memory.
TEST_F(StoryResume, AFreshStartEndsWhatTheOldPointsRepeat) {
  InstallTable<StoryTable>(
      R"({"8": {"tid": 8, "nodes": [[{"customType": "Project.Story.Point.StoryPointAnimatorParameter",
      "parameters": {"animatorAsset": "\"crab\"", "parameterName": "\"wave\""}}]]}})");
  StoryManager::CreateStoryPoints();
  SceneObject::Create("Story")->AddComponent<StoryManager>();
  const Ref<StoryPoint> old = StoryManager::GetStoryPoints().Find(8)->at(0).at(0);
  const auto passes = [] {
    return std::ranges::count(Waiting::List(), "deferred call StoryPointAnimatorParameter.Execute");
  };
  old->Do();
  Step(3);
  ASSERT_EQ(passes(), 1) << "no component has come: the pass waits for the next frame";

  FreshStart::Raise();
  Step(2);
  EXPECT_EQ(passes(), 0) << "the old pass has ended, and the fresh point has not run";
  EXPECT_FALSE(Ptr<StoryPoint>(old));
  EXPECT_EQ(old.Untyped()->RefCount(), 1u) << "only this test holds the old point";
}

// A row whose task is still to come, and whose first point is a talk that no chain has recorded: the point waits for
// the talk, and runs once a chain records it.
TEST_F(StoryResume, ATalkPointWaitsForItsTalkUntilAChainRecordsIt) {
  InstallTable<StoryTable>(
      R"({"6": {"tid": 6, "nodes": [[{"customType": "Project.Story.Point.StoryPointTalk", "parameters": {"talkId": "9"}}]]}})");
  StoryManager::CreateStoryPoints();
  const Ptr<StoryPoint> talk = StoryManager::GetStoryPoints().Find(6)->at(0).at(0);
  SceneObject::Create("Notice")->AddComponent<DRTaskNotice>();
  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  Step(2);
  ASSERT_TRUE(manager->Initialized());
  EXPECT_EQ(talk->WaitTalkId(), 9);
  EXPECT_FALSE(talk->IsRunning() || talk->IsOver());

  OnWorker([] {
    TransactionScope transaction;
    TalkManager::Instance()->GetTalkMap()->SetItem(9, List<Int64>::New(std::vector<int64_t>{9}));
    transaction.Commit(false);
  });
  Step(2);
  EXPECT_EQ(talk->WaitTalkId(), 0);
  EXPECT_TRUE(talk->IsRunning() || talk->IsOver()) << "the talk is recorded";
}

// A talk that a chain has recorded already by the resume is neither waited for nor had again.
TEST_F(StoryResume, ATalkPointWhoseTalkIsRecordedAlreadyWaitsForNothing) {
  InstallTable<StoryTable>(
      R"({"6": {"tid": 6, "nodes": [[{"customType": "Project.Story.Point.StoryPointTalk", "parameters": {"talkId": "9"}}]]}})");
  StoryManager::CreateStoryPoints();
  const Ptr<StoryPoint> talk = StoryManager::GetStoryPoints().Find(6)->at(0).at(0);
  OnWorker([] {
    TransactionScope transaction;
    TalkManager::Instance()->GetTalkMap()->SetItem(7, List<Int64>::New(std::vector<int64_t>{7, 9}));
    transaction.Commit(false);
  });
  SceneObject::Create("Notice")->AddComponent<DRTaskNotice>();
  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  Step(2);
  ASSERT_TRUE(manager->Initialized());
  EXPECT_EQ(talk->WaitTalkId(), 0);
  EXPECT_FALSE(talk->IsRunning() || talk->IsOver()) << "nor had again";
}

// A sequence that its task has passed asks the server to end the talks in it that were never had.
TEST_F(StoryResume, ASequenceThatItsTaskHasPassedEndsItsTalksThatWereNotHad) {
  InstallTable<NpcTalkTable>(R"({"5": {"tid": 5}})");
  InstallTable<StoryTable>(R"({"8": {"tid": 8, "nodes": [
      [{"customType": "Project.Story.Point.StoryPointTaskChild", "parameters": {"taskId": "8"}},
       {"customType": "Project.Story.Point.StoryPointTalk", "parameters": {"talkId": "5"}}]]}})");
  StoryManager::CreateStoryPoints();
  SceneObject::Create("Notice")->AddComponent<DRTaskNotice>();
  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  Step(2);
  ASSERT_TRUE(manager->Initialized());
  const pb::net_talk_over asked = Expect(Cmd::TalkOver);
  EXPECT_EQ(asked.talk_id(), 5);
}

// With a player about, a placement acts only in its own scene: the ship's, made ashore, neither reaches a character
// nor is kept for one that registers later.
TEST_F(StoryResume, APlacementForTheShipMadeAshoreChangesNothing) {
  SceneManager::Exit(nullptr);
  Settle(kShore);
  ASSERT_TRUE(SceneManager::Instance()->GetPlayer());
  StoryPointNpcTransform::ResetNpcTransforms();
  const Ref<StoryPointNpcTransform> point = Make<StoryPointNpcTransform>(8, SceneCode::SHIP);
  point->npc = 9;
  point->scene = SceneCode::SHIP;
  point->Execute(nullptr, false, false, {}, {});
  EXPECT_EQ(StoryPointNpcTransform::GetNpcState(9), nullptr);
}

// A character's passive talk is switched in the scene on show: its bubble and the trigger that opens it, together.
TEST_F(StoryResume, APassiveTalkStateSwitchesTheCharactersTriggerInItsScene) {
  const Ptr<SceneObject> ship = SceneObject::Create("Ship");
  ship->MoveToScene(Scene::FindByHandle(SceneManager::CurrentScene()));
  ship->AddComponent<ShipDisplayForIsometric>()->SetEnabled(false);
  const Ptr<SceneObject> sprite = SceneObject::Create("Nine", ship);
  sprite->AddComponent<SpriteNpc>([](SpriteNpc& made) { made.spriteId = 9; });
  const Ptr<Collider> trigger = sprite->AddComponent<BoxCollider>();
  sprite->AddComponent<AutomaticTalkTrigger>();
  Step(2);
  for (const bool state : {false, true}) {
    const Ref<StoryPointNpcPassivityTalkState> point = Make<StoryPointNpcPassivityTalkState>(8, SceneCode::SHIP);
    point->npc = 9;
    point->scene = SceneCode::SHIP;
    point->state = state;
    point->Do();
    EXPECT_TRUE(point->IsOver());
    EXPECT_EQ(trigger->Enabled(), state);
  }
  TakeErrors();  // of its fight, whose tables are not here
}

}  // namespace
}  // namespace project
