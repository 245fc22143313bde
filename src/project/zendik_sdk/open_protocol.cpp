#include "project/zendik_sdk/open_protocol.h"

#include "engine/device/preferences.h"
#include "project/zendik_sdk/initializer/initializer_for_zendik_sdk.h"
#include "rules/zendik_sdk/initializer_for_zendik_sdk.h"

namespace project {

bool DROpenProtocolForZendikSdk::IsProtocolConfirmed() { return Preferences::GetInt(kOpenKey, 0) != 0; }

void DROpenProtocolForZendikSdk::Open() {
  if (IsProtocolConfirmed()) OnConfirmProtocol();
}

void DROpenProtocolForZendikSdk::OnConfirmProtocol() {
  if (ProtocolConfirmed) return;
  ProtocolConfirmed = true;
  Log::Info("SDK: 用户同意协议");
  Preferences::SetInt(kOpenKey, 1);
  zendik_sdk::InitializerForZendikSdk::Initialize();
  InitializerForZendikSdk::Initialize();
  OnProtocolConfirmed.Raise();
  Preferences::Save();
}

DESCRIBE(DROpenProtocolForZendikSdk, "Project.Tarnwick.DataProvider");
DESCRIBE(DROpenFeedbackForZendikSdk, "Project.Tarnwick.DataProvider");

}  // namespace project
