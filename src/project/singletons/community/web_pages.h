// Outside web pages that a task offers: locked until the task is Complete, offered until it is Over, gone after. A page
// that is offered can be marked completed; the marks are kept on the device.
#pragma once

#include "project/singletons/state_singleton.h"

namespace project {

/// The part that knows no table: the device's list of completed pages.
class CompletedPages {
 public:
  explicit CompletedPages(std::string_view key) : m_Key(key) {}

  /// Read on first use; a missing or damaged text reads as empty, and the next write replaces it.
  std::vector<Tid>& List();
  /// Writes the list as a compact JSON array, and saves the preferences at once.
  void Write();
  /// The next use reads the device again.
  void Forget() { m_List.reset(); }

 private:
  std::string m_Key;
  std::optional<std::vector<Tid>> m_List;
};

/// The address of a page for the current language, else its default.
std::string AddressForLanguage(const std::string& defaultUrl, std::span<const std::string> languages,
                               std::span<const std::string> urls);

/// CommunityURL and Questionnaire. `T` gives `Row`, `kPrefsKey` and `TaskOf(row)`. Tasks count at Complete for the
/// offer and at Over for the end.
template <class T>
class WebPagesOf : public StateSingletonOf<T> {
 public:
  static inline Event<Tid> OnUnlocked, OnCompleted, OnOver;

  static bool IsLocking(Tid tid) { return Holds(m_LockingTaskMap, tid); }
  static bool IsUnlocked(Tid tid) { return Holds(m_UnlockTaskMap, tid); }
  static bool IsCompleted(Tid tid) {
    const std::vector<Tid>& completed = s_Completed.List();
    return std::ranges::find(completed, tid) != completed.end();
  }
  /// Only a page that is offered and not completed yet. What a handler throws is dropped.
  static void MarkCompleted(Tid tid) {
    if (!T::Row::Get(tid) || !IsUnlocked(tid) || IsCompleted(tid)) return;
    s_Completed.List().push_back(tid);
    s_Completed.Write();
    try {
      OnCompleted(tid);
    } catch (...) {
    }
  }
  /// Empty for a tid without a row.
  static std::string GetURL(Tid tid) {
    const auto row = T::Row::Get(tid);
    return row ? AddressForLanguage(row->default_url, row->url_language, row->multi_language_url) : std::string();
  }
  /// Some page's task is Complete or Over.
  static bool IsAnyUnlocked() {
    size_t locking = 0;
    for (const auto& [task, pages] : m_LockingTaskMap) locking += pages.size();
    size_t rows = 0;
    for ([[maybe_unused]] const auto& row : T::Row::Get()) ++rows;
    return locking < rows;
  }

 protected:
  StateSingletonCore::Preconditions Ready() const override { return {&ready::Tasks}; }

  void Derive() override {
    std::vector<Tid>& completed = s_Completed.List();
    const size_t before = completed.size();
    bool removed = std::erase_if(completed, [](Tid tid) { return !T::Row::Get(tid); }) > 0;
    for (const auto& row : T::Row::Get()) {
      const Tid task = T::TaskOf(row);
      if (TaskCounts(TaskCounting::AtOver, task)) {
        removed |= std::erase(completed, row.tid) > 0;
      } else if (!TaskCounts(TaskCounting::AtComplete, task)) {
        m_LockingTaskMap[task].push_back(row.tid);
        removed |= std::erase(completed, row.tid) > 0;
      } else {
        m_UnlockTaskMap[task].push_back(row.tid);
      }
    }
    if (removed || completed.size() != before) s_Completed.Write();
    if (!m_LockingTaskMap.Empty() || !m_UnlockTaskMap.Empty()) AttachToTaskStateChange(&OnTaskStateChanged);
  }

  void Release() override {
    DetachFromTaskStateChange(&OnTaskStateChanged);
    s_Completed.Forget();
    m_LockingTaskMap.Clear();
    m_UnlockTaskMap.Clear();
  }

 private:
  using PagesMap = OrderedMap<Tid, std::vector<Tid>>;

  static bool Holds(const PagesMap& map, Tid tid) {
    const auto row = T::Row::Get(tid);
    return row && map.Contains(T::TaskOf(*row));
  }

  /// A handler's error ends the announcements of that change, and is dropped.
  static void Announce(const Event<Tid>& event, const std::vector<Tid>& pages) {
    try {
      for (const Tid page : pages) event(page);
    } catch (...) {
    }
  }

  static void OnTaskStateChanged(Ptr<Task> task, TaskState, TaskState newState) {
    const Tid taskTid = task->Tid();
    if (newState == TaskState::Complete) {
      if (!m_LockingTaskMap.Contains(taskTid)) return;
      const std::vector<Tid> pages = TakeFrom(m_LockingTaskMap, taskTid);
      std::vector<Tid>& unlocked = m_UnlockTaskMap[taskTid];
      unlocked.insert(unlocked.end(), pages.begin(), pages.end());
      Announce(OnUnlocked, pages);
    } else if (newState == TaskState::Over) {
      PagesMap& map = m_UnlockTaskMap.Contains(taskTid) ? m_UnlockTaskMap : m_LockingTaskMap;
      if (!map.Contains(taskTid)) return;
      Announce(OnOver, TakeFrom(map, taskTid));
    } else {
      return;
    }
    if (m_LockingTaskMap.Empty() && m_UnlockTaskMap.Empty()) DetachFromTaskStateChange(&OnTaskStateChanged);
  }

  static inline PagesMap m_LockingTaskMap;
  static inline PagesMap m_UnlockTaskMap;
  static inline CompletedPages s_Completed{T::kPrefsKey};
};

}  // namespace project
