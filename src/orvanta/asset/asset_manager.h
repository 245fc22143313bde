#pragma once

#include "engine/assets/assets.h"
#include "engine/assets/template.h"
#include "engine/frame/operation.h"
#include "engine/frame/routine.h"
#include "engine/scene/scene.h"
#include "orvanta/asset/guarded_event.h"
#include "orvanta/base/singleton.h"
#include "orvanta/common.h"

namespace orvanta {

/// The game's one way to assets and scenes. A name is a path or a guid. Main thread.
class AssetManager : public SingletonOf<AssetManager> {
  REFLECTED(AssetManager);

 public:
  template <class T>
  using Loaded = Callback<void(Ref<T>)>;

  /// None for an empty name, a missing asset or one of another type.
  static Ref<Asset> LoadAsset(const TypeInfo& type, std::string_view assetName);
  template <class T>
  static Ref<T> LoadAsset(std::string_view assetName) {
    return As<T>(LoadAsset(TypeOf<T>(), assetName));
  }
  /// Calls back with the same in a later frame; for an empty name, at once.
  static void LoadAssetAsync(const TypeInfo& type, std::string_view assetName, Loaded<Asset> callback);
  template <class T>
  static void LoadAssetAsync(std::string_view assetName, Loaded<T> callback) {
    LoadAssetAsync(TypeOf<T>(), assetName, [callback](Ref<Asset> asset) { callback(As<T>(asset)); });
  }

  /// A copy of a template under `parent`, or at the root of the active scene; none if there is no such template.
  static Ptr<SceneObject> InstantiateAsset(std::string_view assetName, Ptr<SceneObject> parent = nullptr);
  /// Does not call back if there is no such template, or if `parent` is destroyed meanwhile.
  static void InstantiateAssetAsync(std::string_view assetName, Callback<void(Ptr<SceneObject>)> callback,
                                    Ptr<SceneObject> parent = nullptr);

  // Both give back what they are given when it is no known guid or path.
  static std::string GuidToAssetPath(std::string_view guid);
  static std::string AssetPathToGuid(std::string_view assetPath);

  /// The path of the scene that the player is in or on the way to; empty before the first.
  static const std::string& CurrentScene() { return s_CurrentScene; }
  /// For tests, which start as a new process does: no current scene, and nobody told. It outlives every manager.
  static void ForgetCurrentScene() { s_CurrentScene.clear(); }

  // The events carry paths. The operation is none for SetCurrentScene, and for unloading a scene that is gone already.
  /// The old scene, the new one and the load.
  static inline GuardedEvent<const std::string&, const std::string&, Ref<Operation>> SceneLoadStart;
  /// The old scene and the new one. Not raised for a load that fails.
  static inline GuardedEvent<const std::string&, const std::string&> SceneLoadCompleted;
  static inline GuardedEvent<const std::string&, Ref<Operation>> SceneUnLoadStart;
  static inline GuardedEvent<const std::string&> SceneUnLoadCompleted;
  /// The path of a scene that is loading in the background, as a cache, and that the player has now asked to go to:
  /// its load was started without a transition, which may be shown from here on.
  static inline GuardedEvent<const std::string&> SceneAskedForWhileLoading;

  /// Starts loading a scene beside the others, and makes it the current one at once. Throws unless it is wholly
  /// unloaded. A load that fails is logged, and leaves everything as it was before.
  void LoadScene(std::string sceneName);
  /// Deactivates its objects over as many frames as that takes, then unloads it. Throws unless it is loaded.
  void UnloadScene(std::string sceneName);
  /// Makes a loaded scene the current one, raising both load events. Give its path.
  void SetCurrentScene(std::string sceneName);
  /// The next load of that name will leave CurrentScene alone.
  void SetCacheScene(const std::string& sceneName) { m_CacheSceneNames.Add(sceneName); }

  // These know a scene only by the very name that LoadScene was given.
  bool SceneIsLoaded(const std::string& sceneName) const { return m_LoadedSceneNames.Contains(sceneName); }
  bool SceneIsLoading(const std::string& sceneName) const { return m_LoadingSceneNames.Contains(sceneName); }
  bool SceneIsUnloading(const std::string& sceneName) const { return m_UnloadingSceneNames.Contains(sceneName); }
  std::vector<std::string> GetLoadedSceneNames() const { return m_LoadedSceneNames.Keys(); }
  std::vector<std::string> GetLoadingSceneNames() const { return m_LoadingSceneNames.Keys(); }
  std::vector<std::string> GetUnloadingSceneNames() const { return m_UnloadingSceneNames.Keys(); }

  bool SceneIsUnloading(Ptr<Scene> scene) const { return scene.Get() && scene->IsUnloading(); }

  int32_t Priority() const override { return kFirstPriority; }

 protected:
  void Shutdown() override;

 private:
  void RequireAtRest(const std::string& sceneName) const;
  void FinishLoad(const std::string& sceneName, const std::string& oldScene, bool failed);
  static Routine Unload(Ref<AssetManager> manager, std::string sceneName);
  void FinishUnload(const std::string& sceneName);

  static inline std::string s_CurrentScene;
  OrderedSet<std::string> m_LoadedSceneNames;
  OrderedSet<std::string> m_LoadingSceneNames;
  OrderedSet<std::string> m_UnloadingSceneNames;
  OrderedSet<std::string> m_CacheSceneNames;
};

}  // namespace orvanta
