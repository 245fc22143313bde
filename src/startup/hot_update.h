#pragma once

#include "engine/assets/package.h"
#include "engine/scene/component.h"
#include "startup/common.h"

namespace startup {

/// Checks whether newer content is published, and downloads it when asked. In a build that contains its code, the check
/// is over in the component's first frame. The three Is queries are true while there is no component. Main thread.
class HotUpdate : public Component {
  REFLECTED(HotUpdate);

 public:
  /// Look at IsCheckingUpdate: while that is still true, GetDownloadSize bytes wait for DownloadAsync.
  static Event<> CheckingUpdateOver;
  /// The matching query has changed, either way.
  static Event<> DownloadVersionsFailure;
  static Event<> DownloadFilesFailure;

  /// The check is running or has failed, or what it found is not downloaded yet.
  static bool IsCheckingUpdate() { return !s_Instance || s_Instance->m_CheckingUpdate; }
  static bool IsDownloadVersionsFailure() { return !s_Instance || s_Instance->m_DownloadVersionsFailure; }
  static bool IsDownloadFilesFailure() { return !s_Instance || s_Instance->m_DownloadFilesFailure; }
  static int64_t GetDownloadSize();

  /// Starts or retries the check, unless one is running.
  static void DownloadVersionsAsync();
  /// Starts or resumes the download; none unless a check has found something.
  static Ref<PackageDownload> DownloadAsync();

  /// The site under which the content is published, with its final slash. Empty for no updates.
  std::string hotUpdateUrl;

 private:
  void OnFirstFrame() override;
  Routine ReadBuiltInVersion();
  void StartCheck();
  void OnVersionsUpdate(Ref<UpdateCheck> operation);
  Ref<PackageDownload> StartDownload();
  void DownloadCompleted();
  void Settle();

  static inline Weak<HotUpdate> s_Instance;

  /// Of the remote version file for this build.
  std::string m_HotUpdateUrl;
  /// A check is running.
  bool m_DownloadVersionsState = false;
  bool m_CheckingUpdate = true;
  bool m_DownloadVersionsFailure = false;
  bool m_DownloadFilesFailure = false;
  /// The check that found something to download.
  Ref<UpdateCheck> m_CheckUpdate;
  Ref<PackageDownload> m_DownloadFiles;
};

}  // namespace startup
