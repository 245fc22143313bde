/*
 * Derives the progress of world books, answer-book pages and story areas from the tables and the
 * current task states, then keeps it up to date from events. Each singleton's Derive sorts entries
 * into finished lists and into maps keyed by the task or item they wait for; a handler later takes
 * out the entries of one key, moves them over and announces them. Task handlers are attached only
 * while something waits and are detached once their maps run empty. The state is static, so
 * Release has to clear it before another Derive appends to it.
 */
#include "project/singletons/task_books/books.h"

#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/books.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/story.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

DESCRIBE(WorldBookManager, "Project.Singletons");
DESCRIBE(AnswerBook, "Project.Singletons");
DESCRIBE(StoryBook, "Project.Singletons");

namespace {

bool ContainsTid(const auto& tids, Tid tid) { return std::ranges::find(tids, tid) != tids.end(); }

}  // namespace

StateSingletonCore::Preconditions WorldBookManager::Ready() const {
  return {&ready::Loaded<WorldBookTable>, &ready::Loaded<CollectionBookAdditionalInfoTable>,
          &ready::Loaded<CollectionBookPageAdditionalInfoTable>};
}

// Reads the collected pages but not the unlocked list, so Derive must collect the pages before it
// asks. An unknown book, or one with an unsupported unlock type, counts as locked.
bool WorldBookManager::IsBookUnlock(Tid bookTid) {
  const auto book = WorldBookTable::Get(bookTid);
  if (!book) return false;
  if (book->unlock_type == WorldBookUnlockTypeCode::UNLOCK_BY_TASK) {
    return book->condition == 0 || TaskCounts(TaskCounting::AtOver, book->condition);
  }
  if (book->unlock_type != WorldBookUnlockTypeCode::UNLOCK_BY_COLLECTION) {
    Log::Error("书本{0}的解锁方式{1}不支持", bookTid, book->unlock_type);
    return false;
  }
  // A collection book without an additional-info row opens as soon as one book that has such a row
  // is open. The recursion goes one level deep: the books it asks about have the row, so they
  // never reach this loop.
  if (!CollectionBookAdditionalInfoTable::Get(bookTid)) {
    for (const CollectionBookAdditionalInfoTable& collection : CollectionBookAdditionalInfoTable::Get()) {
      if (IsBookUnlock(collection.tid)) return true;
    }
    return false;
  }
  return std::ranges::any_of(
      book->pages, [](Tid page) { return CollectionBookPageAdditionalInfoTable::Get(page) && IsCollected(page); });
}

// The page enters the set before the books are checked, since IsCollected reads that set.
// Completed books are announced before the page itself. While Derive collects pages the book list
// is still empty, so only page events fire then and Derive finds the complete books itself.
void WorldBookManager::Collect(Tid pageTid) {
  m_CollectedPageTidList.push_back(pageTid);
  m_CollectedPages.Add(pageTid);
  // Runs from the back so that an erase shifts only entries already visited: with three books,
  // erasing index 1 moves the old index 2, which is done, and index 0 is still next.
  for (auto index = std::ssize(m_CollectingBookTidList) - 1; index >= 0; --index) {
    const Tid book = m_CollectingBookTidList[index];
    const auto row = WorldBookTable::Get(book);
    if (!row || !std::ranges::all_of(row->pages, &IsCollected)) continue;
    m_CollectingBookTidList.erase(m_CollectingBookTidList.begin() + index);
    m_CompletedColleBookTidList.push_back(book);
    OnColleBookCompleted(book);
  }
  OnCollePageCollected(pageTid);
}

void WorldBookManager::Derive() {
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  // Pages whose item is held are collected now. The others wait under their item, which several
  // pages may share; without a resource manager every page waits.
  for (const CollectionBookPageAdditionalInfoTable& page : CollectionBookPageAdditionalInfoTable::Get()) {
    if (resources && resources->HasResource(page.collection_item)) {
      Collect(page.tid);
    } else {
      m_CollectingPageTidMap[page.collection_item].push_back(page.tid);
    }
  }
  // Unlocking and completeness are sorted separately: one collected page can unlock a collection
  // book that stays in the collecting list until the rest arrive. Unlocks found here raise no
  // OnBookUnlocked; listeners learn from OnInitialized that the lists are filled.
  for (const WorldBookTable& book : WorldBookTable::Get()) {
    if (IsBookUnlock(book.tid)) {
      m_UnlockedBookTidList.push_back(book.tid);
    } else if (book.unlock_type == WorldBookUnlockTypeCode::UNLOCK_BY_TASK) {
      // The condition is never 0 here, since IsBookUnlock already counts such a book as unlocked.
      m_LockingBookTaskTidListMap[book.condition].push_back(book.tid);
    } else if (book.unlock_type == WorldBookUnlockTypeCode::UNLOCK_BY_COLLECTION) {
      m_LockingBookTidListRes.push_back(book.tid);
    }
    if (book.unlock_type != WorldBookUnlockTypeCode::UNLOCK_BY_COLLECTION) continue;
    // all_of holds for an empty range, so a collection book without pages is complete at once.
    if (std::ranges::all_of(book.pages, &IsCollected)) {
      m_CompletedColleBookTidList.push_back(book.tid);
      OnColleBookCompleted(book.tid);
    } else {
      m_CollectingBookTidList.push_back(book.tid);
    }
  }
  if (!m_LockingBookTaskTidListMap.Empty()) {
    TaskHandleAutoComplete::TaskCompleteEvent.AddUnique(&OnTaskCompleteChange);
    AttachToTaskStateChange(&OnTaskStateChange);
  }
  // Attached even when no page is waiting and kept until Release, unlike the task handlers.
  TaskHandleAutoComplete::ResourceAddEvent.AddUnique(&OnResourceAdd);
  Initialized = true;
  OnInitialized();
}

// Returns whether the task had books waiting, so the callers consider dropping the subscriptions
// only after a change to the map.
bool WorldBookManager::UnlockBookByTaskTid(Tid taskTid) {
  if (!m_LockingBookTaskTidListMap.Contains(taskTid)) return false;
  for (const Tid book : TakeFrom(m_LockingBookTaskTidListMap, taskTid)) {
    m_UnlockedBookTidList.push_back(book);
    OnBookUnlocked(book);
  }
  return true;
}

void WorldBookManager::DropTaskSubscriptions() {
  TaskHandleAutoComplete::TaskCompleteEvent.Remove(&OnTaskCompleteChange);
  DetachFromTaskStateChange(&OnTaskStateChange);
}

void WorldBookManager::OnTaskCompleteChange(Ptr<Task> task) {
  const auto row = TaskTable::Get(task->Tid());
  // Other task types are left to OnTaskStateChange. A condition task that later reaches Over finds
  // its key already taken, so its books are not announced twice.
  if (!row || row->type != TaskTypeCode::CONDITION) return;
  if (UnlockBookByTaskTid(task->Tid()) && m_LockingBookTaskTidListMap.Empty()) DropTaskSubscriptions();
}

void WorldBookManager::OnTaskStateChange(Ptr<Task> task, TaskState, TaskState newState) {
  if (newState != TaskState::Over) return;
  if (UnlockBookByTaskTid(task->Tid()) && m_LockingBookTaskTidListMap.Empty()) DropTaskSubscriptions();
}

// Pages are collected before books are unlocked, so OnBookUnlocked handlers already see the new
// page. An item that fills the sole page of a locked collection book raises OnColleBookCompleted,
// OnCollePageCollected and then OnBookUnlocked.
void WorldBookManager::OnResourceAdd(Tid containerTid, Ptr<Resource> resource) {
  if (containerTid != ResourceContainerCode::COLLECTION_BOOK) return;
  const Tid tid = resource->Tid();
  for (const Tid page : TakeFrom(m_CollectingPageTidMap, tid)) Collect(page);
  bool collectionBookUnlocked = false;
  for (auto index = std::ssize(m_LockingBookTidListRes) - 1; index >= 0; --index) {
    const Tid book = m_LockingBookTidListRes[index];
    const auto row = WorldBookTable::Get(book);
    // Only the arriving item is compared, as one collected page is enough to open a book.
    const bool unlocks = row && std::ranges::any_of(row->pages, [tid](Tid page) {
                           const auto pageRow = CollectionBookPageAdditionalInfoTable::Get(page);
                           return pageRow && pageRow->collection_item == tid;
                         });
    if (!unlocks) continue;
    m_LockingBookTidListRes.erase(m_LockingBookTidListRes.begin() + index);
    m_UnlockedBookTidList.push_back(book);
    OnBookUnlocked(book);
    collectionBookUnlocked |= static_cast<bool>(CollectionBookAdditionalInfoTable::Get(book));
  }
  // COLLE_BOOK opens along with a book that has an additional-info row, the live counterpart of
  // the loop in IsBookUnlock. It may have left the locked list before this point, hence the
  // search.
  if (!collectionBookUnlocked) return;
  const auto colleBook = std::ranges::find(m_LockingBookTidListRes, WorldBookCode::COLLE_BOOK);
  if (colleBook == m_LockingBookTidListRes.end()) return;
  m_LockingBookTidListRes.erase(colleBook);
  m_UnlockedBookTidList.push_back(WorldBookCode::COLLE_BOOK);
  OnBookUnlocked(WorldBookCode::COLLE_BOOK);
}

// OnShutdown is raised last, so its handlers find Initialized false and the lists empty.
void WorldBookManager::Release() {
  Initialized = false;
  m_LockingBookTaskTidListMap.Clear();
  m_CollectingPageTidMap.Clear();
  for (auto* list : {&m_UnlockedBookTidList, &m_LockingBookTidListRes, &m_CollectingBookTidList,
                     &m_CompletedColleBookTidList, &m_CollectedPageTidList}) {
    list->clear();
  }
  m_CollectedPages.Clear();
  DropTaskSubscriptions();
  TaskHandleAutoComplete::ResourceAddEvent.Remove(&OnResourceAdd);
  OnShutdown();
}

StateSingletonCore::Preconditions AnswerBook::Ready() const {
  return {&ready::Tasks, &ready::Loaded<WorldBookTable>, &ready::Loaded<CollectionBookAdditionalInfoTable>,
          &ready::Loaded<CollectionBookPageAdditionalInfoTable>};
}

// A page without a WorldBookPageTable row is skipped, so it is neither unlocked nor waiting. For
// pages that are already unlocked the guide-bonus events can fire from here, but OnPageUnlocked
// does not.
void AnswerBook::Derive() {
  for (const AnswerBookPageAdditionalInfoTable& row : AnswerBookPageAdditionalInfoTable::Get()) {
    const auto page = WorldBookPageTable::Get(row.tid);
    if (!page) continue;
    if (TaskCounts(TaskCounting::AtOver, page->condition)) {
      m_UnlockedPageTidList.push_back(row.tid);
      ProcessPageGuideTask(row.tid, row.onboarding_task);
    } else {
      m_TaskLockingPageListMap[page->condition].push_back(row.tid);
    }
  }
  if (!m_TaskLockingPageListMap.Empty()) AttachToTaskStateChange(&OnTaskStateChangedForUnlock);
}

// Sorts one unlocked page by its onboarding task. Over is tested before Complete, so a claimed
// bonus is not offered again, and it returns early because a claimed page has no further change to
// listen for.
void AnswerBook::ProcessPageGuideTask(Tid pageTid, Tid onboardingTask) {
  if (TaskCounts(TaskCounting::AtOver, onboardingTask)) {
    m_GuideBonusClaimedPageList.Add(pageTid);
    OnPageGuideBonusClaimed(pageTid);
    return;
  }
  if (TaskCounts(TaskCounting::AtComplete, onboardingTask)) {
    m_GuideTaskPageListMapForNoOver[onboardingTask].push_back(pageTid);
    m_GuideBonusAvailablePageList.Add(pageTid);
    OnPageGuideBonusAvailable(pageTid);
  } else {
    m_GuideTaskPageListMapForNoComplete[onboardingTask].push_back(pageTid);
  }
  // This runs once per unlocked page, so the flag keeps the handler from being attached again for
  // each of them.
  if (!m_GuideTaskListenStat) {
    AttachToTaskStateChange(&OnTaskStateChangedForGuide);
    m_GuideTaskListenStat = true;
  }
}

void AnswerBook::OnTaskStateChangedForUnlock(Ptr<Task> task, TaskState, TaskState newState) {
  if (newState != TaskState::Over) return;
  if (!m_TaskLockingPageListMap.Contains(task->Tid())) return;
  for (const Tid page : TakeFrom(m_TaskLockingPageListMap, task->Tid())) {
    m_UnlockedPageTidList.push_back(page);
    const auto row = AnswerBookPageAdditionalInfoTable::Get(page);
    if (!row) continue;
    // The bonus is sorted before the unlock is announced, so an OnPageUnlocked handler can already
    // ask IsPageGuideBonusAvailable.
    ProcessPageGuideTask(page, row->onboarding_task);
    OnPageUnlocked(page);
  }
  if (m_TaskLockingPageListMap.Empty()) DetachFromTaskStateChange(&OnTaskStateChangedForUnlock);
}

void AnswerBook::OnTaskStateChangedForGuide(Ptr<Task> task, TaskState, TaskState newState) {
  const Tid taskTid = task->Tid();
  if (newState == TaskState::Complete) {
    if (!m_GuideTaskPageListMapForNoComplete.Contains(taskTid)) return;
    const std::vector<Tid> pages = TakeFrom(m_GuideTaskPageListMapForNoComplete, taskTid);
    std::vector<Tid>& available = m_GuideTaskPageListMapForNoOver[taskTid];
    for (const Tid page : pages) {
      available.push_back(page);
      m_GuideBonusAvailablePageList.Add(page);
      OnPageGuideBonusAvailable(page);
    }
    EndTest();
  } else if (newState == TaskState::Over) {
    bool found = false;
    // Both maps are searched because a task may reach Over with no Complete seen here. Its pages
    // then go from the first map straight to claimed, without an available event.
    for (auto* map : {&m_GuideTaskPageListMapForNoComplete, &m_GuideTaskPageListMapForNoOver}) {
      if (!map->Contains(taskTid)) continue;
      found = true;
      for (const Tid page : TakeFrom(*map, taskTid)) {
        m_GuideBonusAvailablePageList.Remove(page);
        m_GuideBonusClaimedPageList.Add(page);
        OnPageGuideBonusClaimed(page);
      }
    }
    if (found) EndTest();
  }
}

// Stops listening once no page waits for Complete or Over. Clearing the flag lets
// ProcessPageGuideTask attach the handler again when a later page unlocks with an unfinished
// onboarding task.
void AnswerBook::EndTest() {
  if (!m_GuideTaskPageListMapForNoComplete.Empty() || !m_GuideTaskPageListMapForNoOver.Empty()) return;
  DetachFromTaskStateChange(&OnTaskStateChangedForGuide);
  m_GuideTaskListenStat = false;
}

void AnswerBook::Release() {
  m_TaskLockingPageListMap.Clear();
  m_GuideTaskPageListMapForNoComplete.Clear();
  m_GuideTaskPageListMapForNoOver.Clear();
  m_UnlockedPageTidList.clear();
  m_GuideBonusAvailablePageList.Clear();
  m_GuideBonusClaimedPageList.Clear();
  DetachFromTaskStateChange(&OnTaskStateChangedForUnlock);
  DetachFromTaskStateChange(&OnTaskStateChangedForGuide);
  // Left true, the flag would make the next Derive skip attaching the guide handler.
  m_GuideTaskListenStat = false;
}

// Reports only additions from now on. Claims already in the list are not announced here, so both
// paths in Derive deal with those themselves.
void StoryBook::Follow(Ptr<List<Int64>> claimed) {
  m_CompletedSeaAreaList = claimed;
  s_CompletedSeaAreaAdd = claimed->OnGenericItemAdd.Subscribe(
      [](Ptr<Object>, const int32_t&, const Ref<Int64>& area) { OnCompletedSeaAreaAdd(ValueOf(area)); });
}

void StoryBook::Derive() {
  using Prop = logic::DynamicPropertyCode;
  // Without a story-book entity no list is followed, and the area loop below treats every area as
  // unclaimed.
  if (const Ref<Entity> book = FirstEntityOf(EntityCodeCode::STORY_BOOK)) {
    const Ref<PropertyMap> properties = book->DynamicPropertyMap();
    if (const Ref<Object> list = properties->GetItem(Prop::STORY_BOOK_COMPLETED_SEA_AREA_LIST)) {
      if (const Ref<List<Int64>> claimed = As<List<Int64>>(list)) {
        Follow(claimed);
      } else {
        LogWrongPropertyClass(Prop::STORY_BOOK_COMPLETED_SEA_AREA_LIST, TypeOf<List<Int64>>(), list);
      }
    } else {
      // Claims made before the list exists are announced when it arrives.
      s_ClaimedListWait.Start(properties, Prop::STORY_BOOK_COMPLETED_SEA_AREA_LIST, [](Ptr<List<Int64>> claimed) {
        // Areas were sorted without these claims, so each one goes through the handler for later
        // additions, which also takes it off the available list.
        for (const Ref<Int64>& area : claimed) OnCompletedSeaAreaAdd(ValueOf(area));
        Follow(claimed);
      });
    }
  }
  for (const StoryBookStoryTable& story : StoryBookStoryTable::Get()) {
    // A story with no unlock task is neither counted as completed nor waited for.
    if (story.unlock_task == 0) continue;
    if (TaskCounts(TaskCounting::AtOver, story.unlock_task)) {
      m_CompletedStoryList.Add(story.tid);
    } else {
      m_CompleteTaskStoryTidListMap[story.unlock_task].push_back(story.tid);
    }
  }
  OrderedSet<Tid> claimed;
  if (m_CompletedSeaAreaList) {
    for (const Ref<Int64>& area : m_CompletedSeaAreaList) claimed.Add(ValueOf(area));
  }
  // Has to follow the story loop, because IsStoryCompleted reads the set filled there. A claimed
  // area goes into neither list, and an area without stories counts as complete.
  for (const StoryBookSeaAreaInfoTable& area : StoryBookSeaAreaInfoTable::Get()) {
    if (claimed.Contains(area.tid)) continue;
    const bool complete = std::ranges::all_of(area.stories, &IsStoryCompleted);
    (complete ? m_SeaAreaListForRewardAvailable : m_SeaAreaListForUnCompleted).push_back(area.tid);
  }
  if (!m_CompleteTaskStoryTidListMap.Empty()) AttachToTaskStateChange(&OnTaskStateChanged);
}

void StoryBook::OnTaskStateChanged(Ptr<Task> task, TaskState, TaskState newState) {
  if (newState != TaskState::Over) return;
  if (!m_CompleteTaskStoryTidListMap.Contains(task->Tid())) return;
  for (const Tid record : TakeFrom(m_CompleteTaskStoryTidListMap, task->Tid())) {
    m_CompletedStoryList.Add(record);
    OnRecordCompleted(record);
  }
  if (m_CompleteTaskStoryTidListMap.Empty()) DetachFromTaskStateChange(&OnTaskStateChanged);
}

// Expects the record to be in m_CompletedStoryList already. If one task completes stories 1 and 2
// of an area, the call for 1 leaves the area where it is, since 2 is not in the set yet, and the
// call for 2 makes the reward available. Area events come before OnStoryCompleted.
void StoryBook::OnRecordCompleted(Tid recordTid) {
  for (auto index = std::ssize(m_SeaAreaListForUnCompleted) - 1; index >= 0; --index) {
    const Tid area = m_SeaAreaListForUnCompleted[index];
    const auto row = StoryBookSeaAreaInfoTable::Get(area);
    if (!row || !ContainsTid(row->stories, recordTid) || !std::ranges::all_of(row->stories, &IsStoryCompleted)) {
      continue;
    }
    m_SeaAreaListForUnCompleted.erase(m_SeaAreaListForUnCompleted.begin() + index);
    m_SeaAreaListForRewardAvailable.push_back(area);
    OnSeaAreaRewardAvailable(area);
  }
  OnStoryCompleted(recordTid);
}

// The claim is announced even when the area was not in the available list, in which case the erase
// does nothing.
void StoryBook::OnCompletedSeaAreaAdd(Tid areaTid) {
  std::erase(m_SeaAreaListForRewardAvailable, areaTid);
  OnSeaAreaRewardClaimed(areaTid);
}

void StoryBook::Release() {
  DetachFromTaskStateChange(&OnTaskStateChanged);
  // A wait left running could still call Follow after the state below has been cleared.
  s_ClaimedListWait.Stop();
  s_CompletedSeaAreaAdd = {};
  m_CompletedSeaAreaList = nullptr;
  m_CompletedStoryList.Clear();
  m_CompleteTaskStoryTidListMap.Clear();
  m_SeaAreaListForUnCompleted.clear();
  m_SeaAreaListForRewardAvailable.clear();
}

}  // namespace project
