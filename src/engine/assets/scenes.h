#pragma once

#include "engine/assets/asset_kinds.h"
#include "engine/assets/json.h"
#include "engine/frame/operation.h"
#include "engine/scene/scene_object.h"

namespace engine {

/// A `.scene` file.
class SceneAsset : public Asset {
  REFLECTED(SceneAsset);

 public:
  explicit SceneAsset(AssetFile file) : m_File(std::move(file)) {}

  /// Its roots, new and dormant. Throws ContentError.
  std::vector<Ref<SceneObject>> Build() const;

 private:
  AssetFile m_File;
};

class SceneLoad : public Operation {
 public:
  /// None before the end, and after a failure.
  Ptr<Scene> GetScene() const { return m_Scene; }

 private:
  friend class Scenes;
  friend struct SteppedBuild;
  Weak<Scene> m_Scene;
};

/// Loads scenes beside those that are there. Names are those of Assets; a scene's own path is that of its file.
class Scenes {
 public:
  /// The objects are awake on return. Throws ContentError, and then nothing has changed.
  static Ptr<Scene> Load(std::string_view name);
  /// The same in later frames: the file is read and parsed off the main thread, then the scene is built a part at a
  /// time, kPiecesPerFrame objects or fields a frame, and wakes in the frame after the last is read. What Load throws
  /// is logged, and fails the operation.
  static Ref<SceneLoad> LoadAsync(std::string_view name);
  static constexpr size_t kPiecesPerFrame = 200;
  /// Destroys the scene's objects in a later frame. None when the scene is not loaded.
  static Ref<Operation> UnloadAsync(Ptr<Scene> scene);
  /// The first loaded scene that came from that file.
  static Ptr<Scene> Find(std::string_view name);

  /// Told of each scene's roots while they are still dormant, before they wake: an owner that switches objects off here
  /// wakes them later, over as many frames as it likes. (scene's path, roots)
  static inline Callback<void(const std::string&, std::span<const Ref<SceneObject>>)> BeforeWake;
};

}  // namespace engine
