/*
 * Constructs the singletons on a thread of its own while the main thread goes on, and joins the
 * two once the root object has been instantiated. One shared future ties this together: it stops a
 * second start, tells the main thread whether construction succeeded, and makes shutdown wait.
 * Initialisation is a separate step on the main thread and must not run before that future has a
 * value.
 */
#include "toolkit/main/main.h"

#include <future>

#include "engine/frame/application.h"
#include "engine/frame/frame.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/base/singleton_manager.h"
#include "orvanta/network/network_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/reflection_utility.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace toolkit {
namespace {

constexpr std::string_view kFrameworkModules[] = {
    "Orvanta.Thread.ThreadManager",
    "Orvanta.Asset.AssetManager",
    "Orvanta.UI.FormManager",
    "Orvanta.Localization.LocalizationManager",
    "Orvanta.Protocol.ProtocolManager",
    "Orvanta.Resource.ResourceManager",
    "Orvanta.Task.Counter.TaskCounterManager",
    "Orvanta.Task.TaskManager",
    "Orvanta.Time.TimeManager",
    "Orvanta.Timer.TimerManager",
    "Orvanta.Touch.TouchManager",
    "Orvanta.Transaction.TransactionManager",
    "Tarnwick.TarnwickManager",
    "Orvanta.Network.NetworkManager",
};

/// The creation thread, and whether it made every singleton. The registry is that thread's until this has a value.
std::shared_future<bool> s_SingletonTypeInitialized;

// Finds singletons by reflection, so a new concrete one outside the framework needs no entry in a
// list. The framework's own module is skipped, because its singletons come from the ordered list
// above.
void CreateModulesAboveTheFramework() {
  const CodeModule framework = CodeModule::Of(TypeOf<Singleton>());
  for (const CodeModule& module : ReflectionUtility::GetReferenceAssemblies(framework)) {
    if (module == framework) continue;
    for (const TypeInfo* type : module.Types()) {
      if (type->IsA(TypeOf<Singleton>()) && !type->IsAbstract()) SingletonManager::CreateModule(*type);
    }
  }
}

void ReleaseSingletons() {
  // Waiting keeps the release from running while the thread still fills the registry; emptying the
  // future first lets a later InitializeOnLoad start anew.
  std::exchange(s_SingletonTypeInitialized, {}).wait();
  SingletonManager::ReleaseAll();
}

}  // namespace

DESCRIBE(Main, "Core").Field(FIELD(atlasPath)).Method(METHOD(InitializeOnLoad));

void Main::InitializeOnLoad() {
  // Both the start-up layer and InitModule may call this; the second call finds a valid future and
  // starts nothing.
  if (s_SingletonTypeInitialized.valid()) return;
  Application::OnShutdown.Add(&ReleaseSingletons);
  s_SingletonTypeInitialized = std::async(std::launch::async, [] {
    const bool created = Guarded(&SingletonInitialize);
    if (!created) Application::Quit(1);
    return created;
  });
}

void Main::SingletonInitialize() {
  tarnwick::TarnwickManager::InitializeOnLoad();
  CreateModules(kFrameworkModules);
  CreateModulesAboveTheFramework();
}

bool Main::InitModule() {
  InitializeOnLoad();  // for a scene that has no start-up layer
  if (!s_SingletonTypeInitialized.get()) return false;
  InitializeSingletons();
  return true;
}

void Main::OnCreated() {
  EntryComponent::OnCreated();
  // Subscribed before the root is instantiated, so that atlases its objects ask for at once find a
  // handler.
  SpriteAtlas::OnRequested.Add(this, &Self::RequestAtlas);

  const Ref<Template> root = AssetManager::LoadAsset<Template>(m_Template);
  if (!root) return Log::Error("The game's root template [{0}] cannot be loaded", m_Template);
  root->Instantiate();
  if (InitModule()) RouteOwnSceneFirst();
}

void Main::RequestAtlas(const std::string& atlasName, SpriteAtlas::Delivery callback) const {
  // With the folder "ui/atlas", a request for "bag" becomes "ui/atlas/bag.spriteatlasv2", and that
  // path is turned into the guid to load by.
  const std::string guid = AssetManager::AssetPathToGuid(atlasPath + "/" + atlasName + ".spriteatlasv2");
  AssetManager::LoadAssetAsync<SpriteAtlas>(guid, callback);
}

int64_t Main::FocusTime() { return Application::FocusTime(); }

void Main::OnFocusChanged(bool focus) {
  // One last turn for the connection, since a device may suspend us now.
  if (!focus && NetworkManager::Instance()) NetworkManager::Instance()->Update(Frame::Delta(), Frame::UnscaledDelta());
  Application::SetFocusTime(Time::NowMillisecond());
}

}  // namespace toolkit
