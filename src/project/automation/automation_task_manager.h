#pragma once

#include "project/common.h"

namespace project {

// TODO(automation): this is the scheduler, and its state is the global property G_OFFLINE_CALCULATION_STATE.
class AutomationTaskManager {
 public:
  /// Whether work that fell due while the player was away is being replayed. Any thread.
  static bool OfflineCalcState() { return s_OfflineCalcState; }
  static void SetOfflineCalcState(bool replaying) {
    if (s_OfflineCalcState.exchange(replaying) != replaying) OnOfflineCalcStateChanged(replaying);
  }

  /// On the thread that has changed it.
  static inline Event<bool> OnOfflineCalcStateChanged;

 private:
  static inline std::atomic<bool> s_OfflineCalcState = false;
};

}  // namespace project
