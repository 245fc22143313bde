#pragma once

#include "project/singletons/state_singleton.h"

namespace project {

/// Follows each story chapter's chain of main tasks and names its running task. A task counts when CalcTaskState says
/// it is Over.
class ChapterTask : public StateSingletonOf<ChapterTask> {
  REFLECTED(ChapterTask);

 public:
  /// A chapter that waited for its start task has seen it appear.
  static inline Event<Tid> OnChapterStarted;
  /// A chapter has no running task left, or its start task was first seen Over.
  static inline Event<Tid> OnChapterCompleted;
  /// (running task tid, 0 when the chapter ended; tid of the task whose change moved it; chapter tid)
  static inline Event<Tid, Tid, Tid> OnChapterRunningTaskChanged;

  static inline bool Initialized = false;

  /// One a running chapter, in the order they started running. Derives first if that has not happened yet.
  static std::vector<Tid> GetRunningChapterTides();
  /// The chapter's main tasks in walking order; none without a row or a main task. Cached.
  static const std::vector<Tid>* GetChapterTaskTidList(Tid chapterTid);
  /// 0 when the chapter runs no task.
  static Tid GetChapterRunningTaskTid(Tid chapterTid);
  static bool IsChapterRunning(Tid chapterTid);
  /// False while it waits for its start task.
  static bool IsChapterComplete(Tid chapterTid);
  static bool IsRunningTask(Tid taskTid);
  /// The first task from `startIndex` on that is not done, with its position; 0 and 0 without one.
  static Tid GetNextRunningTask(Tid chapterTid, int32_t& index, int32_t startIndex);

 protected:
  void Derive() override;
  void Release() override;

 private:
  struct Running {
    Tid chapterTid = 0;
    int32_t index = 0;
  };

  static void DeriveRunning();
  static void OnStartTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState);
  static void OnRunningTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState);
  static bool HasRunningEntry(Tid chapterTid);

  /// Chapter tid to its list; an entry holds none for a chapter without a main task.
  static inline OrderedMap<Tid, std::optional<std::vector<Tid>>> m_ChapterTaskTidListMap;
  /// First task to the chapter that waits for it.
  static inline OrderedMap<Tid, Tid> m_StartTaskMap;
  /// Running task to its chapter and position; none until the first derivation.
  static inline std::optional<OrderedMap<Tid, Running>> m_RunningTaskMap;
};

}  // namespace project
