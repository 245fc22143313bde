// The kinds of story points. The story table names them by their dotted names; their parameters are their fields.
#pragma once

#include "project/bound/story/story_point.h"
#include "project/effect/black_mask.h"

namespace project {

/// What every kind says first: its description and the constructor that the story loader calls.
#define STORY_POINT(Kind, Base) \
  REFLECTED(Kind);              \
                                \
 public:                        \
  Kind(Tid taskId, Tid sceneId) : Base(taskId, sceneId) {}

// Tasks and talks.

/// Holds the sequence until its task is over.
class StoryPointTaskChild : public StoryPoint {
  STORY_POINT(StoryPointTaskChild, StoryPoint)
  int64_t taskId = 0;
  void Do() override;
};
/// The same, for a storage-point task.
class StoryPointTaskStoragePoint : public StoryPoint {
  STORY_POINT(StoryPointTaskStoragePoint, StoryPoint)
  int64_t taskId = 0;
  void Do() override;
};

/// The kinds that move a task on and finish once it has got there.
class StoryPointTaskChange : public StoryPoint {
  REFLECTED(StoryPointTaskChange);

 public:
  using StoryPoint::StoryPoint;
  int64_t taskId = 0;
  void Do() override;

 protected:
  virtual bool IsDone() = 0;
  virtual void Request(Callback<void(bool)> callback) = 0;
  virtual bool Succeeded() = 0;
  virtual std::string_view ErrorText() const = 0;
  void OnResult(bool success);
};
class StoryPointTaskStart : public StoryPointTaskChange {
  STORY_POINT(StoryPointTaskStart, StoryPointTaskChange)
  bool IsDone() override;
  void Request(Callback<void(bool)> callback) override;
  bool Succeeded() override;
  std::string_view ErrorText() const override { return "开始任务失败: {0}, {1}!"; }
};
class StoryPointTaskComplete : public StoryPointTaskChange {
  STORY_POINT(StoryPointTaskComplete, StoryPointTaskChange)
  bool IsDone() override;
  void Request(Callback<void(bool)> callback) override;
  bool Succeeded() override { return IsDone(); }
  std::string_view ErrorText() const override { return "完成任务失败: {0}, {1}!"; }
};
class StoryPointTaskCompleteForExcel : public StoryPointTaskComplete {
  STORY_POINT(StoryPointTaskCompleteForExcel, StoryPointTaskComplete)
};
class StoryPointTaskCompleteInput : public StoryPointTaskChange {
  STORY_POINT(StoryPointTaskCompleteInput, StoryPointTaskChange)
  bool IsDone() override;
  void Request(Callback<void(bool)> callback) override;
  bool Succeeded() override;
  std::string_view ErrorText() const override { return "完成任务投入失败: {0}, {1}!"; }
};

/// Waits until a task is in a state and the player is in the point's scene.
class StoryPointTaskState : public StoryPoint {
  STORY_POINT(StoryPointTaskState, StoryPoint)
  enum class TaskState : int32_t { NotStart, Start, Over };
  TaskState taskState = TaskState::NotStart;
  int64_t scene = 0;
  bool doInOver = true;
  void Do() override;
  /// The states that `taskState` stands for; none for NotStart. Throws for a value out of range.
  std::vector<orvanta::TaskState> WantedStates() const;
  /// The task that the point tests: the own task of a task-child point before it, else the story's.
  Tid TestedTask();
};

/// Over when its talk is over.
class StoryPointTalk : public StoryPoint {
  STORY_POINT(StoryPointTalk, StoryPoint)
  int64_t talkId = 0;
  void Do() override;
};
class StoryPointTalkChildBegin : public StoryPoint {
  STORY_POINT(StoryPointTalkChildBegin, StoryPoint)
  void Do() override;
};
/// A marker that the resume pass asks where a sequence stands.
class StoryPointTalkTask : public StoryPoint {
  STORY_POINT(StoryPointTalkTask, StoryPoint)
  enum class TaskState : int32_t { NotStart, Complete, Start };
  TaskState taskState = TaskState::NotStart;
  void Do() override;
  bool CheckTask(Tid taskId) const;
};

// The black mask.

class StoryPointBlackMask : public StoryPoint, public IBlackMaskTrigger {
  STORY_POINT(StoryPointBlackMask, StoryPoint)
  int64_t taskId = 0;
  void Do() override;
  void OnBlackMaskOver() override {}
  bool HasBegin() const { return m_HasBegin; }
  void SetHasBegin(bool hasBegin) { m_HasBegin = hasBegin; }
  bool CanOver() const { return m_CanOver; }
  /// Finishes the point now if it runs; else lets its Do finish it at once.
  void DoOver();
  /// Completes the mark task, then runs `callback`.
  void BlackOver(std::function<void()> callback);

 private:
  bool m_HasBegin = false;
  bool m_CanOver = false;
};
class StoryPointBlackMaskBegin : public StoryPoint, public IBlackMaskTrigger {
  STORY_POINT(StoryPointBlackMaskBegin, StoryPoint)
  void Do() override;
  void OnBlackMaskOver() override {}

 private:
  void OnTalkEnd();
  void FadeFirst(Tid talkId);
  void AfterFadeIn(Tid talkId);
  bool Start(Tid talkId);
  Weak<StoryPointBlackMask> m_BlackMask;
};
class StoryPointBlackMaskEnd : public StoryPoint {
  STORY_POINT(StoryPointBlackMaskEnd, StoryPoint)
  void Do() override;

 private:
  void Release(Ptr<StoryPointBlackMask> front, Ptr<StoryPointBlackMask> next);
};

// Forms, variables and waiting.

class StoryPointFormOpen : public StoryPoint {
  STORY_POINT(StoryPointFormOpen, StoryPoint)
  std::string formTemplate;
  void Do() override;
};
class StoryPointFormClose : public StoryPoint {
  STORY_POINT(StoryPointFormClose, StoryPoint)
  std::string formName;
  void Do() override;
};
class StoryPointFormWaitOpen : public StoryPoint, public StoryPoint::IWait {
  STORY_POINT(StoryPointFormWaitOpen, StoryPoint)
  std::string formTemplate;
  void Do() override;
};
class StoryPointFormWaitAllPopupFormClose : public StoryPoint, public StoryPoint::IWait {
  STORY_POINT(StoryPointFormWaitAllPopupFormClose, StoryPoint)
  void Do() override;
  /// Whether a pop-up form is showing.
  static bool HasPopupForm();
};
class StoryPointGlobalVariableBool : public StoryPoint {
  STORY_POINT(StoryPointGlobalVariableBool, StoryPoint)
  int64_t variableId = 0;
  bool value = false;
  void Do() override;
};
class StoryPointMainFormVisible : public StoryPoint, public StoryPoint::IWait {
  STORY_POINT(StoryPointMainFormVisible, StoryPoint)
  bool visible = false;
  void Do() override;
};
class StoryPointWait : public StoryPoint, public StoryPoint::IWait {
  STORY_POINT(StoryPointWait, StoryPoint)
  uint32_t time = 0;
  void Do() override;
};

// Animators.

/// What animator points drive: a component beside an animation state machine.
class IStoryAnimatorParameter {
 public:
  virtual ~IStoryAnimatorParameter() = default;
  virtual void SetParameter(const std::string& parameterName, bool parameterValue, bool rebind) = 0;
  virtual bool IsState(int32_t layerIndex, const std::string& stateName) = 0;
};

/// Fires a trigger on its components; over at once, and goes on applying to components that register later.
class StoryPointAnimatorParameter : public StoryPoint {
  STORY_POINT(StoryPointAnimatorParameter, StoryPoint)
  std::string animatorAsset;
  std::string parameterName;
  void Do() override;
  virtual void Execute(bool force);
  void SetComponent(Ptr<Component> component);
  void DelComponent(Ptr<Component> component);

 protected:
  /// The value to set, and the tag of a repeated pass.
  virtual bool Value() const { return false; }
  void Apply(bool force, bool forBool);

 private:
  bool m_DoState = false;
  OrderedMap<Weak<Component>, bool> m_AnimatorParameter;
};
class StoryPointAnimatorParameterForBool : public StoryPointAnimatorParameter {
  STORY_POINT(StoryPointAnimatorParameterForBool, StoryPointAnimatorParameter)
  bool parameterValue = false;
  void Execute(bool force) override;

 protected:
  bool Value() const override { return parameterValue; }
};
/// Over once one of its components is in the named state; until then it applies the earlier parameter points again.
class StoryPointAnimatorStateAssert : public StoryPoint, public StoryPoint::IWait {
  STORY_POINT(StoryPointAnimatorStateAssert, StoryPoint)
  std::string animatorAsset;
  int32_t layerIndex = 0;
  std::string stateName;
  void Do() override;
  void SetComponent(Ptr<Component> component);
  void DelComponent(Ptr<Component> component);

 private:
  std::vector<Weak<Component>> m_AnimatorParameterList;
};

// Timelines.

class StoryPlayableDirectorPlay;

/// Plays the timeline bound to its key; over at once when an end point follows, else when the timeline stops.
class StoryPointTimeline : public StoryPoint {
  STORY_POINT(StoryPointTimeline, StoryPoint)
  std::string playableDirector;
  void Do() override;
  void SetComponent(Ptr<StoryPlayableDirectorPlay> directorPlay);
  bool HasTimeline() const { return static_cast<bool>(m_DirectorPlay); }
  void Stop();

 private:
  Weak<StoryPlayableDirectorPlay> m_DirectorPlay;
};
/// Where the story waits for the timeline before it to end.
class StoryPointTimelineEnd : public StoryPoint, public StoryPoint::IWait {
  STORY_POINT(StoryPointTimelineEnd, StoryPoint)
  void Do() override;
};
class StoryPointTimelineStop : public StoryPoint {
  STORY_POINT(StoryPointTimelineStop, StoryPoint)
  void Do() override;
};

// Non-player characters.

class SpriteAlive;
class SpriteBase;

/// Places, shows or hides a character as the scene's placement objects say for the story's current step.
class StoryPointNpcTransform : public StoryPoint {
  STORY_POINT(StoryPointNpcTransform, StoryPoint)
  /// A placement as it was applied, kept for a sprite that registers later in the same scene.
  struct NpcState {
    RECORD(NpcState);

   public:
    Weak<StoryPointNpcTransform> npcTransform;
    bool show = false;
    bool modify = false;
    Vec3 position;
    Vec3 localScale;
  };

  int64_t npc = 0;
  int64_t scene = 0;
  void Do() override;
  void Execute(Ptr<SpriteAlive> targetSprite, bool show, bool modify, Vec3 position, Vec3 localScale);
  void AddNpc(bool show, bool modify, Vec3 position, Vec3 localScale);
  /// Follows sprite registrations and scene loads, once at start-up.
  static void InitializeOnLoad();
  static void ResetNpcTransforms() { s_NpcTransformMap = {}; }
  /// The placement last applied or recorded for the character; null for none.
  static const NpcState* GetNpcState(Tid npc) { return s_NpcTransformMap.Find(npc); }

 private:
  static void OnSpriteAdd(Ptr<SpriteBase> sprite);
  static inline OrderedMap<Tid, NpcState> s_NpcTransformMap;
  static inline Subscription s_SpriteAdd, s_SceneChange;
};

/// Switches whether a character follows the player.
class StoryPointNpcFollowState : public StoryPoint {
  STORY_POINT(StoryPointNpcFollowState, StoryPoint)
  int64_t npc = 0;
  int64_t scene = 0;
  bool state = true;
  void Do() override;
};

/// Switches a character's talk bubble and the trigger that opens it.
class StoryPointNpcPassivityTalkState : public StoryPoint {
  STORY_POINT(StoryPointNpcPassivityTalkState, StoryPoint)
  int64_t npc = 0;
  int64_t scene = 0;
  bool state = true;
  void Do() override;
};

/// The sprites of the current scene that stand for the character, as the NPC points find them.
std::vector<Ptr<SpriteAlive>> FindNpcSprites(Tid npc, Tid scene);
/// Whether the current scene is the scene row's.
bool InScene(Tid scene);

// Scene states.

/// What a scene-state point switches: a component that applies a named state to its target.
class IStorySceneState {
 public:
  virtual ~IStorySceneState() = default;
  virtual void SetState(bool state) = 0;
};

/// Sets the scene-state components registered under "task.name" to `state`.
class StoryPointSceneState : public StoryPoint {
  STORY_POINT(StoryPointSceneState, StoryPoint)
  std::string name;
  bool state = false;
  void Do() override;
  /// Set by the scene-load pass, which then applies the state itself.
  bool WaitState() const { return m_WaitState; }
  void SetWaitState(bool waitState) { m_WaitState = waitState; }
  /// "task.name", the key that components register under.
  std::string Key() const;
  void SetComponent(Ptr<Component> sceneState);
  void DelComponent(Ptr<Component> sceneState);
  void DoState(Ptr<Component> sceneState);
  /// Component -> (its object, its priority there), for the scene-load pass.
  const OrderedMap<Weak<Component>, std::pair<Weak<SceneObject>, int32_t>>& PriorityMap() const { return priorityMap; }

 private:
  bool m_WaitState = false;
  OrderedMap<Weak<Component>, std::pair<Weak<SceneObject>, int32_t>> priorityMap;
  std::vector<Weak<Component>> m_SceneState;
};

#undef STORY_POINT

/// Puts a black-mask point on the prevent lists of the guide, the story, the task notice and the resource tip.
enum StoryPreventLists { kGuideAndStory = 1, kNoticeAndTip = 2, kAllPreventLists = 3 };
void AddToPreventLists(Ptr<RefCounted> point, int lists);
void RemoveFromPreventLists(Ptr<RefCounted> point, int lists);

}  // namespace project
