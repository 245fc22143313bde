// A tutorial guide shows a small animated scene in a panel: the template is put far from the world, under one shared
// root, and its own camera draws into the texture of the panel's raw image.
#include "base/system/fresh_start.h"
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "display/render/components/camera.h"
#include "display/render/texture.h"
#include "display/ui/graphics/raw_image.h"
#include "engine/assets/template.h"
#include "engine/scene/scene.h"
#include "orvanta/asset/asset_manager.h"
#include "project/common.h"

namespace project {

/// Shows the template of the current path, and destroys those of other paths; the same path again reuses its
/// instance. The root and the instances are shared by every panel, and outlive them.
class DRInstantiateGuiderTemplate : public SourceRenderer<String> {
  REFLECTED(DRInstantiateGuiderTemplate);

 public:
  static constexpr int kTextureWidth = 1334, kTextureHeight = 750;
  /// Far above the world, so that no world camera sees them.
  static constexpr float kRootHeight = 10000;

  /// Deactivates every loaded instance; they are kept.
  static void HideAllSceneObj() {
    for (const auto& [path, entry] : s_LoadedTemplateMap) {
      if (const Ptr<SceneObject> instance = entry.instance.Get()) instance->SetActive(false);
    }
  }
  /// Destroys every loaded instance.
  static void ReleaseAllSceneObj() {
    for (const auto& [path, entry] : s_LoadedTemplateMap) Destroy(entry.instance.Get());
    s_LoadedTemplateMap.Clear();
  }

 private:
  struct Entry {
    /// None while its load is in flight.
    Weak<SceneObject> instance;
    bool loading = false;

    /// A destroyed instance counts as none, and is loaded again.
    bool Usable() const { return loading || instance; }
  };

  Weak<RawImage> rawImage;
  Input<String> dpTemplateAssetPath;
  Weak<DPStorageForBool> startDataProvider;

  void Initialize() override {
    if (rawImage && !rawImage->GetTexture()) rawImage->SetTexture(Make<RenderTexture>(kTextureWidth, kTextureHeight));
    Watch(dpTemplateAssetPath);
  }
  void OnValueChange() override { Execute(); }

  void Execute() override {
    const std::string path = dpTemplateAssetPath.Or("");
    if (path.empty()) return;
    const Entry* found = s_LoadedTemplateMap.Find(path);
    const std::optional<Entry> noted = found && found->Usable() ? std::optional(*found) : std::nullopt;
    for (const auto& [other, entry] : s_LoadedTemplateMap) {
      if (other != path) Destroy(entry.instance.Get());
    }
    s_LoadedTemplateMap.Clear();
    s_LoadedTemplateMap.Add(path, noted.value_or(Entry{.loading = true}));

    if (!noted) return Load(path);
    if (noted->loading) return;  // that load shows it
    Show(noted->instance.Get(), rawImage);
    SetStarted(startDataProvider, true);
  }

  void Load(const std::string& path) {
    SetStarted(startDataProvider, false);
    if (!s_RootObject) {
      // Kept across scene loads, with the instances under it, like the map that knows them.
      const Ptr<SceneObject> root = SceneObject::Create("GuiderTemplateRoot");
      root->MoveToScene(Scene::Persistent());
      const Ptr<Transform> transform = root->GetTransform();
      transform->SetPosition(transform->Position() + Vec3{0, kRootHeight, 0});
      s_RootObject = transform;
    }
    // The load completes for the shared map even if this panel is gone by then, and still tells the panel's image and
    // start flag, which may outlive it.
    AssetManager::LoadAssetAsync<Template>(path,
                                           [path, image = rawImage, start = startDataProvider](Ref<Template> original) {
                                             if (!original) {
                                               s_LoadedTemplateMap.Remove(path);
                                             } else if (const Ptr<Transform> root = s_RootObject.Get()) {
                                               const Ptr<SceneObject> instance = original->Instantiate(root->Owner());
                                               Show(instance, image);
                                               s_LoadedTemplateMap[path] = Entry{.instance = instance};
                                             }
                                             SetStarted(start, true);
                                           });
  }

  static void Show(Ptr<SceneObject> instance, const Weak<RawImage>& image) {
    if (!instance) return;
    if (const Ptr<Camera> camera = instance->FindInChildren<Camera>(Inactive::Include)) {
      camera->targetTexture = image ? As<RenderTexture>(image->GetTexture()) : nullptr;
    }
    instance->SetActive(true);
  }
  static void SetStarted(const Weak<DPStorageForBool>& start, bool started) {
    if (const Ptr<DPStorageForBool> storage = start.Get()) storage->SetValue(started);
  }

  static inline Weak<Transform> s_RootObject;
  /// By asset path. Execute leaves one entry; a load that ends after another path was shown adds its own beside it.
  static inline OrderedMap<std::string, Entry> s_LoadedTemplateMap;
};
DESCRIBE(DRInstantiateGuiderTemplate, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(rawImage))
    .Relied(FIELD(dpTemplateAssetPath), DataProviderBySourceDataTypeAttribute{})
    .Field(FIELD(startDataProvider));

ON_FRESH_START(GuiderTemplates) { DRInstantiateGuiderTemplate::ReleaseAllSceneObj(); }

class DRHideAllGuiderTemplate : public DataRenderer {
  REFLECTED(DRHideAllGuiderTemplate);

  void Execute() override { DRInstantiateGuiderTemplate::HideAllSceneObj(); }
};
DESCRIBE(DRHideAllGuiderTemplate, "Project.Tarnwick.DataRenderer");

}  // namespace project
