#pragma once

#include "project/common.h"

namespace project {

/// The error text that waits for the error dialog. Main thread.
// TODO(base): make this the scene component that passes `_text` to the dialog's storage providers each frame.
class ErrorHandler {
 public:
  /// The last text before the next frame wins; an empty one shows nothing.
  static void ShowError(std::string text) { _text = std::move(text); }

  static inline std::string _text;
};

}  // namespace project
