#include "binding/renderer/scene_load.h"

#include "base/system/fresh_start.h"
#include "binding/base/data_binding.h"
#include "engine/assets/scenes.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/drawer/attributes.h"
#include "orvanta/utility/routine_utility.h"

namespace binding {
namespace {

/// What is to happen on arrival. It is apart from the renderer, which usually goes with the scene that is left.
struct SceneArrival {
  void Finish() const {
    if (scenesKept) UnloadOthers();
    if (position) DRSceneLoad::LoadSceneSuccess(AssetManager::GuidToAssetPath(scene), *position);
  }

  void UnloadOthers() const {
    const Ptr<AssetManager> assets = AssetManager::Instance();
    for (const std::string& other : assets->GetLoadedSceneNames()) {
      const bool stays = other == scene || std::ranges::count(*scenesKept, other) != 0;
      if (!stays && assets->SceneIsLoaded(other)) assets->UnloadScene(other);
    }
  }

  std::string scene;
  std::optional<Vec3> position;
  /// Nothing for all of them.
  std::optional<std::vector<std::string>> scenesKept;
  /// The scene was being loaded in the background, as a cache, when it was asked for: the scene that was current then,
  /// which it replaces on arrival unless another change came first.
  std::optional<std::string> replaces;
};

/// Another scene's completion is not taken for this one's, and a load that fails ends the wait.
Routine AwaitScene(SceneArrival arrival) {
  const auto isLoading = [&] { return AssetManager::Instance()->SceneIsLoading(arrival.scene); };
  Subscription completion;
  completion = AssetManager::SceneLoadCompleted.Subscribe([&] {
    if (!AssetManager::Instance()->SceneIsLoaded(arrival.scene)) return;
    completion.End();
    arrival.Finish();
  });
  co_await Wait::Until("SceneLoader.GoTo", [&] { return !isLoading(); });
  // Made current after the completion has gone round, as a load that was asked for would have been.
  const Ptr<AssetManager> assets = AssetManager::Instance();
  if (arrival.replaces && AssetManager::CurrentScene() == *arrival.replaces && assets->SceneIsLoaded(arrival.scene)) {
    assets->SetCurrentScene(AssetManager::GuidToAssetPath(arrival.scene));
  }
}

}  // namespace

DESCRIBE(SceneLoader, "Tarnwick.DataRenderer").Field(FIELD(unloadScene)).Field(FIELD(scenes));
DESCRIBE(SceneLoaderWithPosition, "Tarnwick.DataRenderer")
    .Field(FIELD(customPosition))
    .Field(FIELD(position), ShowInspectorAttribute("customPosition", {true}));

void SceneLoader::GoTo(const std::string& scene, std::optional<Vec3> position, bool unloadOthers) const {
  const Ptr<AssetManager> assets = AssetManager::Instance();
  if (scene.empty() || assets->SceneIsUnloading(scene)) return;

  SceneArrival arrival{scene, position};
  if (assets->SceneIsLoaded(scene)) {
    assets->SetCurrentScene(AssetManager::GuidToAssetPath(scene));
    return arrival.Finish();
  }
  if (unloadOthers) arrival.scenesKept = scenes;
  if (!assets->SceneIsLoading(scene)) {
    assets->LoadScene(scene);
  } else if (AssetManager::CurrentScene() != AssetManager::GuidToAssetPath(scene)) {
    // Asked for while it comes in the background: the request is not lost, and the screen is covered until it is
    // there, so that what the player taps meanwhile lands on the scene that comes.
    arrival.replaces = AssetManager::CurrentScene();
    AssetManager::SceneAskedForWhileLoading(AssetManager::GuidToAssetPath(scene));
  }
  RoutineUtility::StartRoutine(nullptr, AwaitScene(std::move(arrival)));
}

DESCRIBE(DRSceneLoad, "Tarnwick.DataRenderer").With(OpenEventListenAttribute{}).Relied(FIELD(dataProvider));

constinit Callback<void(const std::string&, Vec3)> DRSceneLoad::LoadSceneSuccess;

void DRSceneLoad::LoadScene(const std::string& scene) {
  m_Scene = scene;
  const Ptr<AssetManager> assets = AssetManager::Instance();
  if (scene.empty() || assets->SceneIsLoading(scene)) return;
  if (assets->SceneIsLoaded(scene)) return GoTo(scene, std::nullopt);
  RoutineUtility::EndOfFrameNextRun(this, [this, scene] { BeginLoad(scene); }, "DRSceneLoad.LoadScene");
}

void DRSceneLoad::BeginLoad(const std::string& scene) {
  const Ptr<AssetManager> assets = AssetManager::Instance();
  if (scene != m_Scene || assets->SceneIsLoading(scene)) return;
  // A load into a world with no scene replaces none, even of those that come in before it.
  const bool replaces = unloadScene && !assets->SceneIsLoaded(scene) && !assets->GetLoadedSceneNames().empty();
  GoTo(scene, replaces ? Arrival() : std::nullopt, replaces);
}

class DRSceneLoadByCustom : public SceneLoaderWithPosition {
  REFLECTED(DRSceneLoadByCustom);

  std::string scene;

  void Execute() override { GoTo(scene, Arrival()); }
};
DESCRIBE(DRSceneLoadByCustom, "Tarnwick.DataRenderer").Field(FIELD(scene), AssetNameOf<SceneAsset>());

DESCRIBE(DRSceneLoadLast, "Tarnwick.DataRenderer");

constinit Callback<Vec3()> DRSceneLoadLast::CurrentPosition;

void DRSceneLoadLast::InitializeOnLoad() { AssetManager::SceneLoadStart.AddUnique(&OnSceneLoadStart); }

void DRSceneLoadLast::OnSceneLoadStart(const std::string& oldScene, const std::string&, Ref<Operation>) {
  s_LastScene = oldScene;
  s_LastPosition = CurrentPosition();
}

void DRSceneLoadLast::Forget() {
  s_LastScene.clear();
  s_LastPosition = {};
}

// A new session has no scene to go back to.
ON_LOAD(LastSceneTracking) { DataBinding::AddInitializeStep(&DRSceneLoadLast::InitializeOnLoad); }
ON_FRESH_START(LastScene) { DRSceneLoadLast::Forget(); }

void DRSceneLoadLast::Execute() { GoTo(AssetManager::AssetPathToGuid(s_LastScene), s_LastPosition); }

}  // namespace binding
