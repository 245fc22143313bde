#include "engine/assets/scenes.h"

#include <future>

#include "engine/assets/asset_cache.h"
#include "engine/assets/assets.h"
#include "engine/assets/load_queue.h"
#include "engine/assets/object_reader.h"
#include "engine/assets/package_index.h"

namespace engine {

DESCRIBE(SceneAsset, "Engine");

ON_LOAD(SceneKind) {
  RegisterAssetKind<SceneAsset>(".scene", [](const AssetFile& file) { return Make<SceneAsset>(file); });
}

std::vector<Ref<SceneObject>> SceneAsset::Build() const try {
  ObjectReader reader;
  reader.ReadScene(m_File);
  return reader.Roots();
} catch (const Error& error) {
  throw ContentError(InFile(m_File.path, error.what()));
}

namespace {

size_t CountObjects(const SceneObject& object) {
  size_t count = 1;
  for (const Ref<SceneObject>& child : object.ChildrenView()) count += CountObjects(*child);
  return count;
}

/// What the reading of a scene kept goes a part a frame, after the scene has appeared.
void ReleaseInParts(std::string tag, std::shared_ptr<ObjectReader> reader) {
  if (reader->Release(Scenes::kPiecesPerFrame)) return;
  LoadQueue::AddSteps(std::move(tag), [reader] { return reader->Release(Scenes::kPiecesPerFrame); });
}

/// A scene file's text read and parsed off the main thread, which waits for none of it: a file read on the main
/// thread, and a copy of its text, cost the frame in which the load begins. A small file is read at the first step.
std::future<Json> ReadInBackground(Path file) {
  constexpr uintmax_t kBackgroundBytes = 64 * 1024;
  std::error_code unknown;
  const uintmax_t size = std::filesystem::file_size(file, unknown);
  const auto policy = !unknown && size < kBackgroundBytes ? std::launch::deferred : std::launch::async;
  // Whoever holds the future waits for it at the end, so the thread is always joined.
  return std::async(policy, [file = std::move(file)] { return Json::Parse(ReadFile(file)); });
}

}  // namespace

/// A scene built over frames, one step in each frame's loading phase: the reading and parsing on a thread of its
/// own, then a part of the objects, then the owner's look at a few roots at a time; the last step places them all.
struct SteppedBuild {
  Ref<SceneLoad> load;
  std::string path;
  std::shared_ptr<std::future<Json>> parsed;
  std::shared_ptr<ObjectReader> reader = std::make_shared<ObjectReader>();
  /// The roots that the owner has seen, once they are all read.
  std::shared_ptr<size_t> shown = std::make_shared<size_t>(0);
  std::shared_ptr<bool> begun = std::make_shared<bool>(false);
  std::shared_ptr<bool> looked = std::make_shared<bool>(false);

  /// True once the scene is placed, or has failed.
  bool operator()() const {
    try {
      if (!Step()) return false;
      const Ptr<Scene> scene = Scene::Create(path);
      scene->AddRoots(reader->Roots());
      load->m_Scene = scene;
      load->Complete();
      ReleaseInParts(Format("the release of the scene {0}", path), reader);
    } catch (const Error& error) {
      Log::Exception(error);
      load->Fail(error.what());
    }
    return true;
  }

  /// True when the roots are ready to be placed.
  bool Step() const {
    try {
      if (!*begun) {
        if (parsed->wait_for(std::chrono::seconds(0)) == std::future_status::timeout) return false;
        *begun = true;
        reader->BeginScene(AssetFile{path, {}}, parsed->get());
      }
      if (!reader->StepScene(Scenes::kPiecesPerFrame)) return false;
    } catch (const Error& error) {
      throw ContentError(InFile(path, error.what()));
    }
    const auto& roots = reader->Roots();
    if (!Scenes::BeforeWake || *looked) return true;
    size_t pieces = 0;
    while (*shown < roots.size() && pieces < Scenes::kPiecesPerFrame) {
      pieces += CountObjects(*roots[*shown]);
      Scenes::BeforeWake(path, std::span(&roots[*shown], 1));
      ++*shown;
    }
    // The roots are placed in the next frame: placing a scene of thousands of objects takes a frame's share of its
    // own.
    *looked = *shown == roots.size();
    return false;
  }
};

Ptr<Scene> Scenes::Load(std::string_view name) {
  const Ref<SceneAsset> asset = Assets::Require<SceneAsset>(name);
  const std::vector<Ref<SceneObject>> roots = asset->Build();
  if (BeforeWake) BeforeWake(asset->AssetPath(), roots);
  const Ptr<Scene> scene = Scene::Create(asset->AssetPath());
  scene->AddRoots(roots);
  return scene;
}

Ref<SceneLoad> Scenes::LoadAsync(std::string_view name) {
  Ref<SceneLoad> load = Make<SceneLoad>();
  LoadQueue::Add(Format("the scene {0}", name), [load, name = std::string(name)] {
    try {
      const std::optional<Manifest::File> file = AssetCache::Instance().Locate(TypeOf<SceneAsset>(), name);
      if (!file) ThrowNoAsset(TypeOf<SceneAsset>(), name);
      const auto text = std::make_shared<std::future<Json>>(ReadInBackground(PackageIndex::Current()->Locate(*file)));
      const SteppedBuild build{load, file->path, text};
      if (!build()) LoadQueue::AddSteps(Format("the scene {0}", file->path), build);
    } catch (const Error& error) {
      Log::Exception(error);
      load->Fail(error.what());
    }
  });
  return load;
}

Ref<Operation> Scenes::UnloadAsync(Ptr<Scene> scene) {
  if (!scene) return nullptr;
  Ref<Operation> unload = Make<Operation>();
  LoadQueue::Add(Format("the unloading of {0}", scene->Path()), [unload, scene = Weak<Scene>(scene)] {
    if (scene) scene->Unload();
    unload->Complete();
  });
  return unload;
}

Ptr<Scene> Scenes::Find(std::string_view name) {
  return Scene::FindByPath(Assets::Locate(TypeOf<SceneAsset>(), name).value_or(std::string(name)));
}

}  // namespace engine
