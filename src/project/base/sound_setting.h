#pragma once

#include "project/common.h"

namespace project {

/// The player's volume and switch for each row of SoundSettingTable. Changes count at once, and outlive the process
/// once they are saved. Main thread.
class SoundSetting {
 public:
  /// 0 and false for a sound that has no value.
  static double GetVolume(Tid tid);
  static bool GetEnableState(Tid tid);
  /// These ignore a sound without a row. The volume is brought into the row's range.
  static void SetVolumeTemp(Tid tid, double volume);
  static void SetEnableStateTemp(Tid tid, bool state);

  /// Throws, and keeps the changes, while the table has not arrived.
  static void Save();
  /// Puts what was saved back into the preferences, after those have been cleared.
  static void RestoreToFile();
  /// Drops the values kept, the unsaved ones too: the next use reads the preferences again, as a new process does. The
  /// values last for the whole process otherwise, through every return to the login screen.
  static void Forget();

  static inline Event<Tid, double> OnVolumeChanged;
  static inline Event<Tid, bool> OnEnableStateChanged;
};

}  // namespace project
