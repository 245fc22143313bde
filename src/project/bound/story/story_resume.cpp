// The resume pass after login: the story's points are fresh, the player's progress is not.
#include "engine/frame/waiting.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/story/story_points.h"
#include "project/bound/tasks/task_notice.h"
#include "project/scene/scene_manager.h"
#include "rules/talk/talk_manager.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {
namespace {

/// The own task of a task-child or storage-point point; none for other kinds.
std::optional<Tid> OwnTask(Ptr<StoryPoint> point) {
  if (const auto child = As<StoryPointTaskChild>(point)) return child->taskId;
  if (const auto storage = As<StoryPointTaskStoragePoint>(point)) return storage->taskId;
  return std::nullopt;
}

bool IsTaskChild(Ptr<StoryPoint> point) { return OwnTask(point).has_value(); }

bool IsOver(Tid task) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  return tasks && tasks->IsOver(task);
}

/// Whether the sequence has a black point whose mark task is over (or, with `over` false, is not).
bool HasBlackMask(const StoryManager::Sequence& sequence, bool over) {
  return std::ranges::any_of(sequence, [&](const Ref<StoryPoint>& point) {
    const auto black = As<StoryPointBlackMask>(point);
    return black && IsOver(black->taskId) == over;
  });
}

/// Whether a task-changing point still has work to do.
bool HasWork(Ptr<StoryPoint> point) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  if (!tasks) return false;
  if (const auto start = As<StoryPointTaskStart>(point)) return !tasks->GetTask(start->taskId);
  if (const auto input = As<StoryPointTaskCompleteInput>(point))
    return tasks->IsRunningOrCompleteNoInput(input->taskId);
  if (const auto complete = As<StoryPointTaskComplete>(point)) return tasks->IsRunningOrComplete(complete->taskId);
  return false;
}

}  // namespace

void StoryManager::Initialize() {
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  // After a later login, not while a scene is being woken either: the pass would go over the scene that is about to
  // go. The first login's pass need not wait: the game has not yet left the scene that it starts in.
  if (!LoadOver() || !scenes || !scenes->GetPlayer() || scenes->IsGuide() ||
      (m_ResumeAfterRelogin && scenes->IsLoading()) || !DRTaskNotice::Instance() ||
      SceneLoadingForCircularForm::IsAssetLoading) {
    m_InitializePending = true;
    return RetryInitialize();
  }
  m_InitializePending = m_ResumeAfterRelogin = false;
  for (const auto& [rowTask, sequences] : s_StoryPointsMap) {
    for (const Sequence& sequence : sequences) {
      if (!sequence.empty()) ResumeSequence(rowTask, sequence);
    }
  }
  m_Initialized = true;
  if (m_WaitInitialized) OnLoadSceneCompleted();
  m_WaitInitialized = false;
}

// Until the game is ready, the try goes out again every frame.
ON_LOAD(StoryInitializeRecurs) { Waiting::MarkRecurring("StoryManager.Initialize"); }

void StoryManager::RetryInitialize() {
  if (std::exchange(m_InitializeQueued, true)) return;
  RoutineUtility::DelayOneFrame(
      this,
      [this] {
        m_InitializeQueued = false;
        if (m_InitializePending) Initialize();
      },
      "StoryManager.Initialize");
}

void StoryManager::ResumeSequence(Tid rowTask, const Sequence& sequence) {
  const Ptr<StoryPoint> first = sequence[0];
  const Ptr<StoryPoint> second = sequence.size() >= 2 ? Ptr<StoryPoint>(sequence[1]) : nullptr;
  const auto secondTalkTask = As<StoryPointTalkTask>(second);
  const auto firstTalkTask = As<StoryPointTalkTask>(first);

  bool catchUp = false;
  if (HasBlackMask(sequence, true)) {
    catchUp = true;
  } else if (second && !secondTalkTask && !Is<StoryPointTaskState>(second) && IsTaskChild(first) &&
             IsOver(*OwnTask(first))) {
    catchUp = true;
  } else if (IsOver(rowTask) && !IsTaskChild(first) && !firstTalkTask && !Is<StoryPointTaskState>(first)) {
    catchUp = true;
  } else if (secondTalkTask && IsTaskChild(first)) {
    catchUp = secondTalkTask->CheckTask(*OwnTask(first));
  } else if (firstTalkTask) {
    catchUp = firstTalkTask->CheckTask(rowTask);
  }
  if (catchUp) CatchUp(rowTask, sequence);

  if (first->IsRunning() || Is<StoryPointTaskState>(first)) return;
  if (const auto talk = As<StoryPointTalk>(first)) {
    if (!TalkIsInTalkMap(talk->talkId)) WaitTalk(talk->talkId, first);
    return;
  }
  if (firstTalkTask) {
    first->Do();
    return;
  }
  if ((IsTaskChild(first) && IsOver(*OwnTask(first))) || (Is<StoryPointBlackMaskBegin>(first) && IsOver(rowTask))) {
    if (HasBlackMask(sequence, false) || std::any_of(sequence.begin() + 1, sequence.end(),
                                                     [](const Ref<StoryPoint>& point) { return HasWork(point); })) {
      DoStoryPoint(first);
    }
    return;
  }
  if (IsTaskChild(first)) {
    DoStoryPoint(first);
    return;
  }
  WaitTask(rowTask, {TaskState::Over}, first);
}

void StoryManager::CatchUp(Tid, const Sequence& sequence) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  const Ptr<TalkManager> talks = TalkManager::Instance();
  for (const Ref<StoryPoint>& point : sequence) {
    if (const auto talk = As<StoryPointTalk>(point)) {
      if (talks && !talks->IsTalked(talk->talkId)) talks->AsyncOverTalk(talk->talkId, {});
    } else if (!tasks) {
      continue;
    } else if (const auto start = As<StoryPointTaskStart>(point)) {
      if (!tasks->GetTask(start->taskId)) tasks->AsyncStart({}, start->taskId);
    } else if (const auto input = As<StoryPointTaskCompleteInput>(point)) {
      if (tasks->IsRunningOrCompleteNoInput(input->taskId)) tasks->AsyncCompleteInput({}, input->taskId, Uid(0));
    } else if (const auto complete = As<StoryPointTaskComplete>(point)) {
      if (tasks->IsRunningOrComplete(complete->taskId)) tasks->AsyncOver({}, complete->taskId, Uid(0));
    }
  }
}

bool StoryManager::TalkIsInTalkMap(Tid talkId) {
  const Ptr<TalkManager> talks = TalkManager::Instance();
  if (!talks) return false;
  // One search, over a copy: the worker may change the map meanwhile.
  std::vector<Ref<List<Int64>>> lists;
  for (const auto& [start, list] : *talks->GetTalkMap()) lists.push_back(list);
  for (const Ref<List<Int64>>& list : lists) {
    for (const Ref<Int64>& talk : *list) {
      if (talk->Value() == talkId) return true;
    }
  }
  return false;
}

}  // namespace project
