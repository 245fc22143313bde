// Any code on the main thread can put a text in front of the player, without knowing the screen that shows it.
#pragma once

#include "rules/common.h"

namespace rules {

/// The texts that wait for a screen: ErrorHandler and TipHandler pass them to the storage that a screen is bound to.
/// Of several within a frame, the last wins; an empty one shows nothing. Main thread.
class PendingTexts {
 public:
  static void ShowError(std::string text) { error = std::move(text); }
  static void ShowTip(std::string text) { tip = std::move(text); }

  static inline std::string error;
  static inline std::string tip;
};

}  // namespace rules
