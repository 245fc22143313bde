#include "startup/startup.h"

#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/assets/template.h"
#include "engine/device/device.h"
#include "engine/device/preferences.h"
#include "engine/frame/application.h"
#include "engine/frame/frame.h"
#include "startup/data_folder_use.h"
#include "startup/loader.h"

namespace startup {
namespace {

constexpr std::string_view kVersionKey = "Startup.version";

bool s_SupperHotUpdate = false;
bool s_VersionsInitializeState = false;
/// From the first hook to the application's shutdown.
std::unique_ptr<Loader> s_Loader;
/// This copy's mark on the data folder, from the first hook to the application's shutdown.
std::unique_ptr<DataFolderUse> s_FolderUse;

/// Once, however often the start-up is installed.
void ForgetStart() {
  s_Loader.reset();
  s_FolderUse.reset();
}

/// The new version is stored last, so that a wipe that fails is tried again at the next start. Only a copy that is
/// alone on the folder wipes: what another copy has begun to write there is of this version or is in use.
void WipeOlderVersion() {
  s_FolderUse = std::make_unique<DataFolderUse>(Device::DataFolder());
  // Read anew: another copy may have stored the version since this one first looked.
  Preferences::Close();
  if (Preferences::GetString(kVersionKey) != Device::ApplicationVersion()) {
    if (s_FolderUse->Alone()) {
      std::filesystem::remove_all(Device::DataFolder() / "SpritePositionSaveToLocal");
      Preferences::DeleteAll();
      std::filesystem::remove_all(Device::DownloadFolder());
      Preferences::SetString(kVersionKey, Device::ApplicationVersion());
      Log::Info("InitializeOnLoadSubsystemRegistration: {0}", std::filesystem::exists(Device::DownloadFolder()));
      // On disk before another copy may look.
      Preferences::Flush();
    } else {
      Log::Warning(
          "Another copy of the game is using {0}, so what an older version left there stays until a start "
          "that finds it alone",
          Device::DataFolder());
    }
  }
  s_FolderUse->Share();
}

/// Does what frames will do later, while there are none yet.
void AdvanceLoading(std::string_view timingLine) {
  Timing::Mark(timingLine);
  AssetPackage::Advance();
  WebRequest::DeliverAnswers();
  if (!s_Loader) return;
  s_Loader->ServeRequests();
  s_Loader->RunMainCall();
}

bool LoadingIsOver() {
  if (Application::IsQuitting()) return false;
  if (!s_Loader) throw Error("The Startup component works only in the boot scene");
  s_Loader->ServeRequests();
  return s_VersionsInitializeState && s_Loader->AssemblyLoaded() && !s_Loader->HasRequests();
}

void MarkWithTotals(std::string_view timingLine) {
  Timing::Mark(timingLine, Timing::Now() - Startup::SubsystemRegistrationTime(), Frame::Count());
}

}  // namespace

DESCRIBE(Startup, "").Field(FIELD(template_));

void Startup::Install() {
  s_SupperHotUpdate = s_VersionsInitializeState = false;
  Application::OnStartup(StartupStage::SubsystemRegistration, [] {
    if (!Guarded(&InitializeOnLoadSubsystemRegistration)) Application::Quit(1);
  });
  Application::OnStartup(StartupStage::AfterAssembliesLoaded, &InitializeOnLoadAfterAssembliesLoaded);
  Application::OnStartup(StartupStage::BeforeSplashScreen, &InitializeOnLoadBeforeSplashScreen);
  Application::OnStartup(StartupStage::BeforeSceneLoad, &InitializeOnLoadBeforeSceneLoad);
  Application::OnStartup(StartupStage::AfterSceneLoad, &InitializeOnLoadAfterSceneLoad);
  // Ahead of the singletons' shutdown: their threads may be waiting for tables, and this answers them.
  Application::OnShutdown.AddUnique(&ForgetStart);
}

bool Startup::SupperHotUpdate() { return s_SupperHotUpdate; }

TableArchive& Startup::Tables() {
  static TableArchive& tables = *new TableArchive;
  return tables;
}

void Startup::InitializeOnLoadSubsystemRegistration() {
  WipeOlderVersion();
  s_SupperHotUpdate = !CodeRuntime::Get()->HasModule("Orvanta");
  Timing::Begin();
  AssetPackage::Initialize()->Then(&OnVersionsInitialize);
  s_Loader = std::make_unique<Loader>(Tables());
  s_Loader->LoadAssembly(s_SupperHotUpdate);
}

void Startup::InitializeOnLoadAfterAssembliesLoaded() { AdvanceLoading("AfterAssembliesLoaded: {0}"); }

void Startup::InitializeOnLoadBeforeSplashScreen() { AdvanceLoading("BeforeSplashScreen: {0}"); }

void Startup::InitializeOnLoadBeforeSceneLoad() { AdvanceLoading("BeforeSceneLoad: {0}"); }

void Startup::InitializeOnLoadAfterSceneLoad() { MarkWithTotals("AfterSceneLoad: {0}, {1}, {2}"); }

void Startup::OnVersionsInitialize() {
  Timing::Mark("Version Initialize Time: {0}");
  s_VersionsInitializeState = true;
  AssetPackage::SetOffline(false);
}

void Startup::OnCreated() {
  AssetPackage::SetLogging(false);
  MarkWithTotals("Startup created: {0}, {1}, {2}");
  StartRoutine(PreLoadComponent());
}

Routine Startup::PreLoadComponent() {
  co_await Wait::Until("the start-up files", &LoadingIsOver);
  s_Loader->RunMainCall();
  Assets::Require<Template>(Assets::IdOfPath(template_))->Instantiate(Owner());
  Timing::Mark("Start-up template instantiated: {0}, {1}", Frame::Count());
}

}  // namespace startup
