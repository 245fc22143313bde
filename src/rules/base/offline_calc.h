// Whether the game is replaying what fell due while the player was away, for those that stand above the scheduler.
#pragma once

#include "rules/common.h"

namespace rules {

/// The scheduler tells its state through this. Any thread.
class OfflineCalc {
 public:
  struct Source {
    /// A scheduler runs, so the state is its own.
    bool (*scheduled)() = nullptr;
    bool (*replaying)() = nullptr;
  };

  /// Set once, as the program loads.
  static void SetSource(Source source) { s_Source = source; }
  static bool Scheduled() { return s_Source.scheduled && s_Source.scheduled(); }
  static bool Replaying() { return s_Source.replaying && s_Source.replaying(); }

  /// False when no replay is owed, or when the owed one is settled. On the thread of the change.
  [[clang::no_destroy]] static inline Event<bool> StateChanged;

 private:
  static inline Source s_Source{nullptr, nullptr};
};

}  // namespace rules
