#include "engine/assets/scenes.h"

#include "engine/assets/assets.h"
#include "engine/assets/load_queue.h"
#include "engine/assets/object_reader.h"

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

std::future<Json> SceneAsset::ParseInBackground() const {
  // A small file is parsed at the first step. A thread reads a copy of the text; whoever holds the future waits for it
  // at the end, so it is always joined.
  constexpr size_t kBackgroundBytes = 64 * 1024;
  const auto policy = m_File.bytes.size() < kBackgroundBytes ? std::launch::deferred : std::launch::async;
  return std::async(policy, [text = m_File.bytes] { return Json::Parse(text); });
}

void SceneAsset::BeginBuild(ObjectReader& reader, std::future<Json>& parsed) const try {
  reader.BeginScene(m_File, parsed.get());
} catch (const Error& error) {
  throw ContentError(InFile(m_File.path, error.what()));
}

bool SceneAsset::StepBuild(ObjectReader& reader, size_t pieces) const try {
  return reader.StepScene(pieces);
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
  LoadQueue::Add(tag, [tag, reader] { ReleaseInParts(tag, reader); });
}

}  // namespace

/// A scene built over frames, one step in each frame's loading phase: the parse on a thread of its own, then a part
/// of the objects, then the owner's look at a few roots at a time; the last step places them all.
struct SteppedBuild {
  Ref<SceneLoad> load;
  Ref<SceneAsset> asset;
  std::shared_ptr<std::future<Json>> parsed;
  std::shared_ptr<ObjectReader> reader = std::make_shared<ObjectReader>();
  /// The roots that the owner has seen, once they are all read.
  std::shared_ptr<size_t> shown = std::make_shared<size_t>(0);
  std::shared_ptr<bool> begun = std::make_shared<bool>(false);

  void operator()() const {
    try {
      if (!Step()) return LoadQueue::Add(Format("the scene {0}", asset->AssetPath()), *this);
      const Ptr<Scene> scene = Scene::Create(asset->AssetPath());
      scene->AddRoots(reader->Roots());
      load->m_Scene = scene;
      load->Complete();
      ReleaseInParts(Format("the release of the scene {0}", asset->AssetPath()), reader);
    } catch (const Error& error) {
      Log::Exception(error);
      load->Fail(error.what());
    }
  }

  /// True when the roots are ready to be placed.
  bool Step() const {
    if (!*begun) {
      if (parsed->wait_for(std::chrono::seconds(0)) == std::future_status::timeout) return false;
      *begun = true;
      asset->BeginBuild(*reader, *parsed);
    }
    if (!asset->StepBuild(*reader, Scenes::kPiecesPerFrame)) return false;
    const auto& roots = reader->Roots();
    if (!Scenes::BeforeWake) return true;
    size_t pieces = 0;
    while (*shown < roots.size() && pieces < Scenes::kPiecesPerFrame) {
      pieces += CountObjects(*roots[*shown]);
      Scenes::BeforeWake(asset->AssetPath(), std::span(&roots[*shown], 1));
      ++*shown;
    }
    return *shown == roots.size();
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
      const Ref<SceneAsset> asset = Assets::Require<SceneAsset>(name);
      const SteppedBuild build{load, asset, std::make_shared<std::future<Json>>(asset->ParseInBackground())};
      build();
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
