#include "project/zendik_sdk/open_protocol.h"

#include "engine/device/preferences.h"
#include "project/base/error_handler.h"
#include "project/zendik_sdk/initializer/initializer_for_zendik_sdk.h"
#include "rules/zendik_sdk/initializer_for_zendik_sdk.h"

namespace project {

bool DROpenProtocolForZendikSdk::IsProtocolConfirmed() { return Preferences::GetInt(kOpenKey, 0) != 0; }

void DROpenProtocolForZendikSdk::Open() {
  if (IsProtocolConfirmed()) OnConfirmProtocol();
}

void DROpenProtocolForZendikSdk::OnConfirmProtocol() {
  if (ProtocolConfirmed) return;
  if (!IsProtocolConfirmed()) {
    // Kept before anything starts: an acceptance that is not on disk would be asked for again at the next start, and
    // a device that cannot write its folder cannot play either.
    Preferences::SetInt(kOpenKey, 1);
    try {
      Preferences::SaveNow();
    } catch (const FileError& failure) {
      Preferences::Delete(kOpenKey);
      return ErrorHandler::ShowUnsaved(failure);
    }
  }
  ProtocolConfirmed = true;
  Log::Info("SDK: 用户同意协议");
  zendik_sdk::InitializerForZendikSdk::Initialize();
  InitializerForZendikSdk::Initialize();
  OnProtocolConfirmed.Raise();
}

DESCRIBE(DROpenProtocolForZendikSdk, "Project.Tarnwick.DataProvider");
DESCRIBE(DROpenFeedbackForZendikSdk, "Project.Tarnwick.DataProvider");

}  // namespace project
