// Renderers that take the player to another scene. Scenes are named as AssetManager::LoadScene was given them.
#pragma once

#include "binding/base/data_consumer.h"
#include "binding/common.h"
#include "binding/renderer/renderer.h"
#include "engine/frame/operation.h"
#include "orvanta/data_structure/scalar.h"

namespace binding {

class SceneLoader : public DataRenderer {
  REFLECTED(SceneLoader);

 public:
  /// Once the scene has loaded, the others go, but for those in `scenes`.
  bool unloadScene = true;
  std::vector<std::string> scenes;

 protected:
  /// Makes the scene the current one, loading it if need be, and then has the player placed if there is a position.
  /// Does nothing while the scene is being unloaded.
  void GoTo(const std::string& scene, std::optional<Vec3> position) const { GoTo(scene, position, unloadScene); }
  /// As above, with `unloadOthers` for `unloadScene`.
  void GoTo(const std::string& scene, std::optional<Vec3> position, bool unloadOthers) const;
};

class SceneLoaderWithPosition : public SceneLoader {
  REFLECTED(SceneLoaderWithPosition);

 public:
  bool customPosition = false;
  Vec3 position;

 protected:
  std::optional<Vec3> Arrival() const { return customPosition ? std::optional(position) : std::nullopt; }
};

/// Goes to the scene that a provider names. It places the player only when it replaces other scenes.
class DRSceneLoad : public WithSourceType<SceneLoaderWithPosition, String> {
  REFLECTED(DRSceneLoad);

 public:
  /// (scene's path, position): the game places the player. For all of these renderers.
  static Callback<void(const std::string&, Vec3)> LoadSceneSuccess;

  Input<String> dataProvider;

  /// A load begins at the end of the next frame, unless another scene has been asked for by then.
  void LoadScene(const std::string& scene);

 private:
  void Initialize() override { WatchInputs(); }
  void OnValueChange() override { Execute(); }
  void Execute() override { LoadScene(*dataProvider); }
  void BeginLoad(const std::string& scene);

  std::string m_Scene;
};

/// Goes back to the scene that was left last, and to where the player stood in it.
class DRSceneLoadLast : public SceneLoader {
  REFLECTED(DRSceneLoadLast);

 public:
  /// Where the player is; installed by the game.
  static Callback<Vec3()> CurrentPosition;

  /// Begins to follow the changes of scene.
  static void InitializeOnLoad();
  /// Forgets the scene that was left, as a fresh start does.
  static void Forget();

 private:
  static void OnSceneLoadStart(const std::string& oldScene, const std::string& newScene, Ref<Operation> load);
  void Execute() override;

  static inline std::string s_LastScene;
  static inline Vec3 s_LastPosition;
};

}  // namespace binding
