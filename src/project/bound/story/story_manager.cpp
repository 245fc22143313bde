#include "project/bound/story/story_manager.h"

#include "base/system/fresh_start.h"
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/holds.h"
#include "project/base/single_instance.h"
#include "project/bound/story/story_points.h"
#include "project/bound/tasks/task_notice.h"
#include "project/effect/black_mask.h"
#include "project/scene/scene_manager.h"
#include "project/talk_window/talk_controller.h"
#include "rules/base/data_sync_manager.h"
#include "rules/table/scenes.schema.h"
#include "rules/talk/talk_manager.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {

// A hold of the last login that nothing keeps alive any more, such as a point of a dropped run, goes; a screen that
// outlives the login screen still holds.
ON_FRESH_START(StoryAndTaskNoticePrevent) {
  StoryManager::ForgetGoneHolders();
  DRTaskNotice::ForgetGoneHolders();
}

ON_FRESH_START(StoryRuns) {
  if (const Ptr<StoryManager> manager = StoryManager::Instance()) manager->DropRuns();
}

DESCRIBE(StoryManager, "Project.Story").Field(FIELD(talkIdProvider));

ON_LOAD(StoryHolds) {
  Holds::Register(Holds::Waiting::Story, &StoryManager::AddToPreventList, &StoryManager::RemoveFromPreventList);
}

namespace {

/// The asset path of a scene row's scene; empty for a missing row.
std::string ScenePath(Tid sceneTid) {
  const SceneTable* row = SceneTable::Get(sceneTid).Get();
  return AssetManager::GuidToAssetPath(row ? row->engine : std::string());
}

bool Contains(const StoryManager::States& states, TaskState state) {
  return std::ranges::find(states, state) != states.end();
}

}  // namespace

void StoryManager::OnCreated() {
  if (AlreadyHeld(s_Instance, "剧情管理器[{0}]只允许存在一个！")) return;
  if (const Ptr<TaskManager> tasks = TaskManager::Instance()) {
    const Ptr<TaskMap> map = tasks->GetTaskMap();
    for (const auto& [tid, list] : *map) OnTaskContainerAdd(tid, list);
    m_Subscriptions.push_back(map->OnGenericItemAdd.Subscribe(
        this, [this](Ptr<Object>, const Tid& tid, const Ref<List<Task>>& list) { OnTaskContainerAdd(tid, list); }));
    m_Subscriptions.push_back(map->OnGenericItemDeleted.Subscribe(
        this, [this](Ptr<Object>, const Tid& tid, const Ref<List<Task>>& list) { OnTaskContainerDeleted(tid, list); }));
  }
  if (const Ptr<TalkManager> talks = TalkManager::Instance()) {
    const Ptr<TalkMap> map = talks->GetTalkMap();
    for (const auto& [start, list] : *map) OnTalkAdd(start, list);
    m_Subscriptions.push_back(map->OnGenericItemAdd.Subscribe(
        this, [this](Ptr<Object>, const Tid& start, const Ref<List<Int64>>& list) { OnTalkAdd(start, list); }));
    m_Subscriptions.push_back(map->OnGenericItemDeleted.Subscribe(
        this,
        [this](Ptr<Object>, const Tid&, const Ref<List<Int64>>& list) { m_TalkListSubscriptions.erase(list.Get()); }));
  }
  m_Subscriptions.push_back(
      SceneLoadingForCircularForm::LoadSceneAssetLoadCompleted.Subscribe(this, &Self::OnLoadSceneCompleted));
  m_Subscriptions.push_back(DataSyncManager::LoginSuccessEvent.Subscribe(this, &Self::OnLoginChanged));
  s_Instance = this;
  Initialize();
}

void StoryManager::OnDestroyed() {
  if (!s_Instance.Is(this)) return;
  m_Subscriptions.clear();
  m_TaskListSubscriptions.clear();
  m_TalkListSubscriptions.clear();
  m_TaskChangeCallbackMap.clear();
  m_TalkWaitingMap = {};
  m_TaskWaitingMap = {};
  m_TalkWaitingCallbackMap = {};
  s_Instance = nullptr;
}

// A run belongs to the login that began it. One that a lost login cut would otherwise stand half done for good: its
// talk closed unread, its mask lifted, its points over or waiting for what the next login may never bring. Fresh
// points drop it, with the routines and waits of the old ones, and the next login makes the resume pass anew, as a
// start of the game does.
void StoryManager::DropRuns() {
  if (LoadOver()) {
    for (const auto& [task, sequences] : s_StoryPointsMap) {
      for (const Sequence& sequence : sequences) {
        for (const Ref<StoryPoint>& point : sequence) point->End();
      }
    }
    s_StoryPointsMap = {};
    CreateStoryPoints();
  }
  m_TaskWaitingMap = {};
  m_TalkWaitingMap = {};
  m_TalkWaitingCallbackMap = {};
  m_WaitSceneList = {};
  m_Initialized = m_InitializePending = m_WaitInitialized = false;
  m_ResumeAtNextLogin = true;
  // The talk that the run handed to the window is no longer asked for; the next run's asks anew.
  const Ptr<binding::DPStorageForInt64> provider = talkIdProvider;
  if (const Ptr<Int64> talk = provider ? Cast<Int64>(provider->Value()) : nullptr) talk->SetValue(0);
}

// The next login may stay in the scene or load another: the pass waits for any load (Initialize holds back while one
// runs), and then goes over the scene that the player is in, as the end of a load would.
void StoryManager::OnLoginChanged() {
  const Ptr<DataSyncManager> sync = DataSyncManager::Instance();
  if (!m_ResumeAtNextLogin || !sync || !sync->LoginSuccess()) return;
  m_ResumeAtNextLogin = false;
  m_WaitInitialized = m_InitializePending = m_ResumeAfterRelogin = true;
  RetryInitialize();
}

void StoryManager::OnTaskContainerAdd(Tid, Ptr<List<Task>> tasks) {
  std::vector<Subscription>& subscriptions = m_TaskListSubscriptions[tasks.Get()];
  subscriptions.clear();
  subscriptions.push_back(tasks->OnGenericItemAdd.Subscribe(
      this, [this](Ptr<Object>, const int32_t&, const Ref<Task>& task) { OnTaskAdd(task); }));
  subscriptions.push_back(tasks->OnGenericItemDeleted.Subscribe(
      this, [this](Ptr<Object>, const int32_t&, const Ref<Task>& task) { OnTaskDeleted(task); }));
  std::vector<Ref<Task>> all;
  for (const Ref<Task>& task : *tasks) all.push_back(task);
  for (auto it = all.rbegin(); it != all.rend(); ++it) OnTaskAdd(*it);
}

void StoryManager::OnTaskContainerDeleted(Tid, Ptr<List<Task>> tasks) {
  m_TaskListSubscriptions.erase(tasks.Get());
  std::vector<Ref<Task>> all;
  for (const Ref<Task>& task : *tasks) all.push_back(task);
  for (auto it = all.rbegin(); it != all.rend(); ++it) OnTaskDeleted(*it);
}

void StoryManager::OnTaskAdd(Ptr<Task> task) {
  if (m_TaskChangeCallbackMap.contains(task.Get())) return;
  OnTaskStateChange(task, task->GetState());
  const Weak<Task> weak = task;
  m_TaskChangeCallbackMap[task.Get()] = task->Members().State->OnValueChanged.Subscribe(
      this, [this, weak](Ptr<Object>, const TaskState&, const TaskState& state) {
        if (const Ptr<Task> changed = weak) OnTaskStateChange(changed, state);
      });
}

void StoryManager::OnTaskDeleted(Ptr<Task> task) { m_TaskChangeCallbackMap.erase(task.Get()); }

void StoryManager::OnTaskStateChange(Ptr<Task> task, TaskState state) {
  std::vector<TaskWait>* waits = m_TaskWaitingMap.Find(task->Tid());
  if (!waits) return;
  std::vector<Ref<StoryPoint>> released;
  for (size_t i = waits->size(); i-- > 0;) {
    if (!Contains((*waits)[i].state, state)) continue;
    if (const Ptr<StoryPoint> point = (*waits)[i].point) released.push_back(point);
    waits->erase(waits->begin() + static_cast<ptrdiff_t>(i));
  }
  for (const Ref<StoryPoint>& point : released) {
    point->SetWaitTaskId(0);
    Resume(point);
  }
}

void StoryManager::OnTalkAdd(Tid, Ptr<List<Int64>> talks) {
  m_TalkListSubscriptions[talks.Get()] = talks->OnGenericItemAdd.Subscribe(
      this, [this](Ptr<Object>, const int32_t&, const Ref<Int64>& talk) { OnTalkItemAdd(talk->Value()); });
  std::vector<Ref<Int64>> all;
  for (const Ref<Int64>& talk : *talks) all.push_back(talk);
  for (auto it = all.rbegin(); it != all.rend(); ++it) OnTalkItemAdd((*it)->Value());
}

void StoryManager::OnTalkItemAdd(Tid talkId) {
  if (auto* callbacks = m_TalkWaitingCallbackMap.Find(talkId)) {
    while (!callbacks->empty()) {
      const auto callback = callbacks->front();
      callbacks->erase(callbacks->begin());
      if (callback) callback(talkId);
      callbacks = m_TalkWaitingCallbackMap.Find(talkId);
      if (!callbacks) break;
    }
  }
  while (auto* points = m_TalkWaitingMap.Find(talkId)) {
    if (points->empty()) break;
    const Ptr<StoryPoint> point = points->front();
    points->erase(points->begin());
    if (!point) continue;
    point->SetWaitTalkId(0);
    Resume(point);
  }
}

void StoryManager::Resume(Ptr<StoryPoint> storyPoint) {
  if (storyPoint->IsRunning()) {
    storyPoint->Over();
  } else {
    DoStoryPoint(storyPoint);
  }
}

void StoryManager::DoStoryPoint(Ptr<StoryPoint> storyPoint) {
  if (!storyPoint) return;
  if (Is<StoryPointBlackMaskBegin>(storyPoint) || Is<StoryPointBlackMask>(storyPoint)) {
    const Sequence* own = GetStoryPoints(storyPoint);
    if (const Sequences* sequences = s_StoryPointsMap.Find(storyPoint->TaskId())) {
      for (const Sequence& sequence : *sequences) {
        if (&sequence == own) continue;
        const bool running = std::ranges::any_of(sequence, [](const Ref<StoryPoint>& point) {
          return point->IsRunning() && (Is<StoryPointBlackMaskBegin>(point) || Is<StoryPointBlackMask>(point) ||
                                        Is<StoryPointBlackMaskEnd>(point));
        });
        if (!running) continue;
        Ptr<StoryPoint> end;
        for (const Ref<StoryPoint>& point : sequence) {
          if (Is<StoryPointBlackMaskEnd>(point)) end = point;
        }
        // A run without an end point cannot be waited for; the point goes ahead.
        if (!end) break;
        const Weak<StoryPoint> waiting = storyPoint;
        end->DoInOver(storyPoint, [this, waiting] {
          const Ptr<StoryPoint> point = waiting;
          if (!point || point->IsRunning() || point->IsOver()) return;
          RoutineUtility::DelayOneFrame(
              this,
              [this, waiting] {
                const Ptr<StoryPoint> again = waiting;
                if (again && !again->IsRunning() && !again->IsOver()) DoStoryPoint(again);
              },
              "StoryManager.DoStoryPoint");
        });
        return;
      }
    }
  }
  if ((!Is<StoryPointTaskState>(storyPoint) && GetIndex(storyPoint) >= 1) ||
      Is<StoryPointTaskStoragePoint>(storyPoint) || Is<StoryPointTaskChild>(storyPoint) || storyPoint->SceneId() == 0) {
    storyPoint->Do();
    return;
  }
  if (Is<StoryPointNpcTransform>(storyPoint) || Is<StoryPointNpcPassivityTalkState>(storyPoint) ||
      Is<StoryPointNpcFollowState>(storyPoint)) {
    storyPoint->Do();
    return;
  }
  const std::string path = ScenePath(storyPoint->SceneId());
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  if (scenes && scenes->GetPlayer() && AssetManager::CurrentScene() == path) {
    storyPoint->Do();
    return;
  }
  storyPoint->SetWaitSceneId(storyPoint->SceneId());
  const Weak<StoryPoint> waiting = storyPoint;
  WaitScene(path, [waiting] {
    if (const Ptr<StoryPoint> point = waiting) {
      point->SetWaitSceneId(0);
      point->Do();
    }
  });
}

void StoryManager::Over(Ptr<StoryPoint> storyPoint) {
  if (const Ptr<StoryPoint> next = GetNext(storyPoint)) DoStoryPoint(next);
}

void StoryManager::WaitTalk(Tid talkId, Ptr<StoryPoint> storyPoint) {
  const Ptr<TalkManager> talks = TalkManager::Instance();
  if (talks && talks->IsTalked(talkId)) {
    Resume(storyPoint);
    return;
  }
  std::vector<Weak<StoryPoint>>& points = m_TalkWaitingMap[talkId];
  storyPoint->SetWaitTalkId(talkId);
  if (std::ranges::none_of(points, [&](const Weak<StoryPoint>& point) { return point.Is(storyPoint.Get()); })) {
    points.push_back(storyPoint);
  }
}

void StoryManager::WaitTalk(Tid talkId, std::function<void(Tid)> callback) {
  const Ptr<TalkManager> talks = TalkManager::Instance();
  if (talks && talks->IsTalked(talkId)) {
    if (callback) callback(talkId);
    return;
  }
  m_TalkWaitingCallbackMap[talkId].push_back(std::move(callback));
}

bool StoryManager::CheckTask(Tid taskId, const States& state) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  const Ref<Task> task = tasks ? tasks->GetTask(taskId) : nullptr;
  if (state.empty()) return !task;
  return task && Contains(state, task->GetState());
}

void StoryManager::WaitTask(Tid taskId, const States& state, Ptr<StoryPoint> storyPoint) {
  if (CheckTask(taskId, state)) {
    Resume(storyPoint);
    return;
  }
  if (state.empty()) return;
  storyPoint->SetWaitTaskId(taskId);
  std::vector<TaskWait>& waits = m_TaskWaitingMap[taskId];
  for (const TaskWait& wait : waits) {
    if (wait.point.Is(storyPoint.Get()) && wait.state.size() == state.size() &&
        std::ranges::all_of(state, [&](TaskState one) { return Contains(wait.state, one); })) {
      return;
    }
  }
  waits.push_back({storyPoint, state});
}

void StoryManager::WaitScene(const std::string& scenePath, std::function<void()> callback) {
  m_WaitSceneList[scenePath].push_back(std::move(callback));
}

void StoryManager::ReleaseSceneWaits(const std::string& scenePath) {
  const auto* waiting = m_WaitSceneList.Find(scenePath);
  if (!waiting) return;
  // A wait is forgotten once it has run: when one throws, it and those after it are still there for the scene's next
  // load, and those before it do not run again. A wait that a callback registers meanwhile is not among them, and
  // stays.
  const auto taken = *waiting;
  size_t ran = 0;
  const auto forgetRan = [&] {
    if (auto* callbacks = m_WaitSceneList.Find(scenePath)) {
      callbacks->erase(callbacks->begin(), callbacks->begin() + std::min(ran, callbacks->size()));
    }
  };
  try {
    for (const auto& callback : taken) {
      if (callback) callback();
      ++ran;
    }
  } catch (...) {
    forgetRan();
    throw;
  }
  forgetRan();
}

bool StoryManager::DisplayHeldBack() const {
  const Ptr<BlackMaskManager> mask = BlackMaskManager::Instance();
  const Ptr<DRTaskNotice> notice = DRTaskNotice::Instance();
  return (mask && mask->Running()) || (notice && notice->State()) || TalkController::IsShowing();
}

void StoryManager::CheckPrevent(std::function<void()> callback, bool ignore) {
  if (!Prevented() && !DisplayHeldBack()) {
    if (callback) callback();
    return;
  }
  const int32_t scene = SceneManager::CurrentScene();
  auto step = std::make_shared<std::function<void()>>();
  *step = [this, callback, ignore, scene, step] {
    const bool wait = Prevented() || (!ignore && (SceneManager::CurrentScene() != scene || DisplayHeldBack()));
    if (wait) {
      RoutineUtility::EndOfFrameNextRun(this, [step] { (*step)(); }, "StoryManager.CheckPrevent");
      return;
    }
    // The routine ends here; the closure holds itself only while it waits.
    const auto keep = std::move(*step);
    if (callback) callback();
  };
  RoutineUtility::EndOfFrameRun(this, [step] { (*step)(); }, "StoryManager.CheckPrevent");
}

void StoryManager::DoTalk(Tid talkId) {
  const Ptr<binding::DPStorageForInt64> provider = talkIdProvider;
  if (!provider) return;
  if (TalkController::IsShowing()) {
    // Asked while the window was waking, the talk may be the one that it shows by now: then it is handed over, and
    // asking on would open it again once the player has closed it.
    if (TalkController::Instance()->GetCurrentTalk() == talkId) return;
    RoutineUtility::DelayOneFrame(this, [this, talkId] { DoTalk(talkId); }, "StoryManager.DoTalk");
    return;
  }
  for (const Ptr<Form>& form : FormManager::AllForms()) {
    if (form->Layer() / FormManager::LAYER_CAPACITY == FormManager::DefaultLayer / FormManager::LAYER_CAPACITY &&
        form->IsVisible()) {
      RoutineUtility::DelayOneFrame(this, [this, talkId] { DoTalk(talkId); }, "StoryManager.DoTalk");
      return;
    }
  }
  const Ptr<Int64> value = Cast<Int64>(provider->Value());
  value->SetValue(0);
  value->SetValue(talkId);
  RoutineUtility::EndOfFrameRun(this, [this, talkId] { FollowTalk(talkId); }, "StoryManager.DoTalk");
}

// Until the window shows the talk: asked again while its controller sleeps, and from the start when it shows another.
// A window that has woken without a line yet sets it later, on a busy machine after the end of this frame: it is
// followed another frame.
void StoryManager::FollowTalk(Tid talkId) {
  const Ptr<TalkController> controller = TalkController::Instance();
  if (!controller) return;
  if (!controller->IsRunning()) {
    const Ptr<binding::DPStorageForInt64> provider = talkIdProvider;
    if (const Ptr<Int64> value = provider ? Cast<Int64>(provider->Value()) : nullptr) {
      value->SetValue(0);
      value->SetValue(talkId);
    }
    RoutineUtility::EndOfFrameNextRun(this, [this, talkId] { FollowTalk(talkId); }, "StoryManager.DoTalk");
    return;
  }
  const Ptr<binding::DPStorageForInt64> shown = controller->currentTalkIdStorage;
  const Ptr<Int64> current = shown ? Cast<Int64>(shown->Value()) : nullptr;
  if (current && current->Value() == 0) {
    RoutineUtility::EndOfFrameNextRun(this, [this, talkId] { FollowTalk(talkId); }, "StoryManager.DoTalk");
    return;
  }
  if (current && current->Value() != talkId) DoTalk(talkId);
}

}  // namespace project
