// One step of the scripted story that plays around a task.
#pragma once

#include "orvanta/task/task.h"
#include "project/common.h"

namespace project {

/// A point of a story sequence. Points are made from the story table once it has loaded, and made anew at a fresh
/// start; each one finishes at most once. Main thread.
class StoryPoint : public Reflected {
  REFLECTED(StoryPoint);

 public:
  /// Marks the kinds that run and then finish later on their own condition.
  class IWait {
   public:
    virtual ~IWait() = default;
  };

  StoryPoint(Tid taskId, Tid sceneId) : m_TaskId(taskId), m_SceneId(sceneId) {}

  /// The story-table row, which is the task that owns the story.
  Tid TaskId() const { return m_TaskId; }
  /// The scene in which the point is meant to run; 0 for any.
  Tid SceneId() const { return m_SceneId; }
  bool IsRunning() const { return m_IsRunning; }
  void SetIsRunning(bool running) { m_IsRunning = running; }
  bool IsOver() const { return m_IsOver; }
  /// Set on every point of a sequence that is replayed because its task is over already.
  bool IsDoOver() const { return m_IsDoOver; }
  void SetIsDoOver(bool doOver) { m_IsDoOver = doOver; }
  Tid WaitSceneId() const { return m_WaitSceneId; }
  void SetWaitSceneId(Tid id) { m_WaitSceneId = id; }
  Tid WaitTaskId() const { return m_WaitTaskId; }
  void SetWaitTaskId(Tid id) { m_WaitTaskId = id; }
  Tid WaitTalkId() const { return m_WaitTalkId; }
  void SetWaitTalkId(Tid id) { m_WaitTalkId = id; }
  /// Not over, and running or waiting for something.
  bool IsActive() const { return !m_IsOver && (m_IsRunning || m_WaitSceneId || m_WaitTaskId || m_WaitTalkId); }

  /// Runs the point; the base only marks it running.
  virtual void Do() { m_IsRunning = true; }
  /// Finishes a running point: the next point of its sequence starts, then what waited for this one runs.
  void Over();
  /// Runs `callback` when this point is over; one registration for each waiting point.
  void DoInOver(Ptr<StoryPoint> storyPoint, std::function<void()> callback);
  void WaitTalk(Tid talkId);
  void WaitTask(Tid taskId, std::vector<TaskState> state);

  /// Ends a point that is dropped: it tests false from now on, and what it asked to run later (a pass repeated each
  /// frame, a wait) is dropped at the next pass of its queue, with the reference that kept the point in memory.
  void End() { MarkDestroyed(); }

  /// "StoryPointTaskStart.Do" for the kind and the method.
  std::string Tag(std::string_view method) const;

 private:
  Tid m_TaskId = 0;
  Tid m_SceneId = 0;
  bool m_IsRunning = false;
  bool m_IsOver = false;
  bool m_IsDoOver = false;
  Tid m_WaitSceneId = 0;
  Tid m_WaitTaskId = 0;
  Tid m_WaitTalkId = 0;
  std::vector<std::pair<Weak<StoryPoint>, std::function<void()>>> m_CallbackList;
};

/// Editor marks for serialized fields; nothing reads them at run time.
class SceneStateAttribute {};
class StoryTaskAttribute {};

}  // namespace project
