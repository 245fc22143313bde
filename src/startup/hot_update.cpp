#include "startup/hot_update.h"

#include "base/text/text.h"
#include "engine/device/device.h"
#include "engine/device/preferences.h"
#include "engine/sdk/web_request.h"
#include "startup/startup.h"
#include "startup/startup_files.h"

namespace startup {

DESCRIBE(HotUpdate, "").Field(FIELD(hotUpdateUrl));

constinit Event<> HotUpdate::CheckingUpdateOver;
constinit Event<> HotUpdate::DownloadVersionsFailure;
constinit Event<> HotUpdate::DownloadFilesFailure;

int64_t HotUpdate::GetDownloadSize() {
  return s_Instance && s_Instance->m_CheckUpdate ? s_Instance->m_CheckUpdate->DownloadSize() : 0;
}

void HotUpdate::DownloadVersionsAsync() {
  if (s_Instance && !s_Instance->m_DownloadVersionsState) s_Instance->StartCheck();
}

Ref<PackageDownload> HotUpdate::DownloadAsync() {
  return s_Instance && s_Instance->m_CheckUpdate ? s_Instance->StartDownload() : nullptr;
}

void HotUpdate::OnFirstFrame() {
  s_Instance = this;
  if (hotUpdateUrl.empty() || !Startup::SupperHotUpdate()) return Settle();
  StartRoutine(ReadBuiltInVersion());
}

Routine HotUpdate::ReadBuiltInVersion() {
  const Ref<WebRequest> request = WebRequest::Get(FileUrl(Device::ContentFolder() / VersionFile::kName));
  co_await Wait::For(request, "the built-in version file");

  VersionFile versions;  // without entries it stands for build 1
  const std::string_view text = WithoutBom(request->Response().body);
  if (!IsBlank(text)) Guarded([&] { versions = VersionFile::Parse(text); });
  m_HotUpdateUrl = hotUpdateUrl + Format("{0}/{1}_{2}.json", Device::Platform(), "versions", BuildNumber(versions));
  DownloadVersionsAsync();
}

void HotUpdate::StartCheck() {
  AssetPackage::SetOffline(false);
  const bool switchedOff = Preferences::GetInt("HotUpdate") >= 1;
  if (switchedOff) return Settle();

  m_DownloadVersionsState = true;
  m_DownloadVersionsFailure = false;
  const Ref<UpdateCheck> check = AssetPackage::CheckForUpdate(m_HotUpdateUrl);
  check->Then({this, [this, check = Weak<UpdateCheck>(check)] { OnVersionsUpdate(check); }});
  DownloadVersionsFailure.Raise();
}

void HotUpdate::OnVersionsUpdate(Ref<UpdateCheck> operation) {
  m_DownloadVersionsState = false;
  if (operation->Failed()) {
    m_DownloadVersionsFailure = true;
    return DownloadVersionsFailure.Raise();
  }
  if (operation->DownloadSize() < 1) return Settle();
  m_CheckUpdate = operation;
  CheckingUpdateOver.Raise();
}

Ref<PackageDownload> HotUpdate::StartDownload() {
  m_DownloadFilesFailure = false;
  AssetPackage::SetDownloadAddress(hotUpdateUrl);
  if (!m_DownloadFiles) m_DownloadFiles = m_CheckUpdate->Download();
  m_DownloadFiles->OnCompleted.AddUnique(this, &Self::DownloadCompleted);
  m_DownloadFiles->Retry();
  DownloadFilesFailure.Raise();
  return m_DownloadFiles;
}

void HotUpdate::DownloadCompleted() {
  if (!m_DownloadFiles->Failed()) return Settle();
  m_DownloadFilesFailure = true;
  DownloadFilesFailure.Raise();
}

void HotUpdate::Settle() {
  m_CheckingUpdate = false;
  CheckingUpdateOver.Raise();
}

}  // namespace startup
