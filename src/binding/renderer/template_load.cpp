/*
 * Puts instances of templates into the scene, either for as long as a flag holds or as the result
 * of a drag. DRTemplateLoad goes from Execute to the end of the frame, then through an
 * asynchronous load to OnLoaded, which replaces the old instance, binds the new one and tells the
 * callbacks. The flag is read again at each of these stages, because it may have changed in
 * between. DRTemplateLoadForDrag also waits for the end of the frame, but keeps a list of what it
 * made, places the newest and exchanges drag parameters with it.
 */
#include "binding/renderer/template_load.h"

#include "binding/provider/general/reference.h"
#include "binding/provider/storage/storage.h"
#include "display/ui/canvas.h"
#include "engine/assets/template.h"
#include "engine/frame/frame.h"
#include "forms/ui_extension/drag.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/utility/routine_utility.h"

namespace binding {

DESCRIBE(DRTemplateLoad, "Tarnwick.DataRenderer")
    .Relied(FIELD(statusProvider))
    .Relied(FIELD(templateProvider))
    .Field(FIELD(dataProviders))
    .Field(FIELD(referencedStorages))
    .Field(FIELD(destroySpriteWhenFalse));

void DRTemplateLoad::Handle(const InstanceCallback& callback, bool isRegister) {
  if (!isRegister) return void(m_HandleCallback.Remove(callback));
  m_HandleCallback.Add(callback);
  if (m_SceneObject) callback(this, m_SceneObject);
}

void DRTemplateLoad::Initialize() {
  if (IsUnwanted()) DestroyInstance();
  ValueRenderer::Initialize();
}

// When the flag is false and destroySpriteWhenFalse is off, neither line applies and the instance
// stays as it is.
void DRTemplateLoad::Execute() {
  if (*statusProvider) return RoutineUtility::EndOfFrameRun(this, &Self::LoadTemplate, "DRTemplateLoad.Execute");
  if (IsUnwanted()) DestroyInstance();
}

// The field is emptied before Destroy runs, so whatever the destruction sets off finds no instance
// here.
void DRTemplateLoad::DestroyInstance() { Destroy(std::exchange(m_SceneObject, nullptr)); }

void DRTemplateLoad::LoadTemplate() {
  // The flag may have turned false since Execute asked for this run.
  if (!statusProvider.Or(false)) return;
  AssetManager::LoadAssetAsync<Template>(templateProvider.Or(""), {this, &Self::OnLoaded});
}

void DRTemplateLoad::OnLoaded(Ref<Template> original) {
  // With destroySpriteWhenFalse off, IsUnwanted is never true, so a load that has begun is
  // completed even if the flag has since turned false.
  if (!original || IsUnwanted()) return;
  // The old instance goes only once the new template is in hand; a load that yields nothing leaves
  // it standing.
  DestroyInstance();

  // A canvas that was saved as a root has no scale of its own.
  const Vec3 scale = original->Root()->GetTransform()->LocalScale();
  const bool unscaledCanvas = scale == Vec3() && original->Root()->FindComponent<Canvas>();
  const Ptr<SceneObject> instance = m_SceneObject = original->Instantiate(Owner());
  instance->GetTransform()->SetLocalPosition({});
  instance->GetTransform()->SetLocalScale(unscaledCanvas ? Vec3::One() : scale);
  instance->BroadcastTransformChanged();

  DataProviderReference::BindInputs(instance, dataProviders, Inactive::Skip);
  DataProviderReference::BindOutputs(instance, referencedStorages, Inactive::Skip);
  m_HandleCallback.Raise(this, instance);
}

/// Puts an instance of a template into the scene as though it had been dragged there from the renderer's object.
class DRTemplateLoadForDrag : public DataRenderer {
  REFLECTED(DRTemplateLoadForDrag);

  Input<String> templateDataProvider;
  /// Optional: a Vector3 or a Vector2, in the world.
  Input<> positionDataProvider;
  Weak<Transform> parent;
  bool allowMultipleInstance = false;

  void Execute() override {
    // Lets one run through per frame: a second call in frame 7 finds 7 stored and returns. The run
    // reads its providers at the end of the frame, so it still sees values written after the first
    // call.
    if (std::exchange(m_LoadFrame, Frame::Count()) == Frame::Count()) return;
    RoutineUtility::EndOfFrameRun(this, &Self::DoLoadTemplate, "DRTemplateLoadForDrag.Execute");
  }

  void OnDestroyed() override {
    // The instances hang under `parent` or under nothing, not necessarily below this object, so
    // they could outlive the renderer.
    DestroyInstances();
    DataRenderer::OnDestroyed();
  }

  void DoLoadTemplate() {
    // Forgets instances that were destroyed elsewhere, so that empty() and back() speak of living
    // ones below.
    std::erase_if(m_SceneObjectList, [](const Weak<SceneObject>& instance) { return !instance; });
    const std::string name = templateDataProvider.Or("");
    // Without allowMultipleInstance, asking for "A" twice only moves the first instance, and
    // asking for "B" then replaces it. With it, each run adds another.
    const bool hasIt = !allowMultipleInstance && name == m_Template && !m_SceneObjectList.empty();
    if (name.empty() || hasIt) return PlaceNewest();

    if (!allowMultipleInstance) DestroyInstances();
    m_Template = name;
    const Ptr<SceneObject> instance = AssetManager::InstantiateAsset(name, parent ? parent->Owner() : nullptr);
    // After a failure without allowMultipleInstance the list is empty, so the same name is tried
    // again next time although m_Template already holds it.
    if (!instance) return;
    m_SceneObjectList.push_back(instance);
    // Placed before the drop is announced, so the handlers find the instance where it belongs.
    PlaceNewest();
    AnnounceDrop(instance);
  }

  void PlaceNewest() {
    const Ptr<Object> position = positionDataProvider.Value();
    if (!position || m_SceneObjectList.empty()) return;
    const Ptr<Vector2> flat = As<Vector2>(position);
    m_SceneObjectList.back()->GetTransform()->SetPosition(flat ? ToVec3(flat->Value())
                                                               : Cast<Vector3>(position)->Value());
  }

  // Parameters pass both ways, from this object to the instance and back, before either success
  // handler runs. Both handlers are given this renderer's object.
  void AnnounceDrop(Ptr<SceneObject> instance) {
    PassParam(FindComponent<Drag::IDragParamProvider>(), instance->FindInChildren<Drag::IDragParamAcceptor>());
    PassParam(instance->FindInChildren<Drag::IDragParamProvider>(), FindComponent<Drag::IDragParamAcceptor>());
    if (const auto own = FindComponent<Drag::IDragSuccessHandler>()) own->Handle(Owner());
    if (const auto theirs = instance->FindInChildren<Drag::IDragSuccessHandler>()) theirs->Handle(Owner());
  }

  static void PassParam(Ptr<Drag::IDragParamProvider> from, Ptr<Drag::IDragParamAcceptor> to) {
    const Any param = from ? from->GetDragParam() : Any();
    if (param.HasValue() && to) to->SetDragParam(param);
  }

  void DestroyInstances() {
    // The list is emptied before the first Destroy, so the loop runs over a list that nothing else
    // can change.
    for (const Weak<SceneObject>& instance : std::exchange(m_SceneObjectList, {})) Destroy(instance);
  }

  std::string m_Template;
  int64_t m_LoadFrame = -1;
  std::vector<Weak<SceneObject>> m_SceneObjectList;
};
DESCRIBE(DRTemplateLoadForDrag, "Tarnwick.DataRenderer")
    .Relied(FIELD(templateDataProvider))
    .Field(FIELD(positionDataProvider), DataProviderByType<Vector3, Vector2>())
    .Field(FIELD(parent))
    .Field(FIELD(allowMultipleInstance));

}  // namespace binding
