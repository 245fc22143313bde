/*
 * Passes asset requests on to the engine and tracks each scene by name as it goes through loading,
 * loaded and unloading. LoadScene enters a name in the loading set, and FinishLoad moves it to the
 * loaded set or drops it; UnloadScene moves it to the unloading set, from which FinishUnload
 * removes it after the scene's objects were deactivated bit by bit. The sets hold names as callers
 * gave them, while s_CurrentScene and the events hold paths, so GuidToAssetPath stands between the
 * two.
 */
#include "orvanta/asset/asset_manager.h"

#include "engine/assets/scenes.h"
#include "engine/scene/scene_object.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"

namespace orvanta {
namespace {

[[noreturn]] void RefuseScene(std::string_view sceneName, std::string_view reason) {
  throw Error(Format("Scene asset '{0}' {1}", sceneName, reason));
}

/// The objects of a scene that are still to be deactivated, parents before children.
class Deactivation : public RefCounted {
 public:
  explicit Deactivation(Ptr<Scene> scene) : m_Scene(scene) {
    for (Ptr<SceneObject> root : scene->Roots()) Collect(root);
  }

  size_t Remaining() const { return m_Objects.size(); }

  void DeactivateNext() {
    const Ptr<SceneObject> object = m_Objects.front();
    m_Objects.pop_front();
    // An object may have been destroyed or moved to another scene while it waited. It has left the
    // queue all the same, so Remaining falls by one with each call and reaches zero.
    if (object && Same(object->GetScene(), m_Scene)) object->SetActive(false);
  }

 private:
  void Collect(Ptr<SceneObject> object) {
    m_Objects.emplace_back(object);
    for (const Ref<SceneObject>& child : object->ChildrenView()) Collect(child);
  }

  Weak<Scene> m_Scene;
  std::deque<Weak<SceneObject>> m_Objects;
};

/// One completion to an object, so that the thread manager's budget spreads the work over frames.
Routine DeactivateGradually(Ptr<Scene> scene) {
  const Ref<Deactivation> work = Make<Deactivation>(scene);
  for (size_t i = 0; i < work->Remaining(); ++i) {
    ThreadManager::Instance()->Do(work, nullptr, &Deactivation::DeactivateNext, "AssetManager.UnloadScene");
  }
  co_await Wait::Until("AssetManager.UnloadScene", [&] { return work->Remaining() == 0; });
}

}  // namespace

DESCRIBE(AssetManager, "Orvanta.Asset");

Ref<Asset> AssetManager::LoadAsset(const TypeInfo& type, std::string_view assetName) {
  return assetName.empty() ? nullptr : Assets::Load(type, assetName);
}

void AssetManager::LoadAssetAsync(const TypeInfo& type, std::string_view assetName, Loaded<Asset> callback) {
  if (assetName.empty()) return callback(nullptr);
  Assets::LoadAsync(type, assetName, std::move(callback));
}

Ptr<SceneObject> AssetManager::InstantiateAsset(std::string_view assetName, Ptr<SceneObject> parent) {
  const Ref<Template> original = LoadAsset<Template>(assetName);
  return original ? original->Instantiate(parent) : nullptr;
}

void AssetManager::InstantiateAssetAsync(std::string_view assetName, Callback<void(Ptr<SceneObject>)> callback,
                                         Ptr<SceneObject> parent) {
  LoadAssetAsync<Template>(assetName, [callback, parent = Weak<SceneObject>(parent)](Ref<Template> original) {
    // A weak parent that was set but is now empty has been destroyed; one that was never set means
    // the root, and still goes ahead.
    if (original && (parent || !parent.IsSet())) callback(original->Instantiate(parent));
  });
}

std::string AssetManager::GuidToAssetPath(std::string_view guid) { return guid.empty() ? "" : Assets::PathOfId(guid); }

std::string AssetManager::AssetPathToGuid(std::string_view assetPath) {
  return assetPath.empty() ? "" : Assets::IdOfPath(assetPath);
}

void AssetManager::RequireAtRest(const std::string& sceneName) const {
  if (sceneName.empty()) throw Error("Scene asset name is invalid.");
  if (SceneIsUnloading(sceneName)) RefuseScene(sceneName, "is being unloaded.");
  if (SceneIsLoading(sceneName)) RefuseScene(sceneName, "is being loaded.");
}

void AssetManager::LoadScene(std::string sceneName) {
  RequireAtRest(sceneName);
  if (SceneIsLoaded(sceneName)) RefuseScene(sceneName, "is already loaded.");
  // Entered before the load begins, so that a second LoadScene or an UnloadScene of this name is
  // refused meanwhile.
  m_LoadingSceneNames.Add(sceneName);

  const std::string path = GuidToAssetPath(sceneName);
  const std::string oldScene = s_CurrentScene;
  const Ref<Operation> load = Scenes::LoadAsync(path);
  // The callback refers to the operation weakly, as a strong reference would have the operation's
  // own callback keep it alive.
  load->Then({this, [this, sceneName, oldScene, load = Weak<Operation>(load)] {
                FinishLoad(sceneName, oldScene, load->Failed());
              }});
  // Removing the name uses up the cache mark, so it spares CurrentScene for one load only.
  if (!m_CacheSceneNames.Remove(sceneName)) s_CurrentScene = path;
  SceneLoadStart(oldScene, path, load);
}

void AssetManager::FinishLoad(const std::string& sceneName, const std::string& oldScene, bool failed) {
  const std::string path = GuidToAssetPath(sceneName);
  m_LoadingSceneNames.Remove(sceneName);
  if (failed) {
    // Another scene may have become current meanwhile. If A was current, B is loading and C is
    // then asked for, B's failure leaves C in place; without C it goes back to A.
    if (s_CurrentScene == path) s_CurrentScene = oldScene;
    return;
  }
  m_LoadedSceneNames.Add(sceneName);
  SceneLoadCompleted(oldScene, path);
}

void AssetManager::UnloadScene(std::string sceneName) {
  RequireAtRest(sceneName);
  if (!m_LoadedSceneNames.Remove(sceneName)) RefuseScene(sceneName, "is not loaded yet.");
  m_UnloadingSceneNames.Add(sceneName);
  // No owner is needed: the routine holds its own reference to the manager.
  RoutineUtility::StartRoutine(nullptr, Unload(this, sceneName));
}

Routine AssetManager::Unload(Ref<AssetManager> manager, std::string sceneName) {
  const std::string path = GuidToAssetPath(sceneName);
  const Weak<Scene> scene = Scenes::Find(path);
  if (scene) {
    scene->SetUnloading(true);
    co_await DeactivateGradually(scene);
  }

  const Ref<Operation> unload = Scenes::UnloadAsync(scene);
  SceneUnLoadStart(path, unload);
  if (unload) {
    unload->Then([manager, sceneName] { manager->FinishUnload(sceneName); });
  } else {
    manager->FinishUnload(sceneName);
  }
}

void AssetManager::FinishUnload(const std::string& sceneName) {
  // Raised while the name is still in the unloading set: a handler that calls LoadScene for it is
  // refused.
  SceneUnLoadCompleted(GuidToAssetPath(sceneName));
  m_UnloadingSceneNames.Remove(sceneName);
}

void AssetManager::SetCurrentScene(std::string sceneName) {
  if (sceneName == s_CurrentScene) return;
  const std::string oldScene = std::exchange(s_CurrentScene, sceneName);
  SceneLoadStart(oldScene, sceneName, nullptr);
  SceneLoadCompleted(oldScene, sceneName);
}

void AssetManager::Shutdown() {
  for (const std::string& sceneName : GetLoadedSceneNames()) {
    if (SceneIsLoaded(sceneName)) UnloadScene(sceneName);
  }
  m_LoadedSceneNames.Clear();
  m_LoadingSceneNames.Clear();
  m_UnloadingSceneNames.Clear();
}

}  // namespace orvanta
