#pragma once

#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "project/common.h"

namespace project {

/// The one waiting dialog. It must be active when its scene loads, and hides itself in its first frame. Main thread.
class LoadingDialog : public Component {
  REFLECTED(LoadingDialog);

 public:
  /// For at most that many seconds of game time. Without a dialog, it counts for one that comes within that time.
  static void Show(std::string text, float maxShowingTime = 30);
  static void Close() { SetShow(false); }
  static void ForceClose() { Close(); }
  static bool IsShown() { return s_DialogInstance && s_DialogInstance->Owner()->IsActive(); }
  static Ptr<LoadingDialog> DialogInstance() { return s_DialogInstance; }

  /// With the text; on opening, that is still the one from before.
  static inline Event<const std::string&> OnOpen, OnClose;

  Weak<DataRenderer> drText;
  Weak<DPStorageForString> storageForString;

 private:
  static void SetShow(bool show);

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnEnabled() override;
  void OnDisabled() override;

  static inline Weak<LoadingDialog> s_DialogInstance;
};

}  // namespace project
