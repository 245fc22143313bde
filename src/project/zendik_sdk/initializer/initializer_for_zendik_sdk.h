#pragma once

#include "orvanta/data_structure/reference.h"
#include "orvanta/task/task.h"
#include "project/common.h"

namespace project::zendik_sdk {

/// The player's profile that every analytics event carries: sent whole after each game login, then property by
/// property as its sources change. Nothing goes out before the agreement is accepted. Main thread.
class InitializerForZendikSdk {
 public:
  /// Whether the agreement's Initialize has run in this process.
  static inline bool m_Initialized = false;

  static void Initialize();
  /// After each game login, once its data is applied and the role uid is known. A source that the login data lacks
  /// counts 0 and is not followed.
  static void Login();

  // The followers.
  static void OnCounterChange(Ptr<Object> object, const int64_t& oldValue, const int64_t& value);
  static void OnCurrencyChange(Ptr<Object> object, const int64_t& oldValue, const int64_t& value);
  static void OnIslandChange(Ptr<Object> object, const int64_t& oldValue, const int64_t& value);
  static void OnDecorationAdd(Ptr<Object> object, const Reference& index, const Reference& value);
  static void OnDecorationDeleted(Ptr<Object> object, const Reference& index, const Reference& value);
  static void OnTaskCompleteChange(Ptr<Task> task);
  static void OnTaskStateChange(Ptr<Task> task, TaskState oldValue, TaskState value);

 private:
  /// Moves the top sea area or island area on when the task opened one.
  static void OnUnlockTask(int64_t taskTid);

  static inline int64_t m_SeaAreaTid = 0;
  static inline int64_t m_IslandAreaTid = 0;
  /// The unlock tasks of the island areas, and the unlock conditions of the sea areas, locked at the last login.
  static inline std::vector<int64_t> m_IslandAreaUnlockList;
  static inline std::vector<int64_t> m_SeaAreaUnlockList;
};

}  // namespace project::zendik_sdk
