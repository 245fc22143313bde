// The points that tie the story to tasks and talks.
#include "orvanta/asset/asset_manager.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/story/story_points.h"
#include "project/scene/scene_manager.h"
#include "project/talk_window/talk_controller.h"
#include "rules/network/network_manager.h"
#include "rules/table/scenes.schema.h"

namespace project {

DESCRIBE(StoryPointTaskChild, "Project.Story.Point").Field(FIELD(taskId), RowOf{"TaskTable"});
DESCRIBE(StoryPointTaskStoragePoint, "Project.Story.Point").Field(FIELD(taskId), RowOf{"TaskTable"});
DESCRIBE(StoryPointTaskChange, "Project.Story.Point").Field(FIELD(taskId), RowOf{"TaskTable"});
DESCRIBE(StoryPointTaskStart, "Project.Story.Point");
DESCRIBE(StoryPointTaskComplete, "Project.Story.Point");
DESCRIBE(StoryPointTaskCompleteForExcel, "Project.Story.Point");
DESCRIBE(StoryPointTaskCompleteInput, "Project.Story.Point");
DESCRIBE_ENUM(StoryPointTaskState::TaskState, "Project.Story.Point.StoryPointTaskState", NotStart, Start, Over);
// The scene pass reads `doInOver`: with it, the sequence is replayed although its task is over.
DESCRIBE(StoryPointTaskState, "Project.Story.Point")
    .Field(FIELD(taskState))
    .Field(FIELD(scene), RowOf{"SceneTable"})
    .Field(FIELD(doInOver));
DESCRIBE(StoryPointTalk, "Project.Story.Point").Field(FIELD(talkId), RowOf{"NpcTalkTable"});
DESCRIBE(StoryPointTalkChildBegin, "Project.Story.Point");
// These states differ from those of StoryPointTaskState: Complete here is tested as the task being
// over.
DESCRIBE_ENUM(StoryPointTalkTask::TaskState, "Project.Story.Point.StoryPointTalkTask", NotStart, Complete, Start);
DESCRIBE(StoryPointTalkTask, "Project.Story.Point").Field(FIELD(taskState));

namespace {

// May be null, so callers test it or rely on a test made earlier.
Ptr<TaskManager> Tasks() { return TaskManager::Instance(); }

// A missing network manager counts as not connected, which makes a task change try again on the
// next frame.
bool Connected() {
  const Ptr<rules::NetworkManager> network = rules::NetworkManager::Instance();
  return network && network->Connected();
}

/// Whether the next point does the testing for a task-child point.
bool NextTests(Ptr<StoryPoint> point) {
  const Ptr<StoryPoint> next = StoryManager::GetNext(point);
  return Is<StoryPointTalkTask>(next) || Is<StoryPointTaskState>(next);
}

/// Holds the sequence until the task is over, unless the next point tests the task itself.
void HoldUntilOver(StoryPoint& point, Tid taskId) {
  // Passing at once is needed when the next point tests: it reads the task from this point, and
  // one that wants the task not started or still running would come too late after a wait for
  // Over.
  point.SetIsRunning(true);
  if (NextTests(&point)) return point.Over();
  point.WaitTask(taskId, {TaskState::Over});
}

}  // namespace

void StoryPointTaskChild::Do() { HoldUntilOver(*this, taskId); }

void StoryPointTaskStoragePoint::Do() { HoldUntilOver(*this, taskId); }

// Passes at once if the change is already made, otherwise requests it. While offline it comes back
// every frame, and each try begins with the check again, so a change made meanwhile is not
// requested twice.
void StoryPointTaskChange::Do() {
  SetIsRunning(true);
  // Must come before IsDone and Request, as some of their versions use the manager without a test.
  if (!Tasks()) return;
  if (IsDone()) {
    Over();
    return;
  }
  if (Connected()) {
    Request(Callback<void(bool)>(this, [this](bool success) { OnResult(success); }));
    return;
  }
  RoutineUtility::DelayOneFrame(this, [this] { Do(); }, orvanta::ProfilerTag::Of(Tag("Do")));
}

void StoryPointTaskChange::OnResult(bool success) {
  // An answer can arrive after the point was stopped; it must not move the sequence on then.
  if (!IsRunning()) return;
  // A refused request still counts if the task has already got where it should, for example
  // through the catch-up of the resume pass.
  if (success || Succeeded()) {
    Over();
    return;
  }
  Log::Error(ErrorText(), TaskId(), taskId);
  // There is no limit on tries: the sequence stays at this point until the change goes through.
  RoutineUtility::DelayOneFrame(this, [this] { Do(); }, orvanta::ProfilerTag::Of(Tag("Do")));
}

bool StoryPointTaskStart::IsDone() { return Tasks()->IsRunning(taskId); }
void StoryPointTaskStart::Request(Callback<void(bool)> callback) { Tasks()->AsyncStart(callback, taskId); }
// Looser than IsDone: a task that exists but is no longer running also counts as started, so a
// refused start does not repeat forever.
bool StoryPointTaskStart::Succeeded() { return Tasks() && Tasks()->GetTask(taskId); }

bool StoryPointTaskComplete::IsDone() { return Tasks() && Tasks()->IsOver(taskId); }
void StoryPointTaskComplete::Request(Callback<void(bool)> callback) { Tasks()->AsyncOver(callback, taskId, Uid(0)); }

bool StoryPointTaskCompleteInput::IsDone() { return Tasks()->IsCompleteInput(taskId); }
void StoryPointTaskCompleteInput::Request(Callback<void(bool)> callback) {
  Tasks()->AsyncCompleteInput(callback, taskId, Uid(0));
}
// Asks only that the task no longer waits for its input, while IsDone asks for the input-complete
// state itself.
bool StoryPointTaskCompleteInput::Succeeded() { return Tasks() && !Tasks()->IsRunningOrCompleteNoInput(taskId); }

std::vector<orvanta::TaskState> StoryPointTaskState::WantedStates() const {
  switch (taskState) {
    case TaskState::NotStart:
      // No state of an existing task means "not started", so the list is empty.
      return {};
    case TaskState::Start:
      // Start covers the whole span from the start until the task is over.
      return {orvanta::TaskState::Start, orvanta::TaskState::Complete, orvanta::TaskState::CompleteInput};
    case TaskState::Over:
      return {orvanta::TaskState::Over};
  }
  // Reached only by a value outside the enum.
  throw std::out_of_range(Format("StoryPointTaskState: taskState {0}", static_cast<int32_t>(taskState)));
}

// Follows the same rule as the scene pass: a task-child or storage point directly in front
// supplies the task, otherwise the point's own TaskId does.
Tid StoryPointTaskState::TestedTask() {
  const Ptr<StoryPoint> front = StoryManager::GetFront(this);
  if (const auto child = As<StoryPointTaskChild>(front)) return child->taskId;
  if (const auto storage = As<StoryPointTaskStoragePoint>(front)) return storage->taskId;
  return TaskId();
}

void StoryPointTaskState::Do() {
  // With a talk-task point next, this one passes without testing task or scene.
  if (Is<StoryPointTalkTask>(StoryManager::GetNext(this))) {
    SetIsRunning(true);
    Over();
    return;
  }
  const Tid tested = TestedTask();
  const std::vector<orvanta::TaskState> wanted = WantedStates();
  if (StoryManager::CheckTask(tested, wanted)) {
    // A point of no scene passes wherever the player is: waiting for the task again would run it again at once.
    bool inScene = SceneId() == 0;
    if (!inScene) {
      const Ptr<SceneManager> scenes = SceneManager::Instance();
      const SceneTable* row = SceneTable::Get(SceneId()).Get();
      inScene = scenes && scenes->GetPlayer() &&
                AssetManager::CurrentScene() == AssetManager::GuidToAssetPath(row ? row->engine : std::string());
    }
    if (inScene) {
      SetIsRunning(true);
      Over();
      return;
    }
    // Waiting for the task again would answer at once and run the point again: wait for its scene instead.
    if (const Ptr<StoryManager> manager = StoryManager::Instance()) {
      SetWaitSceneId(SceneId());
      const SceneTable* row = SceneTable::Get(SceneId()).Get();
      // A weak reference, since the point may be gone by the time the scene loads.
      const Weak<StoryPointTaskState> self = this;
      manager->WaitScene(AssetManager::GuidToAssetPath(row ? row->engine : std::string()), [self] {
        const Ptr<StoryPointTaskState> point = self;
        if (!point) return;
        // Cleared before the point runs, because Do may set a new scene wait. Do also tests the
        // task again, as its state can have changed in the meantime.
        point->SetWaitSceneId(0);
        if (!point->IsRunning() && !point->IsOver()) point->Do();
      });
    }
    return;
  }
  // The point is not marked as running while it waits, so the scene pass can still start it.
  WaitTask(tested, wanted);
}

void StoryPointTalk::Do() {
  // Behind a waiting point the talk is started from here; otherwise the point only waits for it.
  // With no point in front the cast gives null.
  if (dynamic_cast<const StoryPoint::IWait*>(StoryManager::GetFront(this).Get())) {
    // Only an idle window is handed the talk: one that shows a talk already is left to it, and without a window
    // the point only waits.
    const Ptr<StoryManager> manager = StoryManager::Instance();
    if (manager && TalkController::Instance() && !TalkController::IsShowing()) manager->DoTalk(talkId);
  }
  SetIsRunning(true);
  WaitTalk(talkId);
}

void StoryPointTalkChildBegin::Do() {
  SetIsRunning(true);
  Over();
}

// Passes untested; the condition is read through CheckTask by the resume pass.
void StoryPointTalkTask::Do() {
  SetIsRunning(true);
  Over();
}

// Tells the resume pass whether to catch the sequence up. Start never does. NotStart does while
// the task is absent or merely started: a task in state Complete gives false.
bool StoryPointTalkTask::CheckTask(Tid taskId) const {
  const Ptr<TaskManager> tasks = Tasks();
  if (!tasks) return false;
  switch (taskState) {
    case TaskState::Complete:
      return tasks->IsOver(taskId);
    case TaskState::Start:
      return false;
    case TaskState::NotStart: {
      const Ref<Task> task = tasks->GetTask(taskId);
      return !task || task->GetState() == orvanta::TaskState::Start;
    }
  }
  return false;
}

}  // namespace project
