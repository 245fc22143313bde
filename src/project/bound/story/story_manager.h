// Runs the scripted story: the points built from the story table, their waits and their order.
#pragma once

#include <atomic>
#include <stop_token>

#include "binding/provider/storage/storage.h"
#include "engine/scene/component.h"
#include "orvanta/task/task.h"
#include "project/base/held_back.h"
#include "project/bound/story/story_point.h"
#include "project/scene/story_load_over.h"

namespace project {

/// One in a scene. Loading (InitializeOnLoad) happens on the table preload thread; everything else on the main thread.
class StoryManager : public Component, public HeldBack<StoryManager> {
  REFLECTED(StoryManager);

 public:
  using Sequence = std::vector<Ref<StoryPoint>>;
  using Sequences = std::vector<Sequence>;
  using States = std::vector<TaskState>;

  /// A kind of point: its dotted name, its description (whose fields the parameters set) and its factory.
  struct Kind {
    const TypeInfo& (*type)();
    Ref<StoryPoint> (*make)(Tid taskId, Tid sceneId);
  };
  static std::span<const Kind> Kinds();
  /// Whether a point of the kind stands in the scene that its "scene" parameter names, rather than in its task's; one
  /// that names none cannot be built, and ends the load.
  static bool TakesOwnScene(const TypeInfo& type);

  /// Waits for the singletons and the story's tables, then builds every point. Once, on the preload thread; a stop
  /// ends the wait, and then nothing is built.
  static void InitializeOnLoad(std::stop_token stop = {});
  /// Builds the map from the story table and publishes it, also when the build stops at a node that cannot be read
  /// (logged): the rows before that one are kept.
  static void LoadStory();
  /// Throws at the first node that cannot be read, leaving the rows before it in the map.
  static void CreateStoryPoints();
  /// Whether loading has ended; the map is complete after that, and changes only on the main thread (DropRuns).
  static bool LoadOver() { return s_LoadOver.load(std::memory_order_acquire); }
  /// Story row (the owning task) -> its sequences. Read only once LoadOver.
  static const OrderedMap<Tid, Sequences>& GetStoryPoints() { return s_StoryPointsMap; }
  /// The first sequence of the point's row that holds it; null when none does.
  static const Sequence* GetStoryPoints(Ptr<StoryPoint> storyPoint);
  static int32_t GetIndex(Ptr<StoryPoint> storyPoint);
  static Ptr<StoryPoint> GetFront(Ptr<StoryPoint> storyPoint);
  static Ptr<StoryPoint> GetNext(Ptr<StoryPoint> storyPoint);
  /// Forgets what loading built, for a fresh start.
  static void ResetStory();

  /// What GetNpcTransformTaskId found on its way back through a sequence.
  struct NpcTaskLookup {
    Weak<StoryPoint> talkTask;        ///< a StoryPointTalkTask
    Weak<StoryPoint> taskState;       ///< a StoryPointTaskState
    Weak<StoryPoint> blackMaskBegin;  ///< a StoryPointBlackMaskBegin
  };
  /// The task that governs an NPC point of a sequence of the row `taskId`.
  static Tid GetNpcTransformTaskId(Tid taskId, const Sequence& storyPoints, Ptr<StoryPoint> npcTransform,
                                   NpcTaskLookup& found);

  /// The registered manager; a destroyed one counts as absent.
  static Ptr<StoryManager> Instance() { return s_Instance; }

  /// Runs the point now or lets it wait for its scene or for another sequence's black-mask run.
  void DoStoryPoint(Ptr<StoryPoint> storyPoint);
  /// A point has finished: the next one of its sequence starts.
  void Over(Ptr<StoryPoint> storyPoint);
  void WaitTalk(Tid talkId, Ptr<StoryPoint> storyPoint);
  void WaitTalk(Tid talkId, std::function<void(Tid)> callback);
  void WaitTask(Tid taskId, const States& state, Ptr<StoryPoint> storyPoint);
  /// With no states: whether the task does not exist. Else whether it is in one of them.
  static bool CheckTask(Tid taskId, const States& state);
  void WaitScene(const std::string& scenePath, std::function<void()> callback);
  /// Calls back once nothing holds the story's display back; with `ignore`, once no live member of the prevent list
  /// does.
  void CheckPrevent(std::function<void()> callback, bool ignore);
  /// Hands a story talk to the dialogue window, retrying until it can.
  void DoTalk(Tid talkId);

  /// The resume pass after login; it waits frame by frame until the game is ready.
  void Initialize();
  /// On a fresh start: forgets every run and wait, with fresh points, and makes the resume pass again at the next
  /// login.
  void DropRuns();
  bool Initialized() const { return m_Initialized; }
  /// The scene-load pass: releases scene waits, starts the scene's sequences, applies scene states, places characters.
  void OnLoadSceneCompleted();
  /// The part of the pass that needs the player sprite, in the current scene.
  void ScenePass(Ptr<Component> player);
  /// Runs the callbacks waiting for the scene at that path, forgetting each once it has run.
  void ReleaseSceneWaits(const std::string& scenePath);

  /// The scene whose load the manager handled last.
  static int32_t LoadOverScene() { return StoryLoadOver::Scene(); }
  static inline Event<>& OnLoadOver = StoryLoadOver::OnLoadOver;

  /// The storage through which a story talk reaches the dialogue window; may be absent.
  Weak<binding::DPStorageForInt64> talkIdProvider;

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  void FollowTalk(Tid talkId);
  void OnLoginChanged();
  /// Tries the resume pass again next frame, whether or not the manager's object is shown; once a frame at most.
  void RetryInitialize();
  struct TaskWait {
    Weak<StoryPoint> point;
    States state;
  };

  void Resume(Ptr<StoryPoint> storyPoint);
  bool DisplayHeldBack() const;
  void OnTaskContainerAdd(Tid tid, Ptr<List<Task>> tasks);
  void OnTaskContainerDeleted(Tid tid, Ptr<List<Task>> tasks);
  void OnTaskAdd(Ptr<Task> task);
  void OnTaskDeleted(Ptr<Task> task);
  void OnTaskStateChange(Ptr<Task> task, TaskState state);
  void OnTalkAdd(Tid startTalkId, Ptr<List<Int64>> talks);
  void OnTalkItemAdd(Tid talkId);
  void ResumeSequence(Tid rowTask, const Sequence& sequence);
  void CatchUp(Tid rowTask, const Sequence& sequence);
  bool TalkIsInTalkMap(Tid talkId);

  static inline Weak<StoryManager> s_Instance;
  static inline std::atomic<bool> s_LoadOver = false;
  static inline OrderedMap<Tid, Sequences> s_StoryPointsMap;

  std::vector<Subscription> m_Subscriptions;
  std::unordered_map<const List<Task>*, std::vector<Subscription>> m_TaskListSubscriptions;
  std::unordered_map<const List<Int64>*, Subscription> m_TalkListSubscriptions;
  std::unordered_map<const Task*, Subscription> m_TaskChangeCallbackMap;
  OrderedMap<Tid, std::vector<TaskWait>> m_TaskWaitingMap;
  OrderedMap<Tid, std::vector<Weak<StoryPoint>>> m_TalkWaitingMap;
  OrderedMap<Tid, std::vector<std::function<void(Tid)>>> m_TalkWaitingCallbackMap;
  OrderedMap<std::string, std::vector<std::function<void()>>> m_WaitSceneList;
  bool m_Initialized = false;
  bool m_WaitInitialized = false;
  /// A resume pass is wanted; the next frame's try makes it once the game is ready.
  bool m_InitializePending = false;
  bool m_InitializeQueued = false;
  bool m_ResumeAtNextLogin = false;
  bool m_ResumeAfterRelogin = false;
};

}  // namespace project
