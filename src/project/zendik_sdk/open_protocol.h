#pragma once

#include "binding/base/data_consumer.h"
#include "project/common.h"

namespace project {

/// The user agreement: accepting it starts the store's SDK and the analytics, now and on every later start. Main
/// thread.
class DROpenProtocolForZendikSdk : public DataRenderer {
  REFLECTED(DROpenProtocolForZendikSdk);

 public:
  /// The device preference that keeps the acceptance.
  static constexpr std::string_view kOpenKey = "DROpenProtocolForZendikSdk.Open";

  /// Set once the agreement is accepted in this process.
  static inline bool ProtocolConfirmed = false;
  /// Once a process, when the SDKs have started.
  static inline Event<> OnProtocolConfirmed;

  /// The agreement was accepted on this device.
  static bool IsProtocolConfirmed();
  /// Starts the SDKs when the agreement was accepted before.
  static void Open();
  /// The acceptance. Only the first in a process does anything.
  static void OnConfirmProtocol();

  void Initialize() override { Open(); }
  void Execute() override { OnConfirmProtocol(); }
};

/// A feedback control, which does nothing yet.
class DROpenFeedbackForZendikSdk : public DataRenderer {
  REFLECTED(DROpenFeedbackForZendikSdk);

 public:
  void Execute() override {}
};

}  // namespace project
