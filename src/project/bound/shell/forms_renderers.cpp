// Renderers that act on the application shell: forms opened by name and closed with a shrink, the scene that holds a
// referenced object, quitting, the error dialog, and downloading updated content.
#include "base/text/text.h"
#include "binding/base/data_consumer.h"
#include "binding/provider/general/reference.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "binding/renderer/scene_load.h"
#include "display/tween/tween.h"
#include "engine/frame/application.h"
#include "engine/frame/routine.h"
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/error_handler.h"
#include "project/common.h"
#include "startup/hot_update.h"
#include "toolkit/form/scene_loading_for_circular_form.h"
#include "toolkit/scene/reference.h"

namespace project {
namespace {

std::string NameOfFormAround(const Component& component) {
  const Ptr<Form> form = component.Owner()->FindInParents<Form>(Inactive::Include);
  return form ? form->Name() : std::string();
}

}  // namespace

/// Opens the form that a value names, handing it providers and storages in hierarchy order.
class DRFormOpenByName : public DataRenderer {
  REFLECTED(DRFormOpenByName);

  /// A String: the form's name.
  Input<String> formProvider;
  std::vector<Input<>> dataProviders;
  std::vector<Weak<DPStorage>> referencedStorages;
  /// Closes the form it sits in once the new one opens.
  bool closeSelf = false;

  void Execute() override {
    const std::string name = formProvider.Or("");
    if (name.empty()) return;
    if (const Ptr<Form> open = FormManager::GetForm(name); open && open->IsOpen()) return;
    FormManager::Open(name, FormManager::kOwnLayer, {}, {}, {this, &Self::Wire});
  }

  void Wire(Ptr<Form> form) {
    if (!dataProviders.empty()) DataProviderReference::BindInputs(form->Owner(), dataProviders, Inactive::Skip);
    DataProviderReference::BindOutputs(form->Owner(), referencedStorages, Inactive::Skip);
    if (!closeSelf) return;
    const Ptr<Form> own = Owner()->FindInParents<Form>(Inactive::Include);
    if (own && own->IsOpen()) FormManager::Close(own->Name(), false);
  }
};
DESCRIBE(DRFormOpenByName, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(formProvider))
    .Field(FIELD(dataProviders))
    .Field(FIELD(referencedStorages))
    .Field(FIELD(closeSelf));

/// Takes the player to the object that a reference names: at once when its scene is loaded, else once it is.
class DRSceneLoadForReference : public DataRenderer {
  REFLECTED(DRSceneLoadForReference);

  toolkit::scene::Reference::Ref reference;
  /// Unloads the other scenes, but for those listed.
  bool unloadScene = true;
  std::vector<std::string> scenes;

  void Execute() override {
    if (const Ptr<toolkit::scene::Reference> found = toolkit::scene::Reference::GetReference(reference)) {
      return Arrive(AssetManager::GuidToAssetPath(reference.guid), found);
    }
    const std::string path = AssetManager::GuidToAssetPath(reference.guid);
    if (!ToLower(path).ends_with(".scene")) return Log::Error("目标引用[" + path + "]不在当前场景内也不是一个场景！");
    const Ptr<AssetManager> assets = AssetManager::Instance();
    if (!assets) return;
    if (assets->SceneIsLoaded(reference.guid)) return Log::Error("目标场景[{0}]不存在引用[{1}]！", path, reference.uid);
    if (assets->SceneIsUnloading(reference.guid)) return;
    if (!assets->SceneIsLoading(reference.guid)) assets->LoadScene(reference.guid);
    const auto handler = std::make_shared<Subscription>();
    *handler = AssetManager::SceneLoadCompleted.Subscribe(
        this, [this, handler, target = reference, path](const std::string&, const std::string&) {
          *handler = {};
          OnLoaded(target, path);
        });
  }

  void OnLoaded(const toolkit::scene::Reference::Ref& target, const std::string& path) {
    const Ptr<AssetManager> assets = AssetManager::Instance();
    if (unloadScene && assets) {
      for (const std::string& loaded : assets->GetLoadedSceneNames())
        if (loaded != target.guid && std::ranges::count(scenes, loaded) == 0 && !assets->SceneIsUnloading(loaded))
          assets->UnloadScene(loaded);
    }
    // On the shared host: the scene change has closed the form that this sits in, most likely.
    RoutineUtility::StartRoutine(nullptr, Find(target, path));
  }

  static Routine Find(toolkit::scene::Reference::Ref target, std::string path) {
    Ptr<toolkit::scene::Reference> found = toolkit::scene::Reference::GetReference(target);
    while (!found && SceneLoadingForCircularForm::IsLoading) {
      co_await Wait::NextFrame();
      found = toolkit::scene::Reference::GetReference(target);
    }
    if (!found) {
      Log::Error("目标场景[{0}]不存在引用[{1}]！", path, target.uid);
      co_return;
    }
    Arrive(path, found);
  }

  static void Arrive(const std::string& path, const Ptr<toolkit::scene::Reference>& found) {
    if (DRSceneLoad::LoadSceneSuccess) DRSceneLoad::LoadSceneSuccess(path, found->GetTransform()->Position());
  }
};
DESCRIBE(DRSceneLoadForReference, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(reference))
    .Field(FIELD(unloadScene))
    .Field(FIELD(scenes));

/// Shrinks the form's content, then closes the form; the content gets its scale back a frame after the close.
class DRFormCloseAnimated : public DataRenderer {
  REFLECTED(DRFormCloseAnimated);

  Weak<SceneObject> effectGO;
  /// Without an effect object, the parent of its own.
  bool altParentNode = true;
  /// Factors of the local scale at the end.
  Vec3 dstScale{1, 0, 1};
  /// Seconds, from 0.01 to 2.
  float duration = 0.3f;
  /// None for the default easing.
  Curve animationCurve;

  Vec3 m_OriginalScale{1, 1, 1};

  void OnCreated() override {
    duration = std::clamp(duration, 0.01f, 2.0f);
    if (!effectGO && altParentNode) effectGO = Owner()->Parent();
    if (effectGO) m_OriginalScale = effectGO->GetTransform()->LocalScale();
    DataRenderer::OnCreated();
  }

  void Execute() override {
    if (!effectGO) {
      RoutineUtility::EndOfFrameRun(
          this, [name = NameOfFormAround(*this)] { FormManager::Close(name, false); }, "DRFormCloseAnimated.Execute");
      return;
    }
    const Ptr<Transform> transform = effectGO->GetTransform();
    const Ref<Tween> tween = Tweens::ScaleLocal(transform, transform->LocalScale() * dstScale, duration);
    if (!animationCurve.IsEmpty()) tween->SetEase(animationCurve);
    tween->OnComplete({this, &Self::OnAnimationComplete});
  }

  void OnAnimationComplete() {
    RoutineUtility::EndOfFrameRun(
        this, [name = NameOfFormAround(*this)] { FormManager::Close(name, false); },
        "DRFormCloseAnimated.OnAnimationComplete");
    RoutineUtility::EndOfFrameNextRun(
        this,
        [this] {
          if (effectGO) effectGO->GetTransform()->SetLocalScale(m_OriginalScale);
        },
        "DRFormCloseAnimated.OnAnimationComplete");
  }
};
DESCRIBE(DRFormCloseAnimated, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(effectGO))
    .Field(FIELD(altParentNode))
    .Field(FIELD(dstScale))
    .Field(FIELD(duration))
    .Field(FIELD(animationCurve));

class DRApplicationExit : public DataRenderer {
  REFLECTED(DRApplicationExit);

  void Execute() override { Application::Quit(); }
};
DESCRIBE(DRApplicationExit, "Project.Tarnwick.DataRenderer");

/// Shown by the error dialog at its next step.
class DRErrorTip : public RendererOf<String> {
  REFLECTED(DRErrorTip);

  void Execute() override {
    if (std::string text = dataProvider.Or(""); !text.empty()) ErrorHandler::ShowError(std::move(text));
  }
};
DESCRIBE(DRErrorTip, "Project.Tarnwick.DataRenderer");

/// Starts or resumes downloading what the last check found, and shows its progress each frame while it holds it.
class DRHotUpdateDownloadFiles : public DataRenderer {
  REFLECTED(DRHotUpdateDownloadFiles);

  Weak<DPStorageForBool> successStatusDataProvider;
  Weak<DPStorageForInt64> downloadSizeDataProvider;

  Ref<PackageDownload> m_DownloadFiles;

  void Initialize() override { m_DownloadFiles = nullptr; }
  void Dispose() override { m_DownloadFiles = nullptr; }
  void Execute() override { m_DownloadFiles = startup::HotUpdate::DownloadAsync(); }
  void OnUpdate() override {
    if (!m_DownloadFiles) return;
    if (downloadSizeDataProvider) downloadSizeDataProvider->SetValue(m_DownloadFiles->DownloadedBytes());
    if (successStatusDataProvider)
      successStatusDataProvider->SetValue(m_DownloadFiles->IsDone() && !m_DownloadFiles->Failed());
  }
};
DESCRIBE(DRHotUpdateDownloadFiles, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(successStatusDataProvider))
    .Field(FIELD(downloadSizeDataProvider));

class DRHotUpdateDownloadVersions : public DataRenderer {
  REFLECTED(DRHotUpdateDownloadVersions);

  void Execute() override { startup::HotUpdate::DownloadVersionsAsync(); }
};
DESCRIBE(DRHotUpdateDownloadVersions, "Project.Tarnwick.DataRenderer");

}  // namespace project
