/*
 * Takes a template load through its stages. OnEnterView requests the asset, PostInstantiation
 * queues the copying, and InstantiateAsleep clones the template, puts the copy to sleep, places it
 * and applies the overrides. It then queues one job per object to restore its active state, and a
 * last one that raises the loaded event and calls EndLoad. Each path after a true BeginLoad must
 * reach EndLoad exactly once, or s_LoadingCount no longer tells how many loads are running.
 */
#include "base/text/text.h"
#include "engine/assets/field_reader.h"
#include "engine/scene/instantiate.h"
#include "forms/form/form_root.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/drawer/attributes.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/base_utility.h"
#include "toolkit/asset/asset_load_by_in_view.h"
#include "toolkit/utility/engine_life_state_utility.h"

namespace toolkit {
namespace {

/// Deactivates every object of the tree, and returns their notes of how they were, parents first.
std::vector<Weak<EngineLifeStateUtility>> PutToSleep(const SceneObject& root) {
  std::vector<Weak<EngineLifeStateUtility>> sleepers;
  for (const Ptr<Transform> transform : root.FindAllInChildren<Transform>(Inactive::Include)) {
    const Ptr<SceneObject> object = transform->Owner();
    sleepers.push_back(object->FindOrAddComponent<EngineLifeStateUtility>());
    // Must be noted before SetActive(false) changes it. An object that the template has inactive
    // is noted as false, so waking leaves it off.
    sleepers.back()->active = object->ActiveSelf();
    object->SetActive(false);
  }
  return sleepers;
}

void WakeSleeper(Ptr<EngineLifeStateUtility> life) {
  // The object may have been destroyed since its job was queued, or be awake already; then it is
  // left alone.
  if (life && !life->IsAwake()) life->Owner()->SetActive(life->active);
}

void ApplyOverride(const AssetLoadTemplateByInView::Override& entry, Ptr<SceneObject> instance) {
  const std::string path = BaseUtility::GetPath(instance);
  // The parts serve only the message; the lookup takes the whole name. A bad entry is logged and
  // skipped, and the others still apply.
  const auto [module, typeName] = SplitOnce(entry.typeName, '|');
  const TypeInfo* type = TypeRegistry::Find(entry.typeName);
  if (!type) return Log::Error("[{0}]覆盖的类型[{1}-{2}]不存在！", path, typeName, module);

  std::vector<Ptr<Component>> components = instance->FindAllInChildren<Component>(Inactive::Include);
  // componentIndex counts what is left after this: where the components are of types A, B, A,
  // index 1 for A means the third.
  std::erase_if(components, [type](Ptr<Component> each) { return !type->IsInstance(each.Get()); });
  if (entry.componentIndex < 0 || entry.componentIndex >= std::ssize(components)) {
    return Log::Error("[{0}]覆盖的类型[{1}]的组件[{2}]不存在！", path, *type, entry.componentIndex);
  }
  if (!type->FindField(entry.fieldName)) {
    return Log::Error("[{0}]覆盖的类型[{1}]的字段[{2}]不存在！", path, *type, entry.fieldName);
  }

  Component& component = *components[entry.componentIndex];
  try {
    // Malformed JSON and a value that does not fit the field both end in the catch below, without
    // the notification.
    FieldReader("").ReadField(entry.fieldName, Json::Parse(entry.fieldValue), component);
    component.NotifyFieldsChanged();
  } catch (const Error& error) {
    Log::Error("{0}: override of {1}.{2}: {3}", path, *type, entry.fieldName, error.what());
  }
}

}  // namespace

DESCRIBE(AssetLoadTemplateByInView, "Core.Asset")
    .Field(FIELD(dontDestroy))
    .Field(FIELD(template_), AssetNameOf<Template>())
    .Field(FIELD(localPosition))
    .Field(FIELD(localEulerAngles))
    .Field(FIELD(localScale))
    .Field(FIELD(overrides));
DESCRIBE(AssetLoadTemplateByInView::Override, "Core.Asset.AssetLoadTemplateByInView")
    .Field(FIELD(typeName))
    .Field(FIELD(fieldName))
    .Field(FIELD(componentIndex))
    .Field(FIELD(fieldValue));

// The steps of a load hold the loader and name no owner: they must reach EndLoad even if it is destroyed.

void AssetLoadTemplateByInView::OnEnterView() {
  if (!BeginLoad(!template_.empty())) return;
  AssetManager::LoadAssetAsync<Template>(template_, [self = Ref<Self>(this)](Ref<Template> asset) {
    // Without an asset, or with the loader destroyed, the load ends here.
    self&& asset ? self->PostInstantiation(asset->Root()) : self->EndLoad();
  });
}

void AssetLoadTemplateByInView::PostInstantiation(Ptr<const SceneObject> original) {
  constexpr ProfilerTag kTag = "AssetLoadTemplateByInView.DoLoadTemplate";
  // The job runs later, so it holds both the loader and the template's root.
  const auto instantiate = [self = Ref<Self>(this), original = Ref<const SceneObject>(original)] {
    // If the copying fails, its finishing job was not queued, so EndLoad is called here.
    if (!self || !Guarded([&] { self->InstantiateAsleep(original); })) self->EndLoad();
  };
  if (GetScene()->Path() != AssetManager::CurrentScene()) {
    return ThreadManager::Instance()->DoIdle(nullptr, nullptr, instantiate, kTag);
  }
  // 0 when there is no FormRoot.
  const int32_t formScene = FormRoot::Instance() ? FormRoot::Instance()->GetScene()->Handle() : 0;
  ThreadManager::Instance()->Do(nullptr, nullptr, formScene, instantiate, kTag);
}

void AssetLoadTemplateByInView::InstantiateAsleep(Ptr<const SceneObject> original) {
  const Ref<SceneObject> instance = CloneDormant(original);
  // Comes before PutToSleep, so objects that listeners add are put to sleep too, and active states
  // that they set are the ones noted.
  LoadOverEvent(instance);
  const std::vector<Weak<EngineLifeStateUtility>> sleepers = PutToSleep(*instance);
  Place(instance);
  // After Place, so an override of the same transform values wins, and before the wake jobs are
  // queued, so components wake with their final fields.
  for (const Override& entry : overrides) ApplyOverride(entry, instance);

  constexpr ProfilerTag kTag = "AssetLoadTemplateByInView.Activate";
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  // Each job holds a weak reference, so it does nothing if the copy is gone by then.
  for (const auto& life : sleepers) threads->DoIdle(nullptr, nullptr, [life] { WakeSleeper(life); }, kTag);
  const auto finish = [self = Ref<Self>(this)] {
    const ScopeExit end([&] { self->EndLoad(); });
    if (self) self->DoLoadedEvent();
  };
  // Must stay the last step: if something after it threw, PostInstantiation's job would call
  // EndLoad as well, and the count would drop twice.
  threads->DoIdle(nullptr, nullptr, finish, kTag);
}

void AssetLoadTemplateByInView::Place(Ptr<SceneObject> instance) const {
  // The parent is settled first because the values below are relative to it. With dontDestroy the
  // copy is a root, and they count from the world's origin.
  dontDestroy ? instance->MoveToScene(Scene::Persistent()) : instance->SetParent(Owner(), Keep::LocalPose);
  const Ptr<Transform> transform = instance->GetTransform();
  transform->SetLocalScale(localScale);
  transform->SetLocalPosition(localPosition);
  transform->SetLocalAngles(localEulerAngles);
}

}  // namespace toolkit
