#pragma once

#include "orvanta/data_structure/list.h"
#include "project/singletons/state_singleton.h"

namespace project {

/// Which world books are unlocked, which collection pages are collected and which collection books are complete. A
/// condition task unlocks its books at its completion, any other at Over.
class WorldBookManager : public StateSingletonOf<WorldBookManager> {
  REFLECTED(WorldBookManager);

 public:
  static inline Event<Tid> OnBookUnlocked;
  static inline Event<Tid> OnColleBookCompleted;
  static inline Event<Tid> OnCollePageCollected;
  static inline Event<> OnInitialized;
  static inline Event<> OnShutdown;
  static inline bool Initialized = false;

  /// In the order they became so.
  static const std::vector<Tid>& UnlockedBookTidList() { return m_UnlockedBookTidList; }
  static const std::vector<Tid>& CompletedColleBookTidList() { return m_CompletedColleBookTidList; }
  static const std::vector<Tid>& CollectedPageTidList() { return m_CollectedPageTidList; }
  /// From the tables, the tasks and the collected pages.
  static bool IsBookUnlock(Tid bookTid);

 protected:
  Preconditions Ready() const override;
  void Derive() override;
  void Release() override;

 private:
  static bool IsCollected(Tid pageTid) { return m_CollectedPages.Contains(pageTid); }
  static void Collect(Tid pageTid);
  static bool UnlockBookByTaskTid(Tid taskTid);
  static void OnTaskCompleteChange(Ptr<Task> task);
  static void OnTaskStateChange(Ptr<Task> task, TaskState oldState, TaskState newState);
  static void OnResourceAdd(Tid containerTid, Ptr<Resource> resource);
  static void DropTaskSubscriptions();

  static inline std::vector<Tid> m_UnlockedBookTidList;
  static inline std::vector<Tid> m_LockingBookTidListRes;
  static inline OrderedMap<Tid, std::vector<Tid>> m_LockingBookTaskTidListMap;
  static inline std::vector<Tid> m_CollectingBookTidList;
  static inline std::vector<Tid> m_CompletedColleBookTidList;
  static inline std::vector<Tid> m_CollectedPageTidList;
  static inline OrderedSet<Tid> m_CollectedPages;
  static inline OrderedMap<Tid, std::vector<Tid>> m_CollectingPageTidMap;
};

/// The answer book's pages, unlocked when their condition task is Over, and their guide bonuses: available while the
/// onboarding task is Complete, claimed at Over.
class AnswerBook : public StateSingletonOf<AnswerBook> {
  REFLECTED(AnswerBook);

 public:
  static inline Event<Tid> OnPageUnlocked;
  static inline Event<Tid> OnPageGuideBonusAvailable;
  static inline Event<Tid> OnPageGuideBonusClaimed;

  static const std::vector<Tid>& UnlockedPageTidList() { return m_UnlockedPageTidList; }
  static bool IsPageGuideBonusAvailable(Tid pageTid) { return m_GuideBonusAvailablePageList.Contains(pageTid); }
  static bool IsPageGuideBonusClaimed(Tid pageTid) { return m_GuideBonusClaimedPageList.Contains(pageTid); }

 protected:
  Preconditions Ready() const override;
  void Derive() override;
  void Release() override;

 private:
  static void ProcessPageGuideTask(Tid pageTid, Tid onboardingTask);
  static void OnTaskStateChangedForUnlock(Ptr<Task> task, TaskState oldState, TaskState newState);
  static void OnTaskStateChangedForGuide(Ptr<Task> task, TaskState oldState, TaskState newState);
  static void EndTest();

  static inline std::vector<Tid> m_UnlockedPageTidList;
  static inline OrderedMap<Tid, std::vector<Tid>> m_TaskLockingPageListMap;
  static inline bool m_GuideTaskListenStat = false;
  static inline OrderedMap<Tid, std::vector<Tid>> m_GuideTaskPageListMapForNoComplete;
  static inline OrderedMap<Tid, std::vector<Tid>> m_GuideTaskPageListMapForNoOver;
  static inline OrderedSet<Tid> m_GuideBonusAvailablePageList;
  static inline OrderedSet<Tid> m_GuideBonusClaimedPageList;
};

/// Which story records are completed (their task is Over), and which sea areas have their reward out of reach,
/// available or claimed (listed by the story-book entity).
class StoryBook : public StateSingletonOf<StoryBook> {
  REFLECTED(StoryBook);

 public:
  static inline Event<Tid> OnSeaAreaRewardAvailable;
  static inline Event<Tid> OnSeaAreaRewardClaimed;
  static inline Event<Tid> OnStoryCompleted;

  static const OrderedSet<Tid>& CompletedStoryList() { return m_CompletedStoryList; }
  static const std::vector<Tid>& SeaAreaListForUnCompleted() { return m_SeaAreaListForUnCompleted; }
  static const std::vector<Tid>& SeaAreaListForRewardAvailable() { return m_SeaAreaListForRewardAvailable; }
  static bool IsStoryCompleted(Tid storyTid) { return m_CompletedStoryList.Contains(storyTid); }

 protected:
  Preconditions Ready() const override { return {&ready::Tasks}; }
  void Derive() override;
  void Release() override;

 private:
  static void OnTaskStateChanged(Ptr<Task> task, TaskState oldState, TaskState newState);
  static void OnRecordCompleted(Tid recordTid);
  static void Follow(Ptr<List<Int64>> claimed);
  static void OnCompletedSeaAreaAdd(Tid areaTid);

  static inline Ref<List<Int64>> m_CompletedSeaAreaList;
  static inline PropertyWait<List<Int64>> s_ClaimedListWait;
  static inline Subscription s_CompletedSeaAreaAdd;
  static inline OrderedSet<Tid> m_CompletedStoryList;
  static inline OrderedMap<Tid, std::vector<Tid>> m_CompleteTaskStoryTidListMap;
  static inline std::vector<Tid> m_SeaAreaListForUnCompleted;
  static inline std::vector<Tid> m_SeaAreaListForRewardAvailable;
};

}  // namespace project
