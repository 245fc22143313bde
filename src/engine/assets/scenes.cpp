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

void SceneAsset::BeginBuild(ObjectReader& reader) const try { reader.BeginScene(m_File); } catch (const Error& error) {
  throw ContentError(InFile(m_File.path, error.what()));
}

bool SceneAsset::StepBuild(ObjectReader& reader, size_t pieces) const try {
  return reader.StepScene(pieces);
} catch (const Error& error) {
  throw ContentError(InFile(m_File.path, error.what()));
}

namespace {

Ptr<Scene> PlaceScene(const SceneAsset& asset, const std::vector<Ref<SceneObject>>& roots) {
  if (Scenes::BeforeWake) Scenes::BeforeWake(asset.AssetPath(), roots);
  const Ptr<Scene> scene = Scene::Create(asset.AssetPath());
  scene->AddRoots(roots);
  return scene;
}

}  // namespace

/// A scene built over frames: each step of the load queue reads some of its objects, and the last places them.
struct SteppedBuild {
  Ref<SceneLoad> load;
  Ref<SceneAsset> asset;
  std::shared_ptr<ObjectReader> reader;

  void operator()() const {
    try {
      if (!asset->StepBuild(*reader, Scenes::kPiecesPerFrame)) return LoadQueue::Add(Tag(), *this);
      load->m_Scene = PlaceScene(*asset, reader->Roots());
      load->Complete();
    } catch (const Error& error) {
      Log::Exception(error);
      load->Fail(error.what());
    }
  }
  std::string Tag() const { return Format("the scene {0}", asset->AssetPath()); }
};

Ptr<Scene> Scenes::Load(std::string_view name) {
  const Ref<SceneAsset> asset = Assets::Require<SceneAsset>(name);
  return PlaceScene(*asset, asset->Build());
}

Ref<SceneLoad> Scenes::LoadAsync(std::string_view name) {
  Ref<SceneLoad> load = Make<SceneLoad>();
  LoadQueue::Add(Format("the scene {0}", name), [load, name = std::string(name)] {
    try {
      const Ref<SceneAsset> asset = Assets::Require<SceneAsset>(name);
      const SteppedBuild build{load, asset, std::make_shared<ObjectReader>()};
      asset->BeginBuild(*build.reader);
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
